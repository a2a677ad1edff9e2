// Cost of the world's render step for 100 and 1,000 moving voxel models (6 x 10 x 4 voxels each):
// every fixed step each model moves into the next cell, so the post-tick marks it dirty and the
// render step unbakes and bakes it. The reference in the same run is the same world in which nothing
// moved: re-baking must touch only the renderers that changed, so that case costs only the
// change tests and the per-frame records. The "per_model" counter is seconds per model per step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "support/GridChunks.h"
#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "resources/VoxFileBuilder.h"
#include "resources/VoxModel.h"
#include "support/FixedStepTimer.h"

namespace
{
constexpr glm::uvec3 kGrid{256, 64, 256};

class BenchApplication : public Application
{
public:
    BenchApplication() { m_pRenderContext = m_pContext.get(); }
    ~BenchApplication() override { m_pRenderContext = nullptr; }
    RenderContext& Context() { return *m_pContext; }

private:
    std::unique_ptr<RenderContext> m_pContext = std::make_unique<RenderContext>(this);
};

class BenchWorld : public World
{
public:
    using World::World;
    void Build()
    {
        m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(kGrid), 1, 64, kGrid);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        m_vSystems.push_back(m_pPhysicsSystem);
        m_pRenderSystem = new RenderSystem(this);
        m_pRenderSystem->Initialize();
    }
};

struct Scene
{
    explicit Scene(int64_t iModels)
    {
        std::vector<VoxVoxel> voxels;
        for (uint8_t z = 0; z < 10; ++z)
            for (uint8_t y = 0; y < 4; ++y)
                for (uint8_t x = 0; x < 6; ++x)
                    voxels.push_back({x, y, z, 1});
        const Bytes file = VoxFile(Concat({SizeChunk(6, 4, 10), VoxelChunk(voxels)}));
        model.Parse(file.data(), file.size());
        world.Build();
        for (int64_t index = 0; index < iModels; ++index)
        {
            auto* pEntity = new Entity(&world);
            pEntity->GetTransform()->SetPosition(
                glm::vec3(8.0f + float(index % 25) * 9.0f, 8.0f + float(index / 625) * 14.0f, 8.0f + float(index / 25 % 25) * 9.0f),
                false);
            model.AddReference();
            pEntity->AddComponent<VoxRenderer>()->SetModel(&model);
            world.AddEntity(pEntity);
            entities.push_back(pEntity);
        }
        world.PreTick();
        Step();
    }

    // What a frame with a fixed step does for drawing: the post-tick's change tests and records,
    // then the render step.
    void Step()
    {
        application.Context().Clear();
        world.PostTick(1.0f / 60.0f);
        world.Render(timer);
    }

    VoxModel model{"Bench.vox"};
    BenchApplication application;
    BenchWorld world{&application};
    FixedStepTimer timer;
    std::vector<Entity*> entities;
};

void MovingModels(benchmark::State& state)
{
    Scene scene(state.range(0));
    float direction = 1.0f;
    for (auto _ : state)
    {
        for (Entity* pEntity : scene.entities)
            pEntity->GetTransform()->Translate(glm::vec3(direction, 0.0f, 0.0f));
        direction = -direction;
        scene.Step();
    }
    state.counters["per_model"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StillModels(benchmark::State& state)
{
    Scene scene(state.range(0));
    for (auto _ : state)
        scene.Step();
    state.counters["per_model"] = benchmark::Counter(double(state.range(0)) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(MovingModels)->ArgName("models")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StillModels)->ArgName("models")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

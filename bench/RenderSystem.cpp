// Cost of the world's render step for 100 and 1,000 moving voxel models (6 x 10 x 4 voxels each):
// every fixed step each model moves into the next cell, so the post-tick marks it dirty and the
// render step unbakes and bakes it. The reference in the same run is the same world in which nothing
// moved: re-baking must touch only the renderers that changed, so that case costs only the
// change tests and the per-frame records. The "per_model" counter is seconds per model per step.
//
// Then the brick occupancy's cost in a fixed step in which one model moves a cell or one explosion
// goes off, in a 256 x 128 x 256 world with terrain 32 cells deep: rebuilt from the whole colour
// volume (what every such step cost before the writers reported their cells) beside updated from the
// bricks the step's writers reported, in the same run. Only the occupancy's work is timed; the
// "write ms" counter is the step's write itself (the bake or the explosion, reports included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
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
#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/RenderContext.h"
#include "resources/VoxFileBuilder.h"
#include "resources/VoxModel.h"
#include "support/FixedStepTimer.h"

namespace
{
constexpr glm::uvec3 kGrid{256, 64, 256};
constexpr glm::uvec3 kOccupancyGrid{256, 128, 256};
constexpr int32_t kTerrainTop = 32;

enum class Kept
{
    Rebuilt,
    Updated,
};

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
    void Build(const glm::uvec3& grid, uint32_t uiParticles)
    {
        m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(grid), 1, uiParticles, grid);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        m_vSystems.push_back(m_pPhysicsSystem);
        m_pRenderSystem = new RenderSystem(this);
        m_pRenderSystem->Initialize();
    }
};

// A model whose every voxel of a box of the given size (in file axes) is solid.
void ParseSolidModel(VoxModel& model, const glm::uvec3& size)
{
    std::vector<VoxVoxel> voxels;
    for (uint8_t z = 0; z < size.z; ++z)
        for (uint8_t y = 0; y < size.y; ++y)
            for (uint8_t x = 0; x < size.x; ++x)
                voxels.push_back({x, y, z, 1});
    const Bytes file = VoxFile(Concat({SizeChunk(size.x, size.y, size.z), VoxelChunk(voxels)}));
    model.Parse(file.data(), file.size());
}

// An entity showing the model, added to the world.
Entity* AddModel(World& world, VoxModel& model, const glm::vec3& position)
{
    auto* pEntity = new Entity(&world);
    pEntity->GetTransform()->SetPosition(position, false);
    model.AddReference();
    pEntity->AddComponent<VoxRenderer>()->SetModel(&model);
    world.AddEntity(pEntity);
    return pEntity;
}

struct Scene
{
    explicit Scene(int64_t iModels)
    {
        ParseSolidModel(model, glm::uvec3(6, 4, 10));
        world.Build(kGrid, 64);
        for (int64_t index = 0; index < iModels; ++index)
            entities.push_back(AddModel(
                world, model,
                glm::vec3(8.0f + float(index % 25) * 9.0f, 8.0f + float(index / 625) * 14.0f, 8.0f + float(index / 25 % 25) * 9.0f)));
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

struct OccupancyScene
{
    OccupancyScene()
    {
        world.Build(kOccupancyGrid, 150000);
        Fill(glm::ivec3(0, 1, 0), glm::ivec3(kOccupancyGrid.x - 1, kTerrainTop, kOccupancyGrid.z - 1));
        TakeOccupancy(Kept::Updated);
    }

    RenderContext& Context() { return application.Context(); }

    // Solid terrain in the grid and the colour volume, reported as its writers would.
    void Fill(const glm::ivec3& low, const glm::ivec3& high)
    {
        VoxelGrid& grid = world.GetPhysicsSystem()->GetGrid();
        uint32_t* pCells = Context().GetColorCells();
        for (int32_t z = low.z; z <= high.z; ++z)
            for (int32_t y = low.y; y <= high.y; ++y)
                for (int32_t x = low.x; x <= high.x; ++x)
                    if (Voxel* pVoxel = grid.GetVoxel(glm::ivec3(x, y, z)))
                    {
                        pVoxel->SetActive(true);
                        pVoxel->SetColor(0xFF3C7A2Au);
                        pVoxel->m_uiOwner = 0;
                        pCells[grid.GetCellIndex(glm::ivec3(x, y, z))] = 0xFF3C7A2Au;
                    }
        Context().MarkColorBoxChanged(glm::uvec3(low), glm::uvec3(high + 1));
    }

    // What the voxel image does with the step's reports before it is drawn.
    void TakeOccupancy(Kept kept)
    {
        if (kept == Kept::Rebuilt)
            occupancy.Rebuild(Context().GetColorCells(), Context().GetVolumeSize());
        else
            occupancy.Apply(Context().GetColorCells(), Context().GetVolumeSize(), Context().GetColorVolumeChanges());
        Context().GetColorVolumeChanges().Clear();
    }

    void RenderStep()
    {
        Context().Clear();
        world.PostTick(1.0f / 60.0f);
        world.Render(timer);
    }

    BenchApplication application;
    BenchWorld world{&application};
    FixedStepTimer timer;
    BrickOccupancy occupancy;
};

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the occupancy's share of each step; restore puts back what the write took, untimed.
void MeasureSteps(benchmark::State& state, OccupancyScene& scene, const std::function<void()>& write,
                  const std::function<void()>& restore)
{
    const auto kept = static_cast<Kept>(state.range(0));
    double writeSeconds = 0.0;
    for (auto _ : state)
    {
        writeSeconds += Seconds(write);
        state.SetIterationTime(Seconds([&] { scene.TakeOccupancy(kept); }));
        benchmark::DoNotOptimize(scene.occupancy.GetWords().data());
        restore();
        scene.TakeOccupancy(Kept::Updated);
    }
    state.counters["write ms"] = benchmark::Counter(writeSeconds * 1000.0 / static_cast<double>(state.iterations()));
    state.SetLabel(kept == Kept::Rebuilt ? "rebuilt whole" : "updated from the reports");
}

// A model of 16 x 24 x 8 voxels above the terrain, one cell further along x every step and back.
void BM_OccupancyAfterAModelMoved(benchmark::State& state)
{
    OccupancyScene scene;
    VoxModel model("Bench.vox");
    ParseSolidModel(model, glm::uvec3(16, 8, 24));
    Entity* pEntity = AddModel(scene.world, model, glm::vec3(100.0f, 60.0f, 100.0f));
    scene.world.PreTick();
    scene.RenderStep();
    scene.TakeOccupancy(Kept::Updated);
    float direction = 1.0f;
    MeasureSteps(
        state, scene,
        [&] {
            pEntity->GetTransform()->Translate(glm::vec3(direction, 0.0f, 0.0f));
            direction = -direction;
            scene.RenderStep();
        },
        [] {});
}
BENCHMARK(BM_OccupancyAfterAModelMoved)
    ->ArgName("updated")
    ->Arg(static_cast<int64_t>(Kept::Rebuilt))
    ->Arg(static_cast<int64_t>(Kept::Updated))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// An explosion of radius 10 in the terrain; the crater is filled again between steps.
void BM_OccupancyAfterAnExplosion(benchmark::State& state)
{
    OccupancyScene scene;
    const glm::ivec3 centre(128, kTerrainTop - 4, 128);
    PhysicsSystem& physics = *scene.world.GetPhysicsSystem();
    MeasureSteps(
        state, scene, [&] { physics.Explode(glm::vec3(centre) + 0.5f, 10.0f, 10.0f, 40.0f); },
        [&] {
            scene.Fill(centre - 10, glm::min(centre + 10, glm::ivec3(kOccupancyGrid.x - 1, kTerrainTop, kOccupancyGrid.z - 1)));
            VoxelParticlePool& pool = physics.GetParticlePool();
            while (VoxelParticle* pParticle = pool.GetActiveHead())
                pool.Release(pParticle);
        });
}
BENCHMARK(BM_OccupancyAfterAnExplosion)
    ->ArgName("updated")
    ->Arg(static_cast<int64_t>(Kept::Rebuilt))
    ->Arg(static_cast<int64_t>(Kept::Updated))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK(MovingModels)->ArgName("models")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StillModels)->ArgName("models")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Cost of the particle step: one fixed step of 10 systems of 5,000 particles falling onto and
// bouncing off terrain (collision, attractor and timer modules), against the same particles only
// moved and recorded, as the reference the ratio is taken to.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/particles/AttractorModule.h"
#include "core/ecs/systems/physics/particles/BasicTimerModule.h"
#include "core/ecs/systems/physics/particles/BoxEmitter.h"
#include "core/ecs/systems/physics/particles/CollisionModule.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "support/PhysicsWorld.h"
#include "support/GridChunks.h"

namespace
{
constexpr float kStep = 1.0f / 60.0f;
constexpr int kSystems = 10;
constexpr uint32_t kParticles = 5000;
// Steps after which the particles are sprayed anew, before most have settled on the ground.
constexpr int kStepsPerSpray = 60;

// A world made new (one chunk of 256 x 128 x 256 with its ground) with a field of pillars of
// different heights, and ten systems spraying down onto it.
struct Scene
{
    explicit Scene(bool bCollide)
    {
        pPhysics = world.Install(new PhysicsSystem(&world, glm::vec3(256.0f, 128.0f, 256.0f), 1, kSystems * kParticles,
                                                   glm::uvec3(256, 128, 256)));
        InstallGridChunks(world, pPhysics->GetGrid());
        for (int32_t z = 0; z < 256; ++z)
            for (int32_t x = 0; x < 256; ++x)
                for (int32_t y = 1; y <= ((x / 8 + z / 8) % 4) * 3; ++y)
                    pPhysics->GetGrid().GetVoxel(glm::ivec3(x, y, z))->SetActive(true);
        for (int index = 0; index < kSystems; ++index)
        {
            auto* pEntity = new Entity(&world);
            pEntity->GetTransform()->SetPosition(glm::vec3(24.0f + 22.0f * index, 40.0f, 128.0f), false);
            pEntity->GetTransform()->SetRotation(glm::quat(glm::vec3(1.2f, 0.3f * index, 0.0f)), false);
            auto* pSystem = pEntity->AddComponent<ParticleSystem>();
            pSystem->SetCustomSetup(true);
            pSystem->SetMaxParticles(kParticles + 1);
            pSystem->SetEmissionRate(0);
            pSystem->SetParticleLifeTime(1000.0f);
            pSystem->SetParticleStartSpeed(30.0f);
            world.AddEntity(pEntity);
            vSystems.push_back(pSystem);
        }
        world.PreTick();
        world.Tick(kStep);
        for (ParticleSystem* pSystem : vSystems)
        {
            auto* pEmitter = new BoxEmitter(pSystem);
            pEmitter->SetHalfExtents(glm::vec3(16.0f));
            pSystem->SetEmitter(pEmitter);
            if (bCollide)
            {
                pSystem->AddModule(new CollisionModule(pSystem));
                pSystem->AddModule(new AttractorModule(pSystem, glm::vec3(0.0f, -39.81f, 0.0f)));
            }
            pSystem->AddModule(new BasicTimerModule(pSystem));
        }
        Spray();
    }

    void Spray()
    {
        for (ParticleSystem* pSystem : vSystems)
        {
            pSystem->GetData().Allocate(kParticles + 1);
            pSystem->Emit(kParticles);
        }
    }

    Application application;
    PhysicsWorld world{&application};
    PhysicsSystem* pPhysics = nullptr;
    std::vector<ParticleSystem*> vSystems;
};

void RunSteps(benchmark::State& state, bool bCollide)
{
    Scene scene(bCollide);
    int steps = 0;
    for (auto _ : state)
    {
        scene.pPhysics->Step(kStep);
        if (++steps == kStepsPerSpray)
        {
            state.PauseTiming();
            scene.Spray();
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.counters["particles"] = static_cast<double>(scene.pPhysics->GetParticleRenderCount());
}

void BM_TenSystemsCollidingWithTerrain(benchmark::State& state)
{
    RunSteps(state, true);
}
BENCHMARK(BM_TenSystemsCollidingWithTerrain)->Unit(benchmark::kMicrosecond);

void BM_TenSystemsMovedOnly(benchmark::State& state)
{
    RunSteps(state, false);
}
BENCHMARK(BM_TenSystemsMovedOnly)->Unit(benchmark::kMicrosecond);
} // namespace

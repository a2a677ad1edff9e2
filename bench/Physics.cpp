// Cost of the physics step: one fixed step for 64, 256 and 1024 box colliders with bodies (the
// overlap search is every ordered pair), an explosion of radius 16 in solid terrain, the integrity
// flood fill of an unsupported cluster of 10^5 and 10^6 voxels, and one step of 150,000 falling
// voxels.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/VoxelKey.h"
#include "support/PhysicsWorld.h"
#include "support/GridChunks.h"

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// One chunk of 256 x 128 x 256, as a world made new has, with its ground.
struct Scene
{
    // uiParticles sizes the particle pool; the collider and integrity cases pass 1 because they
    // seed no falling voxels.
    explicit Scene(uint32_t uiParticles = 150000)
    {
        pPhysics = world.Install(new PhysicsSystem(&world, glm::vec3(256.0f, 128.0f, 256.0f), 1, uiParticles,
                                                   glm::uvec3(256, 128, 256)));
        InstallGridChunks(world, pPhysics->GetGrid());
    }

    // Both corners are inclusive, so (20, 5, 20) to (119, 14, 119) covers 100 x 10 x 100 cells.
    // Cells for which the grid returns null are skipped.
    void Fill(const glm::ivec3& low, const glm::ivec3& high, bool bActive)
    {
        for (int32_t z = low.z; z <= high.z; ++z)
            for (int32_t y = low.y; y <= high.y; ++y)
                for (int32_t x = low.x; x <= high.x; ++x)
                    if (Voxel* pVoxel = pPhysics->GetGrid().GetVoxel(glm::ivec3(x, y, z)))
                    {
                        pVoxel->SetActive(bActive);
                        pVoxel->SetColor(bActive ? 0xFF00FF00u : 0u);
                        pVoxel->m_uiOwner = 0;
                    }
    }

    // Takes the head again after each release, so the loop ends only because Release removes that
    // particle from the active list.
    void ReleaseParticles()
    {
        VoxelParticlePool& pool = pPhysics->GetParticlePool();
        while (VoxelParticle* pParticle = pool.GetActiveHead())
            pool.Release(pParticle);
    }

    // Declared before world, which keeps its address: members are built in this order and
    // destroyed in reverse, so the application outlives the world.
    Application application;
    PhysicsWorld world{&application};
    PhysicsSystem* pPhysics = nullptr;
};

void BM_StepWithColliders(benchmark::State& state)
{
    Scene scene(1);
    // A fixed seed repeats the same placement sequence, which keeps runs comparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(8.0f, 248.0f);
    std::uniform_real_distribution<float> up(2.0f, 60.0f);
    for (int64_t index = 0; index < state.range(0); ++index)
    {
        auto* pEntity = new Entity(&scene.world);
        pEntity->GetTransform()->SetPosition(glm::vec3(along(random), up(random), along(random)), false);
        pEntity->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(2.0f));
        pEntity->AddComponent<PhysicsBody>()->SetStepHeight(1);
        scene.world.AddEntity(pEntity);
    }
    scene.world.PreTick();
    // The world is not reset between iterations, so each step starts from where the previous one
    // left the bodies.
    for (auto _ : state)
        scene.pPhysics->Step(kStep);
    state.counters["colliders"] = static_cast<double>(state.range(0));
    // Read once after the loop, so this is the count left by the last step, not an average.
    state.counters["manifolds"] = static_cast<double>(scene.pPhysics->GetManifolds().size());
}
// Ordered pairs grow with the square of the count: 64 x 63 = 4,032, then 65,280, then 1,047,552
// for 1024 colliders.
BENCHMARK(BM_StepWithColliders)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_ExplosionRadius16InSolidTerrain(benchmark::State& state)
{
    Scene scene;
    // Solid from y = 1 to 64. The blast around y = 40 reaches about 24 to 56, so it meets solid
    // cells on every side.
    scene.Fill(glm::ivec3(0, 1, 0), glm::ivec3(255, 64, 255), true);
    const glm::ivec3 centre(128, 40, 128);
    for (auto _ : state)
    {
        scene.pPhysics->Explode(glm::vec3(centre) + 0.5f, 16.0f, 10.0f, 40.0f);
        state.PauseTiming();
        // Refills 33 x 33 x 33 cells, enough to enclose the radius, so that every iteration blasts
        // the same solid terrain. The particles are released as well, or they would pile up in the
        // pool from one blast to the next.
        scene.Fill(centre - 16, centre + 16, true);
        scene.ReleaseParticles();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExplosionRadius16InSolidTerrain)->Unit(benchmark::kMicrosecond);

// A floating box of voxels 100 cells wide and deep, range(0) layers high, above y = 1, checked
// from one of its cells.
void BM_IntegrityOfAnUnsupportedCluster(benchmark::State& state)
{
    Scene scene(1);
    const int32_t layers = static_cast<int32_t>(state.range(0));
    // The top layer is 4 + layers: 10 layers fill y = 5 to 14 (100,000 voxels), 100 layers fill y
    // = 5 to 104 (1,000,000), still below the grid's height of 128.
    scene.Fill(glm::ivec3(20, 5, 20), glm::ivec3(119, 4 + layers, 119), true);
    auto pChannel = std::make_shared<IntegrityChannel>();
    IntegrityJob job(&scene.pPhysics->GetGrid(), pChannel);
    IntegrityKeyList request;
    request.m_vKeys = {MakeVoxelKey(glm::ivec3(60, 5, 60))};
    size_t uiReported = 0;
    for (auto _ : state)
    {
        job.CheckRequest(request, 0);
        IntegrityKeyList result;
        // Emptying the channel inside the loop keeps results from piling up across iterations.
        // Only the size of the last list is kept, and it stays 0 if nothing was reported.
        while (pChannel->m_Results.try_dequeue(result))
            uiReported = result.m_vKeys.size();
    }
    state.counters["voxels"] = static_cast<double>(uiReported);
    state.counters["voxels_per_second"] = benchmark::Counter(static_cast<double>(uiReported) * static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IntegrityOfAnUnsupportedCluster)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FallingVoxelsPerStep(benchmark::State& state)
{
    Scene scene;
    VoxelParticlePool& pool = scene.pPhysics->GetParticlePool();
    // Emptying the pool first lets the loop below allocate its full capacity.
    const auto seed = [&scene, &pool]() {
        scene.ReleaseParticles();
        for (uint32_t index = 0; index < pool.GetCapacity(); ++index)
        {
            VoxelParticle* pParticle = pool.Allocate();
            // Each layer holds 250 x 250 = 62,500 voxels, and layers are 8 cells apart. Index
            // 149,999 lands at x = 251, y = 116, z = 101, in the third layer.
            const glm::vec3 cell(static_cast<float>(2 + index % 250), static_cast<float>(100 + (index / 62500) * 8),
                                 static_cast<float>(2 + (index / 250) % 250));
            pParticle->m_vCell = cell;
            pParticle->m_vPosition = cell + 0.5f;
            pParticle->m_vVelocity = glm::vec3(0.5f, 0.0f, -0.5f);
            pParticle->m_uiColor = 0xFFFFFFFFu;
        }
    };
    seed();
    int steps = 0;
    for (auto _ : state)
    {
        scene.pPhysics->Step(kStep);
        // Sixty steps are one simulated second; starting over then, with the clock paused, bounds
        // how far the voxels drift from the seeded state.
        if (++steps == 60)
        {
            state.PauseTiming();
            seed();
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.counters["particles"] = static_cast<double>(pool.GetCapacity());
}
BENCHMARK(BM_FallingVoxelsPerStep)->Unit(benchmark::kMicrosecond);
} // namespace

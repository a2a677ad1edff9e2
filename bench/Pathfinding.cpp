// Cost of crowd navigation, each beside the 60 Hz frame budget ("of_frame": the share of one
// 16.7 ms frame a single run takes, printed with a seconds suffix: 0.25s reads as a quarter frame): one navigation chunk build on flat and on rough terrain, one
// group's field job over the 1,296 nodes of the window, separation for 200 agents, the fixed step
// of 200 agents, and a whole four-phase cycle (rebuild, relink, density, fields) run in frames with
// the jobs on real workers.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/threading/JobManager.h"
#include "support/GridChunks.h"

namespace
{
constexpr float kStep = 1.0f / 60.0f;
constexpr int kAgents = 200;

void ReportFrameShare(benchmark::State& state)
{
    state.counters["of_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class BenchWorld : public World
{
public:
    using World::World;
    void Install(bool bJobGroup)
    {
        m_vSystems.push_back(new ScriptSystem(this));
        m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(768.0f, 32.0f, 768.0f), 1, 16, glm::uvec3(192, 32, 192));
        m_vSystems.push_back(m_pPhysicsSystem);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        if (bJobGroup)
            m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup();
    }
};

// The 3 x 3 window around (288, 288) with one group, its goal and 200 agents. The voxel grid reaches
// past the window so that its corner columns hold nodes too: 1,296 on flat ground.
struct Scene
{
    explicit Scene(bool bJobGroup, bool bRough)
    {
        world.Install(bJobGroup);
        if (bRough)
            Roughen();
        pGrid = new pathfinding::ChunkGrid(&world);
        pGrid->GetTransform()->SetPosition(glm::vec3(288.0f, 0.0f, 288.0f), false);
        world.AddEntity(pGrid);
        pGroup = new pathfinding::ContinuumCrowdsGroup(&world);
        world.AddEntity(pGroup);
        auto* pGoalEntity = new Entity(&world);
        pGoalEntity->GetTransform()->SetPosition(glm::vec3(500.0f, 1.0f, 500.0f), false);
        auto* pGoal = static_cast<pathfinding::PathfinderGoal*>(
            pGoalEntity->AddComponent(new pathfinding::PathfinderGoal(pGoalEntity)));
        pGoal->SetGroup(pGroup);
        world.AddEntity(pGoalEntity);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> spread(40.0f, 300.0f);
        for (int index = 0; index < kAgents; ++index)
        {
            auto* pEntity = new Entity(&world);
            pEntity->GetTransform()->SetPosition(glm::vec3(spread(random), 9.0f, spread(random)), false);
            pEntity->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(12.0f, 16.0f, 12.0f));
            pEntity->AddComponent<PhysicsBody>();
            auto* pAgent = static_cast<pathfinding::Pathfinder*>(pEntity->AddComponent(new pathfinding::Pathfinder(pEntity)));
            pAgent->SetGroup(pGroup);
            vAgents.push_back(pAgent);
            world.AddEntity(pEntity);
        }
        world.PreTick();
        world.Tick(kStep);
    }

    // Blocks of 16 x 16 columns from 0 to 12 high.
    void Roughen()
    {
        std::mt19937 random(9);
        std::uniform_int_distribution<int> height(0, 12);
        VoxelGrid& grid = world.GetPhysicsSystem()->GetGrid();
        for (int bz = 0; bz < 36; ++bz)
            for (int bx = 0; bx < 36; ++bx)
            {
                const int top = height(random);
                for (int z = 16 * bz; z < 16 * bz + 16; ++z)
                    for (int x = 16 * bx; x < 16 * bx + 16; ++x)
                        for (int y = 1; y <= top; ++y)
                            grid.GetVoxel(glm::ivec3(x, y, z))->SetActive(true);
            }
    }

    // Builds and links the window on this thread, as the jobs would.
    void BuildWindow()
    {
        const VoxelGrid& grid = world.GetPhysicsSystem()->GetGrid();
        for (int slot = 0; slot < pathfinding::ChunkGrid::kSlotCount; ++slot)
        {
            pathfinding::PathfindingChunk chunk;
            chunk.Prepare(pGrid, glm::ivec3(192 * (slot % 3), 0, 192 * (slot / 3)), true, 2);
            std::vector<pathfinding::PathfindingChunk::DeferredLink> vLinks;
            chunk.Build(grid, &vLinks);
            pGrid->AcceptChunk(slot, chunk, vLinks);
        }
        for (const pathfinding::ChunkGrid::RelinkRecord& record : pGrid->GetRelinkRecords())
            pGrid->RelinkChunk(grid, record);
        pGrid->PrepareGroupFields();
        pGroup->CaptureGoals();
    }

    std::vector<pathfinding::SeparationAgent> SeparationAgents() const
    {
        std::vector<pathfinding::SeparationAgent> vSeparation;
        for (const pathfinding::Pathfinder* pAgent : vAgents)
        {
            pathfinding::SeparationAgent agent;
            agent.m_bHasTransform = true;
            agent.m_Position = pAgent->GetOwner()->GetTransform()->GetWorldPosition();
            agent.m_fMinVelocity = agent.m_fMaxVelocity = 170.0f;
            vSeparation.push_back(agent);
        }
        return vSeparation;
    }

    Application application;
    BenchWorld world{&application};
    pathfinding::ChunkGrid* pGrid = nullptr;
    pathfinding::ContinuumCrowdsGroup* pGroup = nullptr;
    std::vector<pathfinding::Pathfinder*> vAgents;
};

void BM_ChunkBuild(benchmark::State& state)
{
    Scene scene(false, state.range(0) != 0);
    const VoxelGrid& grid = scene.world.GetPhysicsSystem()->GetGrid();
    size_t uiNodes = 0;
    for (auto _ : state)
    {
        pathfinding::PathfindingChunk chunk;
        chunk.Prepare(scene.pGrid, glm::ivec3(192, 0, 192), true, 2);
        std::vector<pathfinding::PathfindingChunk::DeferredLink> vLinks;
        chunk.Build(grid, &vLinks);
        uiNodes = chunk.GetNodes().size();
        benchmark::DoNotOptimize(uiNodes);
    }
    state.counters["nodes"] = static_cast<double>(uiNodes);
    ReportFrameShare(state);
}
BENCHMARK(BM_ChunkBuild)->ArgName("rough")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FieldJob(benchmark::State& state)
{
    Scene scene(false, false);
    scene.BuildWindow();
    std::vector<pathfinding::SeparationAgent> vSeparation = scene.SeparationAgents();
    size_t uiNodes = 0;
    scene.pGrid->ForEachNode([&uiNodes](pathfinding::Node&) { ++uiNodes; });
    for (auto _ : state)
    {
        // The job clears the speeds the separation tracks; without them nothing would spread.
        state.PauseTiming();
        scene.pGroup->ApplySeparation(vSeparation.front(), vSeparation);
        state.ResumeTiming();
        scene.pGroup->UpdateFields();
    }
    state.counters["nodes"] = static_cast<double>(uiNodes);
    ReportFrameShare(state);
}
BENCHMARK(BM_FieldJob)->Unit(benchmark::kMillisecond);

void BM_Separation(benchmark::State& state)
{
    Scene scene(false, false);
    std::vector<pathfinding::SeparationAgent> vSeparation = scene.SeparationAgents();
    scene.pGroup->m_fSeparationDistance = 80.0f;
    for (auto _ : state)
        for (pathfinding::SeparationAgent& agent : vSeparation)
            scene.pGroup->ApplySeparation(agent, vSeparation);
    state.counters["agents"] = kAgents;
    ReportFrameShare(state);
}
BENCHMARK(BM_Separation)->Unit(benchmark::kMicrosecond);

void BM_AgentFixedStep(benchmark::State& state)
{
    Scene scene(false, false);
    scene.BuildWindow();
    for (pathfinding::Pathfinder* pAgent : scene.vAgents)
        pAgent->UpdateAgentData();
    for (auto _ : state)
        for (pathfinding::Pathfinder* pAgent : scene.vAgents)
            pAgent->Step(kStep);
    state.counters["agents"] = kAgents;
    ReportFrameShare(state);
}
BENCHMARK(BM_AgentFixedStep)->Unit(benchmark::kMicrosecond);

// Frames (the grid's tick and the completions, as the main loop runs them) from one rebuild to the
// end of the following field jobs, waiting for the workers in between.
void BM_FourPhaseCycle(benchmark::State& state)
{
    Scene scene(true, state.range(0) != 0);
    JobManager& jobs = scene.application.GetJobManager();
    jobs.Start();
    auto frame = [&]() {
        scene.pGrid->Tick(kStep);
        jobs.ProcessFinishedJobs();
        if (scene.pGrid->GetPendingJobs() != 0)
            std::this_thread::yield();
    };
    // To the start of a rebuild phase with nothing outstanding.
    while (scene.pGrid->GetPhase() != 2 || scene.pGrid->GetPendingJobs() != 0)
        frame();
    for (auto _ : state)
    {
        do
            frame();
        while (scene.pGrid->GetPhase() != 2 || scene.pGrid->GetPendingJobs() != 0);
    }
    ReportFrameShare(state);
    jobs.RemoveJobGroup(scene.world.GetJobGroup());
    jobs.Stop();
}
BENCHMARK(BM_FourPhaseCycle)->ArgName("rough")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

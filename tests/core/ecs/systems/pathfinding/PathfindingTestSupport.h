/*
 * Builds a small playable world around a test and steps it by hand. SetUp installs the systems and
 * then starts the workers; the Add helpers place a grid, a group, agents and goals; Frame advances
 * everything by one sixtieth of a second. FramesUntil repeats Frame until a test's condition
 * holds, and UntilBuilt is the same loop with a condition on the grid. The grid pointer kept by
 * AddGrid is what both loops watch, so AddGrid has to come before UntilBuilt.
 */
#pragma once
// A headless world for the navigation tests: a physics voxel grid whose 3 x 3 window of 192-unit
// chunks holds the whole navigation window, the script system, a job group on real workers, and
// frames run as the main loop runs them (world ticks, then the finished jobs' completions).
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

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
#include "core/platform/GameTimer.h"
#include "core/threading/JobManager.h"
#include "support/GridChunks.h"

constexpr float kFrameSeconds = 1.0f / 60.0f;

class FixedStepTimer final : public GameTimer
{
public:
    // One sixtieth of a second in ticks, the same span as kFrameSeconds, so the fixed and the
    // variable ticks of a frame advance by equal time.
    FixedStepTimer() { m_uiElapsedTicks = GetTicksPerSecond() / 60; }
    const TimeOfDay& GetLocalTime() override { return m_TimeOfDay; }
    // Calls back exactly once per tick, whatever time has really passed, so the number of fixed
    // steps equals the number of frames on a slow machine too.
    void Tick(const std::function<void()>& callback) override { callback(); }
};

class NavigationWorld : public World
{
public:
    using World::World;
    // The physics system has to exist before InstallGridChunks, which works on its grid. Chunks
    // take the full height of the grid, so the world is divided along x and z only.
    void Install(const glm::vec3& gridSize)
    {
        m_vSystems.push_back(new ScriptSystem(this));
        m_pPhysicsSystem = new PhysicsSystem(&*this, gridSize, 1, 1024,
                                             glm::uvec3(192, static_cast<uint32_t>(gridSize.y), 192));
        m_vSystems.push_back(m_pPhysicsSystem);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        // TearDown gives this group back to the job manager.
        m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup();
    }
};

class NavigationTest : public ::testing::Test
{
protected:
    explicit NavigationTest(const glm::vec3& gridSize = glm::vec3(768.0f, 20.0f, 768.0f)) : m_GridSize(gridSize) {}

    void SetUp() override
    {
        m_World.Install(m_GridSize);
        m_Application.GetJobManager().Start();
    }

    // Runs while the world and the application are both still alive; the members are destroyed
    // only after TearDown returns.
    void TearDown() override { m_Application.GetJobManager().RemoveJobGroup(m_World.GetJobGroup()); }

    pathfinding::ChunkGrid* AddGrid(const glm::vec3& position)
    {
        // A second call replaces the grid that FramesUntil and UntilBuilt look at.
        m_pGrid = new pathfinding::ChunkGrid(&m_World);
        m_pGrid->GetTransform()->SetPosition(position, false);
        m_World.AddEntity(m_pGrid);
        return m_pGrid;
    }

    pathfinding::ContinuumCrowdsGroup* AddGroup()
    {
        auto* pGroup = new pathfinding::ContinuumCrowdsGroup(&m_World);
        m_World.AddEntity(pGroup);
        return pGroup;
    }

    // An agent with a 12 x 16 x 12 box standing on the ground.
    pathfinding::Pathfinder* AddAgent(pathfinding::ContinuumCrowdsGroup* pGroup, const glm::vec3& position,
                                      bool bBody = true)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        pEntity->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(12.0f, 16.0f, 12.0f));
        // Passing false leaves out the body but keeps the box and the pathfinder, for agents that
        // physics does not integrate.
        if (bBody)
            pEntity->AddComponent<PhysicsBody>();
        auto* pAgent = static_cast<pathfinding::Pathfinder*>(pEntity->AddComponent(new pathfinding::Pathfinder(pEntity)));
        // The group and the components are set before AddEntity, so the world receives a complete
        // agent.
        pAgent->SetGroup(pGroup);
        m_World.AddEntity(pEntity);
        return pAgent;
    }

    Entity* AddGoal(pathfinding::ContinuumCrowdsGroup* pGroup, const glm::vec3& position)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        auto* pGoal = static_cast<pathfinding::PathfinderGoal*>(pEntity->AddComponent(new pathfinding::PathfinderGoal(pEntity)));
        pGoal->SetGroup(pGroup);
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    void Frame()
    {
        m_World.PreTick();
        m_World.Tick(kFrameSeconds);
        m_World.FixedTick(m_Timer);
        m_World.PostFixedTick(m_Timer);
        m_World.PostTick(kFrameSeconds);
        // Completions run last, on the thread that calls Frame, so a condition tested after the
        // frame already sees their results.
        m_Application.GetJobManager().ProcessFinishedJobs();
    }

    // Frames until the condition holds (true) or the frames run out (false); waits a little for the
    // workers while jobs are outstanding.
    bool FramesUntil(const std::function<bool()>& condition, int iMaxFrames)
    {
        // The condition is tested after each frame, so at least one frame runs even if it held
        // beforehand; a limit of 0 returns false without testing it.
        for (int frame = 0; frame < iMaxFrames; ++frame)
        {
            Frame();
            if (condition())
                return true;
            // Without the pause the loop could use up its frames before the workers finish. Tests
            // that have no grid skip it.
            if (m_pGrid && m_pGrid->GetPendingJobs() != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Frames until the grid has been rebuilt and relinked and waits at the density phase.
    bool UntilBuilt()
    {
        bool bRelinked = false;
        // Phase 0 and an empty job count must be seen after the same frame. The limit of 4000
        // frames turns a build that never finishes into a failed test instead of a hang.
        return FramesUntil(
            [&]() {
                bRelinked = bRelinked || m_pGrid->GetPhase() == 0;
                return bRelinked && m_pGrid->GetPhase() == 0 && m_pGrid->GetPendingJobs() == 0;
            },
            4000);
    }

    // Both corners are included: low (4, 1, 4) and high (8, 1, 8) fill 5 x 1 x 5 = 25 cells. Cells
    // for which the grid returns no voxel are skipped.
    void Fill(const glm::ivec3& low, const glm::ivec3& high)
    {
        for (int32_t z = low.z; z <= high.z; ++z)
            for (int32_t y = low.y; y <= high.y; ++y)
                for (int32_t x = low.x; x <= high.x; ++x)
                    if (Voxel* pVoxel = m_World.GetPhysicsSystem()->GetGrid().GetVoxel(glm::ivec3(x, y, z)))
                        pVoxel->SetActive(true);
    }

    glm::vec3 m_GridSize;
    // Declared before the world, which is built on its address; reverse destruction then takes the
    // world down first.
    Application m_Application;
    NavigationWorld m_World{&m_Application};
    FixedStepTimer m_Timer;
    pathfinding::ChunkGrid* m_pGrid = nullptr;
};

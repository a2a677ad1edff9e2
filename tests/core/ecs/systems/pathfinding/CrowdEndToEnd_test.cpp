#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/ecs/systems/pathfinding/PathfindingTestSupport.h"

using pathfinding::ContinuumCrowdsGroup;
using pathfinding::Pathfinder;

namespace
{
// Agents of one group walking to a goal on a headless world, the grid's jobs on real workers.
class CrowdEndToEndTest : public NavigationTest
{
protected:
    void AddCrowd(int iColumns, int iRows, const glm::vec2& corner)
    {
        for (int row = 0; row < iRows; ++row)
            for (int column = 0; column < iColumns; ++column)
                m_vAgents.push_back(AddAgent(
                    m_pGroup, glm::vec3(corner.x + 16.0f * column, 9.0f, corner.y + 16.0f * row)));
    }

    bool AllWithin(const glm::vec3& goal, float fRadius) const
    {
        for (const Pathfinder* pAgent : m_vAgents)
        {
            const glm::vec3 position = pAgent->GetOwner()->GetTransform()->GetWorldPosition();
            if (glm::length(glm::vec2(position.x - goal.x, position.z - goal.z)) > fRadius)
                return false;
        }
        return true;
    }

    // Frames until the condition holds, each waiting up to 20 ms for the grid's jobs: on a machine
    // busy with other work the jobs lag the frames, and agents steered by fields many frames old
    // wander for far longer before they arrive.
    bool FramesWaitingForJobsUntil(const std::function<bool()>& condition, int iMaxFrames)
    {
        for (int frame = 0; frame < iMaxFrames; ++frame)
        {
            Frame();
            if (condition())
                return true;
            for (int waited = 0; waited < 20 && m_pGrid->GetPendingJobs() != 0; ++waited)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                m_Application.GetJobManager().ProcessFinishedJobs();
            }
        }
        return false;
    }

    ContinuumCrowdsGroup* m_pGroup = nullptr;
    std::vector<Pathfinder*> m_vAgents;
};

TEST_F(CrowdEndToEndTest, FiftyAgentsReachAGoalBehindAWallWithoutEnteringIt)
{
    // A wall one column thick and as high as the grid from z 0 to 416; the way round is beyond it.
    const glm::vec3 wallLow(272.0f, 1.0f, 0.0f);
    const glm::vec3 wallHigh(288.0f, 20.0f, 416.0f);
    Fill(glm::ivec3(wallLow), glm::ivec3(wallHigh) - glm::ivec3(1));
    AddGrid(glm::vec3(288.0f, 0.0f, 288.0f));
    m_pGroup = AddGroup();
    m_pGroup->SetRandomSeed(5);
    const glm::vec3 goal(420.0f, 1.0f, 200.0f);
    AddGoal(m_pGroup, goal);
    AddCrowd(10, 5, glm::vec2(80.0f, 160.0f));

    bool bInsideWall = false;
    const bool bArrived = FramesWaitingForJobsUntil(
        [&]() {
            for (const Pathfinder* pAgent : m_vAgents)
            {
                const glm::vec3 position = pAgent->GetOwner()->GetTransform()->GetWorldPosition();
                if (glm::all(glm::lessThan(position, wallHigh)) && glm::all(glm::greaterThanEqual(position, wallLow)))
                    bInsideWall = true;
            }
            return bInsideWall || AllWithin(goal, 96.0f);
        },
        60 * 60 * 4);
    EXPECT_FALSE(bInsideWall);
    EXPECT_TRUE(bArrived);
}

TEST_F(CrowdEndToEndTest, AMovingCentreEntityMovesTheWindowAndTheAgentsKeepGoing)
{
    AddGrid(glm::vec3(288.0f, 0.0f, 288.0f));
    auto* pCentre = new Entity(&m_World);
    pCentre->GetTransform()->SetPosition(glm::vec3(288.0f, 0.0f, 288.0f), false);
    m_World.AddEntity(pCentre);
    m_pGrid->m_pCenterEntity = pCentre;
    m_pGroup = AddGroup();
    const glm::vec3 goal(540.0f, 1.0f, 300.0f);
    AddGoal(m_pGroup, goal);
    AddCrowd(5, 4, glm::vec2(216.0f, 272.0f));

    // The agents set off inside the first window, [0, 576) on both axes.
    ASSERT_TRUE(FramesUntil([&]() { return m_vAgents.front()->GetResultVelocity() != glm::vec3(0.0f); }, 8000));
    EXPECT_EQ(m_pGrid->GetChunk({3, 1}), nullptr);

    // The window moves to [192, 768) along x, still holding agents and goal.
    pCentre->GetTransform()->SetPosition(glm::vec3(480.0f, 0.0f, 288.0f), false);
    ASSERT_TRUE(FramesUntil([&]() { return m_pGrid->GetChunk({3, 1}) != nullptr; }, 8000));
    EXPECT_EQ(m_pGrid->GetCentre(), glm::ivec2(480, 288));
    EXPECT_EQ(m_pGrid->GetChunk({0, 1}), nullptr);
    EXPECT_TRUE(FramesUntil([&]() { return AllWithin(goal, 80.0f); }, 60 * 30 * 4));
}

TEST_F(CrowdEndToEndTest, DestroyingTheGroupAndThenTheGridMidCycleLeavesTheAgentsIdle)
{
    AddGrid(glm::vec3(288.0f, 0.0f, 288.0f));
    m_pGroup = AddGroup();
    AddGoal(m_pGroup, glm::vec3(500.0f, 1.0f, 500.0f));
    AddCrowd(4, 4, glm::vec2(100.0f, 100.0f));
    ASSERT_TRUE(FramesUntil([&]() { return m_vAgents.front()->GetResultVelocity() != glm::vec3(0.0f); }, 8000));

    // With field and separation jobs still queued or running.
    ASSERT_TRUE(FramesUntil([&]() { return m_pGrid->GetPhase() == 2 && m_pGrid->GetPendingJobs() != 0; }, 8000));
    m_pGroup->Destroy();
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    for (const Pathfinder* pAgent : m_vAgents)
        EXPECT_EQ(pAgent->GetGroup(), nullptr);
    EXPECT_TRUE(m_pGrid->GetActiveGroups().empty());

    m_pGrid->Destroy();
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(m_World.FindEntity("PathfindingGrid"), nullptr);
}
} // namespace

/*
 * Checks how a group's cost, speed and velocity field is computed, sampled and followed by agents,
 * and how separation pushes agents apart. Most tests run frames until the field job has finished,
 * then read or overwrite the records of single nodes and call Step by hand, with no frame in
 * between that could start a rebuild. The height test waits only for the grid to be built, and the
 * separation test needs neither grid nor frames, since it passes its agents straight to the group.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ecs/systems/pathfinding/PathfindingTestSupport.h"

using pathfinding::ContinuumCrowdsGroup;
using pathfinding::Node;
using pathfinding::NodeGroupData;
using pathfinding::Pathfinder;
using pathfinding::SeparationAgent;

namespace
{
constexpr float kAgentSpeed = 100.0f;

// A grid around (288, 288) over flat ground, one group with a goal, and agents in one corner.
class CrowdFieldTest : public NavigationTest
{
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        AddGrid(glm::vec3(288.0f, 0.0f, 288.0f));
        m_pGroup = AddGroup();
        AddGoal(m_pGroup, glm::vec3(500.0f, 1.0f, 500.0f));
    }

    // Equal minimum and maximum speeds leave one possible speed, so the expected costs and
    // velocities can be worked out exactly.
    Pathfinder* AddStillAgent(const glm::vec3& position)
    {
        Pathfinder* pAgent = AddAgent(m_pGroup, position, false);
        pAgent->m_fMinVelocity = pAgent->m_fMaxVelocity = kAgentSpeed;
        return pAgent;
    }

    // The position must lie inside the window, because GetChunk returns null outside it and the
    // result is used at once. UntilFieldsComputed looks up the chunk first for that reason. The
    // node itself may be null where a column has none at that place.
    Node* NodeAt(const glm::ivec3& position) const
    {
        return m_pGrid->GetChunk(pathfinding::ChunkCoordinatesOf(position.x, position.z))->GetNode(position);
    }

    // Frames until the group's field job has run with the agents' speeds known, and has completed:
    // its records are then the main thread's until the next rebuild.
    bool UntilFieldsComputed(const glm::ivec3& probe)
    {
        return FramesUntil(
            [&]() {
                if (m_pGrid->GetPhase() != 2 || m_pGrid->GetPendingJobs() != 0)
                    return false;
                Node* pNode = m_pGrid->GetChunk(pathfinding::ChunkCoordinatesOf(probe.x, probe.z))
                                  ? NodeAt(probe)
                                  : nullptr;
                const NodeGroupData* pRecord = pNode ? pNode->FindGroupData(m_pGroup->GetGroupId()) : nullptr;
                return pRecord && pRecord->m_fSpeed[1] != 0.0f;
            },
            4000);
    }

    ContinuumCrowdsGroup* m_pGroup = nullptr;
};

TEST_F(CrowdFieldTest, ALevelLinkAwayFromTheCrowdCostsDistancePlusTimeOverSpeed)
{
    AddStillAgent(glm::vec3(40.0f, 9.0f, 40.0f));
    AddStillAgent(glm::vec3(60.0f, 9.0f, 40.0f));
    // The probe is far from both agents, so no crowd changes its speed, and far from the window's
    // edge, so it has a neighbour in every direction.
    const glm::ivec3 probe(400, 1, 400);
    ASSERT_TRUE(UntilFieldsComputed(probe));
    const NodeGroupData* pRecord = NodeAt(probe)->FindGroupData(m_pGroup->GetGroupId());
    for (int32_t d = 0; d < pathfinding::kDirectionCount; ++d)
    {
        EXPECT_FLOAT_EQ(pRecord->m_fSpeed[d], kAgentSpeed) << "direction " << d;
        // The expected cost is 5.01: 5 for the distance plus 1 / 100 for the time at speed 100.
        EXPECT_FLOAT_EQ(pRecord->m_fCost[d], (5.0f * kAgentSpeed + 1.0f) / kAgentSpeed) << "direction " << d;
    }
    // The potential spreads from the goal, so the field there points toward it.
    EXPECT_GT(pRecord->m_fVelocityX.load(), 0.0f);
    EXPECT_GT(pRecord->m_fVelocityZ.load(), 0.0f);
}

TEST_F(CrowdFieldTest, HeightSamplesTellAnEmptyColumnFromOneOutsideTheWindow)
{
    // Solid cells from 1 to 19 reach the top of the grid, so the column at (96, 96) has no free
    // level and gets no node.
    Fill(glm::ivec3(96, 1, 96), glm::ivec3(111, 19, 111));
    ASSERT_TRUE(UntilBuilt());
    // The three results differ on purpose: -1 is a column without a node, 0 a point beyond the
    // window's end at 576, and 1 the height of the node in column 128, which covers x 130.
    EXPECT_EQ(m_pGroup->SampleHeight(glm::ivec3(100, 5, 100)), -1.0f);
    EXPECT_EQ(m_pGroup->SampleHeight(glm::ivec3(700, 5, 700)), 0.0f);
    EXPECT_EQ(m_pGroup->SampleHeight(glm::ivec3(130, 5, 100)), 1.0f);

    // Start values that the calls below could not leave by accident, so an output that was written
    // can be told from one left alone.
    glm::vec2 velocity(7.0f);
    float fHeight = 9.0f;
    Node* pNode = NodeAt(glm::ivec3(128, 1, 96));
    m_pGroup->SampleField(velocity, fHeight, pNode, glm::ivec3(700, 5, 700));
    EXPECT_EQ(velocity, glm::vec2(7.0f));
    EXPECT_EQ(fHeight, 9.0f);
    EXPECT_NE(pNode, nullptr) << "outside the window the outputs stay as the caller set them";
    // This point is inside the window but over the filled column, so the node is set to null. A
    // caller can thus tell an empty column from a point outside, where its old node is kept.
    m_pGroup->SampleField(velocity, fHeight, pNode, glm::ivec3(100, 5, 100));
    EXPECT_EQ(pNode, nullptr);
}

TEST_F(CrowdFieldTest, AnAgentFollowsTheFieldFilteredClampedAndBlockedAtMissingLinks)
{
    Pathfinder* pAgent = AddStillAgent(glm::vec3(216.0f, 9.0f, 216.0f));
    pAgent->m_fMinVelocity = pAgent->m_fMaxVelocity = 170.0f;
    pAgent->m_bCanMoveDiagonal = false;
    ASSERT_TRUE(UntilFieldsComputed(glm::ivec3(208, 1, 208)));
    // No frame runs after this, so the field job does not replace the values the test stores in
    // the record.
    NodeGroupData* pRecord = NodeAt(glm::ivec3(208, 1, 208))->FindGroupData(m_pGroup->GetGroupId());

    struct Case
    {
        glm::vec2 field;
        glm::vec3 result;
    };
    // The order matters, as each step starts from the result of the one before. With diagonal
    // moves off, the larger component decides: (3, -4) becomes a move along -z, stretched to the
    // only allowed speed, 170. The zero field then leaves the agent on -z instead of stopping it,
    // and (-0.5, 0.1) turns it to -x.
    const Case cases[] = {
        {{3.0f, -4.0f}, {0.0f, 0.0f, -170.0f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f, -170.0f}},
        {{-0.5f, 0.1f}, {-170.0f, 0.0f, 0.0f}},
    };
    for (const Case& step : cases)
    {
        pRecord->m_fVelocityX.store(step.field.x);
        pRecord->m_fVelocityZ.store(step.field.y);
        pAgent->Step(kFrameSeconds);
        EXPECT_TRUE(pAgent->IsOnGrid());
        EXPECT_EQ(pAgent->GetResultVelocity(), step.result) << step.field.x << "," << step.field.y;
    }

    // The window's last column has no +x link: a field toward +x leaves the agent's result alone.
    pAgent->GetOwner()->GetTransform()->SetPosition(glm::vec3(568.0f, 9.0f, 216.0f), false);
    pAgent->UpdateAgentData();
    NodeGroupData* pBorder = NodeAt(glm::ivec3(560, 1, 208))->FindGroupData(m_pGroup->GetGroupId());
    pBorder->m_fVelocityX.store(5.0f);
    pBorder->m_fVelocityZ.store(0.0f);
    pAgent->Step(kFrameSeconds);
    // This is the result left by the last case above, so the blocked field neither turned nor
    // stopped the agent.
    EXPECT_EQ(pAgent->GetResultVelocity(), glm::vec3(-170.0f, 0.0f, 0.0f));
}

TEST_F(CrowdFieldTest, AnAgentFarAboveItsNodeDropsAtOnceToJustAboveTheStepLimit)
{
    Pathfinder* pAgent = AddStillAgent(glm::vec3(216.0f, 9.0f, 216.0f));
    ASSERT_TRUE(UntilFieldsComputed(glm::ivec3(208, 1, 208)));
    Transform* pTransform = pAgent->GetOwner()->GetTransform();
    // The positions below are worked out with a half height of 8, so another extent would make
    // them meaningless.
    ASSERT_EQ(pAgent->GetExtents().y, 8.0f);
    // Bottom 30 above the node at 1: the drop is 2 - 30 - 1, leaving the bottom 1 above the node.
    pTransform->SetPosition(glm::vec3(216.0f, 1.0f + 30.0f + 8.0f, 216.0f), false);
    pAgent->Step(kFrameSeconds);
    // The centre falls from 39 to 10, the whole 29 in a single step.
    EXPECT_FLOAT_EQ(pTransform->GetWorldPosition().y, 1.0f + 1.0f + 8.0f);
}

TEST(CrowdSeparation, AgentsOnTheSameSpotArePushedApartRepeatablyForOneSeed)
{
    Application application;
    World world(&application);
    ContinuumCrowdsGroup group(&world);
    group.m_fSeparationStrength = 5.0f;
    group.m_fSeparationDistance = 15.0f;
    group.m_fSeparationCoefficient = 4.0f;
    auto separate = [&group](uint32_t uiSeed) {
        // Agents on one spot give no direction to push along, so the offsets depend on the group's
        // random numbers. Seeding at the start of each run makes the sequence repeat although the
        // group is reused.
        group.SetRandomSeed(uiSeed);
        std::vector<SeparationAgent> vAgents(2);
        for (SeparationAgent& agent : vAgents)
        {
            agent.m_bHasTransform = true;
            agent.m_Position = glm::vec3(50.0f, 9.0f, 50.0f);
            agent.m_fMinVelocity = agent.m_fMaxVelocity = 170.0f;
        }
        for (SeparationAgent& agent : vAgents)
            group.ApplySeparation(agent, vAgents);
        return std::vector<glm::vec2>{vAgents[0].m_SteeringOffset, vAgents[1].m_SteeringOffset};
    };
    const std::vector<glm::vec2> first = separate(11);
    EXPECT_EQ(separate(11), first);
    EXPECT_NE(separate(12), first);
    for (const glm::vec2& offset : first)
        EXPECT_NE(offset, glm::vec2(0.0f));
    // Equal offsets would move both agents together and leave them on the same spot.
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(group.GetLowerSpeed(), 170.0f);
    EXPECT_EQ(group.GetUpperSpeed(), 170.0f);
}
} // namespace

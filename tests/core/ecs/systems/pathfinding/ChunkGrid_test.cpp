/*
 * Checks a window of navigation chunks on flat ground: nodes must link across chunk borders yet
 * stop at the window's edge, and a density pass must write agents and obstacles into the nodes.
 * Each test adds its own grid in SetUp and waits for UntilBuilt before it reads nodes. The density
 * tests then call UpdateDensityField directly with hand-made samples and read the result from the
 * nodes.
 */
#include <gtest/gtest.h>

#include "core/ecs/systems/pathfinding/PathfindingTestSupport.h"

using pathfinding::ChunkGrid;
using pathfinding::Node;
using pathfinding::PathfindingChunk;

namespace
{
// The window around (288, 288) covers x and z from 0 to 576, inside the voxel grid of 768 (a column
// at x or z 0 is accepted through the cell diagonally above it, which must lie inside as well).
class ChunkGridTest : public NavigationTest
{
protected:
    void SetUp() override
    {
        // gtest runs just the most derived SetUp, so the base fixture's has to be called by hand,
        // before a grid is added.
        NavigationTest::SetUp();
        AddGrid(glm::vec3(288.0f, 0.0f, 288.0f));
    }
};

TEST_F(ChunkGridTest, FlatGroundGivesOneLevelNodePerColumnLinkedInsideTheWindowOnly)
{
    ASSERT_TRUE(UntilBuilt());
    for (int32_t iSlot = 0; iSlot < ChunkGrid::kSlotCount; ++iSlot)
    {
        PathfindingChunk& chunk = m_pGrid->GetSlot(iSlot);
        ASSERT_TRUE(chunk.IsBuilt());
        // A chunk is 192 cells wide and a column 16, so flat ground gives 12 x 12 = 144 nodes.
        ASSERT_EQ(chunk.GetNodes().size(), 144u) << "slot " << iSlot;
        for (const Node& node : chunk.GetNodes())
        {
            EXPECT_EQ(node.m_Position.y, 1);
            for (int32_t d = 0; d < pathfinding::kDirectionCount; ++d)
            {
                const glm::ivec3 target = node.m_Position + pathfinding::DirectionOffset(d);
                // From x 176 a step of 16 reaches 192, in the next chunk, and must be linked; from
                // 560 it reaches 576 and must not.
                const bool bInside = target.x >= 0 && target.x < 576 && target.z >= 0 && target.z < 576;
                ASSERT_EQ(node.m_Links[d].IsValid(), bInside) << node.m_Position.x << "," << node.m_Position.z << " d" << d;
                if (bInside)
                {
                    EXPECT_EQ(node.m_Links[d].GetHeightDifference(), 0.0f);
                    EXPECT_EQ(node.m_Links[d].GetPosition(), target);
                }
            }
        }
    }
}

TEST_F(ChunkGridTest, AnAgentCentredOnANodeSplatsOneThereAndEachPassStartsAfresh)
{
    ASSERT_TRUE(UntilBuilt());
    const std::vector<ChunkGrid::AgentSample> vAgents = {
        {glm::vec3(208.0f, 9.0f, 208.0f), glm::vec3(6.0f, 8.0f, 6.0f), glm::vec3(10.0f, 0.0f, 0.0f)}};
    Node* pNode = m_pGrid->GetChunk({1, 1})->GetNode(glm::ivec3(208, 1, 208));
    ASSERT_NE(pNode, nullptr);
    // Sums left over from an earlier pass would read 2 on the second pass and 3 on the third.
    for (int pass = 0; pass < 3; ++pass)
    {
        m_pGrid->UpdateDensityField(vAgents, {});
        EXPECT_FLOAT_EQ(m_pGrid->GetLargestSplat(), 1.0f);
        EXPECT_FLOAT_EQ(m_pGrid->GetDensityCap(), 3.0f);
        EXPECT_FLOAT_EQ(pNode->m_fDensity, 1.0f) << "pass " << pass;
        EXPECT_FLOAT_EQ(pNode->m_fDiscomfort, 1.0f) << "pass " << pass;
        EXPECT_FLOAT_EQ(pNode->m_MeanVelocity.x, 10.0f) << "pass " << pass;
    }
    // A node the splat does not reach sits at the lower clamp.
    EXPECT_FLOAT_EQ(m_pGrid->GetChunk({0, 0})->GetNode(glm::ivec3(16, 1, 16))->m_fDensity, 1.0f);
}

TEST_F(ChunkGridTest, ObstaclesReplaceTheSplattedDiscomfortInTheirBox)
{
    ASSERT_TRUE(UntilBuilt());
    const std::vector<ChunkGrid::AgentSample> vAgents = {
        {glm::vec3(208.0f, 9.0f, 208.0f), glm::vec3(6.0f, 8.0f, 6.0f), glm::vec3(0.0f)}};
    const std::vector<ChunkGrid::ObstacleSample> vObstacles = {{glm::vec3(208.0f, 1.0f, 208.0f), glm::vec3(16.0f), 7.0f}};
    m_pGrid->UpdateDensityField(vAgents, vObstacles);
    // The agent alone gives 1 here, so 7 rather than 8 shows that the obstacle overwrites instead
    // of adding.
    EXPECT_FLOAT_EQ(m_pGrid->GetChunk({1, 1})->GetNode(glm::ivec3(208, 1, 208))->m_fDiscomfort, 7.0f);
    EXPECT_FLOAT_EQ(m_pGrid->GetChunk({1, 1})->GetNode(glm::ivec3(240, 1, 208))->m_fDiscomfort, 0.0f);
}
} // namespace

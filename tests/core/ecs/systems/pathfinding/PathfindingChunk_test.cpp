/*
 * Builds a single navigation chunk directly from voxels, without jobs or frames, and checks where
 * nodes stand, when neighbours link and whether nodes stay findable after one is removed. A test
 * fills voxels first and then calls Build, which prepares the chunk and reads the physics grid, so
 * a later voxel change needs another Build before it shows. Links that lead out of the chunk are
 * gathered in a deferred list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "support/GridChunks.h"

using pathfinding::Node;
using pathfinding::PathfindingChunk;

namespace
{
constexpr int32_t kOrigin = 192;

// One navigation chunk at (192, 0, 192) over a voxel grid of 2 x 2 chunks of 192, 48 cells high: the
// chunk's far columns then have cells beyond them inside the grid.
class PathfindingChunkTest : public ::testing::Test
{
protected:
    void SetUp() override { InstallGridChunks(m_World, m_pPhysics->GetGrid()); }

    // Both corners are included, so low and high may be the same cell to fill just one.
    void Fill(const glm::ivec3& low, const glm::ivec3& high)
    {
        for (int32_t z = low.z; z <= high.z; ++z)
            for (int32_t y = low.y; y <= high.y; ++y)
                for (int32_t x = low.x; x <= high.x; ++x)
                    m_pPhysics->GetGrid().GetVoxel(glm::ivec3(x, y, z))->SetActive(true);
    }

    void Build(bool bVertical, int32_t iCoarseness)
    {
        m_Chunk.Prepare(nullptr, glm::ivec3(kOrigin, 0, kOrigin), bVertical, iCoarseness);
        m_Chunk.Build(m_pPhysics->GetGrid(), &m_vDeferred);
    }

    // Here x and z count columns inside the chunk, not cells: column 5 starts 80 cells from the
    // origin, where the tests place their blocks.
    std::vector<int32_t> HeightsOf(int32_t x, int32_t z) const
    {
        std::vector<int32_t> vHeights;
        for (const PathfindingChunk::ColumnEntry& entry : m_Chunk.GetColumn(x, z))
            vHeights.push_back(entry.m_iY);
        return vHeights;
    }

    Application m_Application;
    World m_World{&m_Application};
    std::unique_ptr<PhysicsSystem> m_pPhysics = std::make_unique<PhysicsSystem>(
        &m_World, glm::vec3(384.0f, 48.0f, 384.0f), 1, 16, glm::uvec3(192, 48, 192));
    PathfindingChunk m_Chunk;
    std::vector<PathfindingChunk::DeferredLink> m_vDeferred;
};

struct SlabCase
{
    int32_t iLow;
    int32_t iHigh;
    int32_t iCoarseness;
    bool bVertical;
    std::vector<int32_t> vHeights;
};

TEST_F(PathfindingChunkTest, NodesStandOnEachSolidLayerAtTheSampledFreeLevel)
{
    // The slab at 20 to 29 leaves room below and above, hence nodes at 1 and 30. Coarseness 2
    // samples fewer levels and puts the upper node at 29, and without vertical only the lower node
    // remains. Under the slab at 10 to 12 just 9 cells are free, too few for a node, so only 13 is
    // left.
    const SlabCase cases[] = {
        {20, 29, 1, true, {1, 30}},
        {20, 29, 2, true, {1, 29}},
        {20, 29, 1, false, {1}},
        {10, 12, 1, true, {13}},
    };
    for (const SlabCase& slab : cases)
    {
        // Installs the voxel chunks anew, since otherwise the slabs of earlier cases would pile up
        // in the same column.
        SetUp();
        Fill(glm::ivec3(kOrigin + 80, slab.iLow, kOrigin + 80), glm::ivec3(kOrigin + 95, slab.iHigh, kOrigin + 95));
        Build(slab.bVertical, slab.iCoarseness);
        EXPECT_EQ(HeightsOf(5, 5), slab.vHeights) << "slab " << slab.iLow << "-" << slab.iHigh << " coarseness "
                                                  << slab.iCoarseness << " vertical " << slab.bVertical;
        EXPECT_EQ(HeightsOf(4, 5), std::vector<int32_t>{1});
    }
}

TEST_F(PathfindingChunkTest, NeighboursAtDifferentHeightsLinkOnlyThroughAClearColumn)
{
    // A block of 30 under column (5, 5): its node at 31 links down to 1 in column (4, 5) only while
    // (4, 5) is free from 17 up to 46.
    Fill(glm::ivec3(kOrigin + 80, 1, kOrigin + 80), glm::ivec3(kOrigin + 95, 30, kOrigin + 95));
    Build(true, 1);
    Node* pHigh = m_Chunk.GetNode(glm::ivec3(kOrigin + 80, 31, kOrigin + 80));
    ASSERT_NE(pHigh, nullptr);
    ASSERT_TRUE(pHigh->m_Links[3].IsValid());
    EXPECT_EQ(pHigh->m_Links[3].GetPosition(), glm::ivec3(kOrigin + 64, 1, kOrigin + 80));
    EXPECT_EQ(pHigh->m_Links[3].GetHeightDifference(), -30.0f);

    // One solid cell is enough to block the link: x 70 and z 85 fall in column (4, 5), and 40 lies
    // between 17 and 46.
    Fill(glm::ivec3(kOrigin + 70, 40, kOrigin + 85), glm::ivec3(kOrigin + 70, 40, kOrigin + 85));
    Build(true, 1);
    EXPECT_FALSE(m_Chunk.GetNode(glm::ivec3(kOrigin + 80, 31, kOrigin + 80))->m_Links[3].IsValid());
}

TEST_F(PathfindingChunkTest, RemovingANodeKeepsEveryOtherReachableAtItsPosition)
{
    Build(true, 2);
    ASSERT_EQ(m_Chunk.GetNodes().size(), 144u);
    // A node from the middle is removed, so others may change place in storage; the loop below
    // compares addresses to prove that the lookup by position followed them.
    m_Chunk.RemoveNode(m_Chunk.GetNodes()[70]);
    ASSERT_EQ(m_Chunk.GetNodes().size(), 143u);
    for (const Node& node : m_Chunk.GetNodes())
        EXPECT_EQ(m_Chunk.GetNode(node.m_Position), &node);
    // Four sides of 12 columns give 48; a corner column counts twice because it has two outward
    // links.
    EXPECT_EQ(m_vDeferred.size(), 48u) << "the border columns' outward links wait for the relink";
}
} // namespace

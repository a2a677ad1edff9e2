/*
 * Checks how VoxelGrid maps cells and world positions to voxel records in chunk arrays that the
 * tests own. Single-cell lookup is first compared with addresses worked out by hand, and then
 * serves as the reference for the box fill. Gtest builds a new fixture for each test, so unlinking
 * a slot or moving the origin in one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ecs/systems/physics/VoxelGrid.h"

namespace
{
// A 2 x 2 window of 4 x 3 x 4 chunks, every slot linked to an array of its own.
class VoxelGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t slot = 0; slot < 4; ++slot)
        {
            // Size the array before handing over its address: the grid points into it, and a later
            // resize could move the records.
            m_vChunks[slot].resize(4 * 3 * 4);
            m_Grid.SetChunk(slot, m_vChunks[slot].data(), m_vChunks[slot].size());
        }
    }

    VoxelGrid m_Grid{glm::vec3(8.0f, 3.0f, 8.0f), 1, glm::uvec3(4, 3, 4)};
    std::vector<Voxel> m_vChunks[4];
};

TEST_F(VoxelGridTest, CellsResolveToTheirChunkSlotAndLocalIndex)
{
    struct Case
    {
        glm::uvec3 cell;
        int slot;
        size_t index;
    };
    // Slots run along x first, then z, and records inside a chunk along x, then y, then z. Cell
    // (5, 1, 6) lies in chunk column 1 and row 1, so slot 1 + 2 * 1 = 3; its local cell is (1, 1,
    // 2), so index 1 + 4 * (1 + 3 * 2) = 29.
    const Case cases[] = {
        {{0, 0, 0}, 0, 0},
        {{4, 0, 0}, 1, 0},
        {{3, 2, 3}, 0, 3 + 4 * (2 + 3 * 3)},
        {{5, 1, 6}, 3, 1 + 4 * (1 + 3 * 2)},
        {{0, 0, 4}, 2, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_Grid.GetVoxel(c.cell.x, c.cell.y, c.cell.z), &m_vChunks[c.slot][c.index])
            << c.cell.x << "," << c.cell.y << "," << c.cell.z;
    }
}

TEST_F(VoxelGridTest, CellsOutsideTheGridOrInAnEmptySlotHaveNoVoxel)
{
    EXPECT_EQ(m_Grid.GetVoxel(8, 0, 0), nullptr);
    EXPECT_EQ(m_Grid.GetVoxel(0, 3, 0), nullptr);
    EXPECT_EQ(m_Grid.GetVoxel(0, 0, 8), nullptr);
    EXPECT_EQ(m_Grid.GetVoxel(8, 3, 8), nullptr);
    EXPECT_EQ(m_Grid.GetVoxel(glm::ivec3(-1, 0, 0)), nullptr);
    // A null array unlinks slot 3. Cell (5, 1, 6) was in it, while (3, 1, 6) is in slot 2 and must
    // still resolve.
    m_Grid.SetChunk(3, nullptr, 0);
    EXPECT_EQ(m_Grid.GetVoxel(5, 1, 6), nullptr);
    EXPECT_NE(m_Grid.GetVoxel(3, 1, 6), nullptr);
}

TEST(VoxelGridWindowTest, AWorldOfOneOrTwoChunksGetsNoSlotNoChunkCouldFill)
{
    const glm::uvec3 chunk(256, 128, 256);
    // Each horizontal side is the world's chunk count capped at three: 5 chunks along z give 3 *
    // 256 = 768. The height stays one chunk.
    EXPECT_EQ(VoxelGrid::WindowSizeFor({1, 1}, chunk), glm::vec3(256, 128, 256));
    EXPECT_EQ(VoxelGrid::WindowSizeFor({2, 5}, chunk), glm::vec3(512, 128, 768));
    EXPECT_EQ(VoxelGrid::WindowSizeFor({4, 3}, chunk), glm::vec3(768, 128, 768));

    // Two chunks along x: two slots, both linked; nothing addresses a third.
    VoxelGrid grid(VoxelGrid::WindowSizeFor({2, 1}, glm::uvec3(4, 2, 4)), 1, glm::uvec3(4, 2, 4));
    EXPECT_EQ(grid.GetSlotCount(), 2u);
    std::vector<Voxel> vFirst(32), vSecond(32);
    grid.SetChunk(0, vFirst.data(), vFirst.size());
    grid.SetChunk(1, vSecond.data(), vSecond.size());
    // Cell x = 7 is local x = 3 of slot 1, and index 3 + 4 * (1 + 2 * 3) = 31 is the last of its
    // 32 records.
    EXPECT_EQ(grid.GetVoxel(7, 1, 3), &vSecond[3 + 4 * (1 + 2 * 3)]);
    EXPECT_EQ(grid.GetVoxel(8, 1, 3), nullptr);
}

TEST_F(VoxelGridTest, WorldToGridCountsTheLowFaceAsInside)
{
    m_Grid.m_vOrigin = glm::vec3(10.0f, 0.0f, 0.0f);
    struct Case
    {
        glm::vec3 position;
        bool unclamped;
        glm::vec3 expected;
    };
    // With the origin at x = 10 the grid covers x from 10 up to but not including 18. A position
    // outside gives -1 on all axes unless unclamped is set, which returns the cell beyond the grid
    // instead. There 9.5 must round down to -1; truncating -0.5 would give 0, a cell inside.
    const Case cases[] = {
        {{10.0f, 0.0f, 0.0f}, false, {0, 0, 0}},
        {{10.5f, 0.9f, 0.2f}, false, {0, 0, 0}},
        {{11.5f, 1.5f, 1.5f}, false, {1, 1, 1}},
        {{17.99f, 2.5f, 7.5f}, false, {7, 2, 7}},
        {{18.0f, 0.0f, 0.0f}, false, {-1, -1, -1}},
        {{9.5f, 1.0f, 1.0f}, false, {-1, -1, -1}},
        {{9.5f, 1.0f, 1.0f}, true, {-1, 1, 1}},
        {{20.0f, 5.0f, 1.0f}, true, {10, 5, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Grid.WorldToGrid(c.position, c.unclamped), c.expected) << c.position.x << "," << c.position.y;
}

TEST_F(VoxelGridTest, BoxFillLeavesCellsOutsideTheGridEmpty)
{
    // 4 x 1 x 1 box from x = -2: entries of x = 0 and 1 are filled.
    std::vector<Voxel*> vBox(4, reinterpret_cast<Voxel*>(1));
    EXPECT_TRUE(m_Grid.GetChunk(vBox.data(), glm::vec3(-2, 1, 2), glm::vec3(4, 1, 1)));
    EXPECT_EQ(vBox, (std::vector<Voxel*>{nullptr, nullptr, m_Grid.GetVoxel(0, 1, 2), m_Grid.GetVoxel(1, 1, 2)}));

    struct Case
    {
        glm::vec3 start;
        bool expected;
    };
    const Case cases[] = {
        {{9, 0, 0}, false},   // starts beyond the far end on x
        {{0, 4, 0}, false},   // ... on y
        {{8, 0, 0}, true},    // starts exactly at the far end: nothing inside, not rejected
        {{-5, -5, -5}, false}, // ends below 0 on all three axes
        {{-5, 0, -5}, true},  // ends below 0 on two only
    };
    for (const Case& c : cases)
    {
        // The entries start as a non-null dummy that is never dereferenced, so one the fill
        // skipped would show. Even a rejected box has to be cleared.
        std::vector<Voxel*> vCells(8, reinterpret_cast<Voxel*>(1));
        EXPECT_EQ(m_Grid.GetChunk(vCells.data(), c.start, glm::vec3(2, 2, 2)), c.expected) << c.start.x;
        EXPECT_EQ(vCells, std::vector<Voxel*>(8, nullptr)) << c.start.x;
    }
}

TEST_F(VoxelGridTest, BoxFillAcrossChunkBordersMatchesCellByCellLookup)
{
    // The starts cover boxes that cross chunk borders, begin below 0 and run past the far end.
    // From (2, 0, 2) the box spans x = 2 to 6 and z = 2 to 5, touching all four chunks.
    const glm::ivec3 starts[] = {{2, 0, 2}, {4, 1, 0}, {-1, -1, 3}, {0, 0, 0}, {6, 2, 6}};
    const glm::ivec3 size(5, 3, 4);
    for (const glm::ivec3& start : starts)
    {
        std::vector<Voxel*> vBox(static_cast<size_t>(size.x * size.y * size.z));
        ASSERT_TRUE(m_Grid.GetChunk(vBox.data(), glm::vec3(start), glm::vec3(size)));
        for (int k = 0; k < size.z; ++k)
            for (int j = 0; j < size.y; ++j)
                for (int i = 0; i < size.x; ++i)
                    EXPECT_EQ(vBox[static_cast<size_t>(i + size.x * (j + size.y * k))],
                              m_Grid.GetVoxel(start + glm::ivec3(i, j, k)))
                        << start.x << "," << start.y << "," << start.z << " cell " << i << "," << j << "," << k;
    }
}
} // namespace

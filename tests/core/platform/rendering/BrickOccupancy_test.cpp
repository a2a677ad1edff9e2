#include <gtest/gtest.h>

#include <vector>

#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/ColorVolumeChanges.h"

namespace
{
constexpr uint32_t kHeader = BrickOccupancy::kHeaderWords;

std::vector<uint32_t> OccupiedBox(const BrickOccupancy& occupancy)
{
    const std::vector<uint32_t>& words = occupancy.GetWords();
    return {words.begin(), words.begin() + 6};
}

// The in-brick corners of a brick's solid cells: lowest x, y, z, then highest x, y, z.
std::vector<uint32_t> SolidCellsOf(const BrickOccupancy& occupancy, uint32_t uiBrick)
{
    const uint32_t word = occupancy.GetWords()[kHeader + uiBrick];
    EXPECT_NE(word & BrickOccupancy::kOccupiedBit, 0u);
    std::vector<uint32_t> corners;
    for (uint32_t field = 0; field < 6; ++field)
        corners.push_back((word >> (3 * field)) & 7u);
    return corners;
}

// The bricks whose word has the bit.
std::vector<uint32_t> BricksWith(const BrickOccupancy& occupancy, uint32_t uiBit)
{
    std::vector<uint32_t> bricks;
    const std::vector<uint32_t>& words = occupancy.GetWords();
    for (size_t index = kHeader; index < words.size(); ++index)
        if (words[index] & uiBit)
            bricks.push_back(static_cast<uint32_t>(index - kHeader));
    return bricks;
}

std::vector<uint32_t> OccupiedBricks(const BrickOccupancy& occupancy)
{
    return BricksWith(occupancy, BrickOccupancy::kOccupiedBit);
}
// A volume of empty cells to write solid ones into.
struct CellVolume
{
    explicit CellVolume(const glm::uvec3& size) : m_Size(size), m_vCells(size.x * size.y * size.z, 0u) {}
    uint32_t& operator()(uint32_t x, uint32_t y, uint32_t z) { return m_vCells[x + m_Size.x * (y + m_Size.y * z)]; }

    glm::uvec3 m_Size;
    std::vector<uint32_t> m_vCells;
};
} // namespace

// A volume whose sides are no multiple of the brick size: the partial bricks at the far edges
// count, and the occupied box stops at the volume's side, not at the brick's.
TEST(BrickOccupancy, PartialBricksAtTheFarEdgesAndTheBoxOfSolidCells)
{
    const glm::uvec3 size{10, 9, 17};
    CellVolume cell(size);
    const std::vector<uint32_t>& cells = cell.m_vCells;
    cell(9, 8, 16) = 0xff0000ffu;
    cell(3, 2, 1) = 0x01000000u;

    BrickOccupancy occupancy;
    occupancy.Rebuild(cells.data(), size);
    EXPECT_EQ(occupancy.GetBrickCounts(), glm::uvec3(2, 2, 3));
    ASSERT_EQ(occupancy.GetWords().size(), kHeader + 12u);
    // Brick (0, 0, 0) and brick (1, 1, 2), x fastest.
    EXPECT_EQ(OccupiedBricks(occupancy), (std::vector<uint32_t>{0u, 1u + 2u * (1u + 2u * 2u)}));
    EXPECT_EQ(OccupiedBox(occupancy), (std::vector<uint32_t>{0, 0, 0, 10, 9, 17}));
    // Each occupied brick keeps the lowest and highest solid cell inside it.
    EXPECT_EQ(SolidCellsOf(occupancy, 11), (std::vector<uint32_t>{1, 0, 0, 1, 0, 0}));
    cell(0, 5, 7) = 0xff00ff00u;
    occupancy.Rebuild(cells.data(), size);
    EXPECT_EQ(SolidCellsOf(occupancy, 0), (std::vector<uint32_t>{0, 2, 1, 3, 5, 7}));
    cell(0, 5, 7) = 0u;
    // Two solid cells of one row with air between them and after them.
    cell(2, 4, 3) = 1u;
    cell(6, 4, 3) = 1u;
    occupancy.Rebuild(cells.data(), size);
    EXPECT_EQ(SolidCellsOf(occupancy, 0), (std::vector<uint32_t>{2, 2, 1, 6, 4, 3}));
    cell(2, 4, 3) = 0u;
    cell(6, 4, 3) = 0u;

    // A rebuild forgets bricks that were emptied.
    cell(3, 2, 1) = 0u;
    occupancy.Rebuild(cells.data(), size);
    EXPECT_EQ(OccupiedBricks(occupancy), (std::vector<uint32_t>{11u}));
    EXPECT_EQ(OccupiedBox(occupancy), (std::vector<uint32_t>{8, 8, 16, 10, 9, 17}));
}

// The bricks below an occupied one in its column are marked covered, occupied or not; an update
// of the top brick alone uncovers the bricks below it.
TEST(BrickOccupancy, BricksBelowAnOccupiedOneInTheirColumnAreCovered)
{
    const glm::uvec3 size{16, 24, 8};
    CellVolume cell(size);
    const std::vector<uint32_t>& cells = cell.m_vCells;
    cell(3, 17, 2) = 1u;
    cell(3, 1, 2) = 1u;
    cell(12, 4, 1) = 1u;
    BrickOccupancy occupancy;
    occupancy.Rebuild(cells.data(), size);
    // Bricks x fastest, two to a layer: the left column is occupied at layers 0 and 2.
    EXPECT_EQ(OccupiedBricks(occupancy), (std::vector<uint32_t>{0u, 1u, 4u}));
    EXPECT_EQ(BricksWith(occupancy, BrickOccupancy::kCoveredBit), (std::vector<uint32_t>{0u, 2u}));
    EXPECT_EQ(SolidCellsOf(occupancy, 0), (std::vector<uint32_t>{3, 1, 2, 3, 1, 2}));

    ColorVolumeChanges changes;
    changes.Reset(size);
    cell(3, 17, 2) = 0u;
    changes.MarkCell({3, 17, 2});
    occupancy.Apply(cells.data(), size, changes);
    EXPECT_EQ(OccupiedBricks(occupancy), (std::vector<uint32_t>{0u, 1u}));
    EXPECT_TRUE(BricksWith(occupancy, BrickOccupancy::kCoveredBit).empty());
}

TEST(BrickOccupancy, EmptyAndMissingVolumesHaveNoBricksAndAnEmptyBox)
{
    const glm::uvec3 size{16, 8, 8};
    const std::vector<uint32_t> cells(size.x * size.y * size.z, 0u);
    struct Case
    {
        const uint32_t* m_puiCells;
        glm::uvec3 m_Size;
    };
    for (const Case& entry : {Case{cells.data(), size}, Case{nullptr, size}, Case{nullptr, glm::uvec3(0u)}})
    {
        BrickOccupancy occupancy;
        occupancy.Rebuild(entry.m_puiCells, entry.m_Size);
        EXPECT_TRUE(OccupiedBricks(occupancy).empty());
        EXPECT_EQ(OccupiedBox(occupancy), (std::vector<uint32_t>(6, 0u)));
        EXPECT_GE(occupancy.GetWords().size(), kHeader) << "the header is always there to upload";
    }
}

// Bricks re-read from the reported changes alone give what a rebuild gives: for a run of bricks of
// one row, a partial brick at the far edge, a brick emptied (the box shrinks with it) and cells
// written without being reported beside ones that were (only the reported brick is re-read).
TEST(BrickOccupancy, ReportedChangesGiveWhatARebuildGives)
{
    const glm::uvec3 size{20, 12, 17};
    std::vector<uint32_t> cells(size.x * size.y * size.z, 0u);
    auto cell = [&](const glm::uvec3& at) -> uint32_t& { return cells[at.x + size.x * (at.y + size.y * at.z)]; };
    cell({19, 11, 16}) = 1u;
    cell({4, 4, 4}) = 1u;
    BrickOccupancy kept;
    ColorVolumeChanges changes;
    changes.Reset(size);
    kept.Apply(cells.data(), size, changes);

    struct Edit
    {
        glm::uvec3 m_Lower;
        glm::uvec3 m_Upper;
        uint32_t m_uiColor;
    };
    const std::vector<Edit> vEdits = {
        {{1, 3, 5}, {18, 4, 6}, 0xff0000ffu},   // a run of three bricks along x
        {{19, 11, 16}, {20, 12, 17}, 0u},       // the far corner's brick emptied
        {{6, 0, 9}, {10, 2, 10}, 0xff00ff00u},  // across a brick border
        {{1, 3, 5}, {18, 4, 6}, 0u},            // the run emptied again
    };
    for (const Edit& edit : vEdits)
    {
        changes.Clear();
        for (uint32_t z = edit.m_Lower.z; z < edit.m_Upper.z; ++z)
            for (uint32_t y = edit.m_Lower.y; y < edit.m_Upper.y; ++y)
                for (uint32_t x = edit.m_Lower.x; x < edit.m_Upper.x; ++x)
                    cell({x, y, z}) = edit.m_uiColor;
        changes.MarkBox(edit.m_Lower, edit.m_Upper);
        kept.Apply(cells.data(), size, changes);
        BrickOccupancy rebuilt;
        rebuilt.Rebuild(cells.data(), size);
        EXPECT_EQ(kept.GetWords(), rebuilt.GetWords()) << edit.m_Lower.x << ", " << edit.m_Lower.y << ", " << edit.m_Lower.z;
    }
    EXPECT_EQ(OccupiedBox(kept), (std::vector<uint32_t>{0, 0, 0, 16, 8, 16}));

    // A cell written but not reported stays unseen until its brick is reported.
    changes.Clear();
    cell({12, 9, 1}) = 1u;
    cell({4, 4, 5}) = 1u;
    changes.MarkCell({4, 4, 5});
    kept.Apply(cells.data(), size, changes);
    EXPECT_EQ(OccupiedBricks(kept), (std::vector<uint32_t>{0u, 6u, 7u}));
    changes.Clear();
    changes.MarkCell({12, 9, 1});
    kept.Apply(cells.data(), size, changes);
    BrickOccupancy rebuilt;
    rebuilt.Rebuild(cells.data(), size);
    EXPECT_EQ(kept.GetWords(), rebuilt.GetWords());
}

/*
 * Derives one word per brick from the cells of a colour volume, then a box around all occupied
 * bricks. Both entry points run the same three steps in a fixed order: UpdateBricks clears and
 * refills the words, MarkCoveredBricks sweeps their columns, and WriteBounds reads the finished
 * words into the header. Apply limits the first two steps to the reported bricks, but falls back
 * to Rebuild when the stored layout no longer fits.
 */
#include "core/platform/rendering/BrickOccupancy.h"

#include <algorithm>

#include <glm/common.hpp>

void BrickOccupancy::Rebuild(const uint32_t* puiCells, const glm::uvec3& volumeSize)
{
    m_VolumeSize = volumeSize;
    // Rounds up, so an axis of 20 cells gets (20 + 7) / 8 = 3 bricks, the last one holding 4
    // cells.
    m_BrickCounts = (volumeSize + (kBrickSize - 1u)) / kBrickSize;
    const size_t count = static_cast<size_t>(m_BrickCounts.x) * m_BrickCounts.y * m_BrickCounts.z;
    m_vWords.assign(kHeaderWords + count, 0u);
    // All bricks at once: the cells are read in their own order, which the memory prefetch follows.
    if (puiCells && count > 0)
    {
        // The count check above matters here: with an axis of 0 bricks, the subtraction would wrap
        // to a huge last brick.
        UpdateBricks(puiCells, glm::uvec3(0u), m_BrickCounts - 1u);
        for (uint32_t z = 0; z < m_BrickCounts.z; ++z)
            MarkCoveredBricks(0, m_BrickCounts.x - 1u, z);
    }
    WriteBounds();
}

void BrickOccupancy::Apply(const uint32_t* puiCells, const glm::uvec3& volumeSize, const ColorVolumeChanges& changes)
{
    if (changes.IsAll() || !puiCells || volumeSize != m_VolumeSize || changes.GetVolumeSize() != m_VolumeSize)
    {
        Rebuild(puiCells, volumeSize);
        return;
    }
    if (changes.IsEmpty())
        return;
    // Neighbouring bricks of one row share their rows of cells: each run is read in one pass.
    std::vector<uint32_t> vBricks = changes.GetBricks();
    // Sorting puts bricks that are neighbours in x next to each other, as x runs fastest in a
    // brick index.
    std::sort(vBricks.begin(), vBricks.end());
    for (size_t first = 0; first < vBricks.size();)
    {
        const uint32_t row = vBricks[first] / m_BrickCounts.x;
        size_t last = first;
        // Consecutive indices can still straddle two rows: with 4 bricks in x, 3 ends one row and
        // 4 starts the next.
        while (last + 1 < vBricks.size() && vBricks[last + 1] == vBricks[last] + 1 && vBricks[last + 1] / m_BrickCounts.x == row)
            ++last;
        // With brick counts (4, 3, 2), index 17 lies in row 4 and gives x = 1, y = 1, z = 1.
        const glm::uvec3 brick(vBricks[first] % m_BrickCounts.x, row % m_BrickCounts.y, row / m_BrickCounts.y);
        const uint32_t lastX = vBricks[last] % m_BrickCounts.x;
        UpdateBricks(puiCells, brick, glm::uvec3(lastX, brick.y, brick.z));
        // Sweeps the full columns, since a changed brick also affects those below it. A column
        // with several changed bricks is swept after each run, so its last sweep sees the final
        // flags.
        MarkCoveredBricks(brick.x, lastX, brick.z);
        first = last + 1;
    }
    WriteBounds();
}

void BrickOccupancy::UpdateBricks(const uint32_t* puiCells, const glm::uvec3& firstBrick, const glm::uvec3& lastBrick)
{
    uint32_t* pBricks = m_vWords.data() + kHeaderWords;
    for (uint32_t z = firstBrick.z; z <= lastBrick.z; ++z)
        for (uint32_t y = firstBrick.y; y <= lastBrick.y; ++y)
        {
            uint32_t* pRow = pBricks + m_BrickCounts.x * (y + static_cast<size_t>(m_BrickCounts.y) * z);
            // Include only ever widens a box, so the words must start from 0 for removed cells to
            // shrink it.
            std::fill(pRow + firstBrick.x, pRow + lastBrick.x + 1, 0u);
        }
    const glm::uvec3 lower = firstBrick * kBrickSize;
    const glm::uvec3 upper = glm::min((lastBrick + 1u) * kBrickSize, m_VolumeSize);
    for (uint32_t z = lower.z; z < upper.z; ++z)
        for (uint32_t y = lower.y; y < upper.y; ++y)
        {
            const uint32_t* pRow = puiCells + m_VolumeSize.x * (y + static_cast<size_t>(m_VolumeSize.y) * z);
            // Most rows of a world are air: one branch-free pass over the row tells.
            if (CombinedBits(pRow + lower.x, upper.x - lower.x) == 0u)
                continue;
            uint32_t* pFlags =
                pBricks + m_BrickCounts.x * (y / kBrickSize + static_cast<size_t>(m_BrickCounts.y) * (z / kBrickSize));
            for (uint32_t brick = firstBrick.x; brick <= lastBrick.x; ++brick)
            {
                const uint32_t first = brick * kBrickSize;
                uint32_t from = 0;
                uint32_t to = 0;
                // A partial brick at the far edge is read only up to the volume's end: in a
                // 20-cell row, brick 2 starts at 16 and has 4 cells.
                if (FindSolidSpan(pRow + first, std::min(kBrickSize, m_VolumeSize.x - first), from, to))
                    Include(pFlags[brick], from, to, y % kBrickSize, z % kBrickSize);
            }
        }
}

void BrickOccupancy::MarkCoveredBricks(uint32_t uiFirstX, uint32_t uiLastX, uint32_t uiZ)
{
    uint32_t* pBricks = m_vWords.data() + kHeaderWords;
    const size_t layer = m_BrickCounts.x;
    for (uint32_t x = uiFirstX; x <= uiLastX; ++x)
    {
        uint32_t* pColumn = pBricks + x + layer * static_cast<size_t>(m_BrickCounts.y) * uiZ;
        bool bCovered = false;
        // Runs from the top down and updates bCovered after the word, so a brick never covers
        // itself. If only y = 2 of 4 is occupied, bricks 1 and 0 become covered, while 3 and 2 do
        // not.
        for (uint32_t y = m_BrickCounts.y; y-- > 0;)
        {
            uint32_t& uiWord = pColumn[layer * y];
            uiWord = bCovered ? uiWord | kCoveredBit : uiWord & ~kCoveredBit;
            bCovered = bCovered || (uiWord & kOccupiedBit) != 0u;
        }
    }
}

uint32_t BrickOccupancy::CombinedBits(const uint32_t* puiWords, uint32_t uiCount)
{
    uint32_t uiAny = 0u;
    for (uint32_t index = 0; index < uiCount; ++index)
        uiAny |= puiWords[index];
    return uiAny;
}

bool BrickOccupancy::FindSolidSpan(const uint32_t* puiCells, uint32_t uiCount, uint32_t& uiFrom, uint32_t& uiTo,
                                   uint32_t uiMask)
{
    // This check guarantees that both loops below stop inside the run, and it also catches a count
    // of 0 before uiCount - 1 could wrap. The outputs stay untouched on false.
    if ((CombinedBits(puiCells, uiCount) & uiMask) == 0u)
        return false;
    uiFrom = 0;
    while ((puiCells[uiFrom] & uiMask) == 0u)
        ++uiFrom;
    uiTo = uiCount - 1;
    while ((puiCells[uiTo] & uiMask) == 0u)
        --uiTo;
    return true;
}

void BrickOccupancy::Include(uint32_t& uiWord, uint32_t uiFromX, uint32_t uiToX, uint32_t uiY, uint32_t uiZ)
{
    glm::uvec3 lowest(uiFromX, uiY, uiZ);
    glm::uvec3 highest(uiToX, uiY, uiZ);
    // An empty word holds no box; merging its zeros would drag the lowest corner to 0.
    if (uiWord & kOccupiedBit)
    {
        lowest = glm::min(lowest, glm::uvec3(uiWord & 7u, (uiWord >> 3) & 7u, (uiWord >> 6) & 7u));
        highest = glm::max(highest, glm::uvec3((uiWord >> 9) & 7u, (uiWord >> 12) & 7u, (uiWord >> 15) & 7u));
    }
    // Cells 2 to 5 at y = 1, z = 0 in an empty brick give lowest (2, 1, 0) and highest (5, 1, 0).
    // The covered bit is not carried over, so the column sweep has to come afterwards.
    uiWord = kOccupiedBit | lowest.x | lowest.y << 3 | lowest.z << 6 | highest.x << 9 | highest.y << 12 | highest.z << 15;
}

void BrickOccupancy::WriteBounds()
{
    glm::uvec3 lower = m_BrickCounts;
    glm::uvec3 upper{0u};
    const uint32_t* pFlags = m_vWords.data() + kHeaderWords;
    // Read after every update: a row of bricks is skipped, or its ends found, as a row of cells is.
    for (uint32_t z = 0; z < m_BrickCounts.z; ++z)
        for (uint32_t y = 0; y < m_BrickCounts.y; ++y)
        {
            uint32_t first = 0;
            uint32_t last = 0;
            // The mask is needed because an empty brick may carry the covered bit and so be
            // non-zero.
            if (!FindSolidSpan(pFlags + m_BrickCounts.x * (y + static_cast<size_t>(m_BrickCounts.y) * z), m_BrickCounts.x,
                               first, last, kOccupiedBit))
                continue;
            lower = glm::min(lower, glm::uvec3(first, y, z));
            upper = glm::max(upper, glm::uvec3(last + 1u, y + 1u, z + 1u));
        }
    // Nothing was occupied, so lower still holds the brick counts and is brought to 0 as well.
    if (upper.x == 0u)
        lower = upper;
    lower = glm::min(lower * kBrickSize, m_VolumeSize);
    // The box follows brick edges, not single cells, and is cut at the volume: 3 bricks on a
    // 20-cell axis end at 20 rather than 24.
    upper = glm::min(upper * kBrickSize, m_VolumeSize);
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        m_vWords[axis] = lower[axis];
        m_vWords[3 + axis] = upper[axis];
    }
}

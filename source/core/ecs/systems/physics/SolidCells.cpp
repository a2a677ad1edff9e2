/*
 * Caches which voxels are active as one bit per cell, in words of 64 cells along x, so that
 * repeated queries need not touch the voxel records. A word is filled from the grid by Read, which
 * also flags it as read and widens a box around the words read so far. Prefetch only warms the
 * memory the next access will need. Forget drops the flags inside that box, after which words must
 * be read again to reflect the grid.
 */
#include "core/ecs/systems/physics/SolidCells.h"

#include <algorithm>

#include "core/ecs/systems/physics/VoxelGrid.h"

namespace
{
// Records per 64-byte cache line. A Voxel larger than 64 bytes would make this 0, and the prefetch
// loop would never advance.
constexpr int32_t kVoxelsPerLine = 64 / static_cast<int32_t>(sizeof(Voxel));

// Calls visit(x, first record, count) for each stretch of the 64 cells of a row from first (as far
// as the grid goes) whose records are consecutive in one chunk array: the chunk is looked up once
// per stretch, not once per cell. Cells no chunk array holds are skipped.
template <typename Visit>
void ForEachSegment(const VoxelGrid& grid, const glm::ivec3& first, Visit visit)
{
    const int32_t end = std::min(first.x + 64, static_cast<int32_t>(grid.GetSizeX()));
    for (int32_t x = first.x; x < end;)
    {
        uint32_t uiLength = 0;
        const Voxel* pVoxel = grid.GetRowSegment(glm::ivec3(x, first.y, first.z), uiLength);
        if (!pVoxel)
        {
            ++x;
            continue;
        }
        // A segment must hold at least one record, or x would stand still here.
        const int32_t count = std::min(end - x, static_cast<int32_t>(uiLength));
        visit(x, pVoxel, count);
        x += count;
    }
}
} // namespace

void SolidCells::Resize(const glm::uvec3& size)
{
    m_Solid.Resize(size);
    // One flag per word, rounded up: 65 words need 2 entries.
    m_vRead.assign((m_Solid.GetWordCount() + 63) / 64, 0);
    m_ReadBox = CellBox{};
}

void SolidCells::Prefetch(const VoxelGrid& grid, const glm::ivec3& first, int32_t lastX) const
{
    const size_t uiRow = m_Solid.IndexOf(glm::ivec3(0, first.y, first.z)) >> 6;
    for (int32_t wordX = first.x >> 6; wordX <= lastX >> 6; ++wordX)
    {
        if (IsRead(uiRow + static_cast<size_t>(wordX)))
        {
            m_Solid.PrefetchWord(uiRow + static_cast<size_t>(wordX));
            continue;
        }
        ForEachSegment(grid, glm::ivec3(wordX * 64, first.y, first.z), [](int32_t, const Voxel* pVoxel, int32_t count) {
            for (int32_t index = 0; index < count; index += kVoxelsPerLine)
                __builtin_prefetch(pVoxel + index);
            // The records may not start on a line boundary, so the last one can lie on a line the
            // stride missed.
            __builtin_prefetch(pVoxel + count - 1);
        });
    }
}

void SolidCells::Read(const VoxelGrid& grid, size_t uiWord)
{
    const glm::ivec3 first = m_Solid.FirstCellOf(uiWord);
    uint64_t uiBits = 0;
    ForEachSegment(grid, first, [&uiBits, &first](int32_t x, const Voxel* pVoxel, int32_t count) {
        // Bits count from the word's first cell: with first.x = 64, x = 80 and index 3, bit 19 is
        // set. Cells without a record stay 0.
        for (int32_t index = 0; index < count; ++index)
            uiBits |= static_cast<uint64_t>(pVoxel[index].IsActive()) << (x + index - first.x);
    });
    m_Solid.SetWord(uiWord, uiBits);
    m_vRead[uiWord >> 6] |= uint64_t{1} << (uiWord & 63u);
    m_ReadBox.Add(first);
}

void SolidCells::Forget()
{
    if (m_ReadBox.m_bEmpty)
        return;
    // Only flags are cleared; the old bits stay in m_Solid until Read overwrites them.
    for (int32_t z = m_ReadBox.m_Low.z; z <= m_ReadBox.m_High.z; ++z)
    {
        for (int32_t y = m_ReadBox.m_Low.y; y <= m_ReadBox.m_High.y; ++y)
        {
            const size_t uiLast = m_Solid.IndexOf(glm::ivec3(m_ReadBox.m_High.x, y, z)) >> 6;
            for (size_t uiWord = m_Solid.IndexOf(glm::ivec3(m_ReadBox.m_Low.x, y, z)) >> 6; uiWord <= uiLast; ++uiWord)
                m_vRead[uiWord >> 6] &= ~(uint64_t{1} << (uiWord & 63u));
        }
    }
    m_ReadBox = CellBox{};
}

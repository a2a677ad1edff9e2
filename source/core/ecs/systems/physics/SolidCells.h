#pragma once
// Which cells of the voxel grid are solid, in the layout of a CellBitset over the grid, read from
// the chunk arrays 64 cells at a time the first time a flood fill asks for them. A fill looks at
// each cell of its rows about nine times (its own run and the eight rows beside each run); reading
// each 16-byte record once and working on words after that is what keeps the fill fast.
//
// What was read stays valid only while the reader holds the grid's table and no voxel changed, so
// a fill starts by forgetting what the one before it read. Forgetting touches only the words read,
// box by box, as clearing the fill's own bitsets does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/systems/physics/CellBitset.h"

class VoxelGrid;

class SolidCells
{
public:
    // Nothing read, for a grid of that size.
    void Resize(const glm::uvec3& size);

    // The word (of a CellBitset of the grid's size) of solid cells: a cell outside the grid or
    // where no chunk array holds it is not solid.
    uint64_t GetWord(const VoxelGrid& grid, size_t uiWord)
    {
        if (!IsRead(uiWord))
            Read(grid, uiWord);
        return m_Solid.GetWord(uiWord);
    }
    bool IsSolid(const VoxelGrid& grid, size_t uiIndex) { return (GetWord(grid, uiIndex >> 6) >> (uiIndex & 63u)) & 1u; }
    // Starts fetching what GetWord needs for the row's cells from first to lastX: the records of
    // the words not read yet, the words read already.
    void Prefetch(const VoxelGrid& grid, const glm::ivec3& first, int32_t lastX) const;
    // The next GetWord of any word reads the grid again.
    void Forget();

private:
    bool IsRead(size_t uiWord) const { return (m_vRead[uiWord >> 6] >> (uiWord & 63u)) & 1u; }
    void Read(const VoxelGrid& grid, size_t uiWord);

    CellBitset m_Solid;
    // One bit per word of m_Solid: set once the word was read.
    std::vector<uint64_t> m_vRead;
    // The first cells of the words read.
    CellBox m_ReadBox;
};

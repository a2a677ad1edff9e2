/*
 * Keeps one stretch of the row at a time; IsSolid answers from it and calls Load when x leaves it.
 */
#include "core/ecs/systems/physics/SolidRow.h"

#include <algorithm>

#include "core/ecs/systems/physics/VoxelGrid.h"

SolidRow::SolidRow(const VoxelGrid& grid, int32_t y, int32_t z)
    : m_Grid(grid), m_iY(y), m_iZ(z), m_iChunkSizeX(static_cast<int32_t>(grid.GetChunkSize().x))
{
}

void SolidRow::Load(int32_t x)
{
    // The whole chunk segment around x, so that walking either way reloads once per chunk.
    uint32_t uiLength = 0;
    m_iFirst = x - x % m_iChunkSizeX;
    m_pFirst = m_Grid.GetRowSegment(glm::ivec3(m_iFirst, m_iY, m_iZ), uiLength);
    if (x < m_iFirst || m_iFirst + static_cast<int32_t>(uiLength) <= x)
    {
        m_iFirst = x;
        m_pFirst = m_Grid.GetRowSegment(glm::ivec3(x, m_iY, m_iZ), uiLength);
    }
    // A failed lookup still covers one cell, so x lies in the range after every Load: x = -1 gives
    // first -1, end 0.
    m_iEnd = m_iFirst + std::max<int32_t>(static_cast<int32_t>(uiLength), 1);
    if (uiLength == 0)
        m_pFirst = nullptr;
}

#pragma once
// Which cells of one row of the voxel grid along x are solid, read a chunk segment at a time: the
// records of a row within one chunk are consecutive, so a walk along the row looks up the chunk
// once per segment instead of once per cell.
#include <cstdint>

#include "core/ecs/systems/physics/Voxel.h"

class VoxelGrid;

class SolidRow
{
public:
    SolidRow(const VoxelGrid& grid, int32_t y, int32_t z);
    // False outside the grid and where no chunk array holds the cell.
    bool IsSolid(int32_t x)
    {
        if (x < m_iFirst || x >= m_iEnd)
            Load(x);
        return m_pFirst && m_pFirst[x - m_iFirst].IsActive();
    }

private:
    void Load(int32_t x);

    const VoxelGrid& m_Grid;
    int32_t m_iY;
    int32_t m_iZ;
    int32_t m_iChunkSizeX;
    int32_t m_iFirst = 0;
    int32_t m_iEnd = 0;
    const Voxel* m_pFirst = nullptr;
};

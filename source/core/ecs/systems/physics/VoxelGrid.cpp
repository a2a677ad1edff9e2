/*
 * Maps grid cells to voxel records through a table of linked chunk arrays, and converts between
 * world positions and cells. A single-cell lookup checks the grid's extent, then Address picks the
 * slot and the index in its array. Row and box reads address the first record of a stretch within
 * one chunk and step along x from there. The table holds borrowed pointers placed by SetChunk.
 * Nothing here takes the table lock, so a worker must already hold it.
 */
#include "core/ecs/systems/physics/VoxelGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Assert.h"

namespace
{
uint32_t Truncate(float value)
{
    // Converting a negative float to an unsigned integer is undefined, so those values become 0
    // first.
    return value <= 0.0f ? 0u : static_cast<uint32_t>(value);
}

// Below the int32_t limit of about 2.147e9, so that a clamped cell converts without overflow.
constexpr float kFarCell = 1.0e9f;

uint32_t AtLeastOne(uint32_t value)
{
    // The voxel size and the chunk sizes are used as divisors, so none may be 0.
    return value == 0 ? 1u : value;
}
} // namespace

// Members initialise in declaration order, so the sizes must stay declared ahead of the counts and
// the reciprocal computed from them. Chunk counts round down: a size of 600 with chunks of 256
// gives 2 slots, and cells from 512 on have no record.
VoxelGrid::VoxelGrid(const glm::vec3& gridSize, uint32_t uiVoxelSize, const glm::uvec3& chunkSize)
    : m_uiSizeX(Truncate(gridSize.x)), m_uiSizeY(Truncate(gridSize.y)), m_uiSizeZ(Truncate(gridSize.z)),
      m_uiVoxelSize(AtLeastOne(uiVoxelSize)), m_uiCellCount(m_uiSizeX * m_uiSizeY * m_uiSizeZ),
      m_fInverseVoxelSize(1.0f / static_cast<float>(m_uiVoxelSize)), m_uiChunkSizeX(AtLeastOne(chunkSize.x)),
      m_uiChunkSizeY(AtLeastOne(chunkSize.y)), m_uiChunkSizeZ(AtLeastOne(chunkSize.z)),
      m_uiChunksAlongZ(m_uiSizeZ / m_uiChunkSizeZ), m_uiChunksAlongX(m_uiSizeX / m_uiChunkSizeX)
{
    m_vChunkTable.resize(static_cast<size_t>(m_uiChunksAlongX) * m_uiChunksAlongZ);
}

glm::vec3 VoxelGrid::WindowSizeFor(const glm::uvec2& worldChunks, const glm::uvec3& chunkSize)
{
    // A count of 0 still gets one chunk and 5 gets three; 2 chunks of 256 make a window 512 cells
    // wide.
    const uint32_t uiAlongX = std::clamp(worldChunks.x, 1u, 3u);
    const uint32_t uiAlongZ = std::clamp(worldChunks.y, 1u, 3u);
    return glm::vec3(static_cast<float>(chunkSize.x * uiAlongX), static_cast<float>(chunkSize.y),
                     static_cast<float>(chunkSize.z * uiAlongZ));
}

Voxel* VoxelGrid::Address(uint32_t x, uint32_t y, uint32_t z) const
{
    // Integer division rather than the reciprocal: a reciprocal rounded down would put the first cell
    // of a chunk into the slot before it for chunk sizes that are not powers of two.
    const uint32_t uiSlotX = x / m_uiChunkSizeX;
    const uint32_t uiSlotZ = z / m_uiChunkSizeZ;
    if (uiSlotX >= m_uiChunksAlongX || uiSlotZ >= m_uiChunksAlongZ || y >= m_uiChunkSizeY)
        return nullptr;
    const ChunkSlot& slot = m_vChunkTable[uiSlotX + m_uiChunksAlongX * uiSlotZ];
    if (!slot.m_pVoxels)
        return nullptr;
    const size_t uiLocalX = x - uiSlotX * m_uiChunkSizeX;
    const size_t uiLocalZ = z - uiSlotZ * m_uiChunkSizeZ;
    // With chunks of 256 x 128 x 256, cell (300, 5, 2) is in slot x 1 at local x 44, index 44 +
    // 256 * (5 + 128 * 2) = 66860.
    const size_t uiIndex = uiLocalX + m_uiChunkSizeX * (y + static_cast<size_t>(m_uiChunkSizeY) * uiLocalZ);
    if (uiIndex >= slot.m_uiCount)
    {
        KM_ASSERT(uiIndex < slot.m_uiCount, "voxel index beyond its chunk's array");
        return nullptr;
    }
    return slot.m_pVoxels + uiIndex;
}

Voxel* VoxelGrid::GetVoxel(uint32_t x, uint32_t y, uint32_t z) const
{
    if (x >= m_uiSizeX || y >= m_uiSizeY || z >= m_uiSizeZ)
        return nullptr;
    return Address(x, y, z);
}

Voxel* VoxelGrid::GetVoxel(const glm::ivec3& cell) const
{
    return GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z));
}

const Voxel* VoxelGrid::GetRowSegment(const glm::ivec3& cell, uint32_t& uiLength) const
{
    // Set before the lookup, so that the null return also leaves a defined length.
    uiLength = 0;
    const Voxel* pFirst = GetVoxel(cell);
    if (!pFirst)
        return nullptr;
    const uint32_t x = static_cast<uint32_t>(cell.x);
    const uint32_t uiSlotX = x / m_uiChunkSizeX;
    const ChunkSlot& slot = m_vChunkTable[uiSlotX + m_uiChunksAlongX * (static_cast<uint32_t>(cell.z) / m_uiChunkSizeZ)];
    // The stretch ends at the chunk's edge, the grid's edge or the array's last record, whichever
    // comes first. From x = 300 with chunks of 256 in a full array and a grid 768 wide, that is
    // 512 - 300 = 212 cells.
    const size_t uiLeftInArray = slot.m_uiCount - static_cast<size_t>(pFirst - slot.m_pVoxels);
    const uint32_t uiChunkEnd = std::min((uiSlotX + 1) * m_uiChunkSizeX, m_uiSizeX);
    uiLength = static_cast<uint32_t>(std::min<size_t>(uiChunkEnd - x, uiLeftInArray));
    return pFirst;
}

void VoxelGrid::SetVoxelColour(int32_t x, uint32_t y, int32_t z, uint32_t uiColor)
{
    if (Voxel* pVoxel = GetVoxel(static_cast<uint32_t>(x), y, static_cast<uint32_t>(z)))
        pVoxel->SetColor(uiColor);
}

bool VoxelGrid::GetChunk(Voxel** pOut, const glm::vec3& start, const glm::vec3& size) const
{
    // The conversion drops the fraction towards zero, so a start of -0.5 means cell 0; negative
    // sizes become empty extents below.
    const glm::ivec3 first(start);
    const glm::ivec3 extent = glm::max(glm::ivec3(size), glm::ivec3(0));
    const size_t uiCount = static_cast<size_t>(extent.x) * static_cast<size_t>(extent.y) * static_cast<size_t>(extent.z);
    // Cleared before any return, as the loops below write only the entries that have a record.
    if (uiCount > 0)
        std::memset(pOut, 0, uiCount * sizeof(Voxel*));

    const glm::ivec3 gridSize(GetSize());
    // A box starting exactly at the grid's size passes this test and returns true with null
    // entries only.
    if (first.x > gridSize.x || first.y > gridSize.y || first.z > gridSize.z)
        return false;
    const glm::ivec3 end = first + extent;
    if (end.x < 0 && end.y < 0 && end.z < 0)
        return false;
    if (uiCount == 0)
        return true;

    // The in-grid part of the box, clipped per axis.
    const glm::ivec3 low = glm::max(first, glm::ivec3(0));
    const glm::ivec3 high = glm::min(end, gridSize);
    if (low.x >= high.x || low.y >= high.y || low.z >= high.z)
        return true;

    const int32_t chunkX = static_cast<int32_t>(m_uiChunkSizeX);
    for (int32_t z = low.z; z < high.z; ++z)
    {
        for (int32_t y = low.y; y < high.y; ++y)
        {
            // The stride is the unclipped extent, so entries keep their place in the caller's box:
            // with first.x = -2, cell 0 goes to column 2.
            Voxel** pRow = pOut + static_cast<size_t>(extent.x) *
                                      (static_cast<size_t>(y - first.y) + static_cast<size_t>(extent.y) * (z - first.z));
            // A row is addressed once per chunk it crosses: within a chunk, cells along x are
            // consecutive records.
            int32_t x = low.x;
            while (x < high.x)
            {
                const int32_t segmentEnd = std::min(high.x, (x / chunkX + 1) * chunkX);
                // The box is already clipped to the grid, so Address can be called without
                // GetVoxel's extent check.
                if (Voxel* pFirst = Address(static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z)))
                {
                    for (int32_t cellX = x; cellX < segmentEnd; ++cellX)
                        pRow[cellX - first.x] = pFirst + (cellX - x);
                }
                x = segmentEnd;
            }
        }
    }
    return true;
}

// Floor keeps positions below the origin out of cell 0: with voxel size 2 and origin 0, x = -1
// gives cell -1, where truncation would give 0.
glm::ivec3 VoxelGrid::CellOf(const glm::vec3& position) const
{
    // Clamped before the conversion: a far-away or non-finite position must not overflow the integer.
    const glm::vec3 cell = glm::floor((position - m_vOrigin) * m_fInverseVoxelSize);
    return glm::ivec3(glm::clamp(cell, glm::vec3(-kFarCell), glm::vec3(kFarCell)));
}

bool VoxelGrid::IsInside(const glm::ivec3& cell) const
{
    return cell.x >= 0 && cell.y >= 0 && cell.z >= 0 && static_cast<uint32_t>(cell.x) < m_uiSizeX &&
           static_cast<uint32_t>(cell.y) < m_uiSizeY && static_cast<uint32_t>(cell.z) < m_uiSizeZ;
}

glm::vec3 VoxelGrid::WorldToGrid(const glm::vec3& position, bool bUnclamped) const
{
    const glm::vec3 cell = glm::floor((position - m_vOrigin) * m_fInverseVoxelSize);
    // Compared as floats, so a huge position needs no integer form, and NaN fails the tests and
    // counts as outside.
    const bool bInside = cell.x >= 0.0f && cell.y >= 0.0f && cell.z >= 0.0f &&
                         cell.x < static_cast<float>(m_uiSizeX) && cell.y < static_cast<float>(m_uiSizeY) &&
                         cell.z < static_cast<float>(m_uiSizeZ);
    if (bUnclamped || bInside)
        return cell;
    return glm::vec3(-1.0f);
}

glm::vec3 VoxelGrid::CellToWorld(const glm::ivec3& cell) const
{
    return glm::vec3(cell) * static_cast<float>(m_uiVoxelSize) + m_vOrigin;
}

void VoxelGrid::SetChunk(uint32_t uiSlot, Voxel* pVoxels, size_t uiCount)
{
    if (uiSlot >= m_vChunkTable.size())
        return;
    // The array stays the caller's and must outlive its link. A null array always gets count 0,
    // whatever was passed.
    m_vChunkTable[uiSlot] = ChunkSlot{pVoxels, pVoxels ? uiCount : 0};
}

Voxel* VoxelGrid::GetChunkArray(uint32_t uiSlot) const
{
    return uiSlot < m_vChunkTable.size() ? m_vChunkTable[uiSlot].m_pVoxels : nullptr;
}

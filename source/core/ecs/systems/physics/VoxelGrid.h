#pragma once
// The physics system's window onto the loaded chunks. The grid stores no voxels: a table of chunk
// arrays, one per window slot, turns a grid cell into the address of its record inside the chunk that
// holds it. The chunk system relinks the table and moves the origin when the window moves.
//
// Cell (x, y, z) lies in window slot (x / chunk size x, z / chunk size z), table entry
// slot x + chunks along x * slot z, at index lx + chunk size x * (y + chunk size y * lz) of that
// chunk's array. A slot without an array, and any cell beyond the table, is outside the grid.
//
// Workers that read voxels through the grid (the integrity job, navigation builds) hold the table
// shared while they do; the chunk system relinks the table and moves the origin holding it
// exclusively, so that no worker keeps an address into an array that left the window. The main
// thread, the only writer, reads without it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/systems/physics/Voxel.h"
#include "core/threading/WriterPreferringLock.h"

class VoxelGrid
{
public:
    // A worker's read of the table, for as long as the object lives.
    class SharedRead
    {
    public:
        explicit SharedRead(const VoxelGrid& grid) : m_Grid(grid) { m_Grid.m_TableLock.LockShared(); }
        ~SharedRead() { m_Grid.m_TableLock.UnlockShared(); }
        SharedRead(const SharedRead&) = delete;
        SharedRead& operator=(const SharedRead&) = delete;

    private:
        const VoxelGrid& m_Grid;
    };

    VoxelGrid(const glm::vec3& gridSize, uint32_t uiVoxelSize, const glm::uvec3& chunkSize);

    // The window a world of the given chunk counts needs: at most three chunks per axis, so that a
    // world of one or two chunks along an axis gets no slot that no chunk could ever fill.
    static glm::vec3 WindowSizeFor(const glm::uvec2& worldChunks, const glm::uvec3& chunkSize);

    // Null outside the grid (unsigned compare: negative coordinates cast to unsigned are outside) and
    // for a slot without an array.
    Voxel* GetVoxel(uint32_t x, uint32_t y, uint32_t z) const;
    Voxel* GetVoxel(const glm::ivec3& cell) const;
    // The cell's voxel and, in uiLength, how many cells from it along x have consecutive records in
    // the same chunk array; null with length 0 where GetVoxel gives null.
    const Voxel* GetRowSegment(const glm::ivec3& cell, uint32_t& uiLength) const;
    // The caller guarantees the cell is inside the grid.
    void SetVoxelColour(int32_t x, uint32_t y, int32_t z, uint32_t uiColor);

    // Fills pOut (size x * size y * size z entries, index i + nx * (j + ny * k)) with the voxels of the
    // box of cells from start; entries outside the grid are null. False, with the array cleared, when
    // the box starts beyond the far end on an axis or ends below 0 on all three.
    bool GetChunk(Voxel** pOut, const glm::vec3& start, const glm::vec3& size) const;

    // The cell holding a world position; inside only when 0 <= cell < size on every axis, else
    // (-1, -1, -1) unless unclamped.
    glm::vec3 WorldToGrid(const glm::vec3& position, bool bUnclamped) const;
    // floor((position - origin) / voxel size), with no inside test.
    glm::ivec3 CellOf(const glm::vec3& position) const;
    bool IsInside(const glm::ivec3& cell) const;
    // The world position of a cell's low corner.
    glm::vec3 CellToWorld(const glm::ivec3& cell) const;
    uint32_t GetCellIndex(const glm::ivec3& cell) const
    {
        return static_cast<uint32_t>(cell.x) +
               m_uiSizeX * (static_cast<uint32_t>(cell.y) + m_uiSizeY * static_cast<uint32_t>(cell.z));
    }

    // Links (or with null unlinks) the voxel array of window slot (slot x + chunks along x * slot z).
    void SetChunk(uint32_t uiSlot, Voxel* pVoxels, size_t uiCount);
    // Main thread: brackets a relink and origin move that workers must not see half done.
    void LockTableExclusive() { m_TableLock.LockExclusive(); }
    void UnlockTableExclusive() { m_TableLock.UnlockExclusive(); }
    Voxel* GetChunkArray(uint32_t uiSlot) const;
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_vChunkTable.size()); }

    uint32_t GetSizeX() const { return m_uiSizeX; }
    uint32_t GetSizeY() const { return m_uiSizeY; }
    uint32_t GetSizeZ() const { return m_uiSizeZ; }
    glm::uvec3 GetSize() const { return {m_uiSizeX, m_uiSizeY, m_uiSizeZ}; }
    uint32_t GetVoxelSize() const { return m_uiVoxelSize; }
    uint32_t GetCellCount() const { return m_uiCellCount; }
    float GetInverseVoxelSize() const { return m_fInverseVoxelSize; }
    glm::uvec3 GetChunkSize() const { return {m_uiChunkSizeX, m_uiChunkSizeY, m_uiChunkSizeZ}; }
    uint32_t GetChunksAlongX() const { return m_uiChunksAlongX; }
    uint32_t GetChunksAlongZ() const { return m_uiChunksAlongZ; }

    // World position of cell (0, 0, 0): the corner of the chunk window.
    glm::vec3 m_vOrigin{0.0f};

private:
    struct ChunkSlot
    {
        Voxel* m_pVoxels = nullptr;
        size_t m_uiCount = 0;
    };

    // The record of a cell known to be inside the grid's extent, or null for an empty slot.
    Voxel* Address(uint32_t x, uint32_t y, uint32_t z) const;

    std::vector<ChunkSlot> m_vChunkTable;
    mutable WriterPreferringLock m_TableLock;
    uint32_t m_uiSizeX;
    uint32_t m_uiSizeY;
    uint32_t m_uiSizeZ;
    uint32_t m_uiVoxelSize;
    uint32_t m_uiCellCount;
    float m_fInverseVoxelSize;
    uint32_t m_uiChunkSizeX;
    uint32_t m_uiChunkSizeY;
    uint32_t m_uiChunkSizeZ;
    uint32_t m_uiChunksAlongZ;
    uint32_t m_uiChunksAlongX;
};

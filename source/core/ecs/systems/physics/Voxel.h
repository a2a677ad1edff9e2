#pragma once
// One cell of solid matter, stored in the voxel array of the chunk that contains it.
//
// Workers (the integrity flood fill, colour copies, pathfinding builds) read voxels while the main
// thread changes them. The active flag and the colour word are therefore relaxed atomics: a worker
// may see a stale value, never a torn one, and the main thread re-checks before it acts on a worker's
// answer. The owner word is only touched on the main thread. The record stays 16 bytes.
#include <atomic>
#include <cstdint>

struct Voxel
{
    Voxel() = default;
    Voxel(uint64_t uiOwner, bool bActive, uint32_t uiColor) : m_uiOwner(uiOwner), m_bActive(bActive), m_uiColor(uiColor)
    {
    }
    Voxel(const Voxel& other) : m_uiOwner(other.m_uiOwner), m_bActive(other.IsActive()), m_uiColor(other.GetColor()) {}
    Voxel& operator=(const Voxel& other)
    {
        m_uiOwner = other.m_uiOwner;
        SetActive(other.IsActive());
        SetColor(other.GetColor());
        return *this;
    }

    bool IsActive() const { return m_bActive.load(std::memory_order_relaxed); }
    void SetActive(bool bActive) { m_bActive.store(bActive, std::memory_order_relaxed); }
    uint32_t GetColor() const { return m_uiColor.load(std::memory_order_relaxed); }
    void SetColor(uint32_t uiColor) { m_uiColor.store(uiColor, std::memory_order_relaxed); }

    // 0: no owner. For an active voxel the id of the entity whose model was baked here; for an empty
    // cell a falling voxel particle passes through, the address of that particle.
    uint64_t m_uiOwner = 0;

private:
    std::atomic<bool> m_bActive{false};
    std::atomic<uint32_t> m_uiColor{0};
};

static_assert(sizeof(Voxel) == 16, "chunk arrays of 256 x 128 x 256 voxels rely on the compact record");

#pragma once
// The falling voxels' storage, allocated once: a free list and an active list threaded through the
// records, so that allocation and release are list operations. Records never handed out are taken in
// order after the free list runs dry, so that the storage is neither cleared nor linked up front.
#include <cstdint>
#include <vector>

#include "core/ecs/systems/physics/VoxelParticle.h"
#include "core/ecs/systems/physics/ZeroPageAllocator.h"

class VoxelParticlePool
{
public:
    explicit VoxelParticlePool(uint32_t uiCapacity);
    VoxelParticlePool(const VoxelParticlePool&) = delete;
    VoxelParticlePool& operator=(const VoxelParticlePool&) = delete;

    // A cleared record appended to the active list, or null when the pool is exhausted.
    VoxelParticle* Allocate();
    void Release(VoxelParticle* pParticle);

    VoxelParticle* GetActiveHead() const { return m_pActiveHead; }
    uint32_t GetActiveCount() const { return m_uiActiveCount; }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(m_vStorage.size()); }

private:
    VoxelParticle* m_pFreeHead = nullptr;
    VoxelParticle* m_pActiveTail = nullptr;
    VoxelParticle* m_pActiveHead = nullptr;
    uint32_t m_uiActiveCount = 0;
    // Records from here on were never handed out.
    uint32_t m_uiFirstUnused = 0;
    std::vector<VoxelParticle, ZeroPageAllocator<VoxelParticle>> m_vStorage;
};

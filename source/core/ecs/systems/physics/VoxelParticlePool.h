#pragma once
// The falling voxels' storage, allocated once: a free list and an active list threaded through the
// records, so that allocation and release are list operations. Records never handed out are taken in
// order after the free list runs dry, so that the storage is neither cleared nor linked up front: a
// record is built when it is handed out, and the storage is never written before.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/ecs/systems/physics/VoxelParticle.h"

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
    uint32_t GetCapacity() const { return m_uiCapacity; }

private:
    struct FreeStorage
    {
        void operator()(VoxelParticle* pStorage) const noexcept { std::free(pStorage); }
    };

    VoxelParticle* m_pFreeHead = nullptr;
    VoxelParticle* m_pActiveTail = nullptr;
    VoxelParticle* m_pActiveHead = nullptr;
    uint32_t m_uiActiveCount = 0;
    // Records from here on were never handed out.
    uint32_t m_uiFirstUnused = 0;
    uint32_t m_uiCapacity;
    std::unique_ptr<VoxelParticle, FreeStorage> m_pStorage;
};

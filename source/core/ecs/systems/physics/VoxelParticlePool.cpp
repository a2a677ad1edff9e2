/*
 * Hands out particle records from one fixed block, released ones first and untouched ones after.
 * Active records form a doubly linked list in order of allocation, so one can be unlinked from the
 * middle without a search.
 */
#include "core/ecs/systems/physics/VoxelParticlePool.h"

#include <new>

VoxelParticlePool::VoxelParticlePool(uint32_t uiCapacity)
    : m_uiCapacity(uiCapacity),
      m_pStorage(static_cast<VoxelParticle*>(std::malloc(static_cast<size_t>(uiCapacity) * sizeof(VoxelParticle))))
{
    // malloc may return null for zero bytes, so an empty pool is no failure.
    if (!m_pStorage && uiCapacity > 0)
        throw std::bad_alloc();
}

VoxelParticle* VoxelParticlePool::Allocate()
{
    VoxelParticle* pParticle = m_pFreeHead;
    if (pParticle)
        m_pFreeHead = pParticle->m_pNextFree;
    else if (m_uiFirstUnused < m_uiCapacity)
        pParticle = m_pStorage.get() + m_uiFirstUnused++;
    else
        return nullptr;
    // This resets every link, so the next free record had to be read before it.
    pParticle = ::new (static_cast<void*>(pParticle)) VoxelParticle{};
    pParticle->m_pPrevious = m_pActiveTail;
    if (m_pActiveTail)
        m_pActiveTail->m_pNext = pParticle;
    else
        m_pActiveHead = pParticle;
    m_pActiveTail = pParticle;
    ++m_uiActiveCount;
    return pParticle;
}

// The record must be on the active list, as nothing here checks it.
void VoxelParticlePool::Release(VoxelParticle* pParticle)
{
    if (pParticle->m_pPrevious)
        pParticle->m_pPrevious->m_pNext = pParticle->m_pNext;
    else
        m_pActiveHead = pParticle->m_pNext;
    if (pParticle->m_pNext)
        pParticle->m_pNext->m_pPrevious = pParticle->m_pPrevious;
    else
        m_pActiveTail = pParticle->m_pPrevious;
    pParticle->m_pPrevious = nullptr;
    pParticle->m_pNext = nullptr;
    pParticle->m_pNextFree = m_pFreeHead;
    m_pFreeHead = pParticle;
    --m_uiActiveCount;
}

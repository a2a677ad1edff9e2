#include "core/ecs/systems/physics/VoxelParticlePool.h"

VoxelParticlePool::VoxelParticlePool(uint32_t uiCapacity) : m_vStorage(uiCapacity)
{
    for (size_t index = 0; index + 1 < m_vStorage.size(); ++index)
        m_vStorage[index].m_pNextFree = &m_vStorage[index + 1];
    m_pFreeHead = m_vStorage.empty() ? nullptr : &m_vStorage.front();
}

VoxelParticle* VoxelParticlePool::Allocate()
{
    VoxelParticle* pParticle = m_pFreeHead;
    if (!pParticle)
        return nullptr;
    m_pFreeHead = pParticle->m_pNextFree;
    *pParticle = VoxelParticle{};
    pParticle->m_pPrevious = m_pActiveTail;
    if (m_pActiveTail)
        m_pActiveTail->m_pNext = pParticle;
    else
        m_pActiveHead = pParticle;
    m_pActiveTail = pParticle;
    ++m_uiActiveCount;
    return pParticle;
}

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

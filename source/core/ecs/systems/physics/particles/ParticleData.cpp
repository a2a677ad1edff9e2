/*
 * Keeps the living particles packed at the front of six parallel arrays. The range that ends at
 * EmissionEnd is filled by an emitter and then passed to Activate, and Kill shrinks the living
 * range again. Both move particles through Swap, so a new array has to be added there and in
 * Allocate.
 */
#include "core/ecs/systems/physics/particles/ParticleData.h"

#include <algorithm>
#include <utility>

void ParticleData::Allocate(uint32_t uiCapacity)
{
    m_uiCapacity = uiCapacity;
    m_uiAliveCount = 0;
    m_vPosition.resize(uiCapacity);
    m_vLastCell.resize(uiCapacity);
    m_vVelocity.resize(uiCapacity);
    m_vColor.assign(uiCapacity, 0u);
    m_vLifetime.resize(uiCapacity);
    m_vAlive.assign(uiCapacity, 0u);
}

void ParticleData::Swap(uint32_t a, uint32_t b)
{
    std::swap(m_vPosition[a], m_vPosition[b]);
    std::swap(m_vLastCell[a], m_vLastCell[b]);
    std::swap(m_vVelocity[a], m_vVelocity[b]);
    std::swap(m_vColor[a], m_vColor[b]);
    std::swap(m_vLifetime[a], m_vLifetime[b]);
    std::swap(m_vAlive[a], m_vAlive[b]);
}

uint32_t ParticleData::EmissionEnd(uint32_t uiCount) const
{
    if (m_uiCapacity == 0)
        return m_uiAliveCount;
    // The sum is taken in 64 bits so that a huge count cannot wrap round to a small end.
    const uint64_t uiEnd = static_cast<uint64_t>(m_uiAliveCount) + uiCount;
    return static_cast<uint32_t>(std::min<uint64_t>(m_uiCapacity - 1u, uiEnd));
}

void ParticleData::Activate(uint32_t uiFirst, uint32_t uiLast)
{
    for (uint32_t i = uiFirst; i < uiLast && m_uiAliveCount < m_uiCapacity; ++i)
    {
        m_vAlive[i] = 1;
        Swap(i, m_uiAliveCount);
        ++m_uiAliveCount;
    }
}

void ParticleData::Kill(uint32_t i)
{
    if (m_uiAliveCount == 0)
        return;
    m_vAlive[i] = 0;
    // The former last particle now sits in slot i, so a loop that counts upwards must visit i
    // again.
    Swap(i, m_uiAliveCount - 1);
    --m_uiAliveCount;
}

#pragma once
// Where one fixed step's drawn particles go: the records of this step's particle buffer, filled from
// the front until the buffer is full. Taken afresh each step, so that a buffer another world's
// physics system resized in between is never written through an old address.
#include <cstdint>

#include <glm/glm.hpp>

#include "core/ecs/systems/physics/ParticleRecord.h"

class ParticleRecordSink
{
public:
    ParticleRecordSink(ParticleRecord* pRecords, uint32_t uiCapacity) : m_pRecords(pRecords), m_uiCapacity(uiCapacity) {}

    bool HasRoom() const { return m_uiCount < m_uiCapacity; }
    // The caller checks HasRoom first.
    void Append(const glm::vec3& position, uint32_t uiColor)
    {
        m_pRecords[m_uiCount++] = ParticleRecord{position.x, position.y, position.z, uiColor};
    }
    uint32_t GetCount() const { return m_uiCount; }

private:
    ParticleRecord* m_pRecords;
    uint32_t m_uiCapacity;
    uint32_t m_uiCount = 0;
};

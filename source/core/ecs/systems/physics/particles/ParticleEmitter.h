#pragma once
// Creates the particles of one system. The system's step adds its delta to the accumulator and asks
// for as many particles as whole emission intervals have gathered.
#include <cstdint>

class ParticleData;
class ParticleSystem;

class ParticleEmitter
{
public:
    explicit ParticleEmitter(ParticleSystem* pSystem) : m_pSystem(pSystem) {}
    virtual ~ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Fills the slots [first, last), nothing when first >= last, and makes them alive.
    virtual void Emit(float dt, ParticleData& data, uint32_t uiFirst, uint32_t uiLast) = 0;

    ParticleSystem* GetSystem() const { return m_pSystem; }

    // Seconds gathered towards the next emission; only the system's step uses it.
    float m_fAccumulator = 0.0f;

protected:
    ParticleSystem* m_pSystem;
};

#pragma once
// Changes the living particles of one system every step, before they move.
class ParticleData;
class ParticleSystem;

class ParticleModule
{
public:
    explicit ParticleModule(ParticleSystem* pSystem) : m_pSystem(pSystem) {}
    virtual ~ParticleModule() = default;
    ParticleModule(const ParticleModule&) = delete;
    ParticleModule& operator=(const ParticleModule&) = delete;

    virtual void Update(float dt, ParticleData& data) = 0;

protected:
    ParticleSystem* m_pSystem;
};

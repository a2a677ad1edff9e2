#pragma once
// Small coloured points simulated on the CPU. An emitter creates particles, the modules change them
// in list order, and the physics system's fixed step moves them and hands each living one to the
// particle buffer. Without further set-up, Start installs a box emitter around the entity and a
// timer that lets particles expire; code that installs its own emitter and modules before Start sets
// the custom set-up flag. Main thread only; particles are never saved.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <rttr/registration_friend>

#include "core/VColor.h"
#include "core/ecs/Component.h"
#include "core/ecs/systems/physics/particles/ParticleData.h"
#include "core/ecs/systems/physics/particles/ParticleEmitter.h"
#include "core/ecs/systems/physics/particles/ParticleModule.h"
#include "core/ecs/systems/physics/particles/ParticleRandom.h"

class ParticleRecordSink;

class ParticleSystem : public Component
{
public:
    // The largest capacity Start allocates: a stored "MaxParticles" above it is cut down with a
    // logged error instead of reserving memory without bound.
    static constexpr uint32_t kMaxCapacity = 1024u * 1024u;

    explicit ParticleSystem(Entity* pOwner) : Component(pOwner) {}

    // Sizes the arrays to "MaxParticles" and, unless the set-up is custom, installs the defaults.
    void Start() override;

    // A burst of count particles now, with the frame's delta.
    void Emit(uint32_t uiCount);
    void SetEmitter(ParticleEmitter* pEmitter) { m_pEmitter.reset(pEmitter); }
    void AddModule(ParticleModule* pModule) { m_vModules.emplace_back(pModule); }
    // One fixed step: emission, modules, movement, and a record per living particle while the sink
    // has room.
    void Tick(float dt, ParticleRecordSink& sink);

    ParticleEmitter* GetEmitter() const { return m_pEmitter.get(); }
    const ParticleData& GetData() const { return m_Data; }
    ParticleData& GetData() { return m_Data; }
    ParticleRandom& GetRandom() { return m_Random; }
    void SetRandomSeed(uint32_t uiSeed) { m_Random.Seed(uiSeed); }
    bool IsEmitting() const { return m_bEmitting; }
    void SetCustomSetup(bool bCustom) { m_bCustomSetup = bCustom; }

    uint32_t GetMaxParticles() const { return m_uiMaxParticles; }
    void SetMaxParticles(uint32_t uiMax) { m_uiMaxParticles = uiMax; }
    void SetLooping(bool bLooping) { m_bLooping = bLooping; }
    void SetSimulationTime(float fSeconds) { m_fSimulationTime = fSeconds; }
    float GetParticleLifeTime() const { return m_fParticleLifeTime; }
    void SetParticleLifeTime(float fSeconds) { m_fParticleLifeTime = fSeconds; }
    float GetParticleStartSpeed() const { return m_fParticleStartSpeed; }
    void SetParticleStartSpeed(float fSpeed) { m_fParticleStartSpeed = fSpeed; }
    const VColor& GetParticleStartColor() const { return m_ParticleStartColor; }
    void SetParticleStartColor(const VColor& colour) { m_ParticleStartColor = colour; }
    void SetEmissionRate(uint32_t uiRate) { m_uiEmissionRate = uiRate; }
    const glm::vec3& GetBoxEmitterSize() const { return m_vBoxEmitterSize; }
    // Also resizes the current emitter's box when it is a box emitter.
    void SetBoxEmitterSize(const glm::vec3& size);

    RTTR_ENABLE(Component)
    RTTR_REGISTRATION_FRIEND

private:
    void EmitForStep(float dt);
    uint32_t ClampedCapacity() const;

    ParticleData m_Data;
    std::unique_ptr<ParticleEmitter> m_pEmitter;
    std::vector<std::unique_ptr<ParticleModule>> m_vModules;
    uint32_t m_uiMaxParticles = 5000;
    bool m_bLooping = true;
    bool m_bCustomSetup = false;
    float m_fSimulationTime = 5.0f;
    float m_fParticleLifeTime = 5.0f;
    float m_fParticleStartSpeed = 5.0f;
    uint32_t m_uiEmissionRate = 10;
    VColor m_ParticleStartColor{255, 255, 255, 255};
    glm::vec3 m_vBoxEmitterSize{10.0f};
    bool m_bEmitting = true;
    float m_fElapsed = 0.0f;
    ParticleRandom m_Random;
};

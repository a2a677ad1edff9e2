/*
 * Runs one particle system from set-up to its fixed steps. Start sizes the arrays, and from then
 * on both the step's own emission and the bursts hand the emitter a slot range that begins at the
 * alive count. The emitter and the modules work directly on the shared ParticleData, whose alive
 * count bounds the movement loop. The system owns its emitter and modules and deletes them with
 * itself.
 */
#include "core/ecs/systems/physics/particles/ParticleSystem.h"

#include <rttr/registration>

#include <cmath>
#include <string>

#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/physics/ParticleRecordSink.h"
#include "core/ecs/systems/physics/particles/BasicTimerModule.h"
#include "core/ecs/systems/physics/particles/BoxEmitter.h"
#include "core/platform/GameTimer.h"
#include "core/serialization/TypedAccess.h"

namespace
{
WorldServices* ServicesOf(const Entity* pOwner)
{
    const World* pWorld = pOwner ? pOwner->GetWorld() : nullptr;
    return pWorld ? pWorld->GetServices() : nullptr;
}
} // namespace

void ParticleSystem::Start()
{
    // The arrays are sized before the custom set-up test because an emitter installed by other
    // code needs them too.
    m_Data.Allocate(ClampedCapacity());
    if (m_bCustomSetup)
        return;
    auto* pEmitter = new BoxEmitter(this);
    pEmitter->SetHalfExtents(m_vBoxEmitterSize);
    SetEmitter(pEmitter);
    AddModule(new BasicTimerModule(this));
}

uint32_t ParticleSystem::ClampedCapacity() const
{
    // The stored property keeps its value; only the allocation is cut. A setting of 2000000 gives
    // 1048576 slots, and without reachable services the cut happens without a log entry.
    if (m_uiMaxParticles <= kMaxCapacity)
        return m_uiMaxParticles;
    if (WorldServices* pServices = ServicesOf(m_pOwner))
        pServices->GetLogger().Log(kLogError, "Physics",
                                      "Particle system \"MaxParticles\" " + std::to_string(m_uiMaxParticles) +
                                          " is above " + std::to_string(kMaxCapacity) + "; " +
                                          std::to_string(kMaxCapacity) + " are allocated");
    return kMaxCapacity;
}

void ParticleSystem::Emit(uint32_t uiCount)
{
    if (!m_pEmitter)
        return;
    const WorldServices* pServices = ServicesOf(m_pOwner);
    const GameTimer* pTimer = pServices ? pServices->GetFrameTimer() : nullptr;
    // A system outside a world, or one without a frame timer, still emits, with a delta of 0. The
    // accumulator is left alone, so a burst does not delay the regular emission.
    const float dt = pTimer ? static_cast<float>(pTimer->GetElapsedSeconds()) : 0.0f;
    m_pEmitter->Emit(dt, m_Data, m_Data.GetAliveCount(), m_Data.EmissionEnd(uiCount));
}

void ParticleSystem::SetBoxEmitterSize(const glm::vec3& size)
{
    m_vBoxEmitterSize = size;
    // Before Start there is no emitter and the cast gives null; the stored size is then used when
    // Start builds the box.
    if (auto* pBox = dynamic_cast<BoxEmitter*>(m_pEmitter.get()))
        pBox->SetHalfExtents(size);
}

void ParticleSystem::Tick(float dt, ParticleRecordSink& sink)
{
    m_fElapsed += dt;
    if (!m_bLooping && m_fElapsed >= m_fSimulationTime)
    {
        // Only emission ends here: particles already alive are still updated, moved and recorded
        // below.
        m_bEmitting = false;
        m_fElapsed = 0.0f;
    }
    if (m_bEmitting && m_pEmitter)
        EmitForStep(dt);
    // Modules run after emission and before movement, so new particles pass through them in their
    // first step, and the loop below sees the alive count they leave.
    for (const std::unique_ptr<ParticleModule>& pModule : m_vModules)
        pModule->Update(dt, m_Data);
    for (uint32_t i = 0; i < m_Data.GetAliveCount(); ++i)
    {
        m_Data.m_vPosition[i] += m_Data.m_vVelocity[i] * dt;
        // A full sink only drops the record; the particle has already moved.
        if (sink.HasRoom())
            sink.Append(m_Data.m_vPosition[i], m_Data.m_vColor[i]);
    }
}

void ParticleSystem::EmitForStep(float dt)
{
    float& fAccumulator = m_pEmitter->m_fAccumulator;
    fAccumulator += dt;
    const float fRate = static_cast<float>(m_uiEmissionRate);
    // A rate of 0 makes the interval infinite, so the test below is never met and nothing is
    // emitted.
    const float fInterval = 1.0f / fRate;
    if (!(fAccumulator >= fInterval))
        return;
    // At a rate of 10 the interval is 0.1 s: 0.25 s gathered gives 2 particles and leaves about
    // 0.05 s. Particles that find no free slot are dropped, not postponed, since their time is
    // already taken off.
    const auto uiCount = static_cast<uint32_t>(fAccumulator * fRate);
    fAccumulator = std::fmod(fAccumulator, fInterval);
    m_pEmitter->Emit(dt, m_Data, m_Data.GetAliveCount(), m_Data.EmissionEnd(uiCount));
}

// The box size is registered through its getter and setter, not as a plain member, so that a
// change made by reflection also reaches a box emitter in use.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<ParticleSystem>("ParticleSystem")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("MaxParticles", (&ParticleSystem::m_uiMaxParticles), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Looping", (&ParticleSystem::m_bLooping), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("SimulationTime", (&ParticleSystem::m_fSimulationTime),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("ParticleLifeTime", (&ParticleSystem::m_fParticleLifeTime),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("ParticleStartSpeed", (&ParticleSystem::m_fParticleStartSpeed),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("ParticleStartColor", (&ParticleSystem::m_ParticleStartColor),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("EmissionRate", (&ParticleSystem::m_uiEmissionRate), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("BoxEmitterSize", (&ParticleSystem::GetBoxEmitterSize, &ParticleSystem::SetBoxEmitterSize),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

/*
 * Turns a voxel model into a single burst of particles and then removes itself from the world.
 * Awake gives the model file to the renderer and installs the modules and emitter; Tick waits for
 * a renderer, disables it and emits. SetBurst only stores values that the emitter receives when it
 * is built, so it must be called before Awake.
 */
#include "core/serialization/TypedAccess.h"
#include "general/ParticleCorpse.h"

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/particles/AttractorModule.h"
#include "core/ecs/systems/physics/particles/CollisionModule.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/particles/VoxFrameEmitter.h"
#include "general/BurstCount.h"

ParticleCorpse::ParticleCorpse(World* pWorld) : Entity(pWorld)
{
    m_sName = "Particle Corpse";
}

void ParticleCorpse::SetBurst(const glm::vec3& minVelocity, const glm::vec3& maxVelocity, const glm::vec3& direction,
                              float fConeAngle)
{
    m_vMinVelocity = minVelocity;
    m_vMaxVelocity = maxVelocity;
    m_vDirection = direction;
    m_fConeAngle = fConeAngle;
}

void ParticleCorpse::Awake()
{
    VoxRenderer* pRenderer = FindOrAddComponent<VoxRenderer>();
    if (pRenderer)
        pRenderer->SetFile(m_sVoxModelFile);
    SetUpBurst(pRenderer);
}

void ParticleCorpse::SetUpBurst(VoxRenderer* pRenderer)
{
    ParticleSystem* pSystem = FindOrAddComponent<ParticleSystem>();
    // The component lookup above runs on every call, but the modules and the emitter are added
    // only once, so a repeated Awake does not double them.
    if (m_bSetUp)
        return;
    m_bSetUp = true;
    if (!pSystem)
        return;
    pSystem->SetCustomSetup(true);
    pSystem->AddModule(new CollisionModule(pSystem));
    pSystem->AddModule(new AttractorModule(pSystem, glm::vec3(0.0f, PhysicsSystem::kParticleGravity, 0.0f)));
    pSystem->SetEmitter(
        new VoxFrameEmitter(pSystem, pRenderer, m_vMinVelocity, m_vMaxVelocity, m_vDirection, m_fConeAngle));
}

void ParticleCorpse::Tick(float deltaSeconds)
{
    Entity::Tick(deltaSeconds);
    m_fAge += deltaSeconds;
    ParticleSystem* pSystem = GetComponent<ParticleSystem>();
    // An entity without a model file never emits, and the flag keeps later ticks from bursting
    // again.
    if (!m_bEmitted && !m_sVoxModelFile.empty())
    {
        if (VoxRenderer* pRenderer = GetComponent<VoxRenderer>())
        {
            if (!pSystem)
                return;
            m_bEmitted = true;
            pRenderer->SetEnabled(false);
            pSystem->Emit(BurstCount(*pRenderer));
        }
    }
    // Age is checked as well, so a corpse whose particles still run goes at the first tick past
    // its life time, 5 seconds by default. m_bDestroyed keeps an entity already destroyed from
    // being removed again.
    if (((pSystem && !pSystem->IsEmitting()) || m_fAge > m_fParticleLifeTime) && !m_bDestroyed)
        m_pWorld->RemoveEntity(this);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<ParticleCorpse>("Particle Corpse")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Vox Model File", (&ParticleCorpse::m_sVoxModelFile), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Particle Life Time", (&ParticleCorpse::m_fParticleLifeTime),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

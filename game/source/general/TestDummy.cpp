/*
 * Puts a voxel model and a particle system on an entity and emits a burst of the model's particles
 * on a repeating timer. Awake adds the components and a first emitter, Start adds the modules and
 * a fresh emitter, and Tick counts the time.
 */
#include "general/TestDummy.h"

#include <rttr/registration>

#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/particles/AttractorModule.h"
#include "core/ecs/systems/physics/particles/CollisionModule.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "core/ecs/systems/physics/particles/VoxFrameEmitter.h"
#include "general/BurstCount.h"

namespace
{
// Shared by Awake and Start, so that both emitters get the same arguments.
VoxFrameEmitter* StillBurst(ParticleSystem* pSystem, VoxRenderer* pRenderer)
{
    return new VoxFrameEmitter(pSystem, pRenderer, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), 0.0f);
}
} // namespace

void TestDummy::Awake()
{
    auto* pRenderer = AddComponent<VoxRenderer>();
    if (pRenderer)
        pRenderer->SetFile(kModelPath);
    if (auto* pSystem = AddComponent<ParticleSystem>())
    {
        // Without this the system's own start would replace the burst with its default emitter.
        pSystem->SetCustomSetup(true);
        pSystem->SetEmitter(StillBurst(pSystem, pRenderer));
    }
}

void TestDummy::Start()
{
    Entity::Start();
    // Components added at Awake are still pending on the first tick.
    auto* pSystem = FindComponent<ParticleSystem>();
    if (!pSystem)
        return;
    // The modules are added only here, so a burst emitted before Start would run without them.
    pSystem->AddModule(new CollisionModule(pSystem));
    pSystem->AddModule(new AttractorModule(pSystem, glm::vec3(0.0f, PhysicsSystem::kParticleGravity, 0.0f)));
    pSystem->SetEmitter(StillBurst(pSystem, FindComponent<VoxRenderer>()));
}

void TestDummy::Tick(float deltaSeconds)
{
    Entity::Tick(deltaSeconds);
    m_fTimer += deltaSeconds;
    // The test is strict and the reset drops the overshoot: a frame that brings the timer to 5.02
    // emits and the next interval counts from 0, not 0.02.
    if (m_fTimer <= kBurstInterval)
        return;
    m_fTimer = 0.0f;
    auto* pSystem = GetComponent<ParticleSystem>();
    auto* pRenderer = GetComponent<VoxRenderer>();
    if (pSystem && pRenderer)
        pSystem->Emit(BurstCount(*pRenderer));
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<TestDummy>("TestDummy")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}

/*
 * Sends one seeded burst from a particle system through the physics step to the particle pass. The
 * setup fills a collision layer, places the emitting entity and lets the world tick once before
 * the emitter and modules are attached. Stepping the physics then moves the particles and updates
 * the context's particle count, after which the image is compared with a reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestScene.h"
#include "core/ecs/systems/physics/PhysicsTestSupport.h"
#include "core/ecs/systems/physics/particles/AttractorModule.h"
#include "core/ecs/systems/physics/particles/BoxEmitter.h"
#include "core/ecs/systems/physics/particles/CollisionModule.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "support/GridChunks.h"

namespace
{
// A burst of orange sparks above the chequered floor, falling and bouncing off its top layer: the
// physics step alone carries the particle system's records to the particle pass.
TEST(ParticleBurst, ABurstOverTheFloorIsDrawnFromThePhysicsStep)
{
    scene::SceneApplication application;
    DX12RenderContext& context = application.GetContext();
    scene::BuildScenery(context);
    PhysicsWorld world(&application);
    const glm::uvec3 size = context.GetVolumeSize();
    PhysicsSystem* pPhysics = world.Install(new PhysicsSystem(&world, glm::vec3(size), 1, 4096, size));
    InstallGridChunks(world, pPhysics->GetGrid());
    // Collisions are tested against the physics grid, not the drawn scenery, so the layer y = 1
    // has to be made solid here as well.
    for (uint32_t z = 0; z < size.z; ++z)
        for (uint32_t x = 0; x < size.x; ++x)
            pPhysics->GetGrid().GetVoxel(x, 1, z)->SetActive(true);

    auto* pEntity = new Entity(&world);
    pEntity->GetTransform()->SetPosition(glm::vec3(20.0f, 14.0f, 30.0f), false);
    pEntity->GetTransform()->SetRotation(glm::quat(glm::vec3(-1.2f, 0.0f, 0.0f)), false);
    auto* pSystem = pEntity->AddComponent<ParticleSystem>();
    pSystem->SetCustomSetup(true);
    // With no continuous emission, the particles come from the single Emit call, which lets the
    // count below be exact.
    pSystem->SetEmissionRate(0);
    pSystem->SetParticleStartSpeed(6.0f);
    world.AddEntity(pEntity);
    // The pre-tick rebuilds the entity's world matrix from the position and rotation set above,
    // before anything is emitted.
    world.PreTick();
    world.Tick(kStep);
    // Seeded before Emit so that the burst is the same in each run, as the reference image
    // requires.
    pSystem->SetRandomSeed(3);
    auto* pEmitter = new BoxEmitter(pSystem);
    pEmitter->SetHalfExtents(glm::vec3(10.0f, 7.0f, 10.0f));
    pSystem->SetEmitter(pEmitter);
    pSystem->AddModule(new CollisionModule(pSystem));
    pSystem->AddModule(new AttractorModule(pSystem, glm::vec3(0.0f, -39.81f, 0.0f)));
    pSystem->SetParticleStartColor(VColor(255, 150, 40, 255));
    pSystem->Emit(200);
    for (int step = 0; step < 36; ++step)
    {
        world.PreTick();
        pPhysics->Step(kStep);
    }

    // The burst must still be complete after 36 steps: no spark has expired.
    ASSERT_EQ(context.GetParticleCount(), 200u);
    const scene::Image image = scene::RenderFrames(context);
    EXPECT_EQ(scene::MatchReference(image, "particle-burst.png"), "");
    context.SetParticleCount(0);
    EXPECT_GT(scene::DifferingShare(image, scene::RenderFrames(context), 12), 0.001) << "the burst is drawn";
}
} // namespace

/*
 * Checks a particle system as a whole: how many particles bursts and the emission rate produce,
 * when they expire, where the box emitter puts them and what reaches the render records. Most of
 * the numbers come from counting fixed steps at 60 a second, with a particle due whenever enough
 * time has gathered. Emission depends on the system having been started, which AddSystem does by
 * ticking the world once after the entity has joined it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ParticleTestSupport.h"
#include "core/ecs/systems/physics/ParticleRecordSink.h"
#include "core/ecs/systems/physics/particles/BoxEmitter.h"

namespace
{
TEST_F(ParticleTest, ABurstStopsOneShortOfTheCapacity)
{
    struct Case
    {
        uint32_t uiCapacity;
        uint32_t uiBurst;
        uint32_t uiAlive;
    };
    // The alive count stops at capacity minus one, so 5000 holds 4999 and a capacity of 1 holds
    // none. Zero has a case of its own because an unsigned 0 - 1 would wrap to 4294967295.
    for (const Case& c : std::vector<Case>{{5000, 10000, 4999}, {5000, 10, 10}, {1, 5, 0}, {0, 5, 0}})
    {
        ParticleSystem* pSystem = AddSystem(glm::vec3(16.0f, 8.0f, 16.0f), [&](ParticleSystem& system) {
            system.SetMaxParticles(c.uiCapacity);
        });
        pSystem->Emit(c.uiBurst);
        EXPECT_EQ(pSystem->GetData().GetAliveCount(), c.uiAlive) << "capacity " << c.uiCapacity << ", burst " << c.uiBurst;
    }
}

// Installed before Start, the emitter meets arrays of no elements: neither a burst nor the step may
// write into them.
TEST_F(ParticleTest, AnEmitterInstalledBeforeStartEmitsNothing)
{
    auto* pEntity = new Entity(&m_World);
    auto* pSystem = pEntity->AddComponent<ParticleSystem>();
    pSystem->SetEmitter(new BoxEmitter(pSystem));
    // At this rate a single step is owed about 16 particles, so the steps below would emit if the
    // missing start did not prevent it.
    pSystem->SetEmissionRate(1000);
    m_World.AddEntity(pEntity);
    m_World.PreTick();
    ASSERT_FALSE(pSystem->IsStarted());

    pSystem->Emit(10);
    m_pPhysics->Step(kStep);
    m_pPhysics->Step(kStep);

    EXPECT_EQ(pSystem->GetData().GetAliveCount(), 0u);
    EXPECT_EQ(m_pPhysics->GetParticleRenderCount(), 0u);
}

TEST_F(ParticleTest, TheDefaultsSprayTenASecondAndSettleAtAboutFifty)
{
    ParticleSystem* pSystem = AddSystem(glm::vec3(16.0f, 8.0f, 16.0f));
    const ParticleData& data = pSystem->GetData();
    // Five steps gather 0.083 seconds and seven gather 0.117, so the first particle is due between
    // the two checks.
    Steps(5);
    EXPECT_EQ(data.GetAliveCount(), 0u) << "nothing before a tenth of a second has gathered";
    Steps(2);
    EXPECT_EQ(data.GetAliveCount(), 1u);

    Steps(60 * 8);
    // Ten a second, each living five seconds, balance at 50; one either way allows for the step on
    // which births and deaths fall.
    EXPECT_GE(data.GetAliveCount(), 49u);
    EXPECT_LE(data.GetAliveCount(), 51u);
    ASSERT_EQ(m_pPhysics->GetParticleRenderCount(), data.GetAliveCount());
    const auto* pRecords = static_cast<const ParticleRecord*>(m_pPhysics->GetRenderLink().GetParticles());
    for (uint32_t i = 0; i < data.GetAliveCount(); ++i)
    {
        // Box of 10 around the entity, moving along +z at 5 a second for at most 5 seconds.
        EXPECT_NEAR(pRecords[i].m_fX, 16.0f, 5.0f);
        EXPECT_NEAR(pRecords[i].m_fY, 8.0f, 5.0f);
        // Spawning between 11 and 21 and travelling up to 25 gives 11 to 46, which is 28.5 give or
        // take 17.5.
        EXPECT_NEAR(pRecords[i].m_fZ, 16.0f + 12.5f, 17.5f);
        EXPECT_EQ(pRecords[i].m_uiColor, 0xFFFFFFFFu);
        EXPECT_EQ(pRecords[i].m_fZ, data.m_vPosition[i].z);
    }
}

TEST_F(ParticleTest, ANonLoopingSystemStopsEmittingAndItsParticlesExpire)
{
    ParticleSystem* pSystem = AddSystem(glm::vec3(16.0f, 8.0f, 16.0f), [](ParticleSystem& system) {
        system.SetLooping(false);
        system.SetSimulationTime(1.0f);
    });
    Steps(59);
    EXPECT_TRUE(pSystem->IsEmitting());
    Steps(2);
    EXPECT_FALSE(pSystem->IsEmitting());
    const uint32_t uiEmitted = pSystem->GetData().GetAliveCount();
    EXPECT_NEAR(uiEmitted, 10u, 1u);
    // This reaches about 4 seconds, before the earliest particle, born near 0.1, is five seconds
    // old. The next 180 steps reach 7 seconds, past the end of the last one, born near 1.
    Steps(60 * 3);
    EXPECT_FALSE(pSystem->IsEmitting()) << "a second run of the simulation time does not restart it";
    EXPECT_EQ(pSystem->GetData().GetAliveCount(), uiEmitted);
    Steps(60 * 3);
    EXPECT_EQ(pSystem->GetData().GetAliveCount(), 0u);
}

TEST_F(ParticleTest, ADisabledSystemIsNotStepped)
{
    ParticleSystem* pSystem = AddSystem(glm::vec3(16.0f, 8.0f, 16.0f));
    pSystem->GetOwner()->SetEnabled(false);
    Steps(30);
    EXPECT_EQ(pSystem->GetData().GetAliveCount(), 0u);
    pSystem->GetOwner()->SetEnabled(true);
    Steps(30);
    EXPECT_GT(pSystem->GetData().GetAliveCount(), 0u);
}

TEST_F(ParticleTest, TheBoxSizeReachesTheInstalledBoxEmitter)
{
    ParticleSystem* pSystem = AddSystem(glm::vec3(16.0f, 8.0f, 16.0f));
    pSystem->SetBoxEmitterSize(glm::vec3(2.0f, 4.0f, 0.0f));
    const auto* pBox = dynamic_cast<const BoxEmitter*>(pSystem->GetEmitter());
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetHalfExtents(), glm::vec3(1.0f, 2.0f, 0.0f));
    pSystem->Emit(100);
    const ParticleData& data = pSystem->GetData();
    for (uint32_t i = 0; i < data.GetAliveCount(); ++i)
    {
        EXPECT_LE(glm::abs(data.m_vPosition[i].x - 16.0f), 1.0f);
        EXPECT_LE(glm::abs(data.m_vPosition[i].y - 8.0f), 2.0f);
        EXPECT_EQ(data.m_vPosition[i].z, 16.0f);
    }
}

TEST_F(ParticleTest, RecordsStopAtTheBufferButParticlesStillMove)
{
    ParticleSystem* pSystem = AddBareSystem();
    ParticleData& data = pSystem->GetData();
    for (int index = 0; index < 3; ++index)
        Place(data, glm::vec3(static_cast<float>(index)), glm::vec3(0.0f), glm::vec3(6.0f, 0.0f, 0.0f));
    std::vector<ParticleRecord> vRecords(2);
    ParticleRecordSink sink(vRecords.data(), 2);
    // Each x moves by 6 * 0.5 = 3, giving 3, 4 and 5. The sink has room for the first two, yet the
    // third particle must still move.
    pSystem->Tick(0.5f, sink);
    EXPECT_EQ(sink.GetCount(), 2u);
    EXPECT_EQ(vRecords[1].m_fX, 4.0f);
    EXPECT_EQ(data.m_vPosition[2], glm::vec3(5.0f, 2.0f, 2.0f));
}
} // namespace

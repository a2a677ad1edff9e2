/*
 * Runs the collision, attractor and timer modules on particles placed by hand and checks the
 * velocities, positions, lifetimes and slots they leave. Except in the debris test, a module's
 * Update is called directly on the system's ParticleData with a chosen time, so no other module
 * changes the numbers. The arrays are edited in place, and the slots below the alive count are the
 * living particles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ParticleTestSupport.h"
#include "core/ecs/systems/physics/particles/AttractorModule.h"
#include "core/ecs/systems/physics/particles/BasicTimerModule.h"
#include "core/ecs/systems/physics/particles/CollisionModule.h"

namespace
{
// The ground layer (y 0) is solid in the test world.
TEST_F(ParticleTest, ParticlesBounceOffTheCellTheyEnter)
{
    Fill(glm::ivec3(6, 1, 5), glm::ivec3(6, 2, 5));
    struct Case
    {
        const char* pName;
        glm::vec3 position;
        glm::vec3 lastCell;
        glm::vec3 velocity;
        glm::vec3 expected;
    };
    // A bounce needs a solid cell other than the last one. It reverses the crossed axis and halves
    // the whole velocity, so (2, -10, 0) into the ground becomes (1, 5, 0). Coming from (5, 4, 5)
    // into (6, 2, 5), the vertical axis is the one reversed.
    const std::vector<Case> vCases{
        {"into the ground", {5.5f, 0.5f, 5.5f}, {5, 1, 5}, {2, -10, 0}, {1, 5, 0}},
        {"into a side face", {6.2f, 1.5f, 5.5f}, {5, 1, 5}, {4, 0, 2}, {-2, 0, 1}},
        {"from two cells up and one across", {6.5f, 2.5f, 5.5f}, {5, 4, 5}, {3, -6, 0}, {1.5f, 3, 0}},
        {"across a diagonal, level", {6.5f, 1.5f, 5.5f}, {5, 1, 4}, {3, 0, 3}, {3, 0, 3}},
        {"out of the ground", {5.5f, 0.5f, 5.5f}, {5, 1, 5}, {2, 3, 0}, {2, 3, 0}},
        {"staying in its cell", {5.5f, 0.5f, 5.5f}, {5, 0, 5}, {2, -10, 0}, {2, -10, 0}},
        {"into empty air", {9.5f, 4.5f, 9.5f}, {9, 5, 9}, {0, -10, 0}, {0, -10, 0}},
        {"far outside the grid", {-1e6f, -1e6f, -1e6f}, {-1e6f, -1e6f, -1e6f}, {0, -1, 0}, {0, -1, 0}},
    };
    for (const Case& c : vCases)
    {
        ParticleSystem* pSystem = AddBareSystem();
        ParticleData& data = pSystem->GetData();
        const uint32_t i = Place(data, c.position, c.lastCell, c.velocity);
        CollisionModule(pSystem).Update(kStep, data);
        EXPECT_EQ(data.m_vVelocity[i], c.expected) << c.pName;
        EXPECT_GE(data.m_vPosition[i].y, 1.0f) << c.pName << ": particles stay above the ground layer";
        EXPECT_EQ(data.m_vLastCell[i].x, glm::floor(c.position.x)) << c.pName;
    }
}

TEST_F(ParticleTest, TheAttractorLeavesGroundedParticles)
{
    ParticleSystem* pSystem = AddBareSystem();
    ParticleData& data = pSystem->GetData();
    const uint32_t uiAir = Place(data, glm::vec3(5.5f, 6.5f, 5.5f), glm::vec3(5, 6, 5), glm::vec3(1, 0, 0));
    const uint32_t uiGround = Place(data, glm::vec3(5.5f, 1.0f, 5.5f), glm::vec3(5, 0, 5), glm::vec3(1, 0, 0));
    // Velocity gains acceleration times time: -10 * 0.5 = -5 and 2 * 0.5 = 1. The particle with
    // last cell y 0 gets neither, not even the sideways part.
    AttractorModule(pSystem, glm::vec3(0.0f, -10.0f, 2.0f)).Update(0.5f, data);
    EXPECT_EQ(data.m_vVelocity[uiAir], glm::vec3(1.0f, -5.0f, 1.0f));
    EXPECT_EQ(data.m_vVelocity[uiGround], glm::vec3(1.0f, 0.0f, 0.0f));
}

// Debris falls under the attractor and the collision module bounces it off the ground until it
// hardly leaves it.
TEST_F(ParticleTest, FallingDebrisComesToRestOnTheGround)
{
    ParticleSystem* pSystem = AddBareSystem();
    pSystem->AddModule(new CollisionModule(pSystem));
    pSystem->AddModule(new AttractorModule(pSystem, glm::vec3(0.0f, -40.0f, 0.0f)));
    ParticleData& data = pSystem->GetData();
    Place(data, glm::vec3(8.5f, 6.5f, 8.5f), glm::vec3(8, 6, 8), glm::vec3(0.0f));
    Steps(60 * 3);
    EXPECT_NEAR(data.m_vPosition[0].y, 1.0f, 0.5f);
    EXPECT_LT(glm::abs(data.m_vVelocity[0].y), 2.0f);
}

TEST_F(ParticleTest, TheTimerSkipsTheParticleMovedIntoAFreedSlot)
{
    ParticleSystem* pSystem = AddBareSystem();
    ParticleData& data = pSystem->GetData();
    Place(data, glm::vec3(1.0f), glm::vec3(1.0f), glm::vec3(0.0f), 0.05f);
    Place(data, glm::vec3(2.0f), glm::vec3(2.0f), glm::vec3(0.0f), 1.0f);
    Place(data, glm::vec3(3.0f), glm::vec3(3.0f), glm::vec3(0.0f), 0.15f);
    BasicTimerModule timer(pSystem);

    // The first lifetime falls to -0.05, so the last living particle moves from slot 2 into slot 0
    // while the pass goes on to slot 1. The moved one keeps its 0.15 until the next update.
    timer.Update(0.1f, data);
    ASSERT_EQ(data.GetAliveCount(), 2u);
    EXPECT_EQ(data.m_vPosition[0], glm::vec3(3.0f));
    EXPECT_FLOAT_EQ(data.m_vLifetime[0], 0.15f) << "moved in after its slot was examined";
    EXPECT_FLOAT_EQ(data.m_vLifetime[1], 0.9f);
    EXPECT_EQ(data.m_vAlive[2], 0u);

    timer.Update(0.1f, data);
    EXPECT_EQ(data.GetAliveCount(), 2u);
    // The moved particle had 0.05 left and runs out here, so the long-lived one from slot 1 takes
    // slot 0.
    timer.Update(0.1f, data);
    ASSERT_EQ(data.GetAliveCount(), 1u);
    EXPECT_EQ(data.m_vPosition[0], glm::vec3(2.0f));
}
} // namespace

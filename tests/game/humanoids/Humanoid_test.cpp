/*
 * Tests how the base humanoid takes hits, dies and lets its two protection timers run out. Most
 * tests use a fixture whose world has no systems, so velocities and timers keep the values a hit
 * gave them until a test ticks the world itself. The table test sends one hit per row through
 * TakeDamage to a new humanoid, and the death tests look for the corpse among the entities the
 * world has queued. The last test runs in the harness instead, because the cool-down counts the
 * world's frame delta, which the fixture's world does not produce.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <rttr/type>

#include "core/application/Application.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioPlaylist.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "game/harness/GameHarness.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"
#include "humanoids/Humanoid.h"

namespace
{
// Counts the Die calls that get past the dead flag's guard and those that do not.
class CountingHumanoid : public Humanoid
{
public:
    using Humanoid::Humanoid;
    void Die() override
    {
        // Counted ahead of the base call, so a call that the base turns away is still seen.
        ++m_iDieCalls;
        Humanoid::Die();
    }
    int m_iDieCalls = 0;
};

// A humanoid in a world without systems, woken and with its added components active.
class HumanoidTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each call adds another humanoid and moves the pointer to it, which lets the damage table
        // call SetUp again for every row.
        m_pHumanoid = new CountingHumanoid(&m_World);
        m_World.AddEntity(m_pHumanoid);
        // The first pass takes the humanoid in and wakes it; the second does the same for the
        // components it added while waking.
        m_World.PreTick();
        m_World.PreTick();
    }

    // Writes a property by its registered label, which must match letter for letter. The object is
    // passed as its base type because the property is looked up there. A failed assertion leaves
    // only this helper, so the calling test runs on.
    void Set(const char* szLabel, rttr::argument value)
    {
        ASSERT_TRUE(rttr::type::get<Humanoid>().get_property(szLabel).set_value(static_cast<Humanoid&>(*m_pHumanoid), value)) << szLabel;
    }

    // Die only queues the corpse, so it has to be looked for before the next PreTick takes it out
    // of the pending list.
    std::vector<ParticleCorpse*> Corpses() const
    {
        std::vector<ParticleCorpse*> vCorpses;
        for (Entity* pEntity : m_World.GetPendingEntities())
            if (auto* pCorpse = dynamic_cast<ParticleCorpse*>(pEntity))
                vCorpses.push_back(pCorpse);
        return vCorpses;
    }

    // Declared ahead of the world, which is built with its address and must be destroyed first.
    Application m_Application;
    World m_World{&m_Application};
    CountingHumanoid* m_pHumanoid = nullptr;
};

TEST_F(HumanoidTest, PropertiesAreRegisteredInOrderWithTheirAccess)
{
    // The flag tells whether the property carries the access metadata. Comparing whole vectors
    // checks the order too, so moving a registration fails the test just as removing one does.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Damage Offset", false},         {"Damage Timer", false},          {"Damage KnockBack", false},
        {"CoolDown", false},              {"CoolDown ResetTimer", false},   {"CoolDown Timer", false},
        {"Attack Offset", false},         {"Is Attacking?", false},         {"Attack Timer", false},
        {"MaxAttack Timer", false},       {"Minimal Particle Force", true}, {"Maximal Particle Force", true},
        {"Immortal", false},              {"Health", true},                 {"Max Health", true},
    };
    std::vector<std::pair<std::string, bool>> found;
    const rttr::type humanoid = rttr::type::get<Humanoid>();
    // The range also holds properties inherited from base types, so those declared elsewhere are
    // passed over.
    for (const rttr::property& property : humanoid.get_properties())
        if (property.get_declaring_type() == humanoid)
            found.emplace_back(property.get_name().to_string(), property.get_metadata("RttrAccessModifier").is_valid());
    EXPECT_EQ(found, expected);
    Humanoid& base = *m_pHumanoid;
    const rttr::variant minimal = humanoid.get_property("Minimal Particle Force").get_value(base);
    const rttr::variant maximal = humanoid.get_property("Maximal Particle Force").get_value(base);
    // get_value does not convert, so the held types are settled before the values are read.
    ASSERT_TRUE(minimal.is_type<glm::vec3>() && maximal.is_type<glm::vec3>());
    EXPECT_EQ(minimal.get_value<glm::vec3>(), glm::vec3(5.0f, 1.0f, 5.0f));
    EXPECT_EQ(maximal.get_value<glm::vec3>(), glm::vec3(15.0f, 1.0f, 15.0f));
}

TEST_F(HumanoidTest, AwakeCachesSevenComponentsAddingTheMissingOnes)
{
    EXPECT_EQ(m_pHumanoid->GetPhysicsBody(), m_pHumanoid->GetComponent<PhysicsBody>());
    EXPECT_EQ(m_pHumanoid->GetBoxCollider(), m_pHumanoid->GetComponent<BoxCollider>());
    EXPECT_EQ(m_pHumanoid->GetVoxRenderer(), m_pHumanoid->GetComponent<VoxRenderer>());
    EXPECT_EQ(m_pHumanoid->GetVoxAnimator(), m_pHumanoid->GetComponent<VoxAnimator>());
    EXPECT_EQ(m_pHumanoid->GetAudioSource(), m_pHumanoid->GetComponent<AudioSource>());
    EXPECT_EQ(m_pHumanoid->GetAudioPlaylist(), m_pHumanoid->GetComponent<AudioPlaylist>());
    EXPECT_EQ(m_pHumanoid->GetFlashBehavior(), m_pHumanoid->GetComponent<FlashBehavior>());
    // The comparisons above would also hold for two null pointers, so the first and the last of
    // the cached ones are checked for null as well.
    for (const void* pCached :
         {static_cast<const void*>(m_pHumanoid->GetPhysicsBody()), static_cast<const void*>(m_pHumanoid->GetFlashBehavior())})
        EXPECT_NE(pCached, nullptr);

    // A component the entity already has is taken, not replaced.
    auto* pOther = new Humanoid(&m_World);
    // Added before the world wakes the entity, so that waking finds a body already there.
    auto* pOwnBody = pOther->AddComponent<PhysicsBody>();
    m_World.AddEntity(pOther);
    m_World.PreTick();
    EXPECT_EQ(pOther->GetPhysicsBody(), pOwnBody);
}

// One hit and its outcome: the state before the hit, the hit itself, then what must follow. Health
// starts at 1, so a hit of 0.25 that lands leaves 0.75.
struct DamageCase
{
    const char* m_szLabel;
    bool m_bCoolDown;
    float m_fDamageTimer;
    bool m_bImmortal;
    float m_fDamage;
    glm::vec3 m_Direction;
    bool m_bExpectedLanded;
    bool m_bExpectedFlash;
    float m_fExpectedHealth;
    glm::vec3 m_ExpectedImpulse;
    int m_iExpectedDieCalls;
};

TEST_F(HumanoidTest, TakeDamageFollowsTheCoolDownInvulnerabilityAndKnockBackRules)
{
    constexpr float k = 150.0f;
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // The direction is normalised with its y included, and only then is y replaced by the full
    // strength. For {3, 4, 0} the length is 5, so x becomes 3 / 5 * 150 = 90 while y is 150, not
    // 120.
    const std::vector<DamageCase> cases = {
        {"cool-down: nothing, not even a flash", true, 0.0f, false, 0.25f, {1, 0, 0}, false, false, 1.0f, {0, 0, 0}, 0},
        {"invulnerable: refused but flashes", false, 0.5f, false, 0.25f, {1, 0, 0}, false, true, 1.0f, {0, 0, 0}, 0},
        {"landed hit", false, 0.0f, false, 0.25f, {0, 0, 2}, true, true, 0.75f, {0, k, k}, 0},
        {"immortal keeps its health", false, 0.0f, true, 0.25f, {1, 0, 0}, true, true, 1.0f, {k, k, 0}, 0},
        {"overkill: 0 and one Die", false, 0.0f, false, 5.0f, {1, 0, 0}, true, true, 0.0f, {k, k, 0}, 1},
        {"exactly lethal dies", false, 0.0f, false, 1.0f, {1, 0, 0}, true, true, 0.0f, {k, k, 0}, 1},
        {"y of the impulse is k whatever the direction", false, 0.0f, false, 0.25f, {3, 4, 0}, true, true, 0.75f,
         {0.6f * k, k, 0}, 0},
        {"downward direction still knocks up", false, 0.0f, false, 0.25f, {0, -1, 0}, true, true, 0.75f, {0, k, 0}, 0},
        {"zero direction knocks straight up", false, 0.0f, false, 0.25f, {0, 0, 0}, true, true, 0.75f, {0, k, 0}, 0},
        {"damage that is not a number keeps the health", false, 0.0f, false, fNaN, {1, 0, 0}, true, true, 1.0f,
         {k, k, 0}, 0},
    };
    for (const DamageCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_szLabel);
        // Starts each row with a humanoid that no earlier hit has touched. Its PreTicks also take
        // in a corpse queued by the row before, so the corpse count below belongs to this row
        // alone.
        SetUp();
        Set("CoolDown", testCase.m_bCoolDown);
        Set("Damage Timer", testCase.m_fDamageTimer);
        Set("Immortal", testCase.m_bImmortal);

        const bool bLanded = m_pHumanoid->TakeDamage(testCase.m_fDamage, testCase.m_Direction, k);
        EXPECT_EQ(bLanded, testCase.m_bExpectedLanded);
        EXPECT_EQ(m_pHumanoid->GetFlashBehavior()->IsFlashing(), testCase.m_bExpectedFlash);
        // Exact comparison works because 0.25 and 0.75 have exact binary forms. A health that had
        // become NaN would equal nothing and fail here.
        EXPECT_EQ(m_pHumanoid->GetHealth(), testCase.m_fExpectedHealth);
        // Read straight after the hit, with no tick between, so the velocity is the knockback
        // alone.
        const glm::vec3 velocity = m_pHumanoid->GetPhysicsBody()->GetVelocity();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(velocity[axis], testCase.m_ExpectedImpulse[axis], 1e-3f) << "axis " << axis;
        EXPECT_EQ(m_pHumanoid->m_iDieCalls, testCase.m_iExpectedDieCalls);
        EXPECT_EQ(Corpses().size(), static_cast<size_t>(testCase.m_iExpectedDieCalls));
        // Refused rows are left out, since their timers still hold what the row itself has set.
        if (bLanded)
        {
            EXPECT_EQ(m_pHumanoid->GetDamageOffset(), velocity);
            EXPECT_TRUE(m_pHumanoid->IsInCoolDown());
            EXPECT_EQ(m_pHumanoid->GetDamageTimer(), m_pHumanoid->GetInvincibilityTime());
        }
    }
}

TEST_F(HumanoidTest, DieRunsOnceAndLeavesACorpseOfTheModelWithABurstAwayFromTheHit)
{
    m_pHumanoid->GetTransform()->SetPosition(glm::vec3(4.0f, 5.0f, 6.0f), false);
    m_pHumanoid->GetTransform()->SetScale(glm::vec3(2.0f), false);
    m_pHumanoid->GetVoxRenderer()->SetFile("Content/Models/NoSuchModel.vox");
    m_pHumanoid->SetLastHitDirection(glm::vec3(1.0f, 0.0f, -2.0f));
    m_pHumanoid->Die();
    // The second call must stop at the dead flag, otherwise two corpses would be queued.
    m_pHumanoid->Die();

    ASSERT_EQ(Corpses().size(), 1u);
    const ParticleCorpse* pCorpse = Corpses().front();
    EXPECT_EQ(pCorpse->GetName(), "Particle Corpse");
    EXPECT_EQ(pCorpse->GetVoxModelFile(), "Content/Models/NoSuchModel.vox");
    EXPECT_EQ(pCorpse->GetTransform()->GetWorldPosition(), glm::vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(pCorpse->GetTransform()->GetWorldScale(), glm::vec3(2.0f));
    // The hit direction (1, 0, -2) is reversed to (-1, 0, 2) and multiplied by the force component
    // by component: (5, 1, 5) gives (-5, 0, 10) and (15, 1, 15) gives (-15, 0, 30). Nothing is
    // normalised, so a longer hit direction makes a faster burst.
    EXPECT_EQ(pCorpse->GetMinVelocity(), glm::vec3(-5.0f, 0.0f, 10.0f));
    EXPECT_EQ(pCorpse->GetMaxVelocity(), glm::vec3(-15.0f, 0.0f, 30.0f));
    EXPECT_EQ(pCorpse->GetDirection(), glm::vec3(-1.0f, 0.0f, 2.0f));
    EXPECT_EQ(pCorpse->GetConeAngle(), 45.0f);
    EXPECT_TRUE(m_pHumanoid->IsDead());
    EXPECT_TRUE(m_pHumanoid->IsDestroyed());
}

TEST_F(HumanoidTest, WithoutAHitDirectionTheBurstIsAllZero)
{
    m_pHumanoid->Die();
    ASSERT_EQ(Corpses().size(), 1u);
    const ParticleCorpse* pCorpse = Corpses().front();
    // With no hit recorded the direction is zero, and so is its product with either force. A
    // negative zero from the reversal still compares equal.
    for (const glm::vec3& vector : {pCorpse->GetMinVelocity(), pCorpse->GetMaxVelocity(), pCorpse->GetDirection()})
        EXPECT_EQ(vector, glm::vec3(0.0f));
}

TEST_F(HumanoidTest, TheInvulnerabilityWindowRunsOnTheTicksDeltaAndTheCoolDownDoesNot)
{
    ASSERT_TRUE(m_pHumanoid->TakeDamage(0.1f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f));
    m_World.Tick(0.5f);
    // The window opens at 0.8 s, so the first tick leaves 0.8 - 0.5 = 0.3 and the second runs past
    // its end.
    EXPECT_NEAR(m_pHumanoid->GetDamageTimer(), 0.3f, 1e-6f);
    m_World.Tick(0.5f);
    EXPECT_LE(m_pHumanoid->GetDamageTimer(), 0.0f);
    // This world's frame timer has not run: no frame delta, so the cool-down stays.
    EXPECT_TRUE(m_pHumanoid->IsInCoolDown());
}

TEST(HumanoidWindowsTest, TheCoolDownRunsOnTheWorldsFrameDeltaThenAllowsTheNextHit)
{
    GameHarness harness;
    Humanoid* pHumanoid = nullptr;
    harness.StartLevel([&](World& world) { pHumanoid = harness.Add<Humanoid>(world, "Target"); });
    harness.RunFrames(1);
    // With no invulnerability window, only the cool-down can refuse the hits that follow.
    pHumanoid->SetInvincibilityTime(0.0f);
    ASSERT_TRUE(pHumanoid->TakeDamage(0.1f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f));
    harness.RunFrames(2, 0.1);
    EXPECT_TRUE(pHumanoid->IsInCoolDown());
    EXPECT_FALSE(pHumanoid->TakeDamage(0.1f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f)) << "0.1 s of the cool-down left";
    // The cool-down lasts 0.3 s. Four frames make 0.4 s, so the check does not hang on how the
    // third frame rounds.
    harness.RunFrames(2, 0.1);
    EXPECT_FALSE(pHumanoid->IsInCoolDown());
    EXPECT_FLOAT_EQ(pHumanoid->GetCoolDownTimer(), 0.3f) << "reset for the next hit";
    EXPECT_TRUE(pHumanoid->TakeDamage(0.1f, glm::vec3(1.0f, 0.0f, 0.0f), 10.0f));
}

} // namespace

/*
 * Tests how a hit on a player is charged to the health that both players share through the game
 * manager, and how a player without a manager uses its own. TakeDamage lowers the manager's health
 * and starts its hit timer, the health bar follows that health, and the player itself flashes, is
 * knocked back and cries out. The table tests build a new level for each row, because one hit
 * changes both the shared health and the timer that would refuse the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ecs/components/AudioSource.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "game/BareLevel.h"
#include "general/FlashBehavior.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "ui/HealthUI.h"

namespace
{
// Two players and a manager with health 3 of 5, a health bar, after their first frame.
class TeamLevel : public BareLevel
{
public:
    TeamLevel()
    {
        m_pPlayer = Add<Player>("Player");
        m_pPartner = Add<Player>("Player1");
        m_pHealthBar = Add<HealthUI>("HealthUI");
        m_pManager = Add<GameManager>("GameManager");
        Frame();
        Frame();
        // Fetched only after the frames, when the bar has had its chance to set up the sprite.
        m_pBar = m_pHealthBar->GetSprite();
    }

    Player* m_pPlayer = nullptr;
    Player* m_pPartner = nullptr;
    HealthUI* m_pHealthBar = nullptr;
    SpriteRenderer* m_pBar = nullptr;
    GameManager* m_pManager = nullptr;
};

// Makes the level's members usable by bare name. The framework builds a new object for each test,
// so each starts again at health 3 of 5.
class PlayerDamageTest : public ::testing::Test, public TeamLevel
{
};

TEST(PlayerDamage, AHitTakesItsTruncatedDamageFromTheTeamAndStartsTheHitDelay)
{
    struct Case
    {
        const char* m_szName;
        float m_fDamage;
        float m_fHealthLeft;
    };
    // The damage loses its fraction before it is subtracted: 1.9 takes 1 and leaves 2, while 0.5
    // takes nothing. That hit still counts as landed and starts the delay.
    const std::vector<Case> cases = {{"1.9", 1.9f, 2.0f}, {"0.5", 0.5f, 3.0f}, {"3", 3.0f, 0.0f}};
    // Knocked back along the hit's ground direction, and always upward by the knockback.
    const glm::vec3 knockback(3.0f / 5.0f * 10.0f, 10.0f, 4.0f / 5.0f * 10.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        TeamLevel t;
        EXPECT_TRUE(t.m_pPlayer->TakeDamage(c.m_fDamage, {3.0f, 0.0f, 4.0f}, 10.0f));
        EXPECT_EQ(t.m_pManager->GetHealth(), c.m_fHealthLeft);
        EXPECT_FLOAT_EQ(t.m_pManager->m_fHitTimer, t.m_pManager->m_fInvincibilityHitDelay);
        EXPECT_TRUE(t.m_pPlayer->GetFlashBehavior()->IsFlashing());
        // The direction {3, 0, 4} has length 5, so a strength of 10 gives (6, 10, 8).
        EXPECT_EQ(t.m_pPlayer->GetDamageOffset(), knockback);
        EXPECT_EQ(t.m_pPlayer->GetPhysicsBody()->GetVelocity(), knockback);
        // The bar is cut at health over full health, for example 2 / 5 = 0.4 of its width.
        EXPECT_FLOAT_EQ(t.m_pBar->m_vCullingEnd.x, c.m_fHealthLeft / 5.0f);
        EXPECT_EQ(t.m_pPlayer->GetAudioSource()->GetFile(), "Content/SFX/PlayerFemaleHit.ogg");
        EXPECT_EQ(t.m_pPlayer->IsAlive(), c.m_fHealthLeft > 0.0f);
        EXPECT_EQ(t.m_pPlayer->m_bGameOver, c.m_fHealthLeft <= 0.0f);
        EXPECT_EQ(t.m_pPlayer->GetVoxRenderer()->GetEnabled(), c.m_fHealthLeft > 0.0f) << "a dead player is hidden";
    }
}

TEST(PlayerDamage, HitsAreRefusedWhileDashingInsideTheHitDelayAndOnTheShadow)
{
    struct Case
    {
        const char* m_szName;
        void (*m_Prepare)(TeamLevel&);
    };
    const std::vector<Case> cases = {
        {"dashing", [](TeamLevel& t) { t.m_pPlayer->SetState("Dashing", true); }},
        {"hit delay", [](TeamLevel& t) { t.m_pManager->m_fHitTimer = 0.01f; }},
        {"shadow", [](TeamLevel& t) { t.m_pPlayer->m_pShadowTarget = t.m_pPartner; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_szName);
        TeamLevel t;
        c.m_Prepare(t);
        // Read after the preparation, because one row sets the timer itself; a refused hit must
        // not restart it.
        const float fHitTimer = t.m_pManager->m_fHitTimer;
        EXPECT_FALSE(t.m_pPlayer->TakeDamage(2.0f, {1.0f, 0.0f, 0.0f}, 10.0f));
        EXPECT_EQ(t.m_pManager->GetHealth(), 3.0f);
        EXPECT_EQ(t.m_pManager->m_fHitTimer, fHitTimer);
        EXPECT_FALSE(t.m_pPlayer->GetFlashBehavior()->IsFlashing());
        EXPECT_EQ(t.m_pPlayer->GetDamageOffset(), glm::vec3(0.0f));
        // The bar still shows its whole sprite although the health is 3 of 5, so any update by the
        // refused hit would be visible here.
        EXPECT_EQ(t.m_pBar->m_vCullingEnd, glm::vec2(1.0f, 1.0f));
    }
}

TEST_F(PlayerDamageTest, OneHitDelayCoversBothPlayersAndTheSecondPlayerCriesInItsOwnVoice)
{
    EXPECT_TRUE(m_pPartner->TakeDamage(1.0f, {0.0f, 0.0f, 1.0f}, 10.0f));
    EXPECT_EQ(m_pPartner->GetAudioSource()->GetFile(), "Content/SFX/PlayerMaleHit.ogg");
    // No frame has passed since the partner was hit, so the shared timer is still running and the
    // health drops once, from 3 to 2.
    EXPECT_FALSE(m_pPlayer->TakeDamage(1.0f, {0.0f, 0.0f, 1.0f}, 10.0f));
    EXPECT_EQ(m_pManager->GetHealth(), 2.0f);
}

TEST_F(PlayerDamageTest, ATeamHealthBelowZeroIsDeadAndTheBarStaysInsideItsSprite)
{
    m_pManager->SetHealth(1.0f);
    EXPECT_TRUE(m_pPlayer->TakeDamage(4.0f, {0.0f, 0.0f, 1.0f}, 10.0f));
    EXPECT_EQ(m_pManager->GetHealth(), -3.0f);
    EXPECT_FALSE(m_pPlayer->IsAlive());
    EXPECT_FALSE(m_pPartner->IsAlive());
    // The share would be -3 / 5 = -0.6; the cut is held at 0.
    EXPECT_EQ(m_pBar->m_vCullingEnd, glm::vec2(0.0f, 1.0f));
}

TEST_F(PlayerDamageTest, AFullHealthOfZeroOrLessLeavesTheBarAlone)
{
    for (float fMaxHealth : {0.0f, -5.0f})
    {
        m_pManager->m_fMaxHealth = fMaxHealth;
        // The hit of the previous pass started the delay, which would refuse this one.
        m_pManager->m_fHitTimer = 0.0f;
        EXPECT_TRUE(m_pPlayer->TakeDamage(1.0f, {0.0f, 0.0f, 1.0f}, 10.0f));
        EXPECT_EQ(m_pBar->m_vCullingEnd, glm::vec2(1.0f, 1.0f));
    }
}

TEST_F(PlayerDamageTest, AHitWithoutDirectionKnocksStraightUp)
{
    // A zero vector cannot be normalised without giving NaN, so only the upward part may remain.
    EXPECT_TRUE(m_pPlayer->TakeDamage(1.0f, glm::vec3(0.0f), 10.0f));
    EXPECT_EQ(m_pPlayer->GetDamageOffset(), glm::vec3(0.0f, 10.0f, 0.0f));
}

TEST(PlayerWithoutManager, TakesHitsOnItsOwnHealthByTheHumanoidRule)
{
    BareLevel level;
    auto* pPlayer = level.Add<Player>("Player");
    level.Frame();
    pPlayer->SetHealth(3.0f);

    EXPECT_TRUE(pPlayer->TakeDamage(1.5f, {1.0f, 0.0f, 0.0f}, 10.0f));
    // Without a manager the damage keeps its fraction: 3 - 1.5 = 1.5.
    EXPECT_FLOAT_EQ(pPlayer->GetHealth(), 1.5f);
    EXPECT_TRUE(pPlayer->IsAlive());
    EXPECT_FALSE(pPlayer->TakeDamage(1.5f, {1.0f, 0.0f, 0.0f}, 10.0f)) << "inside its own cool-down";
    EXPECT_EQ(pPlayer->GetAudioSource()->GetFile(), "Content/SFX/PlayerFemaleHit.ogg");
}
} // namespace

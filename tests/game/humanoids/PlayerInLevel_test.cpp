/*
 * Drives two players through a level in the harness with scripted keys, pads and frame times, and
 * checks movement, dashing, throwing, markers, rumble, pausing, game over and solo play. The
 * fixture writes the join globals, then the menu worlds, then builds the level and runs one frame,
 * so each test meets players that are already set up. Input is turned by the camera, so expected
 * directions are computed from the camera and not from the world's axes. Many checks count frames
 * of 1/60 s, and moving a RunFrames call can change what they see.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/ecs/Camera.h"
#include "core/ecs/World.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/input/InputHandler.h"
#include "game/harness/GameHarness.h"
#include "general/GameGlobals.h"
#include "general/managers/GameManager.h"
#include "general/prefabs/RecallPrefab.h"
#include "humanoids/Player.h"
#include "humanoids/states/Hum_DashState.h"
#include "weapons/AimPrefab.h"
#include "weapons/Weapon.h"

namespace
{
// A world without root entities, enough for the pause and game-over worlds to load and be told
// apart by their path.
const char* const kEmptyWorld =
    R"({"Version":1.02,"World":{"GroundTexture":"","Physics":{"MaxParticles":50,"VoxelSize":1,)"
    R"("GridSize":[64,32,64]},"RootEntities":[]}})";

// Both players joined, a camera looking down at 45 degrees and turned 45 degrees about the vertical,
// the two players and the game manager; player 1 steers "Player", player 2 "Player1".
class PlayerInLevel : public ::testing::Test
{
protected:
    void SetUp() override { StartTwoPlayerLevel(2, true, true); }
    void TearDown() override
    {
        // These globals outlive the fixture, so they are put back for whatever test runs next in
        // the same process.
        g_JoinedPlayerCount = 0;
        g_bPlayer1Joined = g_bPlayer2Joined = false;
    }

    // Sets the join state before the level is built, because the players take their roles from it
    // when they start. The solo test calls this a second time to replace the level from SetUp.
    void StartTwoPlayerLevel(int iJoined, bool bPlayer1, bool bPlayer2)
    {
        g_JoinedPlayerCount = iJoined;
        g_bPlayer1Joined = bPlayer1;
        g_bPlayer2Joined = bPlayer2;
        // Both files must be there before a test pauses or loses, since the game opens them by
        // these paths.
        m_Harness.WriteTextFile("Content/Worlds/Menus/Pause_Menu.wld", kEmptyWorld);
        m_Harness.WriteTextFile("Content/Worlds/Menus/Game_Over_Screen.wld", kEmptyWorld);
        // The callback fills the world before its first frame, so the names, handles and weapon
        // are in place when the players wake.
        m_pLevel = m_Harness.StartLevel([this](World& world) {
            m_pCamera = m_Harness.Add<Camera>(world, "Camera", {128.0f, 80.0f, 60.0f});
            m_pCamera->GetTransform()->SetRotation(glm::vec3(45.0f, 45.0f, 0.0f), false);
            world.SetMainCamera(m_pCamera);
            m_pFirst = m_Harness.Add<Player>(world, "Player", {100.0f, 2.0f, 100.0f});
            m_pSecond = m_Harness.Add<Player>(world, "Player1", {150.0f, 2.0f, 100.0f});
            // As a level file stores them.
            m_pFirst->AddComponent<InputHandler>()->SetPlayerHandle(1);
            // The loaded weapon makes the first player the holder; the second has none and starts
            // as the receiver.
            m_pFirst->AddComponent<Weapon>()->m_uiAmmo = 1;
            m_pSecond->AddComponent<InputHandler>()->SetPlayerHandle(2);
            m_pManager = m_Harness.Add<GameManager>(world, "GameManager");
        });
        // The markers and states that the tests read exist only once this frame has run.
        m_Harness.RunFrames(1);
    }

    // The camera's right on the ground plane.
    glm::vec3 CameraRight() const
    {
        // Flattened first and normalised second, so that the result has length 1 on the ground. A
        // right vector pointing straight up would leave nothing to normalise.
        glm::vec3 right = m_pCamera->GetTransform()->GetWorldRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
        right.y = 0.0f;
        return glm::normalize(right);
    }

    // A player looks along its local positive z axis.
    static glm::vec3 Facing(const Player& player)
    {
        return player.GetTransform()->GetWorldRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    }

    // Drops the vertical part, so that gravity does not enter comparisons of ground movement.
    static glm::vec3 Ground(glm::vec3 vector)
    {
        vector.y = 0.0f;
        return vector;
    }

    // Compares by distance, since the directions come out of rotations and carry rounding. A NaN
    // in either vector fails too, because no comparison with it is true.
    static void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
    {
        EXPECT_LT(glm::length(actual - expected), 1e-3f) << actual.x << ", " << actual.y << ", " << actual.z;
    }

    GameHarness m_Harness;
    // Plain pointers into the running level. Starting another level assigns all of them anew, so a
    // copy kept from before must not be used.
    World* m_pLevel = nullptr;
    Camera* m_pCamera = nullptr;
    Player* m_pFirst = nullptr;
    Player* m_pSecond = nullptr;
    GameManager* m_pManager = nullptr;
};

TEST_F(PlayerInLevel, TheHolderShowsItsAimThePartnerWaitsAndPlayerTwosMarkersAreTinted)
{
    EXPECT_FALSE(m_pFirst->m_bReceiver);
    EXPECT_TRUE(m_pSecond->m_bReceiver);
    EXPECT_TRUE(m_pFirst->m_pAimMarker->IsEnabled());
    EXPECT_FALSE(m_pSecond->m_pAimMarker->IsEnabled());
    EXPECT_FALSE(m_pFirst->m_pRecallMarker->IsEnabled());
    EXPECT_FALSE(m_pSecond->m_pRecallMarker->IsEnabled()) << "recall markers start hidden";

    // The same tint is compared as one packed word on the aim marker's renderer and on the recall
    // marker's sprite.
    const uint32_t uiTint = VColor(24, 59, 242, 255).ToWord();
    EXPECT_EQ(m_pSecond->m_pAimMarker->GetRenderer()->GetOverrideColor(), uiTint);
    EXPECT_EQ(m_pSecond->m_pRecallMarker->GetSprite()->m_Color.ToWord(), uiTint);
    EXPECT_EQ(m_pFirst->m_pAimMarker->GetRenderer()->GetOverrideColor(), 0u);
    EXPECT_EQ(m_pFirst->m_pRecallMarker->GetSprite()->m_Color.ToWord(), RecallPrefab::kIconColor);
}

TEST_F(PlayerInLevel, ARumbleShakesThePadForItsDurationAndAPauseStopsIt)
{
    m_pSecond->m_bRumbleRequested = true;
    m_Harness.RunFrames(2);
    const int32_t iPad = m_Harness.PadOf(2);
    EXPECT_EQ(m_Harness.GetScript().GetVibration(iPad).m_fLeftMotor, 1.0f);
    EXPECT_EQ(m_Harness.GetScript().GetVibration(iPad).m_fRightMotor, 1.0f);
    // The rumble lasts 0.25 s, so 0.3 s takes it past its end. The timer is then back at 0.25 for
    // the next request.
    m_Harness.RunSeconds(0.3);
    EXPECT_EQ(m_Harness.GetScript().GetVibration(iPad).m_fLeftMotor, 0.0f);
    EXPECT_FALSE(m_pSecond->m_bRumbleRequested);
    EXPECT_FALSE(m_pSecond->m_bRumbleRunning);
    EXPECT_FLOAT_EQ(m_pSecond->m_fRumbleTimer, 0.25f);

    m_pSecond->m_bRumbleRequested = true;
    m_Harness.RunFrames(2);
    ASSERT_EQ(m_Harness.GetScript().GetVibration(iPad).m_fLeftMotor, 1.0f);
    // Only two frames of the rumble have run, so it is the pause and not the timer that silences
    // the motor.
    m_pLevel->Pause();
    m_Harness.RunFrames(1);
    EXPECT_EQ(m_Harness.GetScript().GetVibration(iPad).m_fLeftMotor, 0.0f);
}

TEST_F(PlayerInLevel, HoldingDMovesAndTurnsThePlayerAlongTheCameraRight)
{
    const glm::vec3 start = m_pFirst->GetTransform()->GetWorldPosition();
    const glm::vec3 partnerStart = m_pSecond->GetTransform()->GetWorldPosition();
    m_Harness.Hold(1, KC_D);
    // Thirty frames are half a second, about 50 units at that speed, so the bound of 40 leaves
    // room for the first frames.
    m_Harness.RunFrames(30);

    const glm::vec3 moved = Ground(m_pFirst->GetTransform()->GetWorldPosition() - start);
    // The physics step halves the ground velocity the movement sets: about 100 units a second.
    EXPECT_GT(glm::length(moved), 40.0f);
    EXPECT_NEAR(glm::dot(glm::normalize(moved), CameraRight()), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(Facing(*m_pFirst), CameraRight()), 1.0f, 1e-4f);
    EXPECT_NEAR(Facing(*m_pFirst).y, 0.0f, 1e-6f) << "turned about the vertical only";
    EXPECT_TRUE(m_pFirst->IsInState("Moving"));
    // This is the speed the movement asks for, before the physics step halves it in the body.
    ExpectNear(m_pFirst->GetMovementVelocity(), CameraRight() * 200.0f);
    EXPECT_EQ(Ground(m_pSecond->GetTransform()->GetWorldPosition() - partnerStart), glm::vec3(0.0f));

    m_Harness.Release(1, KC_D);
    m_Harness.RunFrames(2);
    EXPECT_TRUE(m_pFirst->IsInState("Idle"));
    EXPECT_NEAR(glm::dot(Facing(*m_pFirst), CameraRight()), 1.0f, 1e-4f) << "keeps facing its last direction";
}

TEST_F(PlayerInLevel, AHalfTiltedStickMovesAtFullSpeed)
{
    m_Harness.Tilt(2, KC_PAD_LEFT_STICK_X, 0.5f);
    m_Harness.RunFrames(3);
    // The stick gives only a direction: half a tilt is normalised to full length, so the speed is
    // 200 and not 100.
    ExpectNear(m_pSecond->GetMovementVelocity(), CameraRight() * 200.0f);
}

TEST_F(PlayerInLevel, InputWithoutAHorizontalPartMovesNothing)
{
    // Looking straight down, forward input turns straight down too.
    m_pCamera->GetTransform()->SetRotation(glm::vec3(90.0f, 0.0f, 0.0f), false);
    const glm::vec3 start = m_pFirst->GetTransform()->GetWorldPosition();
    m_Harness.Hold(1, KC_W);
    m_Harness.RunFrames(10);
    EXPECT_EQ(m_pFirst->GetMovementVelocity(), glm::vec3(0.0f));
    EXPECT_TRUE(m_pFirst->IsInState("Idle"));
    const glm::vec3 moved = Ground(m_pFirst->GetTransform()->GetWorldPosition() - start);
    // Normalising a direction with nothing left on the ground would give NaN and spread it into
    // the position, so this is checked apart from the equality.
    EXPECT_TRUE(std::isfinite(moved.x) && std::isfinite(moved.z));
    EXPECT_EQ(moved, glm::vec3(0.0f));
}

TEST_F(PlayerInLevel, WithoutACameraThePlayerStandsStill)
{
    // After the removal the player has to let go of its camera pointer, and without a camera there
    // is no direction to turn the input into.
    m_pCamera->Destroy();
    m_Harness.Hold(1, KC_D);
    m_Harness.RunFrames(5);
    EXPECT_EQ(m_pFirst->m_pCameraEntity, nullptr);
    EXPECT_EQ(m_pFirst->GetMovementVelocity(), glm::vec3(0.0f));
}

TEST_F(PlayerInLevel, ADashStartsOnlyWhileMovingAndOutsideTheCooldown)
{
    struct Step
    {
        const char* m_szWhat;
        bool m_bMoving;
        float m_fCooldownLeft;
        bool m_bDashes;
    };
    // The row that dashes stands last, because a dash leaves its own state and cooldown behind and
    // would disturb a row after it.
    const std::vector<Step> steps = {
        {"standing", false, 0.0f, false},
        {"moving, cooldown running", true, 0.1f, false},
        {"moving, cooldown over", true, 0.0f, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.m_szWhat);
        m_pFirst->m_fDashCooldownTimer = step.m_fCooldownLeft;
        if (step.m_bMoving)
            m_Harness.Hold(1, KC_D);
        // The held key needs frames to bring the player into its moving state before the dash is
        // pressed.
        m_Harness.RunFrames(3);
        // Set again: the frames just run have counted it down.
        m_pFirst->m_fDashCooldownTimer = step.m_fCooldownLeft;
        m_Harness.Press(1, KC_O);
        m_Harness.RunFrames(1);
        EXPECT_EQ(m_pFirst->IsInState("Dashing"), step.m_bDashes);
        // Lets go of the key, so that each row decides for itself whether the player moves.
        m_Harness.Release(1, KC_D);
        m_Harness.RunFrames(1);
    }
}

TEST_F(PlayerInLevel, ADashRunsAtDashSpeedForItsFrameTimeThenStopsAndOpensThePerfectCatchWindow)
{
    m_Harness.Hold(1, KC_D);
    m_Harness.RunFrames(3);
    m_Harness.Press(1, KC_O);
    m_Harness.RunFrames(1);
    ASSERT_TRUE(m_pFirst->IsInState("Dashing"));
    // Released while the dash runs: the dash keeps the direction it took at its start and needs no
    // further input.
    m_Harness.Release(1, KC_D);
    EXPECT_TRUE(m_pFirst->m_bDashing);
    EXPECT_FLOAT_EQ(m_pFirst->m_fPerfectCatchWindow, 1.0f);
    const auto* pDash = static_cast<const Hum_DashState*>(m_pFirst->GetState("Dashing"));
    EXPECT_NEAR(glm::dot(pDash->GetDirection(), CameraRight()), 1.0f, 1e-4f);

    // The press came in the first frame of the dash; its 0.19 s end it in the twelfth. The physics
    // step halves the ground velocity the dash sets in each fixed step.
    double dDashed = 1.0 / 60.0;
    int iFrames = 1;
    // The frame limit ends the loop even if the dash never does, and the checks after it then
    // fail.
    while (m_pFirst->IsInState("Dashing") && iFrames < 30)
    {
        ExpectNear(Ground(m_pFirst->GetPhysicsBody()->GetVelocity()), CameraRight() * 700.0f * 0.5f);
        EXPECT_FLOAT_EQ(m_pFirst->m_fPerfectCatchWindow, 1.0f) << "the window waits for the dash's end";
        m_Harness.RunFrames(1);
        ++iFrames;
        dDashed += 1.0 / 60.0;
    }
    // The dash can end only on a frame: 0.19 s is 11.4 frames, so it stops at the twelfth, after
    // 0.2 s. Hence the tolerance of one frame.
    EXPECT_NEAR(dDashed, 0.19, 1.0 / 60.0);
    EXPECT_TRUE(m_pFirst->IsInState("Idle"));
    EXPECT_FALSE(m_pFirst->m_bDashing);
    EXPECT_EQ(Ground(m_pFirst->GetPhysicsBody()->GetVelocity()), glm::vec3(0.0f)) << "at rest after the dash";
    // The cooldown counts from the start of the dash and not from its end, so about 0.7 - 0.2 =
    // 0.5 s is left.
    EXPECT_NEAR(m_pFirst->m_fDashCooldownTimer, 0.7f - dDashed, 1e-4f);

    // The window of 1 s starts to run only now: 0.5 s leaves half of it, and 1.05 s in all is past
    // its end.
    m_Harness.RunSeconds(0.5);
    EXPECT_NEAR(m_pFirst->m_fPerfectCatchWindow, 0.5f, 1.0f / 60.0f);
    m_Harness.RunSeconds(0.55);
    EXPECT_LE(m_pFirst->m_fPerfectCatchWindow, 0.0f);
}

TEST_F(PlayerInLevel, ADashBegunWithoutMovementGoesWhereThePlayerLooks)
{
    // No key is held, so the look direction is the only one the dash can take.
    m_pFirst->SetLookDirection({0.0f, 0.0f, -1.0f});
    m_pFirst->SetState("Dashing", true);
    const auto* pDash = static_cast<const Hum_DashState*>(m_pFirst->GetState("Dashing"));
    EXPECT_EQ(pDash->GetDirection(), glm::vec3(0.0f, 0.0f, -1.0f));
    m_Harness.RunFrames(2);
    ExpectNear(Ground(m_pFirst->GetPhysicsBody()->GetVelocity()), glm::vec3(0.0f, 0.0f, -700.0f * 0.5f));
}

TEST_F(PlayerInLevel, TheWeaponLeavesOnTheFirstTickAtOrAfterTheThrowTime)
{
    EXPECT_FLOAT_EQ(m_pFirst->m_fThrowAnimationTime, 0.12f);
    EXPECT_EQ(m_pFirst->m_iThrowAnimationFps, 33);
    EXPECT_FLOAT_EQ(m_pFirst->GetMovementSpeed(), 200.0f);
    m_pFirst->SetState("Throw", true);
    // 0.12 s is 7.2 frames of 1/60 s: still throwing after 7 ticks, back in "Idle" at the 8th.
    m_Harness.RunFrames(7);
    EXPECT_TRUE(m_pFirst->IsInState("Throw"));
    m_Harness.RunFrames(1);
    EXPECT_TRUE(m_pFirst->IsInState("Idle"));

    // A throw of frames of 0.04 s ends at the third (0.12 s, on the boundary).
    m_pFirst->SetState("Throw", true);
    m_Harness.RunFrames(2, 0.04);
    EXPECT_TRUE(m_pFirst->IsInState("Throw"));
    m_Harness.RunFrames(1, 0.04);
    EXPECT_TRUE(m_pFirst->IsInState("Idle"));
}

TEST_F(PlayerInLevel, ThrowingMidAirStopsTheFall)
{
    // High enough for the player to be still falling through all the frames below.
    m_pFirst->GetTransform()->SetPosition({100.0f, 60.0f, 100.0f}, false);
    m_Harness.RunFrames(5);
    const float fFalling = m_pFirst->GetPhysicsBody()->GetVelocity().y;
    // Without a real fall here, the check that the throw stops it would prove nothing.
    ASSERT_LT(fFalling, 0.0f);
    m_pFirst->SetState("Throw", true);
    // Each step starts from rest: only that step's own gravity is left in the body.
    for (int iFrame = 0; iFrame < 5; ++iFrame)
    {
        m_Harness.RunFrames(1);
        // One step of gravity adds 294.3 / 60 = 4.905 downward. If the fall were not stopped in
        // each step, the speed would grow from frame to frame.
        EXPECT_NEAR(m_pFirst->GetPhysicsBody()->GetVelocity().y, -294.3f / 60.0f, 1e-3f) << "frame " << iFrame;
    }
}

TEST_F(PlayerInLevel, TeamHealthZeroHidesThePlayerFadesTheMusicWithTheScreenAndAsksForGameOverOnce)
{
    m_Harness.RunSeconds(1.1);
    AudioContext* pAudio = m_Harness.GetApplication().GetAudioContext();
    // A volume other than 1 shows that the fade scales the current volume: at a fade of 0.5 the
    // music should stand at 0.4.
    pAudio->SetBGMVolume(0.8f);
    m_pManager->SetHealth(1.0f);
    ASSERT_TRUE(m_pSecond->TakeDamage(1.0f, {1.0f, 0.0f, 0.0f}, 10.0f));
    // Checked before any frame runs: the hit hides the player that took it, and the partner stays
    // visible at this point.
    EXPECT_FALSE(m_pSecond->GetVoxRenderer()->GetEnabled());
    EXPECT_TRUE(m_pFirst->GetVoxRenderer()->GetEnabled());
    EXPECT_TRUE(m_pSecond->m_bGameOver);

    m_Harness.RunSeconds(0.5);
    EXPECT_LT(m_Harness.GetFade(), 0.6f);
    EXPECT_NEAR(pAudio->GetBGMVolume(), m_Harness.GetFade() * 0.8f, 0.02f);
    // Halfway through the fade the level must still be on top; the new world may come only when
    // the screen is dark.
    EXPECT_EQ(m_Harness.GetTopWorld(), m_pLevel);

    m_Harness.RunSeconds(0.6);
    World* pGameOver = m_Harness.GetTopWorld();
    ASSERT_NE(pGameOver, m_pLevel);
    EXPECT_EQ(pGameOver->GetPath(), "Content/Worlds/Menus/Game_Over_Screen.wld");
    EXPECT_FLOAT_EQ(pAudio->GetBGMVolume(), 0.75f);
    m_Harness.RunFrames(3);
    EXPECT_EQ(m_Harness.GetTopWorld(), pGameOver) << "requested once";
    // Game over takes the level's place, so one world remains, whereas a pause is stacked on the
    // level and makes two.
    EXPECT_EQ(m_Harness.GetApplication().GetWorldManager().GetWorlds().size(), 1u);
}

TEST_F(PlayerInLevel, EitherPlayersPauseFadesOutAndThenPushesThePauseWorld)
{
    // Both passes share one level, so the second also shows that pausing works again after a
    // return.
    for (int iPlayer : {1, 2})
    {
        SCOPED_TRACE("player " + std::to_string(iPlayer));
        m_Harness.RunSeconds(1.1);
        ASSERT_EQ(m_Harness.GetTopWorld(), m_pLevel);
        m_Harness.Press(iPlayer, KC_PAD_START);
        m_Harness.RunFrames(1);
        // The fade must still be running after this wait and be over after the next 0.1 s, which
        // places the push between the two.
        m_Harness.RunSeconds(0.15);
        EXPECT_EQ(m_Harness.GetTopWorld(), m_pLevel) << "still fading";
        m_Harness.RunSeconds(0.1);
        World* pPause = m_Harness.GetTopWorld();
        ASSERT_NE(pPause, m_pLevel);
        EXPECT_EQ(pPause->GetPath(), "Content/Worlds/Menus/Pause_Menu.wld");
        EXPECT_EQ(m_Harness.GetApplication().GetWorldManager().GetWorlds().size(), 2u);
        // Takes the pause world off again, so that the next player starts from the level.
        m_Harness.GetApplication().GetWorldManager().PopWorld();
        m_Harness.RunFrames(1);
    }
}

TEST_F(PlayerInLevel, PausingWithBothPlayersAtOnceOpensOnePauseWorld)
{
    m_Harness.RunSeconds(1.1);
    m_Harness.Press(1, KC_PAD_START);
    m_Harness.Press(2, KC_PAD_START);
    m_Harness.RunSeconds(0.5);
    // The level and one pause world. A request from each player would have made three.
    EXPECT_EQ(m_Harness.GetApplication().GetWorldManager().GetWorlds().size(), 2u);
}

TEST_F(PlayerInLevel, InSoloPlayTheAbsentPlayerShadowsThePresentOneOnItsController)
{
    StartTwoPlayerLevel(1, true, false);
    EXPECT_EQ(m_pSecond->m_pShadowTarget, m_pFirst);
    EXPECT_EQ(m_pFirst->m_pShadowTarget, nullptr);
    // The level gave this player handle 2; the shadow takes over the handle of the player who is
    // present.
    EXPECT_EQ(m_pSecond->m_pInputHandler->GetPlayerHandle(), 1);
    EXPECT_FALSE(m_pSecond->GetVoxRenderer()->GetEnabled());
    // With its body off and its collider a trigger, the shadow can sit on its target without
    // pushing it.
    EXPECT_FALSE(m_pSecond->GetPhysicsBody()->GetEnabled());
    EXPECT_TRUE(m_pSecond->GetBoxCollider()->IsTrigger());

    m_Harness.Hold(1, KC_D);
    m_Harness.RunFrames(10);
    // The shadow takes the position at the start of its tick, before the frame moves its target.
    const glm::vec3 followed = m_pFirst->GetTransform()->GetWorldPosition();
    // The shadow ends this frame where its target stood before it, one frame behind, while the
    // target has already moved on.
    m_Harness.RunFrames(1);
    EXPECT_EQ(m_pSecond->GetTransform()->GetWorldPosition(), followed);
    EXPECT_NE(m_pFirst->GetTransform()->GetWorldPosition(), followed);
    EXPECT_FALSE(m_pSecond->TakeDamage(1.0f, {1.0f, 0.0f, 0.0f}, 10.0f));
}
} // namespace

/*
 * Checks the test harness itself, so that other tests can trust its clock, its simulated devices
 * and its record of played sounds. Each test starts a level, drives it by whole frames or by
 * seconds, and compares engine state with values worked out by hand. Entities are made in the
 * StartLevel callback, and pointers to their components are carried out of it for use afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioSource.h"
#include "core/platform/input/InputHandler.h"
#include "core/platform/rendering/RenderContext.h"
#include "game/harness/GameHarness.h"

namespace
{
TEST(GameHarnessTest, ALevelRunsHeadlessAtTheFrameLengthsAskedWithTheRealFade)
{
    GameHarness harness;
    World* pLevel = harness.StartLevel({});
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(harness.GetApplication().GetEditor().m_eState, EPS_PLAYING);
    const RenderContext* pRender = harness.GetApplication().GetRenderContext();
    ASSERT_NE(pRender, nullptr);
    EXPECT_EQ(pRender->GetWindowSize(), glm::uvec2(1280, 720));

    // A level that is played fades in from black over one second of fixed steps.
    EXPECT_LT(harness.GetFade(), 0.1f);
    // Half of the one-second fade gives 0.5, with a tolerance of just under two steps of 1/60 s.
    // The next 0.6 s takes the total past one second, where the fade must stop at exactly 1.
    harness.RunSeconds(0.5);
    EXPECT_NEAR(harness.GetFade(), 0.5f, 0.03f);
    harness.RunSeconds(0.6);
    EXPECT_EQ(harness.GetFade(), 1.0f);

    EXPECT_NEAR(pLevel->GetDeltaTime(), 1.0f / 60.0f, 1e-6f);
    harness.RunFrames(2, 0.05);
    EXPECT_NEAR(pLevel->GetDeltaTime(), 0.05f, 1e-6f);
    // The runs of 0.5 s and 0.6 s are 30 and 36 frames, so the expected 67 holds one frame more
    // than those. The two frames of 0.05 s add the 0.1.
    EXPECT_NEAR(harness.GetElapsedSeconds(), 67.0 / 60.0 + 0.1, 1e-7);
}

// Two input handlers, one per player, counting their "Fire" presses.
struct TwoPlayers
{
    InputHandler* m_pHandlers[2] = {};
    int m_iFires[2] = {};
};

TEST(GameHarnessTest, EachPlayerReadsTheDevicesItsControllerIsGiven)
{
    GameHarness harness;
    TwoPlayers players;
    harness.StartLevel([&players](World& world) {
        for (int index = 0; index < 2; ++index)
        {
            auto* pEntity = new Entity(&world);
            players.m_pHandlers[index] = pEntity->AddComponent<InputHandler>();
            world.AddEntity(pEntity);
        }
    });
    for (int index = 0; index < 2; ++index)
    {
        players.m_pHandlers[index]->SetPlayerHandle(index + 1);
        // The index is captured by value so that each handler keeps its own counter, while the
        // counters are captured by reference so that the test sees them change.
        players.m_pHandlers[index]->BindAction("Fire", [&players, index]() { ++players.m_iFires[index]; });
    }
    EXPECT_NE(harness.PadOf(1), harness.PadOf(2));

    harness.Hold(1, KC_D);
    harness.RunFrames(2);
    EXPECT_EQ(players.m_pHandlers[0]->GetAxis("MoveRight"), 1.0f);
    EXPECT_EQ(players.m_pHandlers[1]->GetAxis("MoveRight"), 0.0f);
    // The key is let go before the sticks are tilted, so the 1.0 read next can only come from
    // player 1's stick.
    harness.Release(1, KC_D);
    harness.Tilt(2, KC_PAD_LEFT_STICK_Y, -1.0f);
    harness.Tilt(1, KC_PAD_LEFT_STICK_X, 1.0f);
    harness.RunFrames(1);
    EXPECT_EQ(players.m_pHandlers[0]->GetAxis("MoveRight"), 1.0f) << "player 1's own pad";
    // Player 2's forward tilt must not show up on player 1.
    EXPECT_EQ(players.m_pHandlers[0]->GetAxis("MoveForward"), 0.0f);
    EXPECT_EQ(players.m_pHandlers[1]->GetAxis("MoveForward"), -1.0f);

    // The two players fire from different kinds of device, a key and a pad button, and each press
    // must count once and only for its own player.
    harness.Press(1, KC_P);
    harness.RunFrames(3);
    harness.Press(2, KC_PAD_A);
    harness.RunFrames(3);
    EXPECT_EQ(players.m_iFires[0], 1);
    EXPECT_EQ(players.m_iFires[1], 1);
    // Three frames with the trigger down raise the count from 1 to 2, not by one per frame.
    harness.Hold(2, KC_PAD_RIGHT_TRIGGER_BUTTON);
    harness.RunFrames(3);
    EXPECT_EQ(players.m_iFires[1], 2) << "a held trigger fires once";
}

TEST(GameHarnessTest, AOneShotIsRecordedWithItsEntityAndFileAndEndsOnTime)
{
    GameHarness harness;
    // The file has to exist before the source is told to play it.
    harness.WriteSound("Content/Sounds/Hit.ogg");
    Entity* pSpeaker = nullptr;
    harness.StartLevel([&pSpeaker](World& world) {
        pSpeaker = new Entity(&world);
        pSpeaker->SetName("Speaker");
        pSpeaker->AddComponent<AudioSource>();
        world.AddEntity(pSpeaker);
    });
    auto* pSource = pSpeaker->GetComponent<AudioSource>();
    ASSERT_NE(pSource, nullptr);
    pSource->SetFile("Content/Sounds/Hit.ogg");
    pSource->SetPlay(true);
    // No frame runs between SetPlay and this check, so the sound must be recorded by the call
    // itself.
    ASSERT_EQ(harness.GetPlayedSounds().size(), 1u);
    EXPECT_EQ(harness.GetPlayedSounds()[0].m_uiEntityId, pSpeaker->GetId());
    EXPECT_EQ(harness.GetPlayedSounds()[0].m_sEntityName, "Speaker");
    EXPECT_EQ(harness.GetPlayedSounds()[0].m_sFile, "Content/Sounds/Hit.ogg");

    // The tone lasts 1.5 s: still playing just before, stopped once it has run out.
    harness.RunSeconds(1.4);
    EXPECT_EQ(pSource->GetPlayState(), AudioSource::PS_PLAYING);
    // Brings the total to 1.6 s, just past the end of the tone.
    harness.RunSeconds(0.2);
    EXPECT_EQ(pSource->GetPlayState(), AudioSource::PS_STOPPED);
}
} // namespace

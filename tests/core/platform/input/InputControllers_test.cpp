/*
 * Checks the keyboard, mouse and pad controllers one by one, below the level of bindings and
 * callbacks. A test sets the scripted device, polls through the context and then reads the
 * controller directly. Button states and change axes depend on the previous poll as well as the
 * current one, so the number of Update calls between two checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include "InputFixture.h"

namespace
{
TEST_F(InputContextTest, DisconnectedPadReadsAllUpAndZero)
{
    input::GamePadState state;
    state.m_bA = true;
    state.m_fLeftStickY = 1.0f;
    m_Script.SetPad(0, state);
    m_pContext->Update();
    GamePadController& pad = *m_pContext->GetGamePads()[0];
    EXPECT_TRUE(pad.IsConnected());
    EXPECT_EQ(pad.GetButtonState(KC_PAD_A), KS_PRESSED);
    EXPECT_FLOAT_EQ(pad.GetAxis(KC_PAD_LEFT_STICK_Y).m_fValue, 1.0f);

    m_Script.DisconnectPad(0);
    // Losing the pad counts as letting go of its buttons: A passes through released for one poll
    // before it reads none, just as after a normal release.
    m_pContext->Update();
    EXPECT_FALSE(pad.IsConnected());
    EXPECT_EQ(pad.GetButtonState(KC_PAD_A), KS_RELEASED);
    m_pContext->Update();
    EXPECT_EQ(pad.GetButtonState(KC_PAD_A), KS_NONE);
    for (int32_t code = KC_PAD_RIGHT_STICK_X; code <= KC_PAD_DELTA_LEFT_TRIGGER; ++code)
        EXPECT_FLOAT_EQ(pad.GetAxis(code).m_fValue, 0.0f) << code;
}

// Beyond the dead zone the rest of the travel is stretched to the full range, and the sign is
// kept.
TEST_F(InputContextTest, SticksReadUpPositiveWithTheDeadZoneApplied)
{
    struct Case
    {
        float m_fRaw;
        float m_fRead;
    };
    // With a dead zone of 0.24, a raw 0.62 reads as (0.62 - 0.24) / 0.76 = 0.5. A raw value right
    // on the edge, -0.24, still reads 0, and 1.5 is capped at 1.
    const Case cases[] = {{0.0f, 0.0f}, {0.2f, 0.0f}, {-0.24f, 0.0f}, {0.62f, 0.5f}, {-1.0f, -1.0f}, {1.5f, 1.0f}};
    GamePadController& pad = *m_pContext->GetGamePads()[1];
    for (const Case& testCase : cases)
    {
        input::GamePadState state;
        state.m_fRightStickY = testCase.m_fRaw;
        state.m_fLeftStickX = testCase.m_fRaw;
        m_Script.SetPad(1, state);
        m_pContext->Update();
        EXPECT_NEAR(pad.GetAxis(KC_PAD_RIGHT_STICK_Y).m_fValue, testCase.m_fRead, 1e-5f) << testCase.m_fRaw;
        EXPECT_NEAR(pad.GetAxis(KC_PAD_LEFT_STICK_X).m_fValue, testCase.m_fRead, 1e-5f) << testCase.m_fRaw;
    }
}

// A request is only stored; the next poll sends it and clears the pending mark. A later request
// before that poll replaces the earlier one, so 0.2 and 0.3 never reach the pad.
TEST_F(InputContextTest, OnlyTheLastVibrationBeforeAPollIsSent)
{
    input::GamePadState state;
    m_Script.SetPad(0, state);
    GamePadController& pad = *m_pContext->GetGamePads()[0];
    pad.RequestVibration(0.2f, 0.3f);
    pad.RequestVibration(0.7f, 0.9f);
    EXPECT_EQ(m_Script.GetVibrationCount(0), 0);
    m_pContext->Update();
    EXPECT_EQ(m_Script.GetVibrationCount(0), 1);
    EXPECT_FLOAT_EQ(m_Script.GetVibration(0).m_fLeftMotor, 0.7f);
    EXPECT_FLOAT_EQ(m_Script.GetVibration(0).m_fRightMotor, 0.9f);
    EXPECT_FLOAT_EQ(m_Script.GetVibration(0).m_fLeftTrigger, 0.0f);
    EXPECT_FALSE(pad.IsVibrationPending());
    // With nothing pending, a poll sends nothing, so the count stays at 1.
    m_pContext->Update();
    EXPECT_EQ(m_Script.GetVibrationCount(0), 1);
}

// Position and wheel axes keep their value between polls, while the change axes fall back to 0
// when nothing moved. From 100 to 130 the change is 30, and one wheel notch adds 120.
TEST_F(InputContextTest, MouseChangeAxesAreTheDifferenceSinceThePreviousPoll)
{
    MouseController& mouse = *m_pContext->GetMouseController();
    m_Script.MoveMouse(100, 20);
    m_pContext->Update();
    m_Script.MoveMouse(130, 20);
    m_Script.ScrollWheel(1);
    m_pContext->Update();
    EXPECT_FLOAT_EQ(mouse.GetAxis(KC_MOUSE_X).m_fValue, 130.0f);
    EXPECT_FLOAT_EQ(mouse.GetAxis(KC_MOUSE_DELTA_X).m_fValue, 30.0f);
    EXPECT_FLOAT_EQ(mouse.GetAxis(KC_MOUSE_DELTA_WHEEL).m_fValue, 120.0f);
    m_pContext->Update();
    EXPECT_FLOAT_EQ(mouse.GetAxis(KC_MOUSE_DELTA_X).m_fValue, 0.0f);
    EXPECT_FLOAT_EQ(mouse.GetAxis(KC_MOUSE_WHEEL).m_fValue, 120.0f);
}

// A code of another device gives no button state and an axis marked as not found, rather than an
// error.
TEST_F(InputContextTest, DevicesAnswerOnlyForTheirOwnCodes)
{
    m_pContext->Update();
    KeyboardController& keyboard = *m_pContext->GetKeyboardController();
    MouseController& mouse = *m_pContext->GetMouseController();
    GamePadController& pad = *m_pContext->GetGamePads()[0];
    EXPECT_EQ(keyboard.GetButtonState(KC_PAD_A), KS_NONE);
    EXPECT_FALSE(pad.GetAxis(KC_PAD_A).m_bFound);
    EXPECT_FALSE(mouse.GetAxis(KC_MOUSE_LEFT).m_bFound);
    EXPECT_FALSE(keyboard.GetAxis(KC_MOUSE_X).m_bFound);
    // Keyboard keys can be read as axes too, and an idle key is still found; the flag tells
    // whether the code belongs to the device, not whether it is active.
    EXPECT_TRUE(keyboard.GetAxis(KC_A).m_bFound);
    EXPECT_EQ(pad.GetButtonState(136), KS_NONE);
    EXPECT_EQ(pad.GetButtonState(KC_PAD_BACK), KS_NONE);
    EXPECT_TRUE(pad.GetAxis(KC_PAD_RIGHT_STICK_X).m_bFound);
}

// Samples runs of consecutive codes at their ends, where an offset error would show, such as F1
// and F1 + 23 for F24. Codes that are no keyboard key, like 0 or a mouse button, map to 0.
TEST(KeyboardController, EveryKeyCodeHasItsVirtualKey)
{
    struct Case
    {
        int32_t m_iCode;
        int32_t m_iVirtualKey;
    };
    const Case cases[] = {{KC_BACKSPACE, win32::VK_BACK}, {KC_HELP, win32::VK_HELP},   {KC_0, '0'},
                          {KC_0 + 9, '9'},                {KC_A, 'A'},                 {KC_Z, 'Z'},
                          {KC_APPLICATIONS, win32::VK_APPS}, {KC_NUMPAD0 + 9, 0x69}, {KC_DIVIDE, win32::VK_DIVIDE},
                          {KC_F1, win32::VK_F1},          {KC_F1 + 23, win32::VK_F24}, {KC_SCROLLLOCK, win32::VK_SCROLL},
                          {KC_RIGHTALT, win32::VK_RMENU}, {0, 0},                      {KC_MOUSE_LEFT, 0}};
    for (const Case& testCase : cases)
        EXPECT_EQ(KeyboardController::VirtualKeyOf(testCase.m_iCode), testCase.m_iVirtualKey) << testCase.m_iCode;
}
} // namespace

/*
 * Drives scripted keyboard, mouse and pad input and checks what arrives. With a window, the
 * script's calls become messages that the fixture's Drain takes from the queue; without one, they
 * show up directly in the keyboard and mouse state. Pad state is set through the script and read
 * through GamePad, while vibration travels the other way. The fixture selects the headless backend
 * before it creates its window and returns to the desktop backend afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "standins/input/GamePad.h"
#include "standins/input/Keyboard.h"
#include "standins/input/Mouse.h"
#include "standins/input/ScriptedInput.h"
#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"

namespace
{
using namespace win32;

// Answers 0 and keeps nothing, since the tests read messages straight from the queue and never
// dispatch them.
LRESULT RecordingProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }

// A headless window whose queue the script posts into.
class ScriptedWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetWindowBackend(WindowBackend::Headless);
        // Messages left over from an earlier test would upset the exact count that the key test
        // expects.
        ClearMessageQueue();
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &RecordingProcedure;
        windowClass.lpszClassName = "ScriptedWindow";
        RegisterClassEx(windowClass);
        m_pWindow = CreateWindowEx(0, "ScriptedWindow", "", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, 0, 0, nullptr);
        ASSERT_NE(m_pWindow, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_pWindow);
        ClearMessageQueue();
        SetWindowBackend(WindowBackend::Desktop);
    }
    std::vector<MSG> Drain()
    {
        std::vector<MSG> messages;
        MSG message;
        // The null window and the 0, 0 range let every message through. PM_REMOVE is what ends the
        // loop: without it the same message would be found again and again.
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
            messages.push_back(message);
        return messages;
    }

    HWND m_pWindow = nullptr;
};

TEST_F(ScriptedWindow, KeysCarryTheRepeatAltAndReleaseBits)
{
    input::ScriptedInput script(m_pWindow);
    script.PressKey(VK_LMENU);
    script.PressKey(VK_RETURN);
    script.PressKey(VK_RETURN);
    script.ReleaseKey(VK_RETURN);
    script.ReleaseKey(VK_LMENU);
    script.PressKey('Q');
    const std::vector<MSG> messages = Drain();
    // A fatal check, because the loop below uses the message index on the six-entry table.
    ASSERT_EQ(messages.size(), 6u);
    struct Expected
    {
        UINT m_uiMessage;
        WPARAM m_wKey;
        bool m_bAlt;
        bool m_bRepeat;
    };
    // While Alt is down, keys arrive as WM_SYSKEY messages. The second Return press has no release
    // before it, so it carries the repeat bit, as both releases do. Alt's own release still has
    // the Alt bit, and only then does 'Q' come as a plain WM_KEYDOWN.
    const Expected expected[] = {{WM_SYSKEYDOWN, VK_LMENU, true, false}, {WM_SYSKEYDOWN, VK_RETURN, true, false},
                                 {WM_SYSKEYDOWN, VK_RETURN, true, true}, {WM_SYSKEYUP, VK_RETURN, true, true},
                                 {WM_SYSKEYUP, VK_LMENU, true, true},    {WM_KEYDOWN, 'Q', false, false}};
    for (size_t index = 0; index < messages.size(); ++index)
    {
        EXPECT_EQ(messages[index].hwnd, m_pWindow);
        EXPECT_EQ(messages[index].message, expected[index].m_uiMessage) << index;
        EXPECT_EQ(messages[index].wParam, expected[index].m_wKey) << index;
        EXPECT_EQ((messages[index].lParam & KF_ALTDOWN_BIT) != 0, expected[index].m_bAlt) << index;
        EXPECT_EQ((messages[index].lParam & KF_REPEAT_BIT) != 0, expected[index].m_bRepeat) << index;
    }
    // The thread's key state follows the messages taken.
    EXPECT_TRUE(GetKeyState('Q') & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_MENU) & 0x8000);
}

TEST_F(ScriptedWindow, TextBecomesUtf16UnitsAndMalformedBytesAreSkipped)
{
    input::ScriptedInput script(m_pWindow);
    // C3 A9 decodes to E9. FF cannot start a character, and E2 82 lacks its third byte, so both
    // are dropped. F0 9F 98 80 is U+1F600, which needs the surrogate pair D83D DE00.
    script.TypeText("A\xC3\xA9\xFF\xE2\x82\xF0\x9F\x98\x80");
    std::vector<WPARAM> units;
    for (const MSG& message : Drain())
        if (message.message == WM_CHAR)
            units.push_back(message.wParam);
    EXPECT_EQ(units, (std::vector<WPARAM>{'A', 0xE9, 0xD83D, 0xDE00}));
}

TEST(ScriptedInput, WithoutAWindowFeedsTheSharedDevicesDirectly)
{
    input::Keyboard keyboard;
    input::Mouse mouse;
    // The script is given neither device, yet both reflect its calls, because the state behind
    // them is shared.
    input::ScriptedInput script;
    script.PressKey(VK_RMENU);
    script.MoveMouse(5, 6);
    script.SetMouseButton(input::MouseButton::Extra2, true);
    script.ScrollWheel(3);
    EXPECT_TRUE(keyboard.GetState().IsKeyDown(VK_RMENU));
    EXPECT_FALSE(keyboard.GetState().IsKeyDown(VK_LMENU));
    EXPECT_EQ(mouse.GetState().m_iX, 5);
    EXPECT_TRUE(mouse.GetState().m_bXButton2);
    EXPECT_EQ(mouse.GetState().m_iScrollWheelValue, 3 * WHEEL_DELTA);
}

TEST(GamePad, ScriptedPadsPassTheDeadZoneAndVibrationNeedsAPad)
{
    input::GamePad gamePad;
    input::ScriptedInput script;
    EXPECT_FALSE(gamePad.GetState(0).m_bConnected);
    // kMaxPads is one past the last valid index and must read as a disconnected pad.
    EXPECT_FALSE(gamePad.GetState(input::GamePad::kMaxPads).m_bConnected);
    EXPECT_FALSE(gamePad.SetVibration(0, 1.0f, 1.0f, 0.0f, 0.0f));

    input::GamePadState raw;
    raw.m_fLeftStickX = 0.1f;
    raw.m_fLeftStickY = -0.62f;
    raw.m_fRightTrigger = 1.7f;
    script.SetPad(0, raw);
    const input::GamePadState state = gamePad.GetState(0);
    EXPECT_TRUE(state.m_bConnected);
    EXPECT_FLOAT_EQ(state.m_fLeftStickX, 0.0f);
    // The value fits a dead zone of 0.24 with the rest stretched to the full range: (0.62 - 0.24)
    // / (1 - 0.24) = 0.5, with the sign kept. The 0.1 on the other axis falls inside it and
    // becomes 0.
    EXPECT_NEAR(state.m_fLeftStickY, -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(state.m_fRightTrigger, 1.0f);
    // The same call failed before SetPad. The left motor's 2.0 is limited to 1.0.
    EXPECT_TRUE(gamePad.SetVibration(0, 2.0f, 0.25f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(script.GetVibration(0).m_fLeftMotor, 1.0f);
}
} // namespace

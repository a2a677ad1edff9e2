/*
 * Pushes SDL events into SDL's own queue and checks which window messages come out. The fixture
 * opens a desktop window, or skips the test if there is none, and its builders stamp events with
 * that window's id. A test pushes one event, drains the message queue and searches the result. The
 * desktop can mix in messages of its own, so the checks look for expected messages instead of
 * comparing whole lists.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"

namespace
{
using namespace win32;

// Leaves everything to the default handling; the tests inspect messages as they leave the queue
// and do not dispatch them.
LRESULT DefaultProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window message a desktop event must become; parameters left out depend on the desktop's own
// state (pointer buttons, window placement) and are not compared.
struct ExpectedMessage
{
    UINT m_uiMessage;
    std::optional<WPARAM> m_wParam;
    std::optional<LPARAM> m_lParam;
};

// One row of the table: the event to push and the messages it must produce, in this order. An
// empty list means that no key-down message may appear.
struct Translation
{
    const char* m_szName;
    SDL_Event m_Event;
    std::vector<ExpectedMessage> m_vMessages;
};

// A hidden desktop window whose events the tests push themselves.
class DesktopEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetWindowBackend(WindowBackend::Desktop);
        WNDCLASSEX windowClass;
        windowClass.lpfnWndProc = &DefaultProcedure;
        windowClass.lpszClassName = "DesktopEventsTest";
        RegisterClassEx(windowClass);
        m_Window = CreateWindowEx(0, "DesktopEventsTest", "Events", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  320, 200, nullptr, 0, GetModuleHandle(nullptr), nullptr);
        if (!m_Window || !GetDesktopWindowOf(m_Window))
            GTEST_SKIP() << "no desktop to open a window on";
        // SDL events name their window by this id, not by a pointer, so the builders need it to
        // address the test's window.
        m_uiWindowId = SDL_GetWindowID(GetDesktopWindowOf(m_Window));
        // Discards the messages that opening the window caused, so that they are not taken for a
        // test's own.
        Drain();
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there may be no window to destroy.
        if (m_Window)
            DestroyWindow(m_Window);
        ClearMessageQueue();
    }

    // Takes messages until none is left. The tests call nothing else between pushing an event and
    // reading its messages, so the translation from SDL happens by the time PeekMessage returns
    // them.
    std::vector<MSG> Drain()
    {
        std::vector<MSG> messages;
        MSG message;
        while (PeekMessage(message, nullptr, 0, 0, PM_REMOVE))
            messages.push_back(message);
        return messages;
    }

    SDL_Event WindowEvent(SDL_WindowEventID id, int32_t data1 = 0, int32_t data2 = 0) const
    {
        // Clearing the whole event first means that fields a builder does not set are read as 0.
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = m_uiWindowId;
        event.window.event = static_cast<Uint8>(id);
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }
    SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) const
    {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = m_uiWindowId;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        // The Alt row passes KMOD_LALT here without pushing an Alt key first, so the expected Alt
        // bit comes with the event itself.
        event.key.keysym.mod = modifiers;
        return event;
    }
    SDL_Event Text(const char* szText) const
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = m_uiWindowId;
        // At most one byte less than the array is copied, and the zeroed event keeps the last byte
        // as terminator. Longer text is cut.
        std::strncpy(event.text.text, szText, sizeof(event.text.text) - 1);
        return event;
    }
    SDL_Event Motion(int32_t x, int32_t y, Uint32 buttons) const
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = m_uiWindowId;
        event.motion.x = x;
        event.motion.y = y;
        // A mask of held buttons, which the pointer row expects back as MK_LBUTTON in wParam.
        event.motion.state = buttons;
        return event;
    }
    SDL_Event Button(Uint32 type, Uint8 button, int32_t x, int32_t y) const
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = m_uiWindowId;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    SDL_Event Wheel(int32_t steps) const
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = m_uiWindowId;
        event.wheel.y = steps;
        // States that the sign of y is to be taken as it is; SDL reports a flipped wheel with the
        // opposite sign.
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return event;
    }
    // For events without a window id, such as SDL_QUIT. The table still expects the resulting
    // WM_QUIT to carry the test window's handle.
    static SDL_Event Bare(Uint32 type)
    {
        SDL_Event event{};
        event.type = type;
        return event;
    }

    HWND m_Window = nullptr;
    Uint32 m_uiWindowId = 0;
};

// The key messages' lParam: repeat count 1 and the scan code in bits 16 to 23.
LPARAM KeyBits(SDL_Scancode scancode) { return 1 | (static_cast<LPARAM>(scancode) << 16); }
} // namespace

TEST_F(DesktopEventsTest, EventsBecomeTheWindowMessagesTheWindowProcedureHandles)
{
    // A release reports the key as previously down and now going up, hence both bits.
    const LPARAM released = KF_REPEAT_BIT | KF_UP_BIT;
    // SDL_SCANCODE_A is 4, so KeyBits gives 0x40001, and MAKELPARAM(100, 50) gives 0x320064 with x
    // in the low word. F10 arrives as a system key even without Alt, and its lParam has no Alt
    // bit. In the broken text, C3 is dropped because '(' cannot continue it, but '(' itself is
    // kept. The resize must be enclosed by the enter and exit messages.
    const Translation translations[] = {
        {"close", WindowEvent(SDL_WINDOWEVENT_CLOSE), {{WM_CLOSE, 0, 0}}},
        {"exposed", WindowEvent(SDL_WINDOWEVENT_EXPOSED), {{WM_PAINT, 0, 0}}},
        {"focus gained", WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {{WM_ACTIVATEAPP, 1, 0}}},
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {{WM_ACTIVATEAPP, 0, 0}}},
        {"pointer entered", WindowEvent(SDL_WINDOWEVENT_ENTER), {{WM_MOUSEHOVER, 0, 0}}},
        {"moved", WindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50), {{WM_MOVE, 0, MAKELPARAM(100, 50)}}},
        {"minimised", WindowEvent(SDL_WINDOWEVENT_MINIMIZED), {{WM_SIZE, SIZE_MINIMIZED, 0}}},
        {"resized",
         WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200),
         {{WM_ENTERSIZEMOVE, 0, 0}, {WM_SIZE, {}, {}}, {WM_EXITSIZEMOVE, 0, 0}}},
        {"key down", Key(SDL_KEYDOWN, SDL_SCANCODE_A), {{WM_KEYDOWN, 'A', KeyBits(SDL_SCANCODE_A)}}},
        {"key up", Key(SDL_KEYUP, SDL_SCANCODE_A), {{WM_KEYUP, 'A', KeyBits(SDL_SCANCODE_A) | released}}},
        {"key with Alt",
         Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
         {{WM_SYSKEYDOWN, VK_RETURN, KeyBits(SDL_SCANCODE_RETURN) | KF_ALTDOWN_BIT}}},
        {"F10", Key(SDL_KEYDOWN, SDL_SCANCODE_F10), {{WM_SYSKEYDOWN, VK_F1 + 9, KeyBits(SDL_SCANCODE_F10)}}},
        {"right Ctrl",
         Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL),
         {{WM_KEYDOWN, VK_RCONTROL, KeyBits(SDL_SCANCODE_RCTRL) | KF_EXTENDED_BIT}}},
        {"key without a virtual key", Key(SDL_KEYDOWN, SDL_SCANCODE_MUTE), {}},
        {"text",
         Text("a\xC3\xA9\xF0\x9F\x98\x80"),
         {{WM_CHAR, 'a', 1}, {WM_CHAR, 0xE9, 1}, {WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}},
        {"broken text", Text("\xC3(b"), {{WM_CHAR, '(', 1}, {WM_CHAR, 'b', 1}}},
        {"pointer moved", Motion(10, 20, SDL_BUTTON_LMASK), {{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 20)}}},
        {"left button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 4), {{WM_LBUTTONDOWN, {}, MAKELPARAM(3, 4)}}},
        {"right button", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4), {{WM_RBUTTONUP, {}, MAKELPARAM(3, 4)}}},
        {"middle button",
         Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4),
         {{WM_MBUTTONDOWN, {}, MAKELPARAM(3, 4)}}},
        {"quit", Bare(SDL_QUIT), {{WM_QUIT, 0, 0}}},
    };
    for (const Translation& translation : translations)
    {
        // SDL_PushEvent takes a pointer to a non-const event, so the row is copied.
        SDL_Event event = translation.m_Event;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << translation.m_szName;
        std::vector<MSG> messages = Drain();
        // The desktop may add events of its own (a focus change, an exposure): the expected messages
        // must follow each other among them.
        size_t next = 0;
        // next is the position in the expected list and moves only on a match. If a WM_PAINT falls
        // between WM_ENTERSIZEMOVE and WM_SIZE, it is passed over and all three resize messages
        // still count.
        for (const MSG& message : messages)
        {
            if (next == translation.m_vMessages.size())
                break;
            const ExpectedMessage& expected = translation.m_vMessages[next];
            if (message.message != expected.m_uiMessage)
                continue;
            EXPECT_EQ(message.hwnd, m_Window) << translation.m_szName;
            // A parameter left out falls back to the message's own value, so the comparison holds
            // by itself.
            EXPECT_EQ(message.wParam, expected.m_wParam.value_or(message.wParam)) << translation.m_szName;
            EXPECT_EQ(message.lParam, expected.m_lParam.value_or(message.lParam)) << translation.m_szName;
            ++next;
        }
        // A smaller count means that an expected message was absent or came too early.
        EXPECT_EQ(next, translation.m_vMessages.size()) << translation.m_szName;
        for (const MSG& message : messages)
        {
            // This matters only for the row with an empty list, where the loop above stops at once
            // and proves nothing: no key-down message may come from a key that has no virtual key.
            const bool bKey = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
            EXPECT_FALSE(translation.m_vMessages.empty() && bKey) << translation.m_szName;
        }
    }
}

TEST_F(DesktopEventsTest, TheExtraButtonsAndTheWheelCarryTheirDetailInTheHighWord)
{
    struct Case
    {
        SDL_Event m_Event;
        UINT m_uiMessage;
        // Signed, so that turning the wheel backwards compares as a negative number.
        int16_t m_iHighWord;
    };
    const Case cases[] = {{Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 0, 0), WM_XBUTTONDOWN, XBUTTON1},
                          {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 0, 0), WM_XBUTTONDOWN, XBUTTON2},
                          {Wheel(1), WM_MOUSEWHEEL, WHEEL_DELTA},
                          {Wheel(-2), WM_MOUSEWHEEL, -2 * WHEEL_DELTA}};
    for (const Case& testCase : cases)
    {
        SDL_Event event = testCase.m_Event;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        bool bFound = false;
        for (const MSG& message : Drain())
        {
            if (message.message != testCase.m_uiMessage)
                continue;
            // The macro reads the high word of wParam as a signed number, which serves the extra
            // buttons too: there the same word holds XBUTTON1 or XBUTTON2.
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(message.wParam), testCase.m_iHighWord) << testCase.m_uiMessage;
            bFound = true;
        }
        // Without this flag a case would pass when no message of its kind arrived.
        EXPECT_TRUE(bFound) << testCase.m_uiMessage;
    }
}

TEST_F(DesktopEventsTest, AWindowWhoseInputIsScriptedHearsNoFocusChangeUntilTheScriptEnds)
{
    // Pushes one focus event and counts the activation messages that follow. It uses EXPECT
    // because a fatal ASSERT needs a function that returns void, and this one returns the count.
    const auto CountActivations = [this](SDL_WindowEventID id) {
        SDL_Event event = WindowEvent(id);
        EXPECT_EQ(SDL_PushEvent(&event), 1);
        int iCount = 0;
        for (const MSG& message : Drain())
            iCount += message.message == WM_ACTIVATEAPP ? 1 : 0;
        return iCount;
    };
    SetInputScripted(m_Window, true);
    EXPECT_EQ(CountActivations(SDL_WINDOWEVENT_FOCUS_LOST), 0);
    EXPECT_EQ(CountActivations(SDL_WINDOWEVENT_FOCUS_GAINED), 0);
    SetInputScripted(m_Window, false);
    // At least one rather than exactly one, as the desktop may add focus changes of its own.
    EXPECT_GE(CountActivations(SDL_WINDOWEVENT_FOCUS_LOST), 1);
}

#pragma once
// The shared keyboard: one down flag per virtual key, kept from the window's key messages.
// Left and right Shift, Ctrl and Alt are kept apart; generic ones in a message are resolved to a side.
#include <bitset>

#include "standins/win32/VirtualKeys.h"
#include "standins/win32/WindowTypes.h"

namespace input
{
struct KeyboardState
{
    std::bitset<win32::kVirtualKeyCount> m_Keys;

    bool IsKeyDown(int32_t virtualKey) const
    {
        return virtualKey >= 0 && virtualKey < win32::kVirtualKeyCount && m_Keys.test(static_cast<size_t>(virtualKey));
    }
};

class Keyboard
{
public:
    // The first keyboard becomes the shared one that window messages reach.
    Keyboard();
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // The shared keyboard, or null while there is none.
    static Keyboard* Get();
    // Hands a window message to the shared keyboard; nothing happens while there is none.
    static void ProcessMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

    KeyboardState GetState() const { return m_State; }
    void Reset() { m_State.m_Keys.reset(); }

private:
    void OnMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

    KeyboardState m_State;
};
} // namespace input

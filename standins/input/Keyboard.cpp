/*
 * Keeps the shared keyboard's key flags up to date from window messages. ProcessMessage forwards
 * to the shared instance, whose OnMessage picks out key and activation messages and stores one
 * flag under the side-specific key code.
 */
#include "standins/input/Keyboard.h"

#include "standins/win32/Messages.h"

namespace input
{
namespace
{
Keyboard* g_pSharedKeyboard = nullptr;

// Shift is told apart by the scan code in bits 16 to 23, because the right Shift does not set the
// extended bit; the right Ctrl and Alt do. Codes that already name a side pass through unchanged.
int32_t ResolveSide(int32_t virtualKey, win32::LPARAM lParam)
{
    using namespace win32;
    constexpr LPARAM kRightShiftScanCode = 0x36;
    const bool bExtended = (lParam & KF_EXTENDED_BIT) != 0;
    switch (virtualKey)
    {
    case VK_SHIFT: return ((lParam >> 16) & 0xFF) == kRightShiftScanCode ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return bExtended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return bExtended ? VK_RMENU : VK_LMENU;
    default: return virtualKey;
    }
}
} // namespace

Keyboard::Keyboard()
{
    if (!g_pSharedKeyboard)
        g_pSharedKeyboard = this;
}

Keyboard::~Keyboard()
{
    if (g_pSharedKeyboard == this)
        g_pSharedKeyboard = nullptr;
}

Keyboard* Keyboard::Get() { return g_pSharedKeyboard; }

void Keyboard::ProcessMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    if (g_pSharedKeyboard)
        g_pSharedKeyboard->OnMessage(message, wParam, lParam);
}

void Keyboard::OnMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    using namespace win32;
    bool bDown = false;
    switch (message)
    {
    // wParam is not looked at, so gaining and losing the focus both clear the keys.
    case WM_ACTIVATEAPP:
        // Keys released while another program had the focus never reach us.
        Reset();
        return;
    case WM_KEYDOWN:
    // With Alt held, keys arrive as system messages; without these cases they would be missed.
    case WM_SYSKEYDOWN: bDown = true; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: bDown = false; break;
    default: return;
    }
    const int32_t virtualKey = ResolveSide(static_cast<int32_t>(wParam & 0xFF), lParam);
    m_State.m_Keys.set(static_cast<size_t>(virtualKey), bDown);
}
} // namespace input

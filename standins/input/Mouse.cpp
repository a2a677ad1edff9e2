/*
 * Builds the shared mouse's state from window messages. In OnMessage, button and move messages
 * break out of the switch to the position update at its end, while activation, wheel and unrelated
 * messages return before it.
 */
#include "standins/input/Mouse.h"

#include "standins/win32/Messages.h"

namespace input
{
namespace
{
Mouse* g_pSharedMouse = nullptr;
}

Mouse::Mouse()
{
    if (!g_pSharedMouse)
        g_pSharedMouse = this;
}

Mouse::~Mouse()
{
    if (g_pSharedMouse == this)
        g_pSharedMouse = nullptr;
}

Mouse* Mouse::Get() { return g_pSharedMouse; }

void Mouse::ProcessMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    if (g_pSharedMouse)
        g_pSharedMouse->OnMessage(message, wParam, lParam);
}

void Mouse::OnMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    using namespace win32;
    switch (message)
    {
    case WM_ACTIVATEAPP:
        // Buttons let go outside the window would otherwise stay down.
        if (!wParam)
        {
            // The wheel value is a running total, so it survives the reset; a reader comparing it
            // with its last value would otherwise see a false scroll. The position does go back to
            // 0, 0 until the next button or move message.
            const int32_t wheel = m_State.m_iScrollWheelValue;
            m_State = MouseState{};
            m_State.m_iScrollWheelValue = wheel;
        }
        return;
    case WM_MOUSEWHEEL:
        // The wheel message carries screen coordinates: only its delta is taken.
        m_State.m_iScrollWheelValue += GET_WHEEL_DELTA_WPARAM(wParam);
        return;
    case WM_LBUTTONDOWN: m_State.m_bLeftButton = true; break;
    case WM_LBUTTONUP: m_State.m_bLeftButton = false; break;
    case WM_RBUTTONDOWN: m_State.m_bRightButton = true; break;
    case WM_RBUTTONUP: m_State.m_bRightButton = false; break;
    case WM_MBUTTONDOWN: m_State.m_bMiddleButton = true; break;
    case WM_MBUTTONUP: m_State.m_bMiddleButton = false; break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    {
        // Both extra buttons share one message pair, and the high word of wParam tells which one
        // changed.
        const bool bDown = message == WM_XBUTTONDOWN;
        if (GET_XBUTTON_WPARAM(wParam) == XBUTTON1)
            m_State.m_bXButton1 = bDown;
        else if (GET_XBUTTON_WPARAM(wParam) == XBUTTON2)
            m_State.m_bXButton2 = bDown;
        break;
    }
    // A move changes nothing but the position, so it goes straight to the update below.
    case WM_MOUSEMOVE: break;
    default: return;
    }
    m_State.m_iX = GET_X_LPARAM(lParam);
    m_State.m_iY = GET_Y_LPARAM(lParam);
}
} // namespace input

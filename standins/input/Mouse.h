#pragma once
// The shared mouse: five buttons, the cursor position in the window's client area and the wheel value
// accumulated since the start (WHEEL_DELTA a notch), kept from the window's mouse messages.
#include "standins/win32/WindowTypes.h"

namespace input
{
struct MouseState
{
    bool m_bLeftButton = false;
    bool m_bMiddleButton = false;
    bool m_bRightButton = false;
    bool m_bXButton1 = false;
    bool m_bXButton2 = false;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    int32_t m_iScrollWheelValue = 0;
};

class Mouse
{
public:
    // The first mouse becomes the shared one that window messages reach.
    Mouse();
    ~Mouse();
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    static Mouse* Get();
    // Hands a window message to the shared mouse; nothing happens while there is none.
    static void ProcessMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

    void SetWindow(win32::HWND hwnd) { m_pWindow = hwnd; }
    win32::HWND GetWindow() const { return m_pWindow; }
    MouseState GetState() const { return m_State; }
    bool IsConnected() const { return true; }

private:
    void OnMessage(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);

    MouseState m_State;
    win32::HWND m_pWindow = nullptr;
};
} // namespace input

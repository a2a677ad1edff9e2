/*
 * Feeds mouse buttons, positions and per-poll changes into the base class's button and axis
 * storage. The device is created on initialization and attached to the window if one has a handle;
 * polling without a device works on a default state and reports the mouse as not connected.
 */
#include "core/platform/input/MouseController.h"

#include "core/platform/window/WindowContext.h"
#include "standins/input/Mouse.h"

MouseController::MouseController() = default;

MouseController::~MouseController() = default;

void MouseController::InitializeDevice()
{
    m_pMouse = std::make_unique<input::Mouse>();
    if (m_pWindow && m_pWindow->GetHandle())
        m_pMouse->SetWindow(*static_cast<win32::HWND*>(m_pWindow->GetHandle()));
}

void MouseController::ShutdownDevice() { m_pMouse.reset(); }

void MouseController::RegisterButtons()
{
    for (int32_t code = KC_MOUSE_LEFT; code <= KC_MOUSE_EXTRA2; ++code)
        RegisterButton(code);
}

void MouseController::RegisterAxes()
{
    for (int32_t code = KC_MOUSE_X; code <= KC_MOUSE_DELTA_WHEEL; ++code)
        RegisterAxis(code);
}

void MouseController::PollDevice()
{
    const input::MouseState state = m_pMouse ? m_pMouse->GetState() : input::MouseState{};
    m_bConnected = m_pMouse && m_pMouse->IsConnected();
    SetButtonState(KC_MOUSE_LEFT, state.m_bLeftButton);
    SetButtonState(KC_MOUSE_MIDDLE, state.m_bMiddleButton);
    SetButtonState(KC_MOUSE_RIGHT, state.m_bRightButton);
    SetButtonState(KC_MOUSE_EXTRA1, state.m_bXButton1);
    SetButtonState(KC_MOUSE_EXTRA2, state.m_bXButton2);
    // The order matches KC_MOUSE_X, KC_MOUSE_Y and KC_MOUSE_WHEEL, so one offset serves positions
    // and changes.
    const float values[] = {static_cast<float>(state.m_iX), static_cast<float>(state.m_iY),
                            static_cast<float>(state.m_iScrollWheelValue)};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // The change must be stored first, while the axis still holds the previous poll's value:
        // 100 followed by 130 gives 30.
        SetAxisValue(KC_MOUSE_DELTA_X + axis, values[axis] - GetStoredAxis(KC_MOUSE_X + axis));
        SetAxisValue(KC_MOUSE_X + axis, values[axis]);
    }
}

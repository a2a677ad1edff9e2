/*
 * Keeps the key and axis state that a device's poll writes and the binding code reads. The codes
 * registered during Initialize are the ones that exist: the setters ignore others, and the readers
 * answer them with KS_NONE, a not-found axis or 0.
 */
#include "core/platform/input/InputController.h"

void InputController::Initialize(WindowContext* pWindow)
{
    m_pWindow = pWindow;
    InitializeDevice();
    RegisterButtons();
    RegisterAxes();
}

void InputController::Shutdown() { ShutdownDevice(); }

void InputController::Update() { PollDevice(); }

AxisValue InputController::GetAxis(int32_t keyCode) const
{
    const auto found = m_mAxes.find(keyCode);
    if (found == m_mAxes.end())
        return AxisValue{};
    return AxisValue{true, found->second};
}

E_KeyState InputController::GetButtonState(int32_t keyCode) const
{
    const auto found = m_mButtons.find(keyCode);
    return found == m_mButtons.end() ? KS_NONE : found->second;
}

// From KS_NONE, the flags down, down, up, up give KS_PRESSED, KS_HELD, KS_RELEASED, KS_NONE.
// Pressed and released last a single step each, which is what makes their callbacks fire once per
// key stroke.
E_KeyState InputController::NextState(E_KeyState state, bool bDown)
{
    switch (state)
    {
    case KS_NONE:
    case KS_RELEASED: return bDown ? KS_PRESSED : KS_NONE;
    case KS_PRESSED:
    case KS_HELD: return bDown ? KS_HELD : KS_RELEASED;
    }
    return KS_NONE;
}

void InputController::SetButtonState(int32_t keyCode, bool bDown)
{
    const auto found = m_mButtons.find(keyCode);
    if (found != m_mButtons.end())
        found->second = NextState(found->second, bDown);
}

void InputController::SetAxisValue(int32_t keyCode, float value)
{
    const auto found = m_mAxes.find(keyCode);
    if (found != m_mAxes.end())
        found->second = value;
}

float InputController::GetStoredAxis(int32_t keyCode) const
{
    const auto found = m_mAxes.find(keyCode);
    return found == m_mAxes.end() ? 0.0f : found->second;
}

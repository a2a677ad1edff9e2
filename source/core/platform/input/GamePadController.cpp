/*
 * Reads one pad per controller from a device that all controllers share, and turns its state into
 * button and axis values. Initialize takes an index and counts the controller as live; each
 * PollDevice then reads that pad and sends a waiting vibration request. The last live controller
 * to shut down deletes the device and resets the numbering.
 */
#include "core/platform/input/GamePadController.h"

#include "standins/input/GamePad.h"

namespace
{
// Pads are numbered from 0 in the order their controllers start. The numbering starts again once no
// pad controller is left, so that an input context made anew (as tests do) reads pads 0 and 1 again
// instead of indices that no pad has.
int32_t g_iNextPadIndex = 0;
// Decides the shared device's lifetime: up by one in Initialize, down by one in ShutdownDevice.
int32_t g_iLivePadCount = 0;
input::GamePad* g_pSharedGamePad = nullptr;
} // namespace

GamePadController::~GamePadController()
{
    if (m_bLive)
        ShutdownDevice();
}

void GamePadController::Initialize(WindowContext* pWindow)
{
    m_iPadIndex = g_iNextPadIndex++;
    m_iPlayerIndex = m_iPadIndex;
    ++g_iLivePadCount;
    m_bLive = true;
    InputController::Initialize(pWindow);
}

void GamePadController::RequestVibration(float leftMotor, float rightMotor)
{
    m_fLeftMotor = leftMotor;
    m_fRightMotor = rightMotor;
    m_bVibrationPending = true;
}

void GamePadController::InitializeDevice()
{
    // The first controller to get here creates the device; later ones reuse it.
    if (!g_pSharedGamePad)
        g_pSharedGamePad = new input::GamePad();
}

void GamePadController::ShutdownDevice()
{
    // Makes a repeated shutdown harmless, for instance an explicit one followed by the destructor:
    // each controller lowers the count once.
    if (!m_bLive)
        return;
    m_bLive = false;
    // With two pads, the first shutdown takes the count from 2 to 1 and keeps the device; the
    // second reaches 0 and frees it.
    if (--g_iLivePadCount > 0)
        return;
    delete g_pSharedGamePad;
    g_pSharedGamePad = nullptr;
    g_iNextPadIndex = 0;
}

void GamePadController::RegisterButtons()
{
    // Relies on the key codes from KC_PAD_Y to KC_PAD_START being in ascending order.
    for (int32_t code = KC_PAD_Y; code <= KC_PAD_START; ++code)
        RegisterButton(code);
    RegisterButton(KC_PAD_BACK);
}

void GamePadController::RegisterAxes()
{
    for (int32_t code = KC_PAD_RIGHT_STICK_X; code <= KC_PAD_DELTA_LEFT_TRIGGER; ++code)
        RegisterAxis(code);
}

void GamePadController::PollDevice()
{
    // Without a device or after shutdown a default state takes the pad's place and runs through
    // the same updates.
    const input::GamePadState state =
        g_pSharedGamePad && m_bLive ? g_pSharedGamePad->GetState(m_iPlayerIndex) : input::GamePadState{};
    m_bConnected = state.m_bConnected;

    SetButtonState(KC_PAD_Y, state.m_bY);
    SetButtonState(KC_PAD_B, state.m_bB);
    SetButtonState(KC_PAD_A, state.m_bA);
    SetButtonState(KC_PAD_X, state.m_bX);
    SetButtonState(KC_PAD_UP, state.m_bDPadUp);
    SetButtonState(KC_PAD_RIGHT, state.m_bDPadRight);
    SetButtonState(KC_PAD_DOWN, state.m_bDPadDown);
    SetButtonState(KC_PAD_LEFT, state.m_bDPadLeft);
    SetButtonState(KC_PAD_RIGHT_STICK, state.m_bRightStick);
    SetButtonState(KC_PAD_RIGHT_SHOULDER, state.m_bRightShoulder);
    // The analog trigger also acts as a button, strictly above the threshold: 0.5 is not pressed,
    // 0.51 is.
    SetButtonState(KC_PAD_RIGHT_TRIGGER_BUTTON, state.m_fRightTrigger > kTriggerButtonThreshold);
    SetButtonState(KC_PAD_LEFT_STICK, state.m_bLeftStick);
    SetButtonState(KC_PAD_LEFT_SHOULDER, state.m_bLeftShoulder);
    SetButtonState(KC_PAD_LEFT_TRIGGER_BUTTON, state.m_fLeftTrigger > kTriggerButtonThreshold);
    SetButtonState(KC_PAD_START, state.m_bStart);
    SetButtonState(KC_PAD_BACK, state.m_bBack);

    // The order must match the axis key codes, because both loops add the array index to the first
    // code.
    const float values[] = {state.m_fRightStickX, state.m_fRightStickY, state.m_fLeftStickX,
                            state.m_fLeftStickY,  state.m_fRightTrigger, state.m_fLeftTrigger};
    // Deltas come first, while the stored axes still hold the last poll's values: a stick going
    // from 0.2 to 0.5 gives 0.3. With the loops swapped, the old values would already be gone.
    for (int32_t axis = 0; axis < 6; ++axis)
        SetAxisValue(KC_PAD_DELTA_RIGHT_STICK_X + axis, values[axis] - GetStoredAxis(KC_PAD_RIGHT_STICK_X + axis));
    for (int32_t axis = 0; axis < 6; ++axis)
        SetAxisValue(KC_PAD_RIGHT_STICK_X + axis, values[axis]);

    // A request made while there is no device stays pending until a poll can send it.
    if (m_bVibrationPending && g_pSharedGamePad)
    {
        g_pSharedGamePad->SetVibration(m_iPlayerIndex, m_fLeftMotor, m_fRightMotor, 0.0f, 0.0f);
        m_bVibrationPending = false;
    }
}

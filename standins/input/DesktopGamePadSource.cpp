/*
 * Reads and rumbles SDL game controllers through a fixed table of pad slots. ReadPad and
 * SetPadVibration both go through Acquire, which keeps a slot's controller while it is attached
 * and otherwise looks for a free one, so plugging and unplugging need no event handling. Axis
 * values are scaled to floats here, but no dead zone is applied. If the subsystem failed to start,
 * pads read as disconnected and vibration requests are refused.
 */
#include "standins/input/DesktopGamePadSource.h"

#include <SDL.h>

#include <algorithm>

namespace input
{
namespace
{
// The longest rumble the controller layer accepts; a request lasts until the next one or this long.
constexpr Uint32 kRumbleMilliseconds = 0xFFFF;

float StickValue(SDL_GameController* pController, SDL_GameControllerAxis axis, bool bUpPositive)
{
    // The raw axis runs from -32768 to 32767, so full negative travel gives about -1.00003 and
    // needs the clamp.
    const float value = std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pController, axis)) / 32767.0f, -1.0f, 1.0f);
    // The controller layer reports y growing downwards.
    return bUpPositive ? -value : value;
}

float TriggerValue(SDL_GameController* pController, SDL_GameControllerAxis axis)
{
    // Triggers rest at 0 and reach 32767 when fully pulled, so they use only the positive half.
    return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pController, axis)) / 32767.0f, 0.0f, 1.0f);
}

bool Button(SDL_GameController* pController, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(pController, button) != 0;
}

// Maps [0, 1] to the full 16-bit range, dropping the fraction: 0.5 gives 32767 and 1 gives 65535.
Uint16 MotorSpeed(float speed) { return static_cast<Uint16>(std::clamp(speed, 0.0f, 1.0f) * 65535.0f); }
} // namespace

DesktopGamePadSource::DesktopGamePadSource()
{
    // The result is kept because the destructor may only undo a start that succeeded.
    m_bStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

DesktopGamePadSource::~DesktopGamePadSource()
{
    // The controllers are closed before the subsystem that owns them is shut down.
    for (SDL_GameController*& pController : m_Pads)
    {
        if (pController)
            SDL_GameControllerClose(pController);
        pController = nullptr;
    }
    if (m_bStarted)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Returns the open controller of a slot, or null when the index is out of range or no free
// controller exists. Slots fill in the order in which they are asked for: if pad 1 is read first,
// it gets the first free controller.
SDL_GameController* DesktopGamePadSource::Acquire(int32_t padIndex)
{
    if (!m_bStarted || padIndex < 0 || padIndex >= GamePad::kMaxPads)
        return nullptr;
    // A reference to the slot, so that the assignments below update the table itself.
    SDL_GameController*& pController = m_Pads[static_cast<size_t>(padIndex)];
    // An unplugged controller keeps its handle until it is closed here; the slot is then free to
    // take another one in the same call.
    if (pController && !SDL_GameControllerGetAttached(pController))
    {
        SDL_GameControllerClose(pController);
        pController = nullptr;
    }
    if (pController)
        return pController;

    const int deviceCount = SDL_NumJoysticks();
    for (int deviceIndex = 0; deviceIndex < deviceCount; ++deviceIndex)
    {
        if (!SDL_IsGameController(deviceIndex))
            continue;
        // Device indexes shift as controllers come and go, while the instance id stays the same
        // for as long as one is connected, so only the id can tell whether another slot already
        // holds this device.
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        const bool bTaken = std::any_of(m_Pads.begin(), m_Pads.end(), [instance](SDL_GameController* pOther) {
            return pOther && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pOther)) == instance;
        });
        if (bTaken)
            continue;
        // When opening fails, the slot stays null and the next call tries again; later devices are
        // not tried in this call.
        pController = SDL_GameControllerOpen(deviceIndex);
        return pController;
    }
    return nullptr;
}

GamePadState DesktopGamePadSource::ReadPad(int32_t padIndex)
{
    if (!m_bStarted)
        return GamePadState{};
    // Without a window nobody reads the desktop's events, which is what refreshes the controllers.
    SDL_GameControllerUpdate();
    // Acquired after the update, so that the attached check sees the current state.
    SDL_GameController* pController = Acquire(padIndex);
    if (!pController)
        return GamePadState{};

    GamePadState state;
    state.m_bConnected = true;
    state.m_bA = Button(pController, SDL_CONTROLLER_BUTTON_A);
    state.m_bB = Button(pController, SDL_CONTROLLER_BUTTON_B);
    state.m_bX = Button(pController, SDL_CONTROLLER_BUTTON_X);
    state.m_bY = Button(pController, SDL_CONTROLLER_BUTTON_Y);
    state.m_bLeftStick = Button(pController, SDL_CONTROLLER_BUTTON_LEFTSTICK);
    state.m_bRightStick = Button(pController, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    state.m_bLeftShoulder = Button(pController, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    state.m_bRightShoulder = Button(pController, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    state.m_bBack = Button(pController, SDL_CONTROLLER_BUTTON_BACK);
    state.m_bStart = Button(pController, SDL_CONTROLLER_BUTTON_START);
    state.m_bDPadUp = Button(pController, SDL_CONTROLLER_BUTTON_DPAD_UP);
    state.m_bDPadDown = Button(pController, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    state.m_bDPadLeft = Button(pController, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    state.m_bDPadRight = Button(pController, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    state.m_fLeftStickX = StickValue(pController, SDL_CONTROLLER_AXIS_LEFTX, false);
    state.m_fLeftStickY = StickValue(pController, SDL_CONTROLLER_AXIS_LEFTY, true);
    state.m_fRightStickX = StickValue(pController, SDL_CONTROLLER_AXIS_RIGHTX, false);
    state.m_fRightStickY = StickValue(pController, SDL_CONTROLLER_AXIS_RIGHTY, true);
    state.m_fLeftTrigger = TriggerValue(pController, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    state.m_fRightTrigger = TriggerValue(pController, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return state;
}

bool DesktopGamePadSource::SetPadVibration(int32_t padIndex, const GamePadVibration& vibration)
{
    // Acquire may open the controller here, so a pad can vibrate without having been read before.
    SDL_GameController* pController = Acquire(padIndex);
    if (!pController)
        return false;
    // Each request replaces the one before, and speeds of 0 stop the motors.
    const bool bMotors = SDL_GameControllerRumble(pController, MotorSpeed(vibration.m_fLeftMotor),
                                                  MotorSpeed(vibration.m_fRightMotor), kRumbleMilliseconds) == 0;
    // Pads without trigger motors refuse this part, which is no failure of the request.
    SDL_GameControllerRumbleTriggers(pController, MotorSpeed(vibration.m_fLeftTrigger),
                                     MotorSpeed(vibration.m_fRightTrigger), kRumbleMilliseconds);
    return bMotors;
}
} // namespace input

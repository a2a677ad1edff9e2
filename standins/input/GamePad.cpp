/*
 * Turns raw pad states into the values the engine reads and passes vibration requests on. Both
 * directions check the index and clamp the numbers here, then go to the source chosen by Source:
 * the installed one if there is one, else the desktop's. The shared pointer and both sources are
 * file-level state without locking.
 */
#include "standins/input/GamePad.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "standins/input/DesktopGamePadSource.h"

namespace input
{
namespace
{
GamePad* g_pSharedGamePad = nullptr;
// Not owned: whoever installs a source keeps it alive and removes it. It stays installed when the
// shared gamepad is destroyed.
GamePadSource* g_pInstalledSource = nullptr;
// Opened on the first read that needs it and closed with the shared gamepad.
std::unique_ptr<DesktopGamePadSource> g_pDesktopSource;

// std::clamp would let a NaN through, so it becomes 0, which is rest for sticks, triggers and
// motors alike.
float Clamp(float value, float low, float high)
{
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, low, high);
}
} // namespace

GamePad::GamePad()
{
    if (!g_pSharedGamePad)
        g_pSharedGamePad = this;
}

GamePad::~GamePad()
{
    // Only the shared gamepad clears the shared state. Another live gamepad does not take its
    // place; the next one constructed does.
    if (g_pSharedGamePad != this)
        return;
    g_pSharedGamePad = nullptr;
    g_pDesktopSource.reset();
}

GamePad* GamePad::Get() { return g_pSharedGamePad; }

void GamePad::SetSource(GamePadSource* pSource) { g_pInstalledSource = pSource; }

GamePadSource* GamePad::GetSource() { return g_pInstalledSource; }

GamePadSource* GamePad::Source() const
{
    if (g_pInstalledSource)
        return g_pInstalledSource;
    if (!g_pDesktopSource)
        g_pDesktopSource = std::make_unique<DesktopGamePadSource>();
    return g_pDesktopSource.get();
}

float GamePad::ApplyStickDeadZone(float rawValue)
{
    const float value = Clamp(rawValue, -1.0f, 1.0f);
    const float magnitude = std::fabs(value);
    if (magnitude <= kStickDeadZone)
        return 0.0f;
    // A raw 0.62 gives (0.62 - 0.24) / 0.76 = 0.5, and -0.62 gives -0.5, as copysign puts the
    // direction back.
    return std::copysign((magnitude - kStickDeadZone) / (1.0f - kStickDeadZone), value);
}

GamePadState GamePad::GetState(int32_t padIndex) const
{
    if (padIndex < 0 || padIndex >= kMaxPads)
        return GamePadState{};
    GamePadState state = Source()->ReadPad(padIndex);
    // A source may leave values in a disconnected state; a fresh one makes sure that everything
    // reads as released.
    if (!state.m_bConnected)
        return GamePadState{};
    state.m_fLeftStickX = ApplyStickDeadZone(state.m_fLeftStickX);
    state.m_fLeftStickY = ApplyStickDeadZone(state.m_fLeftStickY);
    state.m_fRightStickX = ApplyStickDeadZone(state.m_fRightStickX);
    state.m_fRightStickY = ApplyStickDeadZone(state.m_fRightStickY);
    state.m_fLeftTrigger = Clamp(state.m_fLeftTrigger, 0.0f, 1.0f);
    state.m_fRightTrigger = Clamp(state.m_fRightTrigger, 0.0f, 1.0f);
    return state;
}

bool GamePad::SetVibration(int32_t padIndex, float leftMotor, float rightMotor, float leftTrigger, float rightTrigger)
{
    if (padIndex < 0 || padIndex >= kMaxPads)
        return false;
    const GamePadVibration vibration{Clamp(leftMotor, 0.0f, 1.0f), Clamp(rightMotor, 0.0f, 1.0f),
                                     Clamp(leftTrigger, 0.0f, 1.0f), Clamp(rightTrigger, 0.0f, 1.0f)};
    return Source()->SetPadVibration(padIndex, vibration);
}
} // namespace input

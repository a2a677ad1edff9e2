#pragma once
// The shared gamepads: buttons, sticks, triggers and motors of up to kMaxPads pads, read by pad index.
//
// Values as the engine reads them: sticks in [-1, 1] with up and right positive, triggers in [0, 1].
// Dead zone: each stick axis is treated on its own (a pad's x and y are independent): a raw value whose
// magnitude is at most kStickDeadZone reads 0, and the rest of the travel is stretched linearly so that
// the value leaves the dead zone at 0 and reaches 1 at full travel. 0.24 of full travel is what common
// pads need to rest at 0 when centred; a centred stick must read 0, otherwise the game's movement axes
// drift. Triggers have no dead zone: their button meaning comes from the engine's half-travel threshold.
#include <array>
#include <cstdint>

namespace input
{
struct GamePadState
{
    bool m_bConnected = false;
    bool m_bA = false;
    bool m_bB = false;
    bool m_bX = false;
    bool m_bY = false;
    bool m_bLeftStick = false;
    bool m_bRightStick = false;
    bool m_bLeftShoulder = false;
    bool m_bRightShoulder = false;
    bool m_bBack = false;
    bool m_bStart = false;
    bool m_bDPadUp = false;
    bool m_bDPadDown = false;
    bool m_bDPadLeft = false;
    bool m_bDPadRight = false;
    float m_fLeftStickX = 0.0f;
    float m_fLeftStickY = 0.0f;
    float m_fRightStickX = 0.0f;
    float m_fRightStickY = 0.0f;
    float m_fLeftTrigger = 0.0f;
    float m_fRightTrigger = 0.0f;
};

struct GamePadVibration
{
    float m_fLeftMotor = 0.0f;
    float m_fRightMotor = 0.0f;
    float m_fLeftTrigger = 0.0f;
    float m_fRightTrigger = 0.0f;
};

// Where the raw pad states come from: the desktop's game controllers, or a test's script.
class GamePadSource
{
public:
    virtual ~GamePadSource() = default;
    // Raw values before the dead zone; a pad that is not there reads as disconnected.
    virtual GamePadState ReadPad(int32_t padIndex) = 0;
    virtual bool SetPadVibration(int32_t padIndex, const GamePadVibration& vibration) = 0;
};

class GamePad
{
public:
    static constexpr int32_t kMaxPads = 4;
    static constexpr float kStickDeadZone = 0.24f;

    // The first gamepad becomes the shared one; it reads the desktop's controllers unless a source
    // was installed.
    GamePad();
    ~GamePad();
    GamePad(const GamePad&) = delete;
    GamePad& operator=(const GamePad&) = delete;

    static GamePad* Get();
    // Null returns to the desktop's controllers. The source must outlive its use.
    static void SetSource(GamePadSource* pSource);
    // The installed source; null while the desktop's controllers are read.
    static GamePadSource* GetSource();

    // With the dead zone applied. An index outside [0, kMaxPads) reads as disconnected.
    GamePadState GetState(int32_t padIndex) const;
    // Motor speeds in [0, 1]; false when the pad is not there.
    bool SetVibration(int32_t padIndex, float leftMotor, float rightMotor, float leftTrigger, float rightTrigger);

    static float ApplyStickDeadZone(float rawValue);

private:
    GamePadSource* Source() const;
};
} // namespace input

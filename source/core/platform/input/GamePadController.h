#pragma once
// Buttons 121 to 137 and axes 139 to 150 of one pad of the shared gamepad device.
#include "core/platform/input/InputController.h"

class GamePadController final : public InputController
{
public:
    GamePadController() = default;
    ~GamePadController() override;

    // Takes the next pad index and counts one more live pad before the base sequence.
    void Initialize(WindowContext* pWindow) override;

    // The next poll sends it; a later request before that poll replaces it.
    void RequestVibration(float leftMotor, float rightMotor);
    int32_t GetPadIndex() const { return m_iPadIndex; }
    bool IsVibrationPending() const { return m_bVibrationPending; }

    static constexpr float kTriggerButtonThreshold = 0.5f;

protected:
    void InitializeDevice() override;
    void ShutdownDevice() override;
    void PollDevice() override;
    void RegisterButtons() override;
    void RegisterAxes() override;

private:
    int32_t m_iPadIndex = -1;
    int32_t m_iPlayerIndex = -1;
    bool m_bVibrationPending = false;
    float m_fLeftMotor = 0.0f;
    float m_fRightMotor = 0.0f;
    bool m_bLive = false;
};

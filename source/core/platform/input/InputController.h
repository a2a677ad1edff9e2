#pragma once
// Base of the devices: the state of the keys and axes a device registers, in the engine's key codes.
#include <unordered_map>

#include "core/platform/input/KeyCodes.h"

class WindowContext;

class InputController
{
public:
    InputController() = default;
    virtual ~InputController() = default;
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    // Stores the window, then readies the device and registers its keys and axes.
    virtual void Initialize(WindowContext* pWindow);
    virtual void Shutdown();
    virtual void Update();
    // Found only for a registered axis.
    virtual AxisValue GetAxis(int32_t keyCode) const;

    // KS_NONE for a code the device does not register.
    E_KeyState GetButtonState(int32_t keyCode) const;
    // Advances a registered key by one poll; ignores other codes.
    void SetButtonState(int32_t keyCode, bool bDown);
    void SetAxisValue(int32_t keyCode, float value);
    bool IsConnected() const { return m_bConnected; }

    // One poll's step of a key from its down flag.
    static E_KeyState NextState(E_KeyState state, bool bDown);

protected:
    virtual void InitializeDevice() = 0;
    virtual void ShutdownDevice() = 0;
    virtual void PollDevice() = 0;
    virtual void RegisterButtons() {}
    virtual void RegisterAxes() {}

    void RegisterButton(int32_t keyCode) { m_mButtons[keyCode] = KS_NONE; }
    void RegisterAxis(int32_t keyCode) { m_mAxes[keyCode] = 0.0f; }
    float GetStoredAxis(int32_t keyCode) const;

    std::unordered_map<int32_t, E_KeyState> m_mButtons;
    std::unordered_map<int32_t, float> m_mAxes;
    WindowContext* m_pWindow = nullptr;
    bool m_bConnected = false;
};

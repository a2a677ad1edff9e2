#pragma once
// Keys 1 to 109 from the shared keyboard's state per virtual key.
#include <memory>

#include "core/platform/input/InputController.h"

namespace input
{
class Keyboard;
}

class KeyboardController final : public InputController
{
public:
    KeyboardController();
    ~KeyboardController() override;

    // 1.0 while a key is pressed or held; found for every registered key.
    AxisValue GetAxis(int32_t keyCode) const override;

    // The virtual key behind an engine key code; 0 for codes that are not keyboard keys.
    static int32_t VirtualKeyOf(int32_t keyCode);

protected:
    void InitializeDevice() override;
    void ShutdownDevice() override;
    void PollDevice() override;
    void RegisterButtons() override;

private:
    std::unique_ptr<input::Keyboard> m_pKeyboard;
};

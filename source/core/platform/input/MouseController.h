/*
 * Plugs the mouse into InputController by overriding its device, registration and polling steps.
 */
#pragma once
// Buttons 110 to 114 and axes 115 to 120 from the shared mouse.
#include <memory>

#include "core/platform/input/InputController.h"

namespace input
{
// Only declared here, so the constructor and destructor are defined where the type is complete.
class Mouse;
}

class MouseController final : public InputController
{
public:
    MouseController();
    ~MouseController() override;

protected:
    void InitializeDevice() override;
    void ShutdownDevice() override;
    void PollDevice() override;
    void RegisterButtons() override;
    void RegisterAxes() override;

private:
    std::unique_ptr<input::Mouse> m_pMouse;
};

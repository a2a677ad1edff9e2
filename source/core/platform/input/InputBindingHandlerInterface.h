#pragma once
// A set of devices that binding maps are dispatched and evaluated against: the input context itself,
// or one player.
#include <array>
#include <cstddef>

#include "core/platform/input/KeyCodes.h"

class GamePadController;
class InputBindingAxis;
class InputBindingMap;
class InputController;
class KeyboardController;
class MouseController;

class InputBindingHandlerInterface
{
public:
    virtual ~InputBindingHandlerInterface() = default;
    virtual MouseController* GetMouseController() = 0;
    virtual KeyboardController* GetKeyboardController() = 0;
    virtual GamePadController* GetGamePadController() = 0;

    // The mouse, the keyboard and the gamepad, those that are there, in that order.
    struct Controllers
    {
        std::array<InputController*, 3> m_Devices{};
        size_t m_uiCount = 0;
        InputController* const* begin() const { return m_Devices.data(); }
        InputController* const* end() const { return m_Devices.data() + m_uiCount; }
    };
    Controllers GetControllers();

    // Every action of the map in list order, for its states pressed, held and released. Callbacks may
    // bind and unbind callbacks and add bindings while this runs: a callback unbound by an earlier one
    // in the same pass does not run.
    void ProcessActions(InputBindingMap& map);
    void ProcessActionState(InputBindingMap& map, size_t actionIndex, E_KeyState keyState);
    // The sum of the axis keys' values on these devices, each scaled unless its scale is 0; unclamped.
    AxisValue EvaluateAxis(const InputBindingAxis& axis);

private:
    void FireCallbacks(InputBindingMap& map, size_t actionIndex, E_KeyState keyState);
};

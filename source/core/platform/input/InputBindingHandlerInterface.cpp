/*
 * Walks a binding map against the devices of one handler, either to fire callbacks or to sum up an
 * axis. Dispatch goes from action to key state to combo to device, and each match runs the
 * callbacks of that state set through FireCallbacks. Because a callback can change the very lists
 * being walked, the map is reached by index again at each step and the combo and callbacks in use
 * are copies.
 */
#include "core/platform/input/InputBindingHandlerInterface.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/platform/input/GamePadController.h"
#include "core/platform/input/InputBindingMap.h"
#include "core/platform/input/KeyboardController.h"
#include "core/platform/input/MouseController.h"

InputBindingHandlerInterface::Controllers InputBindingHandlerInterface::GetControllers()
{
    // Absent devices leave no gap: a handler with only a gamepad gets it at index 0 with a count
    // of 1, so the loops over the result need no null check.
    Controllers controllers;
    InputController* candidates[] = {GetMouseController(), GetKeyboardController(), GetGamePadController()};
    for (InputController* pDevice : candidates)
        if (pDevice)
            controllers.m_Devices[controllers.m_uiCount++] = pDevice;
    return controllers;
}

void InputBindingHandlerInterface::ProcessActions(InputBindingMap& map)
{
    // By index: a callback may add actions, which moves them in memory.
    for (size_t actionIndex = 0; actionIndex < map.m_vActions.size(); ++actionIndex)
        for (E_KeyState keyState : {KS_PRESSED, KS_HELD, KS_RELEASED})
            ProcessActionState(map, actionIndex, keyState);
}

void InputBindingHandlerInterface::ProcessActionState(InputBindingMap& map, size_t actionIndex, E_KeyState keyState)
{
    const Controllers devices = GetControllers();
    const auto stateIndex = static_cast<size_t>(keyState);
    for (size_t comboIndex = 0; comboIndex < map.m_vActions[actionIndex].m_States[stateIndex].m_vCombos.size();
         ++comboIndex)
    {
        // A copy, because a callback fired below may add a combo and so move the elements of this
        // vector.
        const InputKeyCombo combo = map.m_vActions[actionIndex].m_States[stateIndex].m_vCombos[comboIndex];
        for (InputController* pDevice : devices)
        {
            if (pDevice->GetButtonState(combo.m_iKeyCode) != keyState)
                continue;
            const bool bModifiersMatch =
                combo.m_vModifiers.empty() ||
                std::any_of(combo.m_vModifiers.begin(), combo.m_vModifiers.end(), [&devices](int32_t modifier) {
                    return std::any_of(devices.begin(), devices.end(), [modifier](InputController* pModifierDevice) {
                        return pModifierDevice->GetButtonState(modifier) == KS_RELEASED;
                    });
                });
            if (bModifiersMatch)
                FireCallbacks(map, actionIndex, keyState);
        }
    }
}

void InputBindingHandlerInterface::FireCallbacks(InputBindingMap& map, size_t actionIndex, E_KeyState keyState)
{
    // A snapshot, so that callbacks may bind and unbind while the walk goes on; an entry unbound
    // meanwhile is looked up again and skipped.
    const auto stateIndex = static_cast<size_t>(keyState);
    std::vector<std::pair<int64_t, InputActionCallback>> snapshot(
        map.m_vActions[actionIndex].m_States[stateIndex].m_mCallbacks.begin(),
        map.m_vActions[actionIndex].m_States[stateIndex].m_mCallbacks.end());
    for (const auto& [handle, entry] : snapshot)
    {
        // Fetched anew for each entry, since an earlier callback may have added an action and
        // moved this one.
        const auto& live = map.m_vActions[actionIndex].m_States[stateIndex].m_mCallbacks;
        // MayFire is asked right before the call, so when one callback changes the owner's current
        // world, the remaining entries bound to the former world stay silent in this pass.
        if (!live.contains(handle) || !entry.MayFire() || !entry.m_Callback)
            continue;
        entry.m_Callback();
    }
}

AxisValue InputBindingHandlerInterface::EvaluateAxis(const InputBindingAxis& axis)
{
    AxisValue result;
    const Controllers devices = GetControllers();
    for (const InputAxisKey& key : axis.m_vKeys)
    {
        for (InputController* pDevice : devices)
        {
            const AxisValue value = pDevice->GetAxis(key.m_iKeyCode);
            if (!value.m_bFound)
                continue;
            // Values 1 and 0.25 with scales 1 and -1 add up to 0.75; a value of 0.5 with scale 0
            // adds 0.5.
            result.m_fValue += key.m_fScale == 0.0f ? value.m_fValue : value.m_fValue * key.m_fScale;
            result.m_bFound = true;
            // The first device that knows the code supplies the value, so a code found on two
            // devices counts once.
            break;
        }
    }
    return result;
}

/*
 * Builds up the maps of one owner and the callbacks bound in them. Each edit finds the map by
 * name, then the action or axis inside it: adding a combo or an axis key creates the record when
 * it is absent, while binding a callback needs the action to exist already. The handle given out
 * at binding is all that is needed to remove the callback later.
 */
#include "core/platform/input/InputBindingMapCollection.h"

#include <algorithm>

#include "core/ecs/WorldManager.h"

int64_t InputBindingMapCollection::TakeCallbackHandle()
{
    // Counts up from 0, so a handle never equals kNoCallbackHandle (-1) and is not given out again
    // after its callback is removed.
    static int64_t s_iNextHandle = 0;
    return s_iNextHandle++;
}

bool InputBindingMapCollection::AddMap(const std::string& name, bool bActivate)
{
    // An existing map keeps its bindings, as try_emplace then does nothing; the second name is the
    // constructor argument of a new map.
    m_mMaps.try_emplace(name, name);
    if (bActivate)
        SetActiveMap(name);
    return true;
}

bool InputBindingMapCollection::SetActiveMap(const std::string& name)
{
    InputBindingMap* pMap = FindMap(name);
    if (!pMap || pMap == m_pActiveMap)
        return false;
    m_pActiveMap = pMap;
    return true;
}

InputBindingMap* InputBindingMapCollection::FindMap(const std::string& name)
{
    const auto found = m_mMaps.find(name);
    return found == m_mMaps.end() ? nullptr : &found->second;
}

void InputBindingMapCollection::AddActionBinding(const std::string& mapName, const std::string& actionName,
                                                 int32_t keyState, int32_t keyCode,
                                                 const std::vector<int32_t>& modifiers)
{
    InputBindingMap* pMap = FindMap(mapName);
    if (!pMap || !IsBindableKeyState(keyState))
        return;
    InputBindingAction* pAction = pMap->FindAction(actionName);
    if (!pAction)
        pAction = &pMap->m_vActions.emplace_back(actionName);

    std::vector<InputKeyCombo>& combos = pAction->m_States[static_cast<size_t>(keyState)].m_vCombos;
    // With {A, B} stored for this key, a new {A} or {} is refused; with only {A} stored, a new {A,
    // B} is added beside it. The test runs one way, so a wider combo does not replace a narrower
    // one.
    const bool bCovered = std::any_of(combos.begin(), combos.end(), [&](const InputKeyCombo& combo) {
        return combo.m_iKeyCode == keyCode &&
               std::all_of(modifiers.begin(), modifiers.end(), [&combo](int32_t modifier) {
                   return std::find(combo.m_vModifiers.begin(), combo.m_vModifiers.end(), modifier) !=
                          combo.m_vModifiers.end();
               });
    });
    if (!bCovered)
        combos.push_back(InputKeyCombo{keyCode, modifiers});
}

int64_t InputBindingMapCollection::BindActionCallback(const std::string& mapName, const std::string& actionName,
                                                      int32_t keyState, std::function<void()> callback,
                                                      WorldManager* pOwner)
{
    InputBindingMap* pMap = FindMap(mapName);
    if (!pMap || !IsBindableKeyState(keyState))
        return kNoCallbackHandle;
    InputBindingAction* pAction = pMap->FindAction(actionName);
    if (!pAction)
        return kNoCallbackHandle;
    const int64_t handle = TakeCallbackHandle();
    // The world that is current at binding time is what MayFire compares with later. Without an
    // owner or a current world the entry is not tied to any world.
    World* pTopWorld = pOwner ? pOwner->GetCurrentWorld() : nullptr;
    pAction->m_States[static_cast<size_t>(keyState)].m_mCallbacks.emplace(
        handle, InputActionCallback{pOwner, pTopWorld, std::move(callback)});
    return handle;
}

bool InputBindingMapCollection::RemoveActionCallback(int64_t handle)
{
    // A handle does not tell where its callback sits, so every state set is tried until one erases
    // it; being unique, it can be found only once.
    for (auto& [name, map] : m_mMaps)
        for (InputBindingAction& action : map.m_vActions)
            for (InputActionStateSet& stateSet : action.m_States)
                if (stateSet.m_mCallbacks.erase(handle) > 0)
                    return true;
    return false;
}

void InputBindingMapCollection::AddAxisBinding(const std::string& mapName, const std::string& axisName,
                                               int32_t keyCode, float scale)
{
    InputBindingMap* pMap = FindMap(mapName);
    if (!pMap)
        return;
    InputBindingAxis* pAxis = pMap->FindAxis(axisName);
    if (!pAxis)
        pAxis = &pMap->m_vAxes.emplace_back(axisName);
    // Only the key code is compared, so the first scale stays: adding a key with scale 1 and then
    // again with -1 leaves 1.
    const bool bPresent = std::any_of(pAxis->m_vKeys.begin(), pAxis->m_vKeys.end(),
                                      [keyCode](const InputAxisKey& key) { return key.m_iKeyCode == keyCode; });
    if (!bPresent)
        pAxis->m_vKeys.push_back(InputAxisKey{keyCode, scale});
}

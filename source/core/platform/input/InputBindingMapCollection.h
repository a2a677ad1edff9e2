#pragma once
// The binding maps of one owner (the input context or a player) with its one active map, which is the
// map that dispatches and answers axes.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/input/InputBindingMap.h"

class WorldManager;

class InputBindingMapCollection
{
public:
    // Adds an empty map unless one has the name; true.
    bool AddMap(const std::string& name, bool bActivate);
    // False when no map has the name or the active map has it already.
    bool SetActiveMap(const std::string& name);

    // Nothing when the map is missing. The combo is refused when one with the same key is there whose
    // modifiers include all of the new one's (so no modifiers are included in any list).
    void AddActionBinding(const std::string& mapName, const std::string& actionName, int32_t keyState,
                          int32_t keyCode, const std::vector<int32_t>& modifiers);
    // kNoCallbackHandle when the map or the action is missing: a callback is never bound to an action
    // that has no binding yet.
    int64_t BindActionCallback(const std::string& mapName, const std::string& actionName, int32_t keyState,
                               std::function<void()> callback, WorldManager* pOwner);
    bool RemoveActionCallback(int64_t handle);
    void AddAxisBinding(const std::string& mapName, const std::string& axisName, int32_t keyCode, float scale);

    InputBindingMap* FindMap(const std::string& name);
    InputBindingMap* GetActiveMap() const { return m_pActiveMap; }

private:
    // Handles are unique across every collection of the run.
    static int64_t TakeCallbackHandle();

    // Nodes of the map keep their addresses, so the active-map pointer survives later additions.
    std::unordered_map<std::string, InputBindingMap> m_mMaps;
    InputBindingMap* m_pActiveMap = nullptr;
};

#pragma once
// The world's system of behaviour scripts (first in the world's list): runs their hooks, timers and
// delayed calls, only for scripts enabled on entities enabled in their hierarchy, and connects them
// to their entity's collider events.
#include <cstddef>
#include <vector>

#include "core/ecs/ComponentSystem.h"

class BehaviorScript;

class ScriptSystem : public ComponentSystem
{
public:
    explicit ScriptSystem(World* pWorld) : ComponentSystem(pWorld) {}

    bool CanProcess(Component* pComponent) override;
    void Tick(float deltaSeconds) override;
    void PostTick(float deltaSeconds) override;
    void FixedTick(const GameTimer& timer) override;
    void PostFixedTick(const GameTimer& timer) override;
    void OnComponentAdded(Component* pComponent) override;
    void OnComponentRemoved(Component* pComponent) override;

    const std::vector<BehaviorScript*>& GetScripts() const { return m_vScripts; }

private:
    static bool Runs(const BehaviorScript& script);
    static void UpdateTimers(BehaviorScript& script, double dSeconds);
    static void UpdateDelayedCalls(BehaviorScript& script, double dSeconds);

    // Visits, in list order, every script registered when the walk starts that is still registered
    // when its turn comes and that runs.
    template <typename Visit>
    void Walk(Visit&& visit);

    std::vector<BehaviorScript*> m_vScripts;
    // The walk in progress: the next index to visit and the end fixed at its start. A removal during
    // the walk shifts both so that no script is skipped or visited after its removal.
    size_t m_uiWalkNext = 0;
    size_t m_uiWalkEnd = 0;
};

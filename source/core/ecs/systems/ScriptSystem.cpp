/*
 * Runs the behaviour scripts of a world. The four update passes go through Walk, which hands the
 * scripts that may run to a small lambda; Tick also advances a script's timers and delayed calls
 * right after its hook. Adding and removing components edits the same list that Walk reads, so a
 * removal corrects the walk's two indices as well. Collision events bypass the walk: they reach a
 * script through delegates bound to its entity's collider when the script is added.
 */
#include "core/ecs/systems/ScriptSystem.h"

#include <algorithm>
#include <cmath>

#include "core/ecs/BehaviorScript.h"
#include "core/ecs/Entity.h"
#include "core/ecs/systems/physics/Collider.h"
#include "standins/profiler/Profiler.h"

bool ScriptSystem::CanProcess(Component* pComponent)
{
    return dynamic_cast<BehaviorScript*>(pComponent) != nullptr;
}

bool ScriptSystem::Runs(const BehaviorScript& script)
{
    return script.GetEnabled() && script.GetOwner() && script.GetOwner()->IsEnabled(true);
}

template <typename Visit>
void ScriptSystem::Walk(Visit&& visit)
{
    // The end is fixed before the first visit, so a script added by a hook goes to the back of the
    // list and waits for the next walk.
    m_uiWalkEnd = m_vScripts.size();
    for (m_uiWalkNext = 0; m_uiWalkNext < m_uiWalkEnd;)
    {
        // The index moves on before the hook runs, because OnComponentRemoved compares against it:
        // a script that removes itself then counts as visited and pulls the index back by one.
        BehaviorScript* pScript = m_vScripts[m_uiWalkNext++];
        if (Runs(*pScript))
            visit(*pScript);
    }
    m_uiWalkNext = 0;
    m_uiWalkEnd = 0;
}

void ScriptSystem::Tick(float deltaSeconds)
{
    KM_PROFILE_EVENT("Gameplay");
    KM_PROFILE_FUNCTION();
    const double dSeconds = deltaSeconds;
    Walk([deltaSeconds, dSeconds](BehaviorScript& script) {
        script.Tick(deltaSeconds);
        UpdateTimers(script, dSeconds);
        UpdateDelayedCalls(script, dSeconds);
    });
}

void ScriptSystem::UpdateTimers(BehaviorScript& script, double dSeconds)
{
    // Index walk: a callback may add timers, which are visited in the same walk.
    std::vector<BehaviorScript::RepeatingTimer*>& vTimers = script.m_vRepeatingTimers;
    for (size_t index = 0; index < vTimers.size();)
    {
        BehaviorScript::RepeatingTimer* pTimer = vTimers[index];
        pTimer->m_dElapsedTime += dSeconds;
        if (pTimer->m_dElapsedTime >= pTimer->m_dInterval)
        {
            // The time past the interval is dropped and a timer fires at most once per tick: with
            // an interval of 0.1 s and ticks of 0.03 s it fires on the fourth tick, at 0.12 s, and
            // counts from 0 again.
            pTimer->m_dElapsedTime = 0.0;
            // The callback's return value is the next interval; -1 or NaN ends the timer.
            pTimer->m_dInterval = pTimer->m_Function();
            if (pTimer->m_dInterval == -1.0 || std::isnan(pTimer->m_dInterval))
            {
                vTimers.erase(vTimers.begin() + static_cast<std::ptrdiff_t>(index));
                delete pTimer;
                continue;
            }
        }
        ++index;
    }
}

void ScriptSystem::UpdateDelayedCalls(BehaviorScript& script, double dSeconds)
{
    std::vector<BehaviorScript::DelayedCall*>& vCalls = script.m_vDelayedCalls;
    for (size_t index = 0; index < vCalls.size();)
    {
        BehaviorScript::DelayedCall* pCall = vCalls[index];
        pCall->m_dRemainingTime -= dSeconds;
        if (pCall->m_dRemainingTime > 0.0)
        {
            ++index;
            continue;
        }
        // The record stays in place while it runs: calls it adds go to the end of the list.
        pCall->m_Function();
        vCalls.erase(vCalls.begin() + static_cast<std::ptrdiff_t>(index));
        delete pCall;
    }
}

void ScriptSystem::PostTick(float deltaSeconds)
{
    KM_PROFILE_EVENT("Gameplay-Post");
    KM_PROFILE_FUNCTION();
    Walk([deltaSeconds](BehaviorScript& script) { script.PostTick(deltaSeconds); });
}

void ScriptSystem::FixedTick(const GameTimer& timer)
{
    KM_PROFILE_EVENT("Gameplay-Fixed");
    KM_PROFILE_FUNCTION();
    Walk([&timer](BehaviorScript& script) { script.FixedTick(timer); });
}

void ScriptSystem::PostFixedTick(const GameTimer& timer)
{
    KM_PROFILE_FUNCTION();
    Walk([&timer](BehaviorScript& script) { script.PostFixedTick(timer); });
}

void ScriptSystem::OnComponentAdded(Component* pComponent)
{
    auto* pScript = static_cast<BehaviorScript*>(pComponent);
    m_vScripts.push_back(pScript);
    // The hooks are bound if the entity has a collider at this moment; this method does not
    // connect one that is added later.
    Collider* pCollider = pScript->GetOwner() ? pScript->GetOwner()->GetComponent<Collider>() : nullptr;
    if (!pCollider)
        return;
    using Hook = void (BehaviorScript::*)(Collider*, const Manifold&);
    const auto deliverTo = [pScript](Hook hook) {
        // The script pointer passed as the second argument is the key by which OnComponentRemoved
        // unsubscribes.
        return Delegate<Collider*, const Manifold&>(
            [pScript, hook](Collider* pOther, const Manifold& manifold) { (pScript->*hook)(pOther, manifold); }, pScript);
    };
    pCollider->m_OnCollisionEnter.Subscribe(deliverTo(&BehaviorScript::OnCollisionEnter));
    pCollider->m_OnCollisionStay.Subscribe(deliverTo(&BehaviorScript::OnCollisionStay));
    pCollider->m_OnCollisionExit.Subscribe(deliverTo(&BehaviorScript::OnCollisionExit));
}

void ScriptSystem::OnComponentRemoved(Component* pComponent)
{
    auto* pScript = static_cast<BehaviorScript*>(pComponent);
    auto found = std::find(m_vScripts.begin(), m_vScripts.end(), pScript);
    if (found != m_vScripts.end())
    {
        // With next at 3 and end at 5, removing index 1 gives 2 and 4, and removing index 4 gives
        // 3 and 4.
        const auto uiIndex = static_cast<size_t>(found - m_vScripts.begin());
        m_vScripts.erase(found);
        if (uiIndex < m_uiWalkNext)
            --m_uiWalkNext;
        if (uiIndex < m_uiWalkEnd)
            --m_uiWalkEnd;
    }
    Collider* pCollider = pScript->GetOwner() ? pScript->GetOwner()->GetComponent<Collider>() : nullptr;
    if (!pCollider)
        return;
    pCollider->m_OnCollisionEnter.Unsubscribe(pScript);
    pCollider->m_OnCollisionStay.Unsubscribe(pScript);
    pCollider->m_OnCollisionExit.Unsubscribe(pScript);
}

#pragma once
// The component base of gameplay scripts: frame and fixed-step hooks, the collision hooks of the
// entity's collider, one-shot delayed calls and named repeating timers, all driven by the ScriptSystem
// while the script is enabled on an entity enabled in its hierarchy.
#include <functional>
#include <string>
#include <vector>

#include "core/ecs/Component.h"

class Collider;
class GameTimer;
struct Manifold;

class BehaviorScript : public Component
{
public:
    struct DelayedCall
    {
        std::function<void()> m_Function;
        double m_dRemainingTime = 0.0;
    };

    struct RepeatingTimer
    {
        double m_dElapsedTime = 0.0;
        double m_dInterval = 0.0;
        // Returns the interval until its next call; -1 ends the timer.
        std::function<double()> m_Function;
        std::string m_sName;
    };

    explicit BehaviorScript(Entity* pOwner) : Component(pOwner) {}
    // Pending calls and timers are dropped without being called.
    ~BehaviorScript() override;

    virtual void Tick(float) {}
    virtual void PostTick(float) {}
    virtual void FixedTick(const GameTimer&) {}
    virtual void PostFixedTick(const GameTimer&) {}
    virtual void OnCollisionEnter(Collider*, const Manifold&) {}
    virtual void OnCollisionStay(Collider*, const Manifold&) {}
    virtual void OnCollisionExit(Collider*, const Manifold&) {}

    // A delay of 0 fires at the script's next tick.
    void Invoke(std::function<void()> function, double dSeconds);
    // The first call comes at the script's next tick; each call returns the wait until the following.
    void AddRepeatingTimer(const std::string& sName, std::function<double()> function);

    const std::vector<DelayedCall*>& GetDelayedCalls() const { return m_vDelayedCalls; }
    const std::vector<RepeatingTimer*>& GetRepeatingTimers() const { return m_vRepeatingTimers; }

    RTTR_ENABLE(Component)

private:
    friend class ScriptSystem;

    std::vector<DelayedCall*> m_vDelayedCalls;
    std::vector<RepeatingTimer*> m_vRepeatingTimers;
};

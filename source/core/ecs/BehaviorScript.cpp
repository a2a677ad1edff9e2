/*
 * Queues a script's delayed calls and repeating timers as heap objects the script owns, and
 * deletes those still queued when it is destroyed.
 */
#include "core/ecs/BehaviorScript.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"

BehaviorScript::~BehaviorScript()
{
    for (DelayedCall* pCall : m_vDelayedCalls)
        delete pCall;
    for (RepeatingTimer* pTimer : m_vRepeatingTimers)
        delete pTimer;
}

void BehaviorScript::Invoke(std::function<void()> function, double dSeconds)
{
    m_vDelayedCalls.push_back(new DelayedCall{std::move(function), dSeconds});
}

void BehaviorScript::AddRepeatingTimer(const std::string& sName, std::function<double()> function)
{
    // Zero elapsed time against a zero interval makes the timer due immediately. Names are not
    // compared, so duplicates coexist.
    m_vRepeatingTimers.push_back(new RepeatingTimer{0.0, 0.0, std::move(function), sName});
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<BehaviorScript>("BehaviorScript")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr);
}

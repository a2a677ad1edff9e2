#pragma once
// Mix-in base of an owner of type T: its states by name and its machine, both owned. The owner
// derives from its entity base first and from this second, with itself as T, and registers its states
// in its constructor.
#include <string>
#include <unordered_map>

#include "ai/FiniteStateMachine.h"
#include "core/Assert.h"

template <typename T>
class IFiniteManager
{
public:
    IFiniteManager(const IFiniteManager&) = delete;
    IFiniteManager& operator=(const IFiniteManager&) = delete;

    // States are deleted without Exit, even the current one: the owner is going away.
    virtual ~IFiniteManager()
    {
        for (auto& [name, pState] : m_mStates)
            delete pState;
        m_mStates.clear();
        delete m_pStateMachine;
    }

    // The first state registered under a name keeps it; a later one is deleted.
    void AddState(const std::string& name, FSMState<T>* pState)
    {
        auto stateIt = m_mStates.find(name);
        KM_ASSERT(stateIt == m_mStates.end() && "You added a duplicate to the state list", "duplicate state name");
        if (stateIt != m_mStates.end())
        {
            if (pState != stateIt->second)
                delete pState;
            return;
        }
        m_mStates.emplace(name, pState);
    }

    // Registers the state and, when asked, makes it current without entering it.
    void AddState(const std::string& name, FSMState<T>* pState, bool bSetCurrent)
    {
        AddState(name, pState);
        if (bSetCurrent)
            SetState(name, false);
    }

    // Names match exactly; an unknown one changes nothing.
    void SetState(const std::string& name, bool bEnter)
    {
        auto stateIt = m_mStates.find(name);
        if (stateIt != m_mStates.end())
            m_pStateMachine->ChangeState(stateIt->second, bEnter);
    }

    FSMState<T>* GetState(const std::string& name) const
    {
        auto stateIt = m_mStates.find(name);
        return stateIt == m_mStates.end() ? nullptr : stateIt->second;
    }

    FSMState<T>* GetCurrentState() const { return m_pStateMachine->m_pCurrentState; }
    bool IsInState(const std::string& name) const
    {
        FSMState<T>* pState = GetState(name);
        return pState && pState == GetCurrentState();
    }

protected:
    explicit IFiniteManager(T* pOwner) : m_pStateMachine(new FiniteStateMachine<T>{nullptr, pOwner}) {}

    FiniteStateMachine<T>* m_pStateMachine;
    std::unordered_map<std::string, FSMState<T>*> m_mStates;
};

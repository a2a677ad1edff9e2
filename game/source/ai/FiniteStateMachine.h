#pragma once
// The current state of an owner and the owner itself, which every state hook receives.
#include "ai/FSMState.h"
#include "core/Assert.h"

template <typename T>
struct FiniteStateMachine
{
    FSMState<T>* m_pCurrentState = nullptr;
    T* m_pOwner = nullptr;

    // Leaving a state for itself skips its Exit but enters it again when asked. A change requested
    // from inside a state hook runs at once, before that hook returns.
    void ChangeState(FSMState<T>* pNewState, bool bEnter)
    {
        KM_ASSERT(pNewState, "pNewState");
        if (!pNewState)
            return;
        if (m_pCurrentState && m_pCurrentState != pNewState)
            m_pCurrentState->Exit(m_pOwner);
        m_pCurrentState = pNewState;
        if (bEnter)
            m_pCurrentState->Enter(m_pOwner);
    }
};

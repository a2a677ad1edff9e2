#pragma once
// The ordered list of delegates one owner exposes. Invoking walks a copy of the list, so handlers may
// subscribe, unsubscribe or destroy the delegate they were called from without disturbing the walk.
#include <algorithm>
#include <vector>

#include "core/Delegate.h"

template <typename... Args>
class Event
{
public:
    using DelegateType = Delegate<Args...>;

    void Subscribe(const DelegateType& delegate) { m_vDelegates.push_back(delegate); }

    // Removes the earliest subscription of the owner only.
    void Unsubscribe(const void* pOwner)
    {
        const uint64_t ownerId = MakeOwnerId(pOwner);
        auto found = std::find_if(m_vDelegates.begin(), m_vDelegates.end(),
                                  [ownerId](const DelegateType& delegate) { return delegate.GetOwnerId() == ownerId; });
        if (found != m_vDelegates.end())
            m_vDelegates.erase(found);
    }

    void Invoke(Args... args) const
    {
        if (m_vDelegates.empty())
            return;
        const std::vector<DelegateType> snapshot = m_vDelegates;
        for (const DelegateType& delegate : snapshot)
            delegate(args...);
    }

    size_t GetSubscriberCount() const { return m_vDelegates.size(); }

private:
    std::vector<DelegateType> m_vDelegates;
};

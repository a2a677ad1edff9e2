#pragma once
// The object a reflected holder refers to, as each accessor class of its properties' typed access.
// The properties of one class follow each other in a table, so the pointer is adjusted once per class
// run instead of once per property.
#include <rttr/type>

#include "core/serialization/TypedAccess.h"

class HeldObject
{
public:
    explicit HeldObject(const rttr::instance& holder) : m_Holder(holder) {}

    const rttr::instance& GetHolder() const { return m_Holder; }
    // Null when the holder's object is no object of the access's class. In line: it runs once per
    // property read.
    void* For(const TypedAccess& access)
    {
        if (access.m_pObjectOf != m_pAdjustedBy)
        {
            m_pObject = access.m_pObjectOf(m_Holder);
            m_pAdjustedBy = access.m_pObjectOf;
        }
        return m_pObject;
    }

private:
    const rttr::instance& m_Holder;
    // The adjustment the pointer was made by: one per accessor class.
    void* (*m_pAdjustedBy)(const rttr::instance& holder) = nullptr;
    void* m_pObject = nullptr;
};

/*
 * Looks up the holder's object again only when the accessor class changes.
 */
#include "core/serialization/HeldObject.h"

void* HeldObject::For(const TypedAccess& access)
{
    if (access.m_pObjectOf != m_pAdjustedBy)
    {
        m_pObject = access.m_pObjectOf(m_Holder);
        m_pAdjustedBy = access.m_pObjectOf;
    }
    return m_pObject;
}

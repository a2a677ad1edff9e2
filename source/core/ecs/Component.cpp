/*
 * Guards a component's enabled flag. Enabling is checked against each required type in the owner's
 * active list, while disabling needs no check. The flag changes before the OnEnabled or OnDisabled
 * hook runs, and asking for the state it already has does nothing, so the hooks run only on a real
 * change.
 */
#include "core/ecs/Component.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/serialization/TypedAccess.h"

Component::Component(Entity* pOwner)
    : m_pTransform(pOwner ? pOwner->GetTransform() : nullptr), m_pOwner(pOwner)
{
}

void Component::SetEnabled(bool bEnabled)
{
    if (bEnabled && !m_bEnabled)
    {
        for (const rttr::type& required : m_vRequiredTypes)
        {
            if (!HasRequiredComponent(required))
                return;
        }
        m_bEnabled = true;
        OnEnabled();
    }
    else if (!bEnabled && m_bEnabled)
    {
        m_bEnabled = false;
        OnDisabled();
    }
}

bool Component::HasRequiredComponent(const rttr::type& type) const
{
    if (!m_pOwner)
        return false;
    // RTTR_ENABLE in the class makes this the dynamic class, so the comparison below is between
    // exact subclasses and not Component.
    const rttr::type ownType = rttr::type::get(*this);
    for (const Component* pOther : m_pOwner->GetComponents())
    {
        const rttr::type otherType = rttr::type::get(*pOther);
        if (otherType == type && otherType != ownType)
            return true;
    }
    return false;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Component>("Component")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Enabled", (&Component::GetEnabled, &Component::SetEnabled),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Component Tags", (&Component::m_vComponentTags), metadata("RttrAccessModifier", RAM_VISIBLE));
}

#include "editor/undoredo/PropertyCommandValue.h"

#include "core/TypeTest.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"

PropertyCommandValue::PropertyCommandValue(const rttr::variant& value)
    : m_Value(value), m_PointerType(value.get_type()), m_ComponentClass(rttr::type::get<Component>())
{
    if (!m_PointerType.is_pointer())
        return;
    bool bConverted = false;
    if (IsTypeDerived(m_PointerType, rttr::type::get<Entity>()))
    {
        Entity* pEntity = value.convert<Entity*>(&bConverted);
        if (!bConverted || !pEntity)
            return;
        m_Kind = Kind::EntityReference;
        m_pWorld = pEntity->GetWorld();
        m_uiEntityId = pEntity->GetId();
    }
    else if (IsTypeDerived(m_PointerType, rttr::type::get<Component>()))
    {
        Component* pComponent = value.convert<Component*>(&bConverted);
        if (!bConverted || !pComponent)
            return;
        m_Kind = Kind::ComponentReference;
        m_pWorld = pComponent->GetOwner()->GetWorld();
        m_uiEntityId = pComponent->GetOwner()->GetId();
        m_ComponentClass = rttr::type::get(*pComponent);
    }
    else
        return;
    // Only the ids are kept from here on.
    m_Value = rttr::variant();
}

rttr::variant PropertyCommandValue::Resolve() const
{
    if (m_Kind == Kind::Plain)
        return m_Value;
    Entity* pEntity = FindLiveEntity(m_pWorld, m_uiEntityId);
    if (!pEntity)
        return {};
    rttr::variant resolved;
    if (m_Kind == Kind::EntityReference)
        resolved = pEntity;
    else if (Component* pComponent = pEntity->GetComponentByType(m_ComponentClass))
        resolved = pComponent;
    else
        return {};
    if (!resolved.convert(m_PointerType))
        return {};
    return resolved;
}

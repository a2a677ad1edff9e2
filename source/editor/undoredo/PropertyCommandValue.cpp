/*
 * Swaps pointers to entities and components in a variant for ids, and turns the ids back into
 * pointers when the value is needed. The constructor chooses between a plain value, one reference
 * and a list of references, and Resolve rebuilds the variant to match. MakeReference and
 * ResolveReference are the two directions of that mapping.
 */
#include "editor/undoredo/PropertyCommandValue.h"

#include "core/TypeTest.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"

namespace
{
bool IsReferenceType(const rttr::type& type)
{
    return type.is_pointer() &&
           (IsTypeDerived(type, rttr::type::get<Entity>()) || IsTypeDerived(type, rttr::type::get<Component>()));
}
} // namespace

PropertyCommandValue::PropertyCommandValue(const rttr::variant& value) : m_Value(value)
{
    const rttr::type type = value.get_type();
    if (IsReferenceType(type))
    {
        Reference reference;
        // A null pointer makes no reference, so the value stays plain and resolves to that same
        // null.
        if (!MakeReference(value, reference))
            return;
        m_Kind = Kind::Reference;
        m_vReferences.push_back(reference);
        // Only the ids are kept from here on.
        m_Value = rttr::variant();
        return;
    }
    if (!type.is_sequential_container())
        return;
    const rttr::variant_sequential_view view = value.create_sequential_view();
    if (!view.is_valid() || !IsReferenceType(view.get_value_type()))
        return;
    m_Kind = Kind::ReferenceList;
    for (size_t index = 0; index < view.get_size(); ++index)
    {
        Reference reference;
        reference.m_PointerType = view.get_value_type();
        // The result can be ignored because a null element leaves m_uiEntityId at kNoEntityId. It
        // still gets a record, so that record and element indices match: {A, null, B} gives three
        // records, and Resolve skips the middle one.
        MakeReference(view.get_value(index).extract_wrapped_value(), reference);
        m_vReferences.push_back(reference);
    }
}

bool PropertyCommandValue::MakeReference(const rttr::variant& value, Reference& outReference)
{
    outReference.m_PointerType = value.get_type();
    // The reflection's conversions dereference the pointer: a null one is told from its bits first.
    if (value.get_value<void*>() == nullptr)
        return false;
    const rttr::instance object(value);
    if (IsTypeDerived(outReference.m_PointerType, rttr::type::get<Entity>()))
    {
        const Entity* pEntity = object.try_convert<Entity>();
        if (!pEntity)
            return false;
        outReference.m_pWorld = pEntity->GetWorld();
        outReference.m_uiEntityId = pEntity->GetId();
        return true;
    }
    const Component* pComponent = object.try_convert<Component>();
    if (!pComponent)
        return false;
    outReference.m_bComponent = true;
    outReference.m_pWorld = pComponent->GetOwner()->GetWorld();
    outReference.m_uiEntityId = pComponent->GetOwner()->GetId();
    // The class is taken from the object itself, since the pointer type may name just a base
    // class.
    outReference.m_ComponentClass = rttr::type::get(*pComponent);
    return true;
}

rttr::variant PropertyCommandValue::ResolveReference(const Reference& reference)
{
    Entity* pEntity = FindLiveEntity(reference.m_pWorld, reference.m_uiEntityId);
    if (!pEntity)
        return {};
    rttr::variant resolved;
    if (!reference.m_bComponent)
        resolved = pEntity;
    else if (Component* pComponent = pEntity->GetComponentByType(reference.m_ComponentClass))
        resolved = pComponent;
    else
        return {};
    // The variant holds an Entity* or a Component* here, while the property or list may take a
    // pointer to a derived class, so it is converted to the recorded type.
    if (!resolved.convert(reference.m_PointerType))
        return {};
    return resolved;
}

rttr::variant PropertyCommandValue::Resolve() const
{
    if (m_Kind == Kind::Plain)
        return m_Value;
    if (m_Kind == Kind::Reference)
        return ResolveReference(m_vReferences.front());
    // The elements are replaced in a copy, which leaves m_Value unchanged for the next undo or
    // redo.
    rttr::variant list = m_Value;
    rttr::variant_sequential_view view = list.create_sequential_view();
    for (size_t index = 0; index < m_vReferences.size(); ++index)
    {
        const Reference& reference = m_vReferences[index];
        // A null element stays null; an element whose object is gone makes the whole list unusable.
        if (reference.m_uiEntityId == kNoEntityId)
            continue;
        const rttr::variant element = ResolveReference(reference);
        // The copy still holds the old pointers at this point. Returning it partly replaced would
        // hand out pointers to objects that may be deleted, so one failure drops the whole list.
        if (!element.is_valid() || !view.set_value(index, element))
            return {};
    }
    return list;
}

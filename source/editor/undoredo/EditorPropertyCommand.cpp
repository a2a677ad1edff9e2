/*
 * Reads the old value of a reflected property at construction, and on each run resolves the stored
 * value, finds the holder again and writes to it through reflection. FindOwner sorts the object
 * into a holder kind, which decides how Apply reaches it. For nested value objects the path is
 * walked recursively: ReadCurrent goes down it to read, and SetAlongPath goes down to write and
 * copies the changes back up.
 */
#include "editor/undoredo/EditorPropertyCommand.h"

#include <utility>

#include "core/Assert.h"
#include "core/TypeTest.h"
#include "core/VClass.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"

// The old value is read here, so the command must be built before the property is changed;
// otherwise undo would set the new value again.
EditorPropertyCommand::EditorPropertyCommand(const rttr::instance& object, const rttr::property& property,
                                             const rttr::variant& newValue)
    : m_ObjectType(object.get_derived_type()), m_Property(property), m_NewValue(newValue),
      m_OldValue(property.get_value(object))
{
    FindOwner(object);
    if (m_Holder == Holder::Detached)
        m_DetachedObject.emplace(object);
}

// ReadCurrent already uses m_vPath and m_Property in the initializer list. That works because the
// class declares both before m_OldValue, so keep that member order.
EditorPropertyCommand::EditorPropertyCommand(const rttr::instance& holder, std::vector<rttr::property> vPath,
                                             const rttr::property& property, const rttr::variant& newValue)
    : m_ObjectType(holder.get_derived_type()), m_vPath(std::move(vPath)), m_Property(property),
      m_NewValue(newValue), m_OldValue(ReadCurrent(holder, 0))
{
    FindOwner(holder);
    // Only an entity or a component holds value objects that the command can find again.
    if (m_Holder != Holder::Entity && m_Holder != Holder::Component)
        m_Holder = Holder::Unreachable;
}

// An object of none of the three types keeps the default Detached and gets no world or owner id.
void EditorPropertyCommand::FindOwner(const rttr::instance& object)
{
    Entity* pOwner = nullptr;
    if (IsTypeDerived(m_ObjectType, rttr::type::get<Entity>()))
    {
        m_Holder = Holder::Entity;
        pOwner = object.try_convert<Entity>();
    }
    else if (IsTypeDerived(m_ObjectType, rttr::type::get<Component>()))
    {
        m_Holder = Holder::Component;
        const Component* pComponent = object.try_convert<Component>();
        pOwner = pComponent ? pComponent->GetOwner() : nullptr;
    }
    else if (IsTypeDerived(m_ObjectType, rttr::type::get<VClass>()))
    {
        m_Holder = Holder::Unreachable;
        const VClass* pValue = object.try_convert<VClass>();
        pOwner = pValue ? pValue->GetOwner() : nullptr;
        const uint64_t ui64 = pOwner ? pOwner->GetId() : kNoEntityId;
        KM_ASSERT(ui64 != kNoEntityId, "There is no reference to an Entity! Did you forget to call VClass::SetOwner()?");
    }
    if (!pOwner)
        return;
    m_pWorld = pOwner->GetWorld();
    m_uiOwnerId = pOwner->GetId();
}

rttr::variant EditorPropertyCommand::ReadCurrent(const rttr::instance& holder, size_t uiDepth) const
{
    if (uiDepth == m_vPath.size())
        return m_Property.get_value(holder);
    rttr::variant inner = m_vPath[uiDepth].get_value(holder);
    // A step that cannot be read gives an invalid variant, and Apply then leaves the property
    // alone.
    return inner.is_valid() ? ReadCurrent(rttr::instance(inner), uiDepth + 1) : rttr::variant();
}

void EditorPropertyCommand::Apply(const PropertyCommandValue& value) const
{
    // An invalid result is not the same as a null reference: null is a value and gets set, while a
    // lost object stops the command here.
    const rttr::variant resolved = value.Resolve();
    if (!resolved.is_valid())
        return;
    if (m_Holder == Holder::Detached)
    {
        if (m_DetachedObject && m_DetachedObject->is_valid())
            m_Property.set_value(*m_DetachedObject, resolved);
        return;
    }
    if (m_Holder == Holder::Unreachable)
        return;
    Entity* pOwner = FindLiveEntity(m_pWorld, m_uiOwnerId);
    if (!pOwner)
        return;
    if (m_Holder == Holder::Entity)
    {
        SetAlongPath(rttr::instance(pOwner), 0, resolved);
        return;
    }
    if (Component* pComponent = pOwner->GetComponentByType(m_ObjectType))
        SetAlongPath(rttr::instance(pComponent), 0, resolved);
}

// With the path {a, b} and the property x, this copies a from the holder and b from a, sets x in
// b, then writes b into a and a into the holder. A failure at any depth stops the write-back above
// it.
bool EditorPropertyCommand::SetAlongPath(rttr::instance holder, size_t uiDepth, const rttr::variant& value) const
{
    if (uiDepth == m_vPath.size())
        return m_Property.set_value(holder, value);
    // Value objects are held by value: the copy is changed and written back into its holder.
    const rttr::property& step = m_vPath[uiDepth];
    rttr::variant inner = step.get_value(holder);
    if (!inner.is_valid() || !SetAlongPath(rttr::instance(inner), uiDepth + 1, value))
        return false;
    return step.set_value(holder, inner);
}

/*
 * Adds and removes a component by looking up its owner and exact class on each run. An add first
 * builds the component through reflection, then snapshots it, so that later adds read the JSON
 * instead; a removal has its snapshot from construction. The in-effect flag links the two
 * directions: an add sets it from its result, and a removal runs only while it is set.
 */
#include "editor/undoredo/EditorComponentCommand.h"

#include "core/TypeTest.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/serialization/JsonSerializer.h"

namespace
{
// At least one argument must be non-null, as the constructor dereferences the result already in
// its initializer list.
Entity* OwnerOf(Component* pComponent, Entity* pOwner) { return pComponent ? pComponent->GetOwner() : pOwner; }

Component* FindActiveOfClass(const Entity& owner, const rttr::type& componentClass)
{
    for (Component* pComponent : owner.GetComponents())
    {
        // Exact match: a component of a derived class is passed over.
        if (rttr::type::get(*pComponent) == componentClass)
            return pComponent;
    }
    return nullptr;
}
} // namespace

EditorComponentCommand::EditorComponentCommand(bool bForward, bool bCreateFromType, Component* pComponent,
                                               const rttr::type& componentClass, Entity* pOwner)
    : EditorStateCommand(bForward),
      m_Serializer(OwnerOf(pComponent, pOwner)->GetWorld()->GetServices()->GetJsonSerializer()),
      m_ComponentClass(pComponent ? rttr::type::get(*pComponent) : componentClass), m_bCreateFromType(bCreateFromType),
      m_bInEffect(pComponent != nullptr)
{
    Entity* pOwnerEntity = OwnerOf(pComponent, pOwner);
    m_uiOwnerId = pOwnerEntity->GetId();
    m_pWorld = pOwnerEntity->GetWorld();
    // A removal starts in effect, so its first run passes the flag test and its undo already has a
    // snapshot to read.
    if (!bCreateFromType && pComponent)
        TakeSnapshot(pComponent);
}

EditorComponentCommand* EditorComponentCommand::CreateAdd(Entity* pOwner, const rttr::type& componentClass)
{
    return new EditorComponentCommand(true, true, nullptr, componentClass, pOwner);
}

EditorComponentCommand* EditorComponentCommand::CreateRemove(Component* pComponent)
{
    return new EditorComponentCommand(false, false, pComponent, rttr::type::get(*pComponent), nullptr);
}

void EditorComponentCommand::AddComponent()
{
    Entity* pOwner = FindLiveEntity(m_pWorld, m_uiOwnerId);
    if (!pOwner || (!m_bCreateFromType && m_Snapshot.ObjectEmpty()))
        return;
    Component* pMade = nullptr;
    if (m_bCreateFromType)
    {
        // What the reflection makes of another class could not be given back.
        if (!IsTypeDerived(m_ComponentClass, rttr::type::get<Component>()))
            return;
        // An invalid variant or a failed conversion ends as null, which counts as a refused add.
        rttr::variant made = m_ComponentClass.create({pOwner});
        bool bConverted = false;
        pMade = made.is_valid() ? made.convert<Component*>(&bConverted) : nullptr;
        if (!bConverted)
            pMade = nullptr;
    }
    else
        pMade = m_Serializer.ReadComponent(m_pWorld, m_Snapshot, pOwner);
    // The entity deletes a component of a class it already holds.
    Component* pAdded = pMade ? pOwner->AddComponent(pMade) : nullptr;
    m_bInEffect = pAdded != nullptr;
    // Only the first successful add gets here; a redo then restores this snapshot, with the
    // component's written state, rather than constructing anew.
    if (pAdded && m_bCreateFromType)
    {
        TakeSnapshot(pAdded);
        m_bCreateFromType = false;
    }
}

void EditorComponentCommand::RemoveComponent()
{
    if (!m_bInEffect)
        return;
    // Cleared before the lookup, so the flag is right even when the owner is gone.
    m_bInEffect = false;
    Entity* pOwner = FindLiveEntity(m_pWorld, m_uiOwnerId);
    if (!pOwner)
        return;
    if (Component* pComponent = FindActiveOfClass(*pOwner, m_ComponentClass))
        pOwner->RemoveComponent(pComponent);
}

void EditorComponentCommand::TakeSnapshot(Component* pComponent)
{
    // Swapping in a fresh document also frees the old allocator's memory, which emptying the value
    // would keep.
    rapidjson::Document fresh(rapidjson::kObjectType);
    m_Snapshot.Swap(fresh);
    m_Serializer.WriteComponent(pComponent, m_Snapshot, m_Snapshot.GetAllocator());
}

/*
 * Runs an entity's components and its place in the tree. A component passes from the pending list
 * to the active list in UpdateComponents, and stays in the new list until the next call, which is
 * how PreTick hands it to the world and Tick starts it. Removal is also queued and applied there,
 * before additions. Parent links are kept on both sides, in m_pParent and in the parent's children
 * list, so changes must go through SetParent or DeInitialize to keep the two in step.
 */
#include "core/ecs/Entity.h"

#include <algorithm>

#include <rttr/registration>

#include "core/TypeTest.h"
#include "core/ecs/Component.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/Collider.h"
#include "core/serialization/TypedAccess.h"
#include "standins/profiler/Profiler.h"

std::atomic<uint64_t> Entity::s_uiNextId{1};

namespace
{
// Takes the pointer out of the list and keeps the order of the rest. Nothing is deleted, and a
// missing item only gives false.
template <typename T>
bool EraseFirst(std::vector<T*>& vList, const T* pItem)
{
    auto found = std::find(vList.begin(), vList.end(), pItem);
    if (found == vList.end())
        return false;
    vList.erase(found);
    return true;
}

// Compares addresses without following them, so it can be asked about a component that has already
// been freed.
bool Contains(const std::vector<Component*>& vList, const Component* pItem)
{
    return std::find(vList.begin(), vList.end(), pItem) != vList.end();
}
} // namespace

Entity::Entity(World* pWorld) : m_pWorld(pWorld), m_pTransform(nullptr), m_uiId(s_uiNextId.fetch_add(1))
{
    // The id is ready here because the initializer list has run: id 7 gives the name "Entity7".
    m_sName = "Entity" + std::to_string(m_uiId);
    m_pTransform = new Transform(this);
    // The Transform skips the pending list and is active at once. It is therefore never in the new
    // list, and Entity::Start is what starts it.
    m_vComponents.push_back(m_pTransform);
}

// The new and to-remove lists only borrow pointers from the active list. Children are not freed
// here either.
Entity::~Entity()
{
    // Components queued for removal are still in the active list, so each is deleted once.
    for (Component* pComponent : m_vComponents)
        delete pComponent;
    for (Component* pComponent : m_vPendingComponents)
        delete pComponent;
}

void Entity::RaiseIdCounterPast(uint64_t uiLargestId)
{
    uint64_t uiCurrent = s_uiNextId.load();
    // A failed exchange reloads uiCurrent, so the test is repeated against what another thread has
    // stored. With the counter at 5 and a largest id of 9 it becomes 10; a counter already at 20
    // stays.
    while (uiCurrent <= uiLargestId && !s_uiNextId.compare_exchange_weak(uiCurrent, uiLargestId + 1))
    {
    }
}

bool Entity::HasTag(const std::string& sTag) const
{
    return std::find(m_vTags.begin(), m_vTags.end(), sTag) != m_vTags.end();
}

void Entity::AddTag(const std::string& sTag)
{
    if (!HasTag(sTag))
        m_vTags.push_back(sTag);
}

bool Entity::IsEnabled(bool bInHierarchy) const
{
    if (bInHierarchy && m_pParent && !m_pParent->IsEnabled(true))
        return false;
    return m_bEnabled;
}

void Entity::SetEnabled(bool bEnabled)
{
    if (bEnabled && !m_bEnabled)
        OnEnabled();
    else if (!bEnabled && m_bEnabled)
        OnDisabled();
    m_bEnabled = bEnabled;
}

void Entity::SetStatic(bool bStatic)
{
    if (bStatic == m_bStatic)
        return;
    m_bStatic = bStatic;
    OnStaticChanged.Invoke(this, bStatic);
}

void Entity::SetDestructible(bool bDestructible)
{
    m_bDestructible = bDestructible;
    if (!bDestructible)
        return;
    if (Collider* pCollider = GetComponent<Collider>())
        pCollider->SetVoxelPreciseCollision(true);
}

// Takes ownership at once, so after a null result the caller's pointer must not be used. A
// component queued for removal still counts as active, so another of its type is refused until
// UpdateComponents has run.
Component* Entity::AddComponent(Component* pComponent)
{
    if (!pComponent)
        return nullptr;
    const rttr::type type = rttr::type::get(*pComponent);
    const auto sameType = [&type](const Component* pOther) { return rttr::type::get(*pOther) == type; };
    if (std::any_of(m_vComponents.begin(), m_vComponents.end(), sameType) ||
        std::any_of(m_vPendingComponents.begin(), m_vPendingComponents.end(), sameType))
    {
        delete pComponent;
        return nullptr;
    }
    m_vPendingComponents.push_back(pComponent);
    return pComponent;
}

void Entity::RemoveComponent(Component* pComponent)
{
    // The Transform lives as long as its entity: everything reaches the entity's place through it.
    if (pComponent == m_pTransform || !Contains(m_vComponents, pComponent))
        return;
    // Listeners are told now, while the component is still alive and listed; the delete waits for
    // UpdateComponents.
    pComponent->OnDestroy.Invoke(pComponent);
    m_vComponentsToRemove.push_back(pComponent);
}

// Defined here because typeid needs the complete Component class, which the header only declares.
bool Entity::IsOfExactClass(const Component& component, const std::type_info& type)
{
    return typeid(component) == type;
}

Component* Entity::GetComponentByType(const rttr::type& type) const
{
    for (Component* pComponent : m_vComponents)
    {
        if (IsTypeDerived(rttr::type::get(*pComponent), type))
            return pComponent;
    }
    return nullptr;
}

// Removals come before additions, so a pending component that requires a class removed in the same
// frame fails its check below and is disabled.
void Entity::UpdateComponents()
{
    KM_PROFILE_FUNCTION();
    for (Component* pRemoved : m_vComponentsToRemove)
    {
        // Removed twice in one frame: the first pass has already freed it.
        if (!Contains(m_vComponents, pRemoved))
            continue;
        const rttr::type removedType = rttr::type::get(*pRemoved);
        for (Component* pOther : m_vComponents)
        {
            if (pOther == pRemoved)
                continue;
            const auto& vRequired = pOther->GetRequiredTypes();
            // The dependants are disabled while the removed component still exists, so their
            // OnDisabled hooks can still reach it.
            if (std::find(vRequired.begin(), vRequired.end(), removedType) != vRequired.end())
                pOther->SetEnabled(false);
        }
        EraseFirst(m_vComponents, pRemoved);
        delete pRemoved;
    }
    m_vComponentsToRemove.clear();
    m_vNewComponents.clear();

    if (m_vPendingComponents.empty())
        return;
    // Every pending component is active before any requirement is checked, so a component added
    // together with the one it requires is satisfied.
    m_vComponents.insert(m_vComponents.end(), m_vPendingComponents.begin(), m_vPendingComponents.end());
    for (Component* pAdded : m_vPendingComponents)
    {
        for (const rttr::type& required : pAdded->GetRequiredTypes())
        {
            // Only presence on the entity counts, not whether the required component is enabled.
            // One missing type is enough to disable.
            if (!pAdded->HasRequiredComponent(required))
            {
                pAdded->SetEnabled(false);
                break;
            }
        }
        pAdded->Awake();
    }
    m_vNewComponents = m_vPendingComponents;
    m_vPendingComponents.clear();
}

// BeginFrame has to come before UpdateMatrices: without a world it always clears the changed flag,
// and would wipe the one just raised. Components are active and registered before the entity's own
// Awake runs.
void Entity::PreTick()
{
    KM_PROFILE_FUNCTION();
    m_pTransform->BeginFrame();
    m_pTransform->UpdateMatrices();
    UpdateComponents();
    if (m_pWorld)
        m_pWorld->RegisterComponents(m_vNewComponents);
    if (!m_bAwoken)
    {
        Awake();
        m_bAwoken = true;
    }
}

void Entity::Tick(float)
{
    KM_PROFILE_EVENT("Gameplay");
    KM_PROFILE_FUNCTION();
    // On the first tick Start covers every active component, so the loop below skips them all; on
    // later ticks it starts only the newcomers.
    if (!m_bStarted)
        Start();
    for (Component* pComponent : m_vNewComponents)
    {
        if (pComponent->IsStarted())
            continue;
        pComponent->m_bStarted = true;
        pComponent->Start();
    }
}

void Entity::Start()
{
    KM_PROFILE_FUNCTION();
    m_bStarted = true;
    // Walking by index keeps the loop valid if a Start hook makes the list grow, and newcomers are
    // then started too.
    for (size_t index = 0; index < m_vComponents.size(); ++index)
    {
        Component* pComponent = m_vComponents[index];
        if (pComponent->IsStarted())
            continue;
        pComponent->m_bStarted = true;
        pComponent->Start();
    }
    OnStart.Invoke(this);
}

void Entity::SetParent(Entity* pNewParent)
{
    KM_PROFILE_FUNCTION();
    // An entity cannot hold itself: the walk below would never end and the entity would be its own
    // ancestor.
    if (pNewParent == this)
        return;

    Entity* pPreviousParent = m_pParent;
    if (pPreviousParent)
        pPreviousParent->RemoveChild(this);
    m_pParent = pNewParent;

    if (pNewParent)
    {
        // A new parent below this entity: the child Q on the way up takes this entity's old place, so
        // that no cycle forms.
        for (Entity* pWalk = pNewParent; pWalk; pWalk = pWalk->m_pParent)
        {
            // Example: P holds A, A holds B, and A gets B as parent. B is taken out of A and put
            // under P, then A goes under B, giving P, B, A. Without an old parent, B becomes a
            // root.
            if (pWalk->m_pParent != this)
                continue;
            EraseFirst(m_vChildren, pWalk);
            pWalk->SetParent(pPreviousParent);
            // The step of the loop moves on to the new parent, so the walk goes up the repaired
            // chain to its root.
            pWalk = this;
        }
        pNewParent->m_vChildren.push_back(this);
    }

    // Setting the unchanged world matrix again keeps the entity where it is and recomputes its
    // local values against the new parent.
    m_pTransform->SetMatrix(m_pTransform->GetWorldMatrix(), false);
}

// Edits only the children list; the child's own parent pointer is left for the caller to change.
void Entity::RemoveChild(Entity* pChild)
{
    EraseFirst(m_vChildren, pChild);
}

void Entity::Destroy()
{
    if (m_bDestroyed)
        return;
    if (m_pWorld)
        m_pWorld->RemoveEntity(this);
    else
        DeInitialize();
}

void Entity::DeInitialize()
{
    KM_PROFILE_FUNCTION();
    // Set before any event fires, so a listener that calls Destroy on this entity returns at once.
    m_bDestroyed = true;
    OnDestroy.Invoke(this);
    if (m_pParent)
    {
        m_pParent->RemoveChild(this);
        m_pParent = nullptr;
    }
    for (size_t index = 0; index < m_vComponents.size(); ++index)
        m_vComponents[index]->OnDestroy.Invoke(m_vComponents[index]);
    while (!m_vChildren.empty())
    {
        Entity* pChild = m_vChildren.front();
        pChild->Destroy();
        // A child that was already torn down does not detach itself again: drop it here so the loop
        // ends.
        if (!m_vChildren.empty() && m_vChildren.front() == pChild)
            m_vChildren.erase(m_vChildren.begin());
    }
}

// ID, Tags and Persistent are bound to their fields, so writing them runs no setter. Enabled,
// Static and Destructible go through setters, so loading or editing them has the same side effects
// as a call.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Entity>("Entity")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("ID", (&Entity::m_uiId), metadata("RttrAccessModifier", RAM_HIDDEN))
        .KM_PROPERTY("Name", (&Entity::GetName, &Entity::SetName), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Enabled", (&Entity::GetEnabledFlag, &Entity::SetEnabled),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Static", (&Entity::IsStatic, &Entity::SetStatic), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Destructible", (&Entity::IsDestructible, &Entity::SetDestructible),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Tags", (&Entity::m_vTags), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Persistent", (&Entity::m_bPersistent), metadata("RttrAccessModifier", RAM_VISIBLE));
}

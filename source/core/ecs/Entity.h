#pragma once
// A scene object of a world: a named, tagged node with a Transform, components, a parent and
// children. The entity owns its components and runs their life cycle; the world decides when the
// entity becomes active and when it is freed.
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <rttr/registration_friend>
#include <rttr/type>

#include "core/Event.h"

class World;
class Component;
class Transform;
class Collider;
class GameTimer;
struct Manifold;
struct Voxel;

class Entity
{
public:
    explicit Entity(World* pWorld);
    virtual ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    virtual void Awake() {}
    // Overrides call the base first.
    virtual void Start();
    virtual void OnCollisionEnter(Collider*, const Manifold&) {}
    virtual void OnCollisionStay(Collider*, const Manifold&) {}
    virtual void OnCollisionExit(Collider*, const Manifold&) {}
    // Entries of the array may be null; setting bHandled skips the physics system's own response.
    virtual void OnVoxelCollision(Voxel**, uint32_t, bool&) {}
    // Called before the flag changes, so the hook still sees the old value.
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void PreTick();
    // Overrides call the base first.
    virtual void Tick(float deltaSeconds);
    virtual void FixedTick(const GameTimer&) {}
    virtual void PostFixedTick(const GameTimer&) {}
    virtual void PostTick(float) {}
    virtual void OnDrawGizmos(float) {}

    std::string GetName() const { return m_sName; }
    void SetName(std::string sName) { m_sName = std::move(sName); }
    bool HasTag(const std::string& sTag) const;
    void AddTag(const std::string& sTag);

    // With bInHierarchy set, the entity counts as enabled only when every ancestor is enabled too.
    bool IsEnabled(bool bInHierarchy = false) const;
    void SetEnabled(bool bEnabled);
    bool IsStatic() const { return m_bStatic; }
    void SetStatic(bool bStatic);
    bool IsDestructible() const { return m_bDestructible; }
    // Making the entity destructible makes its collider voxel-precise; the reverse is left alone.
    void SetDestructible(bool bDestructible);

    // Refuses (deletes) a component whose exact type is already active or pending; else queues it.
    Component* AddComponent(Component* pComponent);
    // Only active components other than the Transform are removed; the removal is applied at the next
    // UpdateComponents.
    void RemoveComponent(Component* pComponent);
    Component* GetComponentByType(const rttr::type& type) const;

    template <typename T>
    T* GetComponent() const
    {
        return FindIn<T>(m_vComponents);
    }

    template <typename T>
    T* FindComponent() const
    {
        if (T* pFound = FindIn<T>(m_vComponents))
            return pFound;
        if (T* pFound = FindIn<T>(m_vComponentsToRemove))
            return pFound;
        return FindIn<T>(m_vPendingComponents);
    }

    template <typename T>
    T* AddComponent()
    {
        return static_cast<T*>(AddComponent(new T(this)));
    }

    // Also takes a component added earlier in the same frame, which is still pending: adding a second
    // one would be refused.
    template <typename T>
    T* FindOrAddComponent()
    {
        if (T* pComponent = FindComponent<T>())
            return pComponent;
        return AddComponent<T>();
    }

    void UpdateComponents();

    // Refuses the entity itself; a descendant as new parent is first lifted to this entity's place.
    void SetParent(Entity* pNewParent);
    void RemoveChild(Entity* pChild);
    void Destroy();
    void DeInitialize();

    World* GetWorld() const { return m_pWorld; }
    Transform* GetTransform() const { return m_pTransform; }
    Entity* GetParent() const { return m_pParent; }
    const std::vector<Entity*>& GetChildren() const { return m_vChildren; }
    const std::vector<Component*>& GetComponents() const { return m_vComponents; }
    const std::vector<Component*>& GetPendingComponents() const { return m_vPendingComponents; }
    const std::vector<Component*>& GetNewComponents() const { return m_vNewComponents; }
    uint64_t GetId() const { return m_uiId; }
    const std::vector<std::string>& GetTags() const { return m_vTags; }
    bool IsPersistent() const { return m_bPersistent; }
    void SetPersistent(bool bPersistent) { m_bPersistent = bPersistent; }
    bool IsStarted() const { return m_bStarted; }
    bool IsDestroyed() const { return m_bDestroyed; }
    bool IsAwoken() const { return m_bAwoken; }

    // The world-file reader keeps ids of entities it creates clear of every id it has read.
    static void RaiseIdCounterPast(uint64_t uiLargestId);
    static uint64_t PeekNextId() { return s_uiNextId.load(); }

    Event<Entity*> OnDestroy;
    Event<Entity*> OnStart;
    Event<Entity*, bool> OnStaticChanged;

    RTTR_ENABLE()
    RTTR_REGISTRATION_FRIEND

protected:
    World* m_pWorld;
    Transform* m_pTransform;
    std::vector<Component*> m_vComponents;
    std::vector<Component*> m_vPendingComponents;
    std::vector<Component*> m_vComponentsToRemove;
    std::vector<Component*> m_vNewComponents;
    bool m_bStatic = false;
    bool m_bDestructible = false;
    bool m_bEnabled = true;
    bool m_bDestroyed = false;
    bool m_bStarted = false;
    bool m_bPersistent = false;
    bool m_bAwoken = false;
    std::string m_sName;
    std::vector<std::string> m_vTags;
    uint64_t m_uiId;
    Entity* m_pParent = nullptr;
    std::vector<Entity*> m_vChildren;

private:
    // The raw flag, for reflection: IsEnabled takes the hierarchy argument.
    bool GetEnabledFlag() const { return m_bEnabled; }

    static bool IsOfExactClass(const Component& component, const std::type_info& type);

    template <typename T>
    static T* FindIn(const std::vector<Component*>& vComponents)
    {
        for (Component* pComponent : vComponents)
        {
            // A class nothing derives from is told by its exact type, which is much cheaper than the
            // walk of the class tree a failing cast makes; loading looks up renderers on every entity.
            if constexpr (std::is_final_v<T>)
            {
                if (pComponent && IsOfExactClass(*pComponent, typeid(T)))
                    return static_cast<T*>(pComponent);
            }
            else if (T* pFound = dynamic_cast<T*>(pComponent))
                return pFound;
        }
        return nullptr;
    }

    // Shared by every world, and advanced atomically: a world read for an asynchronous open builds
    // its entities on a worker while the main thread builds entities of its own.
    static std::atomic<uint64_t> s_uiNextId;
};

#pragma once
// The base of every part attached to an entity. The owning entity drives the life cycle (queued
// activation, Awake, Start, queued removal); the world's systems pick components up by kind.
#include <string>
#include <vector>

#include <rttr/registration_friend>
#include <rttr/type>

#include "core/Event.h"

class Entity;
class Transform;

class Component
{
public:
    explicit Component(Entity* pOwner);
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Also called for a component activated disabled.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}

    bool GetEnabled() const { return m_bEnabled; }
    // Enabling is refused, silently, while a required component is not active on the owner.
    void SetEnabled(bool bEnabled);
    // Only a component of exactly that type, and not of this component's own type, satisfies it.
    bool HasRequiredComponent(const rttr::type& type) const;

    Entity* GetOwner() const { return m_pOwner; }
    Transform* GetTransform() const { return m_pTransform; }
    bool IsStarted() const { return m_bStarted; }
    const std::vector<rttr::type>& GetRequiredTypes() const { return m_vRequiredTypes; }
    const std::vector<std::string>& GetComponentTags() const { return m_vComponentTags; }

    Event<Component*> OnDestroy;

    RTTR_ENABLE()
    RTTR_REGISTRATION_FRIEND

protected:
    bool m_bEnabled = true;
    // Cached at construction: null for the entity's own Transform, which is built before the entity
    // records it.
    Transform* m_pTransform;
    Entity* m_pOwner;
    bool m_bStarted = false;
    // Filled by subclass constructors with the exact classes this component needs on its entity.
    std::vector<rttr::type> m_vRequiredTypes;
    std::vector<std::string> m_vComponentTags;

private:
    // The entity sets the started flag just before it calls Start.
    friend class Entity;
};

#pragma once
// The component on each player that holds the shared weapon's ammunition. Launching the weapon is not
// built yet.
#include <cstdint>

#include <glm/vec3.hpp>

#include "core/ecs/Component.h"

class Weapon : public Component
{
public:
    explicit Weapon(Entity* pOwner) : Component(pOwner) {}

    virtual void Fire() {}

    bool HasWeapon() const { return m_uiAmmo > 0 || m_bUnlimitedAmmo; }

    uint32_t m_uiAmmo = 0;
    bool m_bUnlimitedAmmo = false;
    glm::vec3 m_vSpawnOffset{0.0f};

    RTTR_ENABLE(Component)
};

#pragma once
// The entity holding the level's weapon type records.
#include "core/ecs/Entity.h"

class WeaponManager : public Entity
{
public:
    explicit WeaponManager(World* pWorld) : Entity(pWorld) {}

    RTTR_ENABLE(Entity)
};

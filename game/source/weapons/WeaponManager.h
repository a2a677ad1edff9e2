#pragma once
// The level's weapon entity. Its weapon type records are not built yet.
#include "core/ecs/Entity.h"

class WeaponManager : public Entity
{
public:
    explicit WeaponManager(World* pWorld) : Entity(pWorld) {}

    RTTR_ENABLE(Entity)
};

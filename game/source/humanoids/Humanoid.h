#pragma once
// The common base of the player characters and the monsters.
#include "core/ecs/Entity.h"

class Humanoid : public Entity
{
public:
    explicit Humanoid(World* pWorld) : Entity(pWorld) {}

    RTTR_ENABLE(Entity)
};

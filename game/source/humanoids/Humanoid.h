#pragma once
// The common base of the player characters and the monsters. Its behaviour is not built yet.
#include "core/ecs/Entity.h"

class Humanoid : public Entity
{
public:
    explicit Humanoid(World* pWorld) : Entity(pWorld) {}

    RTTR_ENABLE(Entity)
};

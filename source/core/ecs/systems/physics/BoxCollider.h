#pragma once
// The only concrete collision shape: an axis-aligned box centred on the entity's world position.
#include "core/ecs/systems/physics/Collider.h"

class BoxCollider : public Collider
{
public:
    explicit BoxCollider(Entity* pOwner) : Collider(pOwner) {}

    RTTR_ENABLE(Collider)
};

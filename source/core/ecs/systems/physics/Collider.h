#pragma once
// The base of the collision components: the contact events the physics system raises, and the switch
// that ties voxel-precise collision to the entity's "Destructible" flag.
#include <cstdint>

#include "core/Event.h"
#include "core/ecs/Component.h"
#include "core/ecs/systems/physics/Manifold.h"

struct Voxel;

class Collider : public Component
{
public:
    explicit Collider(Entity* pOwner) : Component(pOwner) {}

    bool IsVoxelPreciseCollision() const { return m_bVoxelPreciseCollision; }
    // Clearing voxel precision also makes the entity indestructible.
    void SetVoxelPreciseCollision(bool bVoxelPrecise);

    Event<Collider*, const Manifold&> m_OnCollisionEnter;
    Event<Collider*, const Manifold&> m_OnCollisionStay;
    Event<Collider*, const Manifold&> m_OnCollisionExit;
    Event<Voxel**, uint32_t, bool&> m_OnVoxelHit;

    RTTR_ENABLE(Component)

protected:
    bool m_bVoxelPreciseCollision = false;
};

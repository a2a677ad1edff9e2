/*
 * Gives a collider its starting grid cell, ties voxel precision to its entity, and registers five
 * switches for reflection.
 */
#include "core/ecs/systems/physics/Collider.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/TypedAccess.h"

void Collider::Awake()
{
    // Each lookup tolerates a null from the one before, so a single test below covers a missing
    // owner, world or physics system.
    const World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
    const PhysicsSystem* pPhysics = pWorld ? pWorld->GetPhysicsSystem() : nullptr;
    if (!pPhysics || !m_pTransform)
    {
        // The field starts at (0, 0, 0), which would read as a real cell, so it is overwritten
        // here.
        m_vGridCell = glm::vec3(-1.0f);
        return;
    }
    m_vGridCell = pPhysics->GetGrid().WorldToGrid(m_pTransform->GetWorldPosition(), false);
}

void Collider::SetVoxelPreciseCollision(bool bVoxelPrecise)
{
    m_bVoxelPreciseCollision = bVoxelPrecise;
    // This works one way: switching precision off and on again does not make the entity
    // destructible here.
    if (!bVoxelPrecise && m_pOwner)
        m_pOwner->SetDestructible(false);
}

// Protected members bind directly through the friend declaration; voxel precision binds through
// its setter, so reflected writes also reach the entity.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Collider>("Collider")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Ignore Voxels", (&Collider::m_bIgnoreVoxels), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Trigger", (&Collider::m_bTrigger), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Continuous Voxel Collision", (&Collider::m_bContinuousVoxelCollision),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Continuous Collision", (&Collider::m_bContinuousCollision),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Voxel Precise Collision",
                     (&Collider::IsVoxelPreciseCollision, &Collider::SetVoxelPreciseCollision),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

#include "core/ecs/systems/physics/Collider.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"

void Collider::SetVoxelPreciseCollision(bool bVoxelPrecise)
{
    m_bVoxelPreciseCollision = bVoxelPrecise;
    if (!bVoxelPrecise && m_pOwner)
        m_pOwner->SetDestructible(false);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Collider>("Collider")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Voxel Precise Collision", &Collider::IsVoxelPreciseCollision,
                  &Collider::SetVoxelPreciseCollision)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

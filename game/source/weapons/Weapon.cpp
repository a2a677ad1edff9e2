#include "weapons/Weapon.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Weapon>("Weapon")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Ammo", &Weapon::m_uiAmmo)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Unlimited Ammo", &Weapon::m_bUnlimitedAmmo)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Spawn Offset", &Weapon::m_vSpawnOffset)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

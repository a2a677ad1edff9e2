/*
 * Exposes the weapon's ammunition, its unlimited flag and its spawn offset to RTTR. The quoted
 * strings are the names reflection looks up, so renaming a member leaves them alone, while
 * changing a string breaks lookups by the old name.
 */
#include "core/serialization/TypedAccess.h"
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
        .KM_PROPERTY("Ammo", (&Weapon::m_uiAmmo), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Unlimited Ammo", (&Weapon::m_bUnlimitedAmmo), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Spawn Offset", (&Weapon::m_vSpawnOffset), metadata("RttrAccessModifier", RAM_VISIBLE));
}

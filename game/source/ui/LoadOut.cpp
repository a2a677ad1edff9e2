/*
 * Registers LoadOut with RTTR, so that it can be created by name for an owning entity.
 */
#include "ui/LoadOut.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<LoadOut>("LoadOut")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr);
}

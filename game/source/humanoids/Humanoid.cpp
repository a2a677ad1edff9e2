#include "humanoids/Humanoid.h"

#include <rttr/registration>

#include "core/ecs/World.h"

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Humanoid>("Humanoid")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}

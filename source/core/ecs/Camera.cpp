#include "core/ecs/Camera.h"

#include <rttr/registration>

#include "core/ecs/World.h"

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Camera>("Camera")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .property("IsMainCamera", &Camera::IsMainCamera, &Camera::SetIsMainCamera);
}

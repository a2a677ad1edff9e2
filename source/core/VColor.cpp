/*
 * Registers VColor with RTTR, its default constructor returning a plain object.
 */
#include "core/VColor.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    rttr::registration::class_<VColor>("VColor").constructor<>()(rttr::policy::ctor::as_object);
}

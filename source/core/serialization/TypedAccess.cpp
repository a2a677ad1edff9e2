/*
 * Fetches a property's typed accessors back from its reflection metadata.
 */
#include "core/serialization/TypedAccess.h"

const TypedAccess* TypedAccess::Of(const rttr::property& property)
{
    const rttr::variant access = property.get_metadata(MetadataKey);
    // Missing metadata gives an invalid variant, which fails this exact type test.
    return access.is_type<const TypedAccess*>() ? access.get_value<const TypedAccess*>() : nullptr;
}

/*
 * Turns the requested world width into an allowed one and registers both dialog values with
 * reflection, whose writes pass through the same correction.
 */
#include "core/serialization/TypedAccess.h"
#include "editor/WorldCreateConfig.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"

void WorldCreateConfig::SetWorldChunkSize(uint32_t uiChunks)
{
    if (uiChunks == 0)
        uiChunks = 1;
    else if (uiChunks == 2)
        uiChunks = 3;
    // The cap is applied after the small values are raised: 2 is stored as 3, 40 as 16.
    m_uiWorldChunkSize = std::min(uiChunks, MaxWorldChunkSize);
}

// Reflection can create the config by value or in a shared pointer.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<WorldCreateConfig>("WorldCreateConfig")
        .constructor<>()(policy::ctor::as_object)
        .constructor<>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("WorldChunkSize", (&WorldCreateConfig::GetWorldChunkSize, &WorldCreateConfig::SetWorldChunkSize),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("MaxParticles", (&WorldCreateConfig::GetMaxParticles, &WorldCreateConfig::SetMaxParticles),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

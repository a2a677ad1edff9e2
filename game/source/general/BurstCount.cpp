/*
 * Turns the volume of a renderer's world bounds into a clamped particle count.
 */
#include "general/BurstCount.h"

#include <cmath>
#include <limits>

#include "core/ecs/components/VoxRenderer.h"

uint32_t BurstCount(const VoxRenderer& renderer)
{
    const auto [low, high] = renderer.GetWorldBounds();
    const glm::vec3 extent = high - low;
    const double dVolume = static_cast<double>(extent.x) * extent.y * extent.z;
    // Written as a negation so that a NaN volume also gives 0.
    if (!(dVolume > 0.0))
        return 0;
    constexpr double kLargest = static_cast<double>(std::numeric_limits<uint32_t>::max());
    return dVolume >= kLargest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(dVolume);
}

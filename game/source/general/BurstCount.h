#pragma once
// How many particles a model bursts into: the volume of its renderer's world bounds.
#include <cstdint>

class VoxRenderer;

// Bounds that are not finite, or larger than a count can hold, never reach the integer conversion:
// they give 0 or the largest count.
uint32_t BurstCount(const VoxRenderer& renderer);

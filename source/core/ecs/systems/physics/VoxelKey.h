#pragma once
// A grid cell packed into one word: x in bits 32 to 47, y in 16 to 31, z in 0 to 15, each as an
// unsigned 16-bit value. Sorted keys are in x, then y, then z order.
#include <cstdint>

#include <glm/glm.hpp>

inline uint64_t MakeVoxelKey(const glm::ivec3& cell)
{
    return (static_cast<uint64_t>(static_cast<uint16_t>(cell.x)) << 32) |
           (static_cast<uint64_t>(static_cast<uint16_t>(cell.y)) << 16) | static_cast<uint64_t>(static_cast<uint16_t>(cell.z));
}

inline glm::ivec3 VoxelKeyToCell(uint64_t uiKey)
{
    return glm::ivec3(static_cast<int32_t>((uiKey >> 32) & 0xFFFFu), static_cast<int32_t>((uiKey >> 16) & 0xFFFFu),
                      static_cast<int32_t>(uiKey & 0xFFFFu));
}

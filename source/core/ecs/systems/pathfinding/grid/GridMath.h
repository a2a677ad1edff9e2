#pragma once
// Sizes of the navigation grid and the rounding its index arithmetic needs.
#include <cstdint>

#include <glm/glm.hpp>

namespace pathfinding
{
// A node stands for a column of 16 x 16 units; a navigation chunk is 12 x 12 such columns.
constexpr int32_t kCellSize = 16;
constexpr int32_t kChunkColumns = 12;
constexpr int32_t kChunkSize = kCellSize * kChunkColumns;
constexpr int32_t kColumnCount = kChunkColumns * kChunkColumns;
// Unit cost and potential of what cannot be crossed or reached.
constexpr float kImpassable = 10000.0f;

// Division rounding toward negative infinity, as window and column arithmetic needs for negative
// world coordinates.
constexpr int32_t FloorDiv(int32_t value, int32_t divisor)
{
    const int32_t quotient = value / divisor;
    return (value % divisor != 0 && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

inline glm::ivec2 ChunkCoordinatesOf(int32_t x, int32_t z)
{
    return {FloorDiv(x, kChunkSize), FloorDiv(z, kChunkSize)};
}

// Directions of a node's links: 0 = +z, 1 = +x, 2 = -z, 3 = -x.
constexpr int32_t kDirectionCount = 4;
constexpr int32_t Opposite(int32_t direction)
{
    return (direction + 2) % kDirectionCount;
}
inline glm::ivec3 DirectionOffset(int32_t direction)
{
    constexpr int32_t kOffsets[kDirectionCount][2] = {{0, kCellSize}, {kCellSize, 0}, {0, -kCellSize}, {-kCellSize, 0}};
    return {kOffsets[direction][0], 0, kOffsets[direction][1]};
}
} // namespace pathfinding

#include "core/platform/rendering/VoxelDepthSource.h"

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

namespace
{
// The vertex stage draws a box at depth 0 once the camera is within its half extents and one cell
// of its centre on every axis. Twice that margin outside, and a little inside, keeps rounding from
// drawing a box that the vertex stage draws at depth 0 at its faces' depth.
constexpr float kDepthZeroMargin = 2.0f;
constexpr float kInsideMargin = 0.01f;

bool TakesHitDepth(const VoxelModelRecord& record, const glm::vec3& camera)
{
    const glm::vec3 center(record.m_Position[0], record.m_Position[1], record.m_Position[2]);
    const glm::vec3 half(record.m_HalfExtents[0], record.m_HalfExtents[1], record.m_HalfExtents[2]);
    const glm::vec3 offset = glm::abs(camera - center);
    const bool bNear = glm::all(glm::lessThan(offset, half + kDepthZeroMargin));
    const bool bInside = glm::all(glm::lessThan(offset, half - kInsideMargin));
    return bNear && !bInside;
}
} // namespace

uint32_t OrderByDepthSource(const std::vector<VoxelModelRecord>& vRecords, const glm::vec3& camera, bool bOrthographic,
                            std::vector<VoxelModelRecord>& vOrdered)
{
    vOrdered.clear();
    for (const VoxelModelRecord& record : vRecords)
        if (bOrthographic || TakesHitDepth(record, camera))
            vOrdered.push_back(record);
    const auto hitDepthCount = static_cast<uint32_t>(vOrdered.size());
    if (!bOrthographic)
        for (const VoxelModelRecord& record : vRecords)
            if (!TakesHitDepth(record, camera))
                vOrdered.push_back(record);
    return hitDepthCount;
}

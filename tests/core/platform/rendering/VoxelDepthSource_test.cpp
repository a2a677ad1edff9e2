#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform/rendering/VoxelDepthSource.h"

namespace
{
// A record for the box lower..upper whose model handle names it, so that the order can be read back.
VoxelModelRecord Box(uint32_t uiName, glm::vec3 lower, glm::vec3 upper)
{
    VoxelModelRecord record;
    const glm::vec3 center = (lower + upper) * 0.5f;
    const glm::vec3 half = (upper - lower) * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
    {
        record.m_Position[axis] = center[axis];
        record.m_HalfExtents[axis] = half[axis];
    }
    record.m_uiModelHandle = uiName;
    return record;
}

std::vector<uint32_t> Names(const std::vector<VoxelModelRecord>& vRecords)
{
    std::vector<uint32_t> names;
    for (const VoxelModelRecord& record : vRecords)
        names.push_back(record.m_uiModelHandle);
    return names;
}

const glm::vec3 kFarCamera(500.0f, 400.0f, -300.0f);

struct Case
{
    std::string m_sName;
    std::vector<VoxelModelRecord> m_vRecords;
    glm::vec3 m_Camera;
    bool m_bOrthographic;
    // The names in the order expected, and how many of them take their hit's depth.
    std::vector<uint32_t> m_vOrder;
    uint32_t m_uiHitDepth;
};

TEST(VoxelDepthSource, BoxesTheCameraIsNearOutsideOfTakeTheirHitsDepthAndComeFirst)
{
    const std::vector<VoxelModelRecord> threeBoxes = {Box(1, {0, 0, 0}, {4, 4, 4}), Box(2, {10, 0, 0}, {14, 4, 4}),
                                                      Box(3, {3, 3, 3}, {12, 6, 6})};
    const std::vector<Case> cases = {
        // Overlapping or not, boxes away from the camera are drawn at their faces' depth.
        {"every box far away", threeBoxes, kFarCamera, false, {1, 2, 3}, 0},
        // The vertex stage draws a box the camera is within a cell of with its far faces at depth 0;
        // a little farther out, the margin keeps rounding on the safe side.
        {"the camera half a cell outside a box", threeBoxes, glm::vec3(14.5f, 2.0f, 2.0f), false, {2, 1, 3}, 1},
        {"the camera a cell and a half outside a box", threeBoxes, glm::vec3(15.5f, 2.0f, 2.0f), false, {2, 1, 3}, 1},
        {"the camera on a box's face", threeBoxes, glm::vec3(14.0f, 2.0f, 2.0f), false, {2, 1, 3}, 1},
        {"the camera three cells outside a box", threeBoxes, glm::vec3(17.0f, 2.0f, 2.0f), false, {1, 2, 3}, 0},
        {"an orthographic camera", threeBoxes, kFarCamera, true, {1, 2, 3}, 3},
        // A ray from inside a box starts in it, where depth 0 is its own.
        {"the camera inside a box", threeBoxes, glm::vec3(12.0f, 2.0f, 0.5f), false, {1, 2, 3}, 0},
        {"the camera inside one box and just outside another", threeBoxes, glm::vec3(11.0f, 4.0f, 5.0f), false,
         {2, 1, 3}, 1},
        {"no records", {}, kFarCamera, false, {}, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_sName);
        // Whatever the ordered list held before is replaced.
        std::vector<VoxelModelRecord> vOrdered = {Box(9, {0, 0, 0}, {1, 1, 1})};
        const uint32_t hitDepth = OrderByDepthSource(test.m_vRecords, test.m_Camera, test.m_bOrthographic, vOrdered);
        EXPECT_EQ(hitDepth, test.m_uiHitDepth);
        EXPECT_EQ(Names(vOrdered), test.m_vOrder);
    }
}
} // namespace

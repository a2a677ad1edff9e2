#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "TestScene.h"

namespace
{
struct Box
{
    glm::vec3 m_Lower;
    glm::vec3 m_Upper;
};

// The scene's cells seen from inside the volume, drawn through the given records, in a window
// resized to the given size when it has one.
scene::Image DrawFromInside(const std::vector<Box>& vBoxes, glm::uvec2 windowSize = glm::uvec2(0u))
{
    Application application;
    auto pContext = scene::CreateContext(application, true);
    if (windowSize.x > 0)
    {
        EXPECT_TRUE(pContext->Resize(windowSize.x, windowSize.y));
    }
    scene::Build(*pContext);
    pContext->Clear();
    pContext->ClearSprites();
    pContext->SetParticleCount(0);
    for (const Box& box : vBoxes)
    {
        VoxelModelRecord record;
        const glm::vec3 center = (box.m_Lower + box.m_Upper) * 0.5f;
        const glm::vec3 half = (box.m_Upper - box.m_Lower) * 0.5f;
        std::memcpy(record.m_Position, glm::value_ptr(center), sizeof(record.m_Position));
        std::memcpy(record.m_HalfExtents, glm::value_ptr(half), sizeof(record.m_HalfExtents));
        pContext->SubmitVoxelModel(record);
    }
    pContext->SetColorVolumeChanged(true);

    scene::PlaceCamera(*pContext, glm::vec3(24.0f, 14.0f, 44.0f), glm::vec3(24.0f, 2.0f, 10.0f));
    return scene::RenderFrames(*pContext);
}

// A camera inside a record's box sees the same cells as through boxes it is outside of: the box
// around the camera and the boxes facing it are drawn differently, and both must find every voxel
// and keep the nearest.
TEST(VoxelBoxes, ABoxAroundTheCameraShowsWhatBoxesFacingItShow)
{
    const scene::Image whole = DrawFromInside({{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 48.0f)}});
    // The camera's half first, as the records come nearest first.
    const scene::Image halves = DrawFromInside({{glm::vec3(0.0f, 0.0f, 24.0f), glm::vec3(48.0f, 24.0f, 48.0f)},
                                                {glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 24.0f)}});
    // Each half drawn with the camera outside it: the far half only, then the far half behind
    // a near slab the camera is outside of too.
    const scene::Image facing = DrawFromInside({{glm::vec3(0.0f, 0.0f, 40.0f), glm::vec3(48.0f, 24.0f, 42.0f)},
                                                {glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 40.0f)}});
    ASSERT_EQ(whole.m_uiWidth, scene::kWidth);
    EXPECT_LT(scene::DifferingShare(whole, halves, 4), 0.001);
    EXPECT_LT(scene::DifferingShare(whole, facing, 4), 0.001);
}

// An image without particles draws the boxes at the depth of their faces, overlapping or not, after
// those the camera is near outside of at the depth of their hits, bound from the first of them:
// split any way, the volume shows as it does through one box.
TEST(VoxelBoxes, BoxesDrawnAtTheirFacesDepthShowWhatOneBoxShows)
{
    const scene::Image whole = DrawFromInside({{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 48.0f)}});
    // An overlapping pair behind a slab the camera is half a cell in front of.
    const Box slab{glm::vec3(0.0f, 0.0f, 24.0f), glm::vec3(48.0f, 24.0f, 43.5f)};
    const Box left{glm::vec3(0.0f), glm::vec3(30.0f, 24.0f, 26.0f)};
    const Box right{glm::vec3(20.0f, 0.0f, 0.0f), glm::vec3(48.0f, 24.0f, 30.0f)};
    EXPECT_LT(scene::DifferingShare(whole, DrawFromInside({slab, left, right}), 4), 0.001);
    EXPECT_LT(scene::DifferingShare(whole, DrawFromInside({right, left, slab}), 4), 0.001);
}

// Where two boxes cover a pixel, the fragment behind the nearer hit skips its shadow ray: the
// image stays that of one box (where nothing is skipped) whichever box comes first, and after the
// window grows, where each pixel's nearest hit is kept by the new width.
TEST(VoxelBoxes, FragmentsBehindANearerHitLeaveTheImageAsItIs)
{
    const Box nearHalf{glm::vec3(0.0f, 0.0f, 24.0f), glm::vec3(48.0f, 24.0f, 48.0f)};
    const Box farHalf{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 24.0f)};
    const Box whole{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 48.0f)};
    for (const glm::uvec2 size : {glm::uvec2(0u), glm::uvec2(scene::kWidth + 160, scene::kHeight + 40)})
    {
        SCOPED_TRACE(size.x);
        const scene::Image one = DrawFromInside({whole}, size);
        EXPECT_LT(scene::DifferingShare(one, DrawFromInside({nearHalf, farHalf}, size), 4), 0.001);
        EXPECT_LT(scene::DifferingShare(one, DrawFromInside({farHalf, nearHalf}, size), 4), 0.001);
    }
}
} // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/trigonometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "TestScene.h"

namespace
{
struct Box
{
    glm::vec3 m_Lower;
    glm::vec3 m_Upper;
};

// Where the camera is, what it looks at and how far it sees.
struct View
{
    glm::vec3 m_Eye{24.0f, 14.0f, 44.0f};
    glm::vec3 m_Target{24.0f, 2.0f, 10.0f};
    float m_fFar = 500.0f;
};

// The scene's cells seen from inside the volume, drawn through the given records, in a window
// resized to the given size when it has one, with the scene's particles or none.
scene::Image DrawFromInside(const std::vector<Box>& vBoxes, glm::uvec2 windowSize = glm::uvec2(0u),
                            bool bParticles = false, const View& view = View())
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
    if (!bParticles)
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

    scene::PlaceCamera(*pContext, view.m_Eye, view.m_Target);
    CameraBlock& camera = pContext->GetCameraBlock();
    camera.m_Projection = glm::perspectiveLH_NO(glm::radians(60.0f), camera.m_fAspectRatio, 0.1f, view.m_fFar);
    camera.m_ViewProjection = camera.m_Projection * camera.m_View;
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

// The vertex stage draws a box the camera is under a cell from with its far faces at depth 0: such a
// box takes the depth of its hit. Split through the red box half a cell below the lit top the camera
// looks down at from under a cell above it, the part beyond the split must not show through the
// half cell before it: its walk starts inside that cell, which then shades itself.
TEST(VoxelBoxes, ABoxTheCameraIsUnderACellFromShowsBehindWhatLiesBeforeIt)
{
    const View view{glm::vec3(12.0f, 8.4f, 16.0f), glm::vec3(12.0f, 0.0f, 10.0f)};
    const scene::Image whole =
        DrawFromInside({{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 48.0f)}}, glm::uvec2(0u), false, view);
    const Box beyond{glm::vec3(0.0f), glm::vec3(48.0f, 7.5f, 48.0f)};
    const Box around{glm::vec3(0.0f, 7.5f, 0.0f), glm::vec3(48.0f, 24.0f, 48.0f)};
    EXPECT_LT(scene::DifferingShare(whole, DrawFromInside({beyond, around}, glm::uvec2(0u), false, view), 4), 0.001);
}

// Whether a box is drawn at the depth of its face or of its hit, nothing beyond the far plane shows.
// Images with particles draw every box at its hit's depth; the scene's particles lie beyond this
// far plane too.
TEST(VoxelBoxes, NothingBeyondTheFarPlaneShowsWhicheverDepthABoxIsDrawnAt)
{
    const std::vector<Box> whole = {{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 48.0f)}};
    const View view{View().m_Eye, View().m_Target, 10.0f};
    const scene::Image faceDepth = DrawFromInside(whole, glm::uvec2(0u), false, view);
    EXPECT_LT(scene::DifferingShare(faceDepth, DrawFromInside(whole, glm::uvec2(0u), true, view), 4), 0.001);
    // The far plane cuts into the floor: the image is not all sky or all floor.
    EXPECT_GT(scene::DifferingShare(faceDepth, DrawFromInside(whole), 4), 0.05);
}

// In an image with particles, where two boxes cover a pixel, the fragment behind the nearer hit
// skips its shadow ray: the image stays that of one box (where nothing is skipped) whichever box
// comes first, and after the window grows, where each pixel's nearest hit is kept by the new width.
TEST(VoxelBoxes, FragmentsBehindANearerHitLeaveTheImageAsItIs)
{
    const Box nearHalf{glm::vec3(0.0f, 0.0f, 24.0f), glm::vec3(48.0f, 24.0f, 48.0f)};
    const Box farHalf{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 24.0f)};
    const Box whole{glm::vec3(0.0f), glm::vec3(48.0f, 24.0f, 48.0f)};
    for (const glm::uvec2 size : {glm::uvec2(0u), glm::uvec2(scene::kWidth + 160, scene::kHeight + 40)})
    {
        SCOPED_TRACE(size.x);
        const scene::Image one = DrawFromInside({whole}, size, true);
        EXPECT_LT(scene::DifferingShare(one, DrawFromInside({nearHalf, farHalf}, size, true), 4), 0.001);
        EXPECT_LT(scene::DifferingShare(one, DrawFromInside({farHalf, nearHalf}, size, true), 4), 0.001);
    }
}

// Every image leaves its depth at the far plane for the next, and its sky where no box is, and the
// nearest-hit store is cleared for each image: an image after one seen from nearer shows what it
// shows drawn first, none of the nearer view's depths in the depth target or in the store.
TEST(VoxelBoxes, AnImageAfterANearerViewShowsWhatItShowsAlone)
{
    const View nearer{glm::vec3(24.0f, 6.0f, 22.0f), glm::vec3(24.0f, 2.0f, 10.0f)};
    auto render = [](const std::vector<View>& views) {
        Application application;
        auto pContext = scene::CreateContext(application, true);
        scene::Build(*pContext);
        std::vector<scene::Image> images;
        for (const View& view : views)
        {
            scene::PlaceCamera(*pContext, view.m_Eye, view.m_Target);
            images.push_back(scene::RenderFrames(*pContext));
        }
        return images;
    };
    const scene::Image alone = render({View()}).front();
    const std::vector<scene::Image> after = render({nearer, View()});
    ASSERT_EQ(alone.m_uiWidth, scene::kWidth);
    EXPECT_GT(scene::DifferingShare(after[0], after[1], 12), 0.2) << "the views differ";
    EXPECT_EQ(scene::DifferingShare(alone, after[1], 2), 0.0);
}
} // namespace

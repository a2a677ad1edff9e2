#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "TestScene.h"

namespace
{
// The sky the screen shows where nothing was drawn: a vertical blend between two blues.
int SkyChannel(uint32_t uiRow, uint32_t uiChannel)
{
    const float top[3] = {0.62f, 0.75f, 0.90f};
    const float bottom[3] = {0.30f, 0.45f, 0.70f};
    const float share = (static_cast<float>(uiRow) + 0.5f) / static_cast<float>(scene::kHeight);
    return static_cast<int>(std::lround((top[uiChannel] + (bottom[uiChannel] - top[uiChannel]) * share) * 255.0f));
}

// The channels of the image further than rounding from the sky dimmed by the fade.
long CountNonSkyChannels(const scene::Image& image, float fFade)
{
    long wrong = 0;
    for (uint32_t row = 0; row < scene::kHeight; ++row)
        for (uint32_t column = 0; column < scene::kWidth; ++column)
            for (uint32_t channel = 0; channel < 3; ++channel)
            {
                const int value = image.m_vPixels[(row * scene::kWidth + column) * 4 + channel];
                if (std::abs(value - static_cast<int>(std::lround(SkyChannel(row, channel) * fFade))) > 2)
                    ++wrong;
            }
    return wrong;
}

// Once the world, the sprites and the debug lines are gone, every pixel is sky again: the layers
// the screen stops reading were cleared and no stale voxel image stays on screen.
TEST(PostProcessingLayers, TheScreenReturnsToTheSkyWhenEveryLayerEmpties)
{
    Application application;
    auto pContext = scene::CreateContext(application, true);
    scene::Build(*pContext);
    const scene::Image drawn = scene::RenderFrames(*pContext);
    ASSERT_EQ(drawn.m_uiWidth, scene::kWidth);

    pContext->Clear();
    pContext->ClearSprites();
    pContext->SetParticleCount(0);
    pContext->SetColorVolumeChanged(true);
    const scene::Image empty = scene::RenderFrames(*pContext);
    ASSERT_EQ(empty.m_uiWidth, scene::kWidth);
    EXPECT_EQ(CountNonSkyChannels(empty, 1.0f), 0);
    EXPECT_GT(scene::DifferingShare(drawn, empty, 12), 0.3) << "the scene covered much of the sky before";
}

// Frames with nothing to draw present the sky their back buffer already holds; a new fade, or a
// layer that appears, still reaches both buffers.
TEST(PostProcessingLayers, AKeptSkyFollowsTheFadeAndGivesWayToALayer)
{
    Application application;
    auto pContext = scene::CreateContext(application, false);
    pContext->SetFade(1.0f);
    ASSERT_EQ(CountNonSkyChannels(scene::RenderFrames(*pContext), 1.0f), 0);
    pContext->SetFade(0.5f);
    for (int frame = 0; frame < 2; ++frame)
        EXPECT_EQ(CountNonSkyChannels(scene::RenderFrames(*pContext), 0.5f), 0) << frame;
    pContext->SetFade(1.0f);
    scene::Build(*pContext);
    const scene::Image drawn = scene::RenderFrames(*pContext);
    EXPECT_GT(CountNonSkyChannels(drawn, 1.0f), 0) << "the scene is drawn over the kept sky";
}

// A voxel image of the screen's size is read as it is and one at half the resolution is filtered up
// to the screen: both show the same scene, but for the edges of things.
TEST(PostProcessingLayers, AHalfResolutionVoxelImageShowsWhatAFullOneShows)
{
    scene::Image images[2];
    const float scales[2] = {1.0f, 0.5f};
    for (int index = 0; index < 2; ++index)
    {
        Application application;
        application.GetSettings().SetResolutionScale(scales[index]);
        auto pContext = scene::CreateContext(application, true);
        scene::Build(*pContext);
        images[index] = scene::RenderFrames(*pContext);
        ASSERT_EQ(images[index].m_uiWidth, scene::kWidth) << scales[index];
    }
    EXPECT_LT(scene::DifferingShare(images[0], images[1], 40), 0.1);
    EXPECT_GT(CountNonSkyChannels(images[1], 1.0f), 0) << "the scene is drawn";
}
// A voxel image alone at the screen's size and undimmed goes to the screen as it stands, without a
// draw: it holds the sky behind its voxels, so it is what composing it shows.
TEST(PostProcessingLayers, AVoxelImageShownAloneIsWhatComposingItShows)
{
    scene::Image images[2];
    // Dimmed ever so little, the image is composed by a draw.
    const float fades[2] = {1.0f, 0.999f};
    for (int index = 0; index < 2; ++index)
    {
        Application application;
        auto pContext = scene::CreateContext(application, true);
        scene::Build(*pContext);
        pContext->ClearSprites();
        pContext->SetDebugLinesEnabled(false);
        pContext->SetFade(fades[index]);
        images[index] = scene::RenderFrames(*pContext);
        ASSERT_EQ(images[index].m_uiWidth, scene::kWidth) << fades[index];
    }
    EXPECT_EQ(scene::DifferingShare(images[0], images[1], 2), 0.0);
    EXPECT_GT(CountNonSkyChannels(images[0], 1.0f), 0) << "the scene is drawn";
}
} // namespace

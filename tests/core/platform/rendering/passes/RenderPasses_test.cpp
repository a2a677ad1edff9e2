#include <gtest/gtest.h>

#include "TestScene.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/passes/VoxelPass.h"

#include <cstring>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace
{
// A screen-space sprite anchored at the top left, its texture scaled by the factor, drawn this frame.
void SubmitScreenSprite(DX12RenderContext& context, uint32_t uiSlot, const glm::vec2& offset, float fScale,
                        float fTextureSize, const glm::vec4& color = glm::vec4(1.0f))
{
    SpriteRecord record;
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(offset, 0.0f)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(fScale, fScale, 1.0f));
    std::memcpy(record.m_ModelMatrix, glm::value_ptr(model), sizeof(record.m_ModelMatrix));
    record.m_uiTextureSlot = uiSlot;
    std::memcpy(record.m_Color, glm::value_ptr(color), sizeof(record.m_Color));
    record.m_TextureSize[0] = fTextureSize;
    record.m_TextureSize[1] = fTextureSize;
    record.m_uiAlignment = 1;
    record.m_uiScreenAlignment = 1;
    record.m_uiUseScreenSpace = 1;
    context.SubmitSprite(record);
}

// The scene with and without shadows: each image matches its reference, and the two differ where
// the shadows fall (and only there: the shadowed image is darker, never lighter).
TEST(RenderPasses, SceneMatchesItsReferencesWithAndWithoutShadows)
{
    scene::Image images[2];
    for (int shadows = 0; shadows < 2; ++shadows)
    {
        Application application;
        auto pContext = scene::CreateContext(application, shadows == 1);
        scene::Build(*pContext);
        images[shadows] = scene::RenderFrames(*pContext);
        ASSERT_EQ(images[shadows].m_uiWidth, scene::kWidth);
        EXPECT_EQ(scene::MatchReference(images[shadows], shadows ? "scene.png" : "scene-shadowless.png"), "");
    }
    const double share = scene::DifferingShare(images[0], images[1], 12);
    EXPECT_GT(share, 0.01) << "the shadows change part of the image";
    EXPECT_LT(share, 0.5) << "and leave the rest";
    long lighter = 0;
    for (size_t index = 0; index < images[0].m_vPixels.size(); ++index)
        if (index % 4 != 3 && images[1].m_vPixels[index] > images[0].m_vPixels[index] + 2)
            ++lighter;
    EXPECT_EQ(lighter, 0);
}

// The passes' bindings as the shaders expect them, by name.
TEST(RenderPasses, RootParametersAreNumberedInOrderOfFirstUse)
{
    Application application;
    auto pContext = scene::CreateContext(application, true);
    struct Expected
    {
        const char* m_pPass;
        std::vector<std::string> m_vNames;
    };
    const Expected table[] = {
        {"Particles", {"Camera Data", "Particle Mapper"}},
        {"Voxel",
         {"Camera Data", "AABB Data", "Voxel Data Mapper", "Brick Occupancy", "Particles 0 0", "Unbounded Resource 0"}},
        {"Debug Renderer", {"Camera Data", "Debug Lines"}},
        {"UI Renderer", {"Camera Data", "Sprite Data", "Unbounded Resource 0"}},
        {"Post Processing", {"Camera Data", "Voxel 0 1", "UI Renderer 0 0", "Debug Renderer 0 0"}},
    };
    for (const Expected& expected : table)
    {
        auto* pPass = static_cast<DXRenderPass*>(pContext->GetPass(expected.m_pPass));
        ASSERT_NE(pPass, nullptr) << expected.m_pPass;
        for (size_t index = 0; index < expected.m_vNames.size(); ++index)
            EXPECT_EQ(pPass->GetRootParameterIndex(expected.m_vNames[index]), static_cast<int32_t>(index))
                << expected.m_pPass << ": " << expected.m_vNames[index];
        EXPECT_NE(pPass->GetPipelineState(), nullptr) << expected.m_pPass;
    }
    // The voxel pass's slots in the shared model heap: both copies of the volume, the brick
    // occupancy, then the particle target, from slot 0 on, where its unbounded table starts.
    auto* pVoxel = static_cast<DXRenderPass*>(pContext->GetPass("Voxel"));
    EXPECT_EQ(pVoxel->GetAllocatedSlots(), (std::vector<uint32_t>{0, 1, 2, 3}));
}

// A pass that stops having something to draw clears its targets once, still hands them back to
// the shader-resource state, and then stays idle.
TEST(RenderPasses, APassThatRunsOutOfWorkClearsOnceAndTransitionsBack)
{
    Application application;
    auto pContext = scene::CreateContext(application, false);
    scene::Build(*pContext);
    scene::RenderFrames(*pContext);
    RenderPass* pDebug = pContext->GetPass("Debug Renderer");
    EXPECT_TRUE(pDebug->HasDrawn());
    pContext->Clear();
    pContext->Present();
    pContext->WaitForGPU();
    EXPECT_FALSE(pDebug->HasDrawn());
    EXPECT_FALSE(pDebug->NeedsEnd());
    EXPECT_EQ(AsDXView(pDebug->GetRenderTarget(0))->GetState(), dx::kStatePixelShaderResource);
    pContext->Present();
    pContext->WaitForGPU();
    EXPECT_FALSE(pDebug->HasDrawn());
}

// A resize rebuilds the targets of every screen-sized pass at the new size, scaled passes included.
TEST(RenderPasses, ResizeResizesScreenSizedTargets)
{
    Application application;
    application.GetSettings().SetResolutionScale(0.5f);
    auto pContext = scene::CreateContext(application, false);
    EXPECT_EQ(pContext->GetPass("Voxel")->GetSize(), glm::uvec2(scene::kWidth / 2, scene::kHeight / 2));
    ASSERT_TRUE(pContext->Resize(200, 100));
    EXPECT_EQ(pContext->GetPass("Voxel")->GetRenderTarget(0)->GetWidth(), 100u);
    EXPECT_EQ(pContext->GetPass("Particles")->GetRenderTarget(0)->GetHeight(), 50u);
    EXPECT_EQ(pContext->GetPass("UI Renderer")->GetRenderTarget(0)->GetWidth(), 200u);
    // The voxel pass keeps a word a pixel of the new image, not of the old one: its shader indexes
    // them by pixel.
    const uint32_t nearestHits =
        static_cast<VoxelPass*>(pContext->GetPass("Voxel"))->GetNearestHits()->GetInstanceCount();
    EXPECT_GE(nearestHits, 100u * 50u);
    EXPECT_LT(nearestHits, 2u * 100u * 50u);
    EXPECT_TRUE(pContext->Present());

    // A store of more words than an upload page holds (a large window) gets a page of its own.
    ASSERT_TRUE(pContext->Resize(7680, 4320));
    EXPECT_GE(static_cast<VoxelPass*>(pContext->GetPass("Voxel"))->GetNearestHits()->GetInstanceCount(), 3840u * 2160u);
    EXPECT_TRUE(pContext->Present());
}

// Three sprites side by side, each with its own copy of one patterned texture: every texture slot
// is filtered as the first one is, not shown in the colour of its first texel.
TEST(RenderPasses, EverySpriteTextureSlotIsFilteredAlike)
{
    Application application;
    auto pContext = scene::CreateContext(application, true);
    uint8_t pixels[4 * 4 * 4];
    for (uint32_t index = 0; index < 16; ++index)
    {
        const uint8_t level = ((index % 4) + (index / 4)) % 2 == 0 ? 250 : 40;
        const uint8_t texel[4] = {level, level, static_cast<uint8_t>(index * 16), 255};
        std::memcpy(pixels + index * 4, texel, 4);
    }
    auto* pTextures = static_cast<DXTextureManager*>(pContext->GetTextureManager());
    constexpr int kSpacing = 40;
    for (int sprite = 0; sprite < 3; ++sprite)
        SubmitScreenSprite(*pContext, pTextures->CreateTexture(pContext->GetEngine("Texture"), "Pattern", pixels, 4, 4),
                           {8.0f + kSpacing * sprite, -8.0f}, 6.0f, 4.0f);
    pContext->SetFade(1.0f);
    const scene::Image image = scene::RenderFrames(*pContext);
    // The sprites cover 24 x 24 pixels from (8, 8) on.
    auto pixel = [&image](int x, int y) { return image.m_vPixels.data() + (y * image.m_uiWidth + x) * 4; };
    for (int sprite = 1; sprite < 3; ++sprite)
        for (int y = 8; y < 32; ++y)
            for (int x = 8; x < 32; ++x)
                ASSERT_EQ(std::memcmp(pixel(x, y), pixel(x + kSpacing * sprite, y), 3), 0)
                    << "sprite " << sprite << " at " << x << ", " << y;
    EXPECT_NE(std::memcmp(pixel(9, 9), pixel(17, 9), 3), 0) << "the first sprite shows its pattern";
}

// A white texture tinted half-transparent red over the sky: the screen shows an even mix of the two,
// neither darker nor lighter.
TEST(RenderPasses, AHalfTransparentSpriteShowsAnEvenMixWithWhatIsBehindIt)
{
    Application application;
    auto pContext = scene::CreateContext(application, true);
    const uint8_t white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    auto* pTextures = static_cast<DXTextureManager*>(pContext->GetTextureManager());
    SubmitScreenSprite(*pContext, pTextures->CreateTexture(pContext->GetEngine("Texture"), "White", white, 2, 2),
                       {8.0f, -8.0f}, 12.0f, 2.0f, {1.0f, 0.0f, 0.0f, 0.5f});
    pContext->SetFade(1.0f);
    const scene::Image image = scene::RenderFrames(*pContext);
    // The sprite covers 24 x 24 pixels from (8, 8) on; the sky's colour changes only from row to row.
    const uint8_t* pShown = image.m_vPixels.data() + (20 * image.m_uiWidth + 20) * 4;
    const uint8_t* pSky = image.m_vPixels.data() + (20 * image.m_uiWidth + 60) * 4;
    const int expected[3] = {(pSky[0] + 255) / 2, pSky[1] / 2, pSky[2] / 2};
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pShown[channel], expected[channel], 2) << "channel " << channel;
}
} // namespace

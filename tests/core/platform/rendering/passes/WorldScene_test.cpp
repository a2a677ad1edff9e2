// A small world drawn through the render system and the real passes: a tiled floor, two static
// models, an animated model over three of its frames, sprites at several anchors and layers and a
// text window. Each image is compared with its checked-in reference (KM_UPDATE_REFERENCES=1 rewrites
// them).
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "WorldSceneFixture.h"
#include "core/ecs/components/TextRenderer.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/components/VoxRenderer.h"
#include "resources/VoxFileBuilder.h"

namespace
{
using scene::Checker;
using scene::Pack;

// A solid box of file size (x, depth, height) in one palette colour.
Bytes BoxFrame(uint32_t x, uint32_t depth, uint32_t height, uint8_t colour)
{
    std::vector<VoxVoxel> voxels;
    for (uint8_t k = 0; k < height; ++k)
        for (uint8_t j = 0; j < depth; ++j)
            for (uint8_t i = 0; i < x; ++i)
                voxels.push_back({i, j, k, colour});
    return Concat({SizeChunk(x, depth, height), VoxelChunk(voxels)});
}

Bytes WithPalette(const Bytes& frames)
{
    std::array<uint32_t, 256> palette{};
    palette[0] = Pack(200, 60, 50);
    palette[1] = Pack(230, 200, 70);
    palette[2] = Pack(60, 90, 210);
    return VoxFile(Concat({frames, PaletteChunk(palette)}));
}

class WorldSceneTest : public scene::WorldSceneFixture
{
protected:
    void SetUp() override
    {
        scene::WorldSceneFixture::SetUp();
        m_pContext->m_mImages["Light.png"] = Checker(4, Pack(250, 250, 250, 220), Pack(40, 40, 120, 220));
        m_pContext->m_mImages["Red.png"] = Checker(2, Pack(230, 40, 40), Pack(160, 20, 20));
        m_pContext->m_mImages["Blue.png"] = Checker(2, Pack(40, 80, 230), Pack(20, 40, 160));
        m_Application.m_Files.SetFile("Crate.vox", WithPalette(BoxFrame(8, 8, 6, 1)));
        m_Application.m_Files.SetFile("Pillar.vox", WithPalette(BoxFrame(4, 4, 14, 2)));
        m_Application.m_Files.SetFile("Grow.anim.vox", WithPalette(Concat({BoxFrame(6, 4, 2, 3), BoxFrame(6, 4, 4, 3),
                                                                           BoxFrame(6, 4, 6, 3), BoxFrame(6, 4, 8, 3)})));
    }

    void Populate()
    {
        AddMainCamera();

        AddEntity({12.0f, 4.0f, 14.0f}, true)->AddComponent<VoxRenderer>()->SetFile("Crate.vox");
        AddEntity({32.0f, 8.0f, 10.0f}, true)->AddComponent<VoxRenderer>()->SetFile("Pillar.vox");
        Entity* pGrowing = AddEntity({30.0f, 2.0f, 28.0f});
        pGrowing->AddComponent<VoxRenderer>();
        pGrowing->AddComponent<VoxAnimator>()->SetAnimations({"Grow.anim.vox"});

        // The red square is registered first but lies on the higher layer, so it covers the blue one
        // drawn at the same place and depth.
        AddSprite("Red.png", {20.0f, -20.0f, 0.0f}, 16.0f, RA_TOP_LEFT, 2);
        AddSprite("Blue.png", {30.0f, -30.0f, 0.0f}, 16.0f, RA_TOP_LEFT, -3);
        AddSprite("Light.png", {-8.0f, -8.0f, 0.0f}, 6.0f, RA_TOP_RIGHT, 0);
        AddSprite("Light.png", {-8.0f, 8.0f, 0.0f}, 4.0f, RA_BOTTOM_RIGHT, 0);
        Entity* pLabel = AddEntity({0.0f, -20.0f, 0.0f});
        auto* pText = pLabel->AddComponent<TextRenderer>();
        pText->m_sText = "Score 100%";
        pText->m_uiAlignment = RA_TOP_CENTER;
        pText->m_uiScreenAlignment = RA_TOP_CENTER;
        pText->m_Color = VColor(255, 240, 120, 255);
    }
};

TEST_F(WorldSceneTest, TheWorldIsDrawnAndItsAnimationAdvances)
{
    Populate();
    // The screen fades in over the first second; the animation changes frame every sixth step.
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    const char* const names[] = {"world-frame-a.png", "world-frame-b.png", "world-frame-c.png"};
    std::vector<scene::Image> vImages;
    for (const char* pName : names)
    {
        for (int frame = 0; frame < 6; ++frame)
            Frame();
        vImages.push_back(ReadBack());
        EXPECT_EQ(scene::MatchReference(vImages.back(), pName), "");
    }
    EXPECT_GT(scene::DifferingShare(vImages[0], vImages[1], 12), 0.0) << "the animated model changed";
    EXPECT_GT(scene::DifferingShare(vImages[1], vImages[2], 12), 0.0);
}
} // namespace

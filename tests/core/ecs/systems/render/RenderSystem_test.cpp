/*
 * Checks what the render system writes for the floor, the sorted model records and the screen
 * fade, and how text and sprite components place and scale themselves. The floor, fade and text
 * tests share a world fixture and drive it directly through UpdateFloor, RenderStep, FixedTick or
 * a hand-made ImGui frame, then read the results back from the render context, the grid or ImGui's
 * windows. The fade value lives in the render context, which is why it also shows in the alpha of
 * drawn text.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include "RenderTestSupport.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/TextRenderer.h"
#include "core/platform/imgui/ImguiSystem.h"

namespace
{
// Packed with red in the lowest byte and alpha in the highest.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class FloorTest : public RenderTest
{
protected:
    FloorTest() : RenderTest(glm::uvec3(4, 4, 4)) {}
};

TEST_F(FloorTest, TheGroundImageTilesWithItsBottomRowAtTheNearEdge)
{
    // Rows top to bottom: red green / blue white.
    m_Application.Context().m_mImages["Ground.png"] = {{2, 2}, {kRed, kGreen, kBlue, kWhite}};
    System().UpdateFloor("Ground.png");
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
        {
            // Row z 0 takes the image's bottom row and the pattern repeats every two cells, so (1,
            // 0, 0) is white and (0, 0, 3) is red.
            const uint32_t expected = (z % 2 == 0) ? (x % 2 == 0 ? kBlue : kWhite) : (x % 2 == 0 ? kRed : kGreen);
            EXPECT_EQ(Cell(x, 0, z), expected) << x << "," << z;
            const Voxel* pVoxel = Grid().GetVoxel(glm::ivec3(x, 0, z));
            EXPECT_TRUE(pVoxel->IsActive());
            EXPECT_EQ(pVoxel->GetColor(), expected);
        }
    // An image that cannot be found gives the plain colour in both the volume and the grid. Cell
    // (3, 0, 3) was green before, so the check sees a real overwrite.
    System().UpdateFloor("Missing.png");
    EXPECT_EQ(Cell(3, 0, 3), RenderSystem::kPlainFloorColor);
    EXPECT_EQ(Grid().GetVoxel(glm::ivec3(3, 0, 3))->GetColor(), RenderSystem::kPlainFloorColor);
}

TEST_F(FloorTest, TheFloorRecordComesAfterTheModelsSortedNearestFirst)
{
    WriteModel("One.vox", {{{0, 0, 0, 1}}}, {1, 1, 1});
    AddRenderer("One.vox", {3.0f, 2.0f, 3.0f});
    AddRenderer("One.vox", {1.0f, 2.0f, 1.0f});
    // Distances are measured from this block, so no camera entity is needed. The nearer model is
    // added second, which means insertion order alone would fail.
    m_Application.Context().GetCameraBlock().m_CameraPosition = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    RenderStep();
    const std::vector<VoxelModelRecord>& vModels = m_Application.Context().GetVoxelModels();
    ASSERT_EQ(vModels.size(), 3u);
    EXPECT_LT(vModels[0].m_fCameraDistance, vModels[1].m_fCameraDistance);
    EXPECT_EQ(vModels[0].m_Position[0], 1.0f);
    EXPECT_EQ(vModels[2].m_uiModelHandle, 0u);
    EXPECT_EQ(vModels[2].m_HalfExtents[1], 2.5f);
    ASSERT_EQ(m_Application.Context().GetVolumeUpdates().size(), 1u);
    // One update covers the whole volume: 64 cells of 4 bytes, 256 in all.
    EXPECT_EQ(m_Application.Context().GetVolumeUpdates()[0].m_uiLength, 4u * 4u * 4u * 4u);
}

class FadeTest : public RenderTest
{
};

TEST_F(FadeTest, TheFadeRunsByTheFixedStepOverItsDuration)
{
    RenderContext& context = m_Application.Context();
    context.SetFade(0.0f);
    for (const float duration : {0.0f, -1.0f})
    {
        System().SetFadeDuration(duration);
        EXPECT_EQ(context.GetFadeDuration(), 1.0f);
    }
    System().SetFadeDuration(0.5f);
    for (int step = 0; step < 30; ++step)
        System().FixedTick(m_Timer);
    EXPECT_NEAR(context.GetFade(), 1.0f, 1e-4f);
    System().m_bFadeOut = true;
    // Thirty steps of a sixtieth make up the half second; the extra one absorbs rounding, so that
    // the fade is clamped to exactly zero.
    for (int step = 0; step < 31; ++step)
        System().FixedTick(m_Timer);
    EXPECT_TRUE(System().IsFadedOut());
    EXPECT_EQ(context.GetFade(), 0.0f);
}

class TextTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ImguiSystem::CreateContext(nullptr);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        unsigned char* pPixels = nullptr;
        int width = 0;
        int height = 0;
        // Asking for the pixels builds the font atlas, which NewFrame requires when no renderer
        // backend does it; the returned values are not used.
        io.Fonts->GetTexDataAsRGBA32(&pPixels, &width, &height);
    }
    void TearDown() override { ImguiSystem::DestroyContext(); }

    TextRenderer* AddText(const std::string& sText, const glm::vec3& position)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        auto* pText = pEntity->AddComponent<TextRenderer>();
        pText->m_sText = sText;
        m_World.AddEntity(pEntity);
        m_World.PreTick();
        return pText;
    }

    void Frame()
    {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        // The text components submit their windows during PostTick, so it has to run between
        // NewFrame and Render.
        ImGui::NewFrame();
        m_World.PostTick(1.0f / 60.0f);
        ImGui::Render();
    }
};

TEST_F(TextTest, WindowsArePlacedByTheirAnchorsAndFadeWithTheScreen)
{
    m_Application.Context().SetFade(0.5f);
    AddText("", {0.0f, 0.0f, 0.0f});
    TextRenderer* pText = AddText("100% sure", {100.0f, 50.0f, 0.0f});
    pText->m_uiScreenAlignment = RA_BOTTOM_LEFT;
    pText->m_uiAlignment = RA_CENTERED;
    Frame();
    // A window that sizes itself to its content knows its size only after one frame, so the
    // centred position is right from the second on.
    Frame();
    ImGuiWindow* pWindow = ImGui::FindWindowByName("Text Renderer 0");
    ASSERT_NE(pWindow, nullptr) << "an empty text uses no window number";
    EXPECT_EQ(ImGui::FindWindowByName("Text Renderer 1"), nullptr);
    ASSERT_GT(pWindow->Size.x, 0.0f);
    EXPECT_FLOAT_EQ(pWindow->Pos.x, std::floor(100.0f - 0.5f * pWindow->Size.x));
    // The bottom anchor counts upwards from the screen's lower edge, and half the height centres
    // the window on that point; ImGui keeps window positions on whole pixels.
    EXPECT_FLOAT_EQ(pWindow->Pos.y, std::floor(720.0f - 50.0f - 0.5f * pWindow->Size.y));
    // "%" is drawn as it stands: nine glyphs, one quad each.
    ASSERT_FALSE(pWindow->DrawList->VtxBuffer.empty());
    // Eight visible characters with four vertices each make 32. Used as a format string, the text
    // would lose its "% s" to a conversion.
    EXPECT_EQ(pWindow->DrawList->VtxBuffer.Size, 8 * 4) << "the blank draws nothing";
    // Half of 255 is 127.5, which rounds to 128.
    EXPECT_EQ(pWindow->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT, 128u) << "alpha halved by the fade";
}

TEST(SpriteRendererTest, TheRenderLayerIsClampedAndScreenScaleNeedsBothFlags)
{
    RenderApplication application;
    RenderWorld world(&application);
    world.Build(glm::uvec3(4, 4, 4));
    auto* pEntity = new Entity(&world);
    auto* pSprite = pEntity->AddComponent<SpriteRenderer>();
    world.AddEntity(pEntity);
    world.PreTick();
    for (const auto& [given, stored] : {std::pair{20000, 9999}, {-20000, -9999}, {-3, -3}})
    {
        pSprite->SetRenderLayer(given);
        EXPECT_EQ(pSprite->GetRenderLayer(), stored);
    }
    // The scale is relative to 1280 by 720: 640 / 1280 = 0.5 and 1440 / 720 = 2. It stays at one
    // until both flags are set.
    application.Context().Resize(640, 1440);
    EXPECT_EQ(pSprite->GetScreenScale(), glm::vec2(1.0f));
    pSprite->m_bUseScreenSpace = true;
    EXPECT_EQ(pSprite->GetScreenScale(), glm::vec2(1.0f));
    pSprite->m_bScaleWithScreen = true;
    EXPECT_EQ(pSprite->GetScreenScale(), glm::vec2(0.5f, 2.0f));
}
} // namespace

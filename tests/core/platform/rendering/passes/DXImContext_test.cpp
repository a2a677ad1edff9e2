/*
 * Drives the ImGui back end through real frames of the test scene and checks what reaches the back
 * buffer. Each frame starts with the ImGui system's update, which is also where the back end makes
 * its device objects, then takes ImGui draw calls and finishes with the render context's Present.
 * The fixture shares one application, render context and back end among the steps of a test.
 * Waiting for the GPU after Present comes before any image is read or any object is torn down. The
 * projection test stands apart and needs no device.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include "TestScene.h"
#include "core/platform/imgui/ImguiSystem.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/DXImContext.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "standins/d3d12/Readback.h"

namespace
{
// The scene's render context with an ImGui context and the back end installed where the frame
// sequence finds it.
struct ImFixture : ::testing::Test
{
    void SetUp() override
    {
        m_pContext = scene::CreateContext(m_Application, true);
        ASSERT_TRUE(ImguiSystem::CreateContext(nullptr));
        m_pImContext = new DXImContext(m_pContext.get());
        m_Application.GetImguiSystem().SetRenderBackEnd(m_pImContext);
        m_Application.GetImguiSystem().SetRenderContext(m_pContext.get());
    }
    void TearDown() override
    {
        // The ImGui system holds raw pointers to both objects, so they are taken out first. The
        // GPU must then be idle before the back end is deleted, and the render context goes last
        // because the back end was built on it.
        m_Application.GetImguiSystem().SetRenderBackEnd(nullptr);
        m_Application.GetImguiSystem().SetRenderContext(nullptr);
        m_pContext->WaitForGPU();
        delete m_pImContext;
        ImguiSystem::DestroyContext();
        m_pContext.reset();
    }
    // The engine's frame start: the back end's new frame, then ImGui's.
    void BeginFrame()
    {
        // ImGui insists on a positive time step after its first frame; a fixed one also keeps the
        // frames repeatable.
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        m_Application.GetImguiSystem().Update();
    }
    void DrawWindow()
    {
        // Position and size are fixed because the window is compared with a reference image.
        ImGui::SetNextWindowPos(ImVec2(250.0f, 150.0f));
        ImGui::SetNextWindowSize(ImVec2(200.0f, 90.0f));
        ImGui::Begin("Inspector");
        ImGui::Text("Voxel images: %u", 42u);
        ImGui::Button("Play");
        ImGui::End();
    }

    Application m_Application;
    std::unique_ptr<DX12RenderContext> m_pContext;
    // Owned by the fixture: made in SetUp and deleted in TearDown, while the ImGui system only
    // borrows it.
    DXImContext* m_pImContext = nullptr;
};

TEST_F(ImFixture, AWindowIsDrawnOverTheFrameAndTheDeviceObjectsAreMadeOnce)
{
    scene::Build(*m_pContext);
    uint64_t font = 0;
    scene::Image image;
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginFrame();
        ASSERT_TRUE(m_pImContext->HasDeviceObjects());
        if (frame == 0)
            font = m_pImContext->GetFontTextureHandle();
        EXPECT_EQ(m_pImContext->GetFontTextureHandle(), font) << "later frames reuse the font";
        DrawWindow();
        // Read before Present, which moves on to the next back buffer; the readback below needs
        // the one this frame was drawn to.
        const uint32_t last = m_pContext->GetBackBufferIndex();
        ASSERT_TRUE(m_pContext->Present());
        m_pContext->WaitForGPU();
        if (frame == 2)
        {
            image.m_uiWidth = scene::kWidth;
            image.m_uiHeight = scene::kHeight;
            dx::ReadbackTexture(m_pContext->GetDevice(), m_pContext->GetEngine("Direct")->GetQueue(),
                                m_pContext->GetBackBuffer(last), image.m_vPixels);
        }
    }
    auto* pTextures = static_cast<DXTextureManager*>(m_pContext->GetTextureManager());
    const uint64_t start = pTextures->GetHeap()->GetGpuHandle(0).m_uiPtr;
    // A handle is the heap's start plus slot times increment, so the division recovers the slot:
    // an offset of 96 with an increment of 32 would be slot 3.
    const uint32_t slot = static_cast<uint32_t>((font - start) / pTextures->GetHeap()->GetIncrement());
    ASSERT_NE(pTextures->GetView(slot), nullptr);
    EXPECT_EQ(pTextures->GetView(slot)->GetName(), "ImGui Font");
    EXPECT_EQ(reinterpret_cast<uint64_t>(ImGui::GetIO().Fonts->TexID), font);
    EXPECT_EQ(scene::MatchReference(image, "imgui.png"), "");
    // The reference compares colour only; the UI must also keep the back buffer opaque.
    size_t seeThrough = 0;
    // Pixels are four bytes with alpha last, so the walk visits bytes 3, 7, 11 and so on.
    for (size_t pixel = 3; pixel < image.m_vPixels.size(); pixel += 4)
        seeThrough += image.m_vPixels[pixel] != 255;
    EXPECT_EQ(seeThrough, 0u);
}

TEST_F(ImFixture, BuffersGrowWithHeadroomPerFrameResource)
{
    // Frames alternate between two sets of buffers: frames 0 and 2 use set 0, frame 1 uses set 1.
    // Only set 1 sees the 1600 rectangles, at four vertices each 6400 in all.
    for (int frame = 0; frame < 3; ++frame)
    {
        BeginFrame();
        // The second frame draws more vertices than the initial buffers hold.
        if (frame == 1)
            for (int rect = 0; rect < 1600; ++rect)
                ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(2, 2), 0xff00ffffu);
        m_pContext->Present();
        m_pContext->WaitForGPU();
        // ImGui's draw data stays valid only until the next new frame, so the count is taken
        // within the loop.
        const uint32_t vertices = static_cast<uint32_t>(ImGui::GetDrawData()->TotalVtxCount);
        if (frame == 1)
        {
            // Without this the growth check would prove nothing, as the initial buffer might have
            // been large enough.
            ASSERT_GT(vertices, DXImContext::kVertexHeadroom);
            EXPECT_EQ(m_pImContext->GetVertexBufferSize(1), vertices + DXImContext::kVertexHeadroom);
        }
    }
    EXPECT_EQ(m_pImContext->GetVertexBufferSize(0), DXImContext::kVertexHeadroom) << "the other one keeps its size";
    EXPECT_EQ(m_pImContext->GetIndexBufferSize(0), DXImContext::kIndexHeadroom);
}

TEST_F(ImFixture, AMissingShaderIsReportedEveryFrameAndNothingIsDrawn)
{
    m_Application.GetSettings().m_sEngineAssetsPath = "NoSuchFolder";
    for (int frame = 0; frame < 2; ++frame)
    {
        // Capturing starts before the frame does, since the shader is compiled during the update,
        // and ends before the next round because only one capture may run at a time.
        testing::internal::CaptureStdout();
        BeginFrame();
        DrawWindow();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("Failed compiling vertex shader "), std::string::npos) << output;
        EXPECT_FALSE(m_pImContext->HasDeviceObjects());
        EXPECT_TRUE(m_pContext->Present());
        m_pContext->WaitForGPU();
    }
    // With the folder back in place, the next frame start has to recover without a new back end.
    m_Application.GetSettings().m_sEngineAssetsPath = "Engine/Assets";
    BeginFrame();
    EXPECT_TRUE(m_pImContext->HasDeviceObjects()) << "tried again and made";
    m_pContext->Present();
}

TEST(DXImContextProjection, MapsTheDisplayRectangleToClipSpace)
{
    float projection[16];
    DXImContext::BuildProjection(10.0f, 20.0f, 100.0f, 50.0f, projection);
    // The scales are 2 / 100 and -2 / 50, the offsets -(2 * 10 + 100) / 100 = -1.2 and (2 * 20 +
    // 50) / 50 = 1.8. The left edge x = 10 gives 0.2 - 1.2 = -1 and the top edge y = 20 gives -0.8
    // + 1.8 = 1, so y is flipped.
    const float expected[16] = {0.02f, 0, 0, 0, 0, -0.04f, 0, 0, 0, 0, 0.5f, 0, -1.2f, 1.8f, 0.5f, 1.0f};
    for (int index = 0; index < 16; ++index)
        EXPECT_NEAR(projection[index], expected[index], 1e-5f) << index;
}
} // namespace

// A small world drawn through the render system and the real passes: a tiled floor, two static
// models, an animated model over three of its frames, sprites at several anchors and layers and a
// text window. Each image is compared with its checked-in reference (KM_UPDATE_REFERENCES=1 rewrites
// them).
#include <map>
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>
#include <imgui.h>

#include "support/GridChunks.h"
#include "TestScene.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/TextRenderer.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/imgui/ImguiSystem.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/DXImContext.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "standins/d3d12/Readback.h"
#include "resources/VoxFileBuilder.h"
#include "support/FixedStepTimer.h"
#include "support/InMemoryFileSystem.h"

namespace
{
constexpr glm::uvec3 kGrid{48, 24, 48};

using Pixels = std::pair<glm::uvec2, std::vector<uint32_t>>;

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

Pixels Checker(uint32_t size, uint32_t light, uint32_t dark)
{
    Pixels image{{size, size}, {}};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            image.second.push_back(((x + y) % 2 == 0) ? light : dark);
    return image;
}

// Images come from memory: the floor through LoadTexture, the sprites through UploadTexture.
class MemoryTextureContext final : public DX12RenderContext
{
public:
    using DX12RenderContext::DX12RenderContext;
    ImageRecord* LoadTexture(const std::string& sPath) override
    {
        auto* pImage = new ImageRecord;
        auto found = m_mImages.find(sPath);
        if (found == m_mImages.end())
            return pImage;
        pImage->m_uiWidth = found->second.first.x;
        pImage->m_uiHeight = found->second.first.y;
        pImage->m_pPixels = new uint8_t[found->second.second.size() * 4];
        std::memcpy(pImage->m_pPixels, found->second.second.data(), found->second.second.size() * 4);
        return pImage;
    }
    void UploadTexture(TextureGpuBinding* pTexture) override
    {
        auto found = m_mImages.find(pTexture->m_sPath);
        if (found == m_mImages.end())
            return;
        auto* pTextures = static_cast<DXTextureManager*>(GetTextureManager());
        const glm::uvec2 size = found->second.first;
        const uint32_t slot = pTextures->CreateTexture(GetEngine("Texture"), pTexture->m_sPath,
                                                       reinterpret_cast<const uint8_t*>(found->second.second.data()),
                                                       size.x, size.y);
        pTexture->m_uiTextureSlot = slot;
        pTexture->m_pView = pTextures->GetView(slot);
        pTexture->m_pGpuHandle = std::make_unique<uint64_t>(pTextures->GetHeap()->GetGpuHandle(slot).m_uiPtr);
        pTexture->m_uiWidth = size.x;
        pTexture->m_uiHeight = size.y;
        pTexture->m_bLoaded = true;
    }
    std::map<std::string, Pixels> m_mImages;
};

class SceneApplication : public Application
{
public:
    SceneApplication() { UseFileSystem(&m_Files); }
    ~SceneApplication() override
    {
        GetResourceManager().DeleteAllCaches();
        m_pRenderContext = nullptr;
        UseFileSystem(nullptr);
    }
    void SetRenderContext(RenderContext* pContext) { m_pRenderContext = pContext; }
    InMemoryFileSystem m_Files;
};

class SceneWorld : public World
{
public:
    using World::World;
    void Build()
    {
        m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(kGrid), 1, 64, kGrid);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        m_vSystems.push_back(m_pPhysicsSystem);
        m_sGroundTexture = "Ground.png";
        m_pRenderSystem = new RenderSystem(this);
        m_pRenderSystem->Initialize();
    }
};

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

class WorldSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Settings& settings = m_Application.GetSettings();
        settings.m_InitialWindowSize = {scene::kWidth, scene::kHeight};
        settings.SetShadowsEnabled(true);
        settings.SetVSyncEnabled(false);
        m_pContext = std::make_unique<MemoryTextureContext>(&m_Application);
        m_pContext->Initialize();
        m_Application.SetRenderContext(m_pContext.get());
        ASSERT_TRUE(ImguiSystem::CreateContext(nullptr));
        m_pImContext = new DXImContext(m_pContext.get());
        m_Application.GetImguiSystem().SetRenderBackEnd(m_pImContext);
        m_Application.GetImguiSystem().SetRenderContext(m_pContext.get());

        m_pContext->m_mImages["Ground.png"] = Checker(4, Pack(120, 160, 90), Pack(100, 140, 80));
        m_pContext->m_mImages["Light.png"] = Checker(4, Pack(250, 250, 250, 220), Pack(40, 40, 120, 220));
        m_pContext->m_mImages["Red.png"] = Checker(2, Pack(230, 40, 40), Pack(160, 20, 20));
        m_pContext->m_mImages["Blue.png"] = Checker(2, Pack(40, 80, 230), Pack(20, 40, 160));
        m_Application.m_Files.SetFile("Crate.vox", WithPalette(BoxFrame(8, 8, 6, 1)));
        m_Application.m_Files.SetFile("Pillar.vox", WithPalette(BoxFrame(4, 4, 14, 2)));
        m_Application.m_Files.SetFile("Grow.anim.vox", WithPalette(Concat({BoxFrame(6, 4, 2, 3), BoxFrame(6, 4, 4, 3),
                                                                           BoxFrame(6, 4, 6, 3), BoxFrame(6, 4, 8, 3)})));
        m_World.Build();
    }

    void TearDown() override
    {
        m_Application.GetImguiSystem().SetRenderBackEnd(nullptr);
        m_Application.GetImguiSystem().SetRenderContext(nullptr);
        m_pContext->WaitForGPU();
        m_World.Unload();
        delete m_pImContext;
        ImguiSystem::DestroyContext();
    }

    Entity* AddEntity(const glm::vec3& position, bool bStatic = false)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        pEntity->SetStatic(bStatic);
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    SpriteRenderer* AddSprite(const std::string& sFile, const glm::vec3& position, float fScale, RenderAlignment anchor,
                              int32_t iLayer)
    {
        Entity* pEntity = AddEntity(position);
        pEntity->GetTransform()->SetScale({fScale, fScale, 1.0f}, false);
        auto* pSprite = pEntity->AddComponent<SpriteRenderer>();
        pSprite->SetFile(sFile);
        pSprite->m_bUseScreenSpace = true;
        pSprite->m_uiAlignment = anchor;
        pSprite->m_uiScreenAlignment = anchor;
        pSprite->SetRenderLayer(iLayer);
        return pSprite;
    }

    void Populate()
    {
        auto* pCamera = new Camera(&m_World);
        const glm::vec3 eye(6.0f, 30.0f, 60.0f);
        pCamera->GetTransform()->SetPosition(eye, false);
        pCamera->GetTransform()->SetRotation(
            glm::quatLookAtLH(glm::normalize(glm::vec3(24.0f, 2.0f, 18.0f) - eye), glm::vec3(0.0f, 1.0f, 0.0f)), false);
        m_World.AddEntity(pCamera);
        m_World.SetMainCamera(pCamera);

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

    // One frame of the main loop with a fixed step, as the application runs it.
    void Frame()
    {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        m_Application.GetImguiSystem().Update();
        m_pContext->Clear();
        m_World.PreTick();
        m_World.Tick(1.0f / 60.0f);
        m_World.FixedTick(m_Timer);
        m_World.PostFixedTick(m_Timer);
        m_World.PostTick(1.0f / 60.0f);
        Camera* pCamera = m_World.GetMainCamera();
        pCamera->FillCameraBlock(m_pContext->GetCameraBlock());
        pCamera->SetChanged(false);
        m_World.Render(m_Timer);
        m_uiLastBuffer = m_pContext->GetBackBufferIndex();
        m_pContext->Present();
        m_pContext->WaitForGPU();
    }

    scene::Image ReadBack()
    {
        scene::Image image;
        image.m_uiWidth = scene::kWidth;
        image.m_uiHeight = scene::kHeight;
        dx::ReadbackTexture(m_pContext->GetDevice(), m_pContext->GetEngine("Direct")->GetQueue(),
                            m_pContext->GetBackBuffer(m_uiLastBuffer), image.m_vPixels);
        return image;
    }

    SceneApplication m_Application;
    std::unique_ptr<MemoryTextureContext> m_pContext;
    DXImContext* m_pImContext = nullptr;
    SceneWorld m_World{&m_Application};
    FixedStepTimer m_Timer;
    uint32_t m_uiLastBuffer = 0;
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

/*
 * Runs a whole world through its ticks and the render system, then gives its pixels back for
 * comparison. SetUp builds the application, context, ImGui and world in that order, and TearDown
 * detaches the back ends before freeing what they point to. A test registers its images by path,
 * adds a camera and entities, calls Frame, then ReadBack. Frame notes the back buffer it drew
 * into, and ReadBack copies that one.
 */
#pragma once
// A world drawn through the render system and the real passes at the scene's size: a tiled floor
// under a physics grid, images served from memory for the floor and the sprites, ImGui for text
// windows, and one frame of the main loop with a fixed step.
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
#include "support/FixedStepTimer.h"
#include "support/InMemoryFileSystem.h"
#include "support/MemoryImages.h"

namespace scene
{
// Both size arguments of the physics system come from this one constant, so they cannot drift
// apart.
constexpr glm::uvec3 kGrid{48, 24, 48};

using Pixels = MemoryImage;

// Red is the lowest byte: Pack(120, 160, 90) gives 0xFF5AA078. In little-endian memory that reads
// red, green, blue, alpha, the byte order UploadTexture relies on when it passes the texels on as
// bytes.
inline uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

// Stores the texels row by row with the light colour at (0, 0). An even size keeps the pattern
// unbroken where copies of the image meet.
inline Pixels Checker(uint32_t size, uint32_t light, uint32_t dark)
{
    Pixels image{{size, size}, {}};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            image.second.push_back(((x + y) % 2 == 0) ? light : dark);
    return image;
}

// Images come from memory: the floor through LoadTexture, the sprites through UploadTexture.
class MemoryTextureContext final : public MemoryImages<DX12RenderContext>
{
public:
    using MemoryImages::MemoryImages;
    void UploadTexture(TextureGpuBinding* pTexture) override
    {
        // The path is the key. An unregistered path leaves the binding untouched, so m_bLoaded is
        // not set here.
        auto found = m_mImages.find(pTexture->m_sPath);
        if (found == m_mImages.end())
            return;
        auto* pTextures = static_cast<DXTextureManager*>(GetTextureManager());
        const glm::uvec2 size = found->second.first;
        const uint32_t slot = pTextures->CreateTexture(GetEngine("Texture"), pTexture->m_sPath,
                                                       reinterpret_cast<const uint8_t*>(found->second.second.data()),
                                                       size.x, size.y);
        // The slot, the view and the GPU handle must all describe the same heap entry; set them
        // together.
        pTexture->m_uiTextureSlot = slot;
        pTexture->m_pView = pTextures->GetView(slot);
        pTexture->m_pGpuHandle = std::make_unique<uint64_t>(pTextures->GetHeap()->GetGpuHandle(slot).m_uiPtr);
        pTexture->m_uiWidth = size.x;
        pTexture->m_uiHeight = size.y;
        pTexture->m_bLoaded = true;
    }
};

class FileSceneApplication : public Application
{
public:
    // Members are constructed before this body runs, so m_Files already exists when its address is
    // handed over.
    FileSceneApplication() { UseFileSystem(&m_Files); }
    ~FileSceneApplication() override
    {
        // The caches go while the file system is still in place. Both pointers are then cleared
        // before the base destructor runs: the context is not owned here, and m_Files is destroyed
        // right after this body.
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
        // The physics system comes first because the chunks are installed on its grid.
        m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(kGrid), 1, 4096, kGrid);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        m_vSystems.push_back(m_pPhysicsSystem);
        // Must equal the key under which SetUp stores the floor image, and is set before the
        // render system initializes.
        m_sGroundTexture = "Ground.png";
        m_pRenderSystem = new RenderSystem(this);
        m_pRenderSystem->Initialize();
    }
};

class WorldSceneFixture : public ::testing::Test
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
        // A failure leaves SetUp at once and the test body is skipped, but TearDown still runs.
        // m_pImContext is null then, and deleting null does nothing.
        ASSERT_TRUE(ImguiSystem::CreateContext(nullptr));
        m_pImContext = new DXImContext(m_pContext.get());
        m_Application.GetImguiSystem().SetRenderBackEnd(m_pImContext);
        m_Application.GetImguiSystem().SetRenderContext(m_pContext.get());

        // Stored before Build, so the image is there whenever the render system asks for the
        // floor.
        m_pContext->m_mImages["Ground.png"] = Checker(4, Pack(120, 160, 90), Pack(100, 140, 80));
        m_World.Build();
    }

    void TearDown() override
    {
        // ImGui's system lets go of the back end and the context before either is destroyed.
        m_Application.GetImguiSystem().SetRenderBackEnd(nullptr);
        m_Application.GetImguiSystem().SetRenderContext(nullptr);
        // The GPU may still be using resources of the last frame, so it has to finish before the
        // world and the back end release theirs.
        m_pContext->WaitForGPU();
        m_World.Unload();
        delete m_pImContext;
        // Comes last, after the back end that worked with this ImGui context is gone.
        ImguiSystem::DestroyContext();
    }

    // Position and static flag are set before the world receives the entity. The returned pointer
    // is for further setup; the caller does not delete it.
    Entity* AddEntity(const glm::vec3& position, bool bStatic = false)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        pEntity->SetStatic(bStatic);
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    // The main camera, looking down on the floor from its front left.
    void AddMainCamera()
    {
        auto* pCamera = new Camera(&m_World);
        // The same eye and target as in BuildScenery, so both scenes are seen from one viewpoint.
        // The direction is normalized because quatLookAtLH expects unit length.
        const glm::vec3 eye(6.0f, 30.0f, 60.0f);
        pCamera->GetTransform()->SetPosition(eye, false);
        pCamera->GetTransform()->SetRotation(
            glm::quatLookAtLH(glm::normalize(glm::vec3(24.0f, 2.0f, 18.0f) - eye), glm::vec3(0.0f, 1.0f, 0.0f)), false);
        m_World.AddEntity(pCamera);
        m_World.SetMainCamera(pCamera);
    }

    // Register an image under sFile in m_mImages first, or UploadTexture will find nothing for it.
    // The one anchor sets both the sprite's alignment and its screen alignment.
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

    // One frame of the main loop with a fixed step, as the application runs it.
    void Frame()
    {
        // Set before Update, so that ImGui's frame advances by the same step as the world rather
        // than by real time.
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        m_Application.GetImguiSystem().Update();
        // Drops the previous frame's records before the world submits new ones.
        m_pContext->Clear();
        m_World.PreTick();
        m_World.Tick(1.0f / 60.0f);
        m_World.FixedTick(m_Timer);
        m_World.PostFixedTick(m_Timer);
        m_World.PostTick(1.0f / 60.0f);
        // Needs a main camera, so AddMainCamera has to come before the first Frame. The block is
        // filled after all the ticks and thus holds any movement made in them.
        Camera* pCamera = m_World.GetMainCamera();
        pCamera->FillCameraBlock(m_pContext->GetCameraBlock());
        pCamera->SetChanged(false);
        m_World.Render(m_Timer);
        // Kept for ReadBack, and taken before Present switches to another buffer.
        m_uiLastBuffer = m_pContext->GetBackBufferIndex();
        m_pContext->Present();
        m_pContext->WaitForGPU();
    }

    // Call after at least one Frame. The size is taken from the scene's constants, so the window
    // must keep its initial size.
    scene::Image ReadBack()
    {
        scene::Image image;
        image.m_uiWidth = scene::kWidth;
        image.m_uiHeight = scene::kHeight;
        dx::ReadbackTexture(m_pContext->GetDevice(), m_pContext->GetEngine("Direct")->GetQueue(),
                            m_pContext->GetBackBuffer(m_uiLastBuffer), image.m_vPixels);
        return image;
    }

    // Members are destroyed in reverse order: the world goes before the context, and the
    // application, which both were given a pointer to, goes last.
    FileSceneApplication m_Application;
    std::unique_ptr<MemoryTextureContext> m_pContext;
    DXImContext* m_pImContext = nullptr;
    SceneWorld m_World{&m_Application};
    FixedStepTimer m_Timer;
    uint32_t m_uiLastBuffer = 0;
};
} // namespace scene

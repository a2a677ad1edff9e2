/*
 * Sets up a small voxel world whose drawing results can be read back from memory. The application
 * holds an in-memory file system and a render context that keeps its images in memory, the world
 * builds a physics grid and then a render system, and the fixture joins them with a fixed timer. A
 * test writes model files, adds renderers and runs RenderStep, then reads colour cells or grid
 * voxels. SetUp has to build the world before the system, the grid or the cells are used.
 */
#pragma once
// A world with a small physics grid and a render system over a render context without a device, so
// that baking, the floor, the fade and the per-frame records can be checked word by word.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/GridChunks.h"
#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/RenderContext.h"
#include "resources/VoxFileBuilder.h"
#include "resources/VoxModel.h"
#include "support/FixedStepTimer.h"
#include "support/InMemoryFileSystem.h"
#include "support/MemoryImages.h"

using MemoryImageContext = MemoryImages<RenderContext>;

class RenderApplication : public Application
{
public:
    RenderApplication()
    {
        // The base class pointer only borrows the context, which the unique_ptr member owns.
        m_pRenderContext = m_pContext.get();
        UseFileSystem(&m_Files);
    }
    ~RenderApplication() override
    {
        // Caches are emptied while the context and the file system still exist, as both are
        // members that go away after this body. The borrowed pointers are then cleared so that the
        // base destructor never sees freed objects.
        GetResourceManager().DeleteAllCaches();
        m_pRenderContext = nullptr;
        UseFileSystem(nullptr);
    }
    MemoryImageContext& Context() { return *m_pContext; }
    InMemoryFileSystem& Files() { return m_Files; }

private:
    InMemoryFileSystem m_Files;
    std::unique_ptr<MemoryImageContext> m_pContext = std::make_unique<MemoryImageContext>(this);
};

class RenderWorld : public World
{
public:
    using World::World;
    void Build(const glm::uvec3& size)
    {
        // The physics system comes first because its grid is what InstallGridChunks works on.
        m_pPhysicsSystem = new PhysicsSystem(this, glm::vec3(size), 1, 64, size);
        InstallGridChunks(*this, m_pPhysicsSystem->GetGrid());
        m_vSystems.push_back(m_pPhysicsSystem);
        m_pRenderSystem = new RenderSystem(this);
        m_pRenderSystem->Initialize();
    }
};

class RenderTest : public ::testing::Test
{
protected:
    explicit RenderTest(const glm::uvec3& size = glm::uvec3(16, 8, 16)) : m_Size(size) {}

    void SetUp() override { m_World.Build(m_Size); }

    RenderSystem& System() { return *m_World.GetRenderSystem(); }
    VoxelGrid& Grid() { return m_World.GetPhysicsSystem()->GetGrid(); }
    uint32_t* Cells() { return m_Application.Context().GetColorCells(); }
    // Cells run along x, then y, then z. In the default 16 x 8 x 16 grid, (7, 3, 7) is 7 + 16 * (3
    // + 8 * 7) = 951.
    uint32_t Cell(int x, int y, int z) { return Cells()[x + m_Size.x * (y + m_Size.y * z)]; }

    // Writes a model file; voxels in file axes (x, depth, height), one list per frame.
    static std::string WriteModel(InMemoryFileSystem& files, const std::string& sPath,
                                  const std::vector<std::vector<VoxVoxel>>& vFrames, const glm::uvec3& fileSize)
    {
        Bytes children;
        // Each frame adds a size chunk directly followed by its voxel chunk, and all frames share
        // one file size.
        for (const auto& vVoxels : vFrames)
            children = Concat({children, SizeChunk(fileSize.x, fileSize.y, fileSize.z), VoxelChunk(vVoxels)});
        files.SetFile(sPath, VoxFile(children));
        return sPath;
    }
    std::string WriteModel(const std::string& sPath, const std::vector<std::vector<VoxVoxel>>& vFrames,
                           const glm::uvec3& fileSize)
    {
        return WriteModel(m_Application.Files(), sPath, vFrames, fileSize);
    }

    // An active entity with a renderer showing the model, registered with the render system.
    VoxRenderer* AddRenderer(const std::string& sModel, const glm::vec3& position, bool bStatic = false)
    {
        auto* pEntity = new Entity(&m_World);
        // Position and static flag are set before the entity joins the world, so the first bake
        // already sees both.
        pEntity->GetTransform()->SetPosition(position, false);
        pEntity->SetStatic(bStatic);
        auto* pRenderer = pEntity->AddComponent<VoxRenderer>();
        pRenderer->SetFile(sModel);
        m_World.AddEntity(pEntity);
        m_World.PreTick();
        return pRenderer;
    }

    // A frame's drawing part: post-tick (change detection), then the render step.
    void RenderStep()
    {
        // Clearing leaves the colour cells alone: a model that is not baked again keeps its cells
        // from earlier steps.
        m_Application.Context().Clear();
        m_World.PostTick(1.0f / 60.0f);
        m_World.Render(m_Timer);
    }

    // Lists indices in ascending order and skips the bottom layer, where the floor lies. The test
    // index / width % height recovers y: 951 / 16 = 59, and 59 % 8 = 3.
    std::vector<uint32_t> NonEmptyCells()
    {
        std::vector<uint32_t> vIndices;
        const uint32_t count = m_Size.x * m_Size.y * m_Size.z;
        for (uint32_t index = 0; index < count; ++index)
            if (Cells()[index] != 0 && index / m_Size.x % m_Size.y != 0)
                vIndices.push_back(index);
        return vIndices;
    }

    uint32_t Index(int x, int y, int z) const { return x + m_Size.x * (y + m_Size.y * z); }

    glm::uvec3 m_Size;
    RenderApplication m_Application;
    // Declared after the application because it is built with its address, and therefore destroyed
    // before it.
    RenderWorld m_World{&m_Application};
    FixedStepTimer m_Timer;
};

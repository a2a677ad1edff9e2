#pragma once
// A world that streams chunks around its main camera as a world file's would, built without a file:
// a physics grid of at most 3 x 3 chunks, the chunk system over chunks made empty, a job group, the
// camera where asked, and its first window loaded. The integrity job runs, reading the grid while
// windows move. The application's render context has no device, so the colour volume lives in system
// memory.
#include <unordered_map>
#include <utility>

#include "core/application/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/threading/JobManager.h"

template <typename Context = RenderContext>
class DeviceFreeApplication : public Application
{
public:
    DeviceFreeApplication() { m_pRenderContext = &m_Context; }
    ~DeviceFreeApplication() override { m_pRenderContext = nullptr; }
    Context& GetContext() { return m_Context; }

private:
    Context m_Context{this};
};

class StreamingWorld : public World
{
public:
    using World::World;
    // The chunk of key iMissingKey is left out of the table.
    void Build(const glm::uvec2& chunks, const glm::uvec3& chunkSize, const glm::vec3& cameraPosition,
               int iMissingKey = -1)
    {
        m_pPhysicsSystem = new PhysicsSystem(this, VoxelGrid::WindowSizeFor(chunks, chunkSize), 1, 4096, chunkSize);
        m_vSystems.push_back(m_pPhysicsSystem);
        std::unordered_map<int, Chunk*> mChunks = ChunkSystem::CreateChunks(this, chunks, chunkSize);
        if (auto missing = mChunks.find(iMissingKey); missing != mChunks.end())
        {
            delete missing->second;
            mChunks.erase(missing);
        }
        const glm::uvec2 footprint(chunkSize.x, chunkSize.z);
        m_pChunkSystem = new ChunkSystem(this, std::move(mChunks), footprint, chunks * footprint);
        m_vSystems.push_back(m_pChunkSystem);
        m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup();
        m_pPhysicsSystem->Initialize();
        auto* pCamera = new Camera(this);
        pCamera->GetTransform()->SetPosition(cameraPosition, false);
        AddEntity(pCamera);
        SetMainCamera(pCamera);
        m_pServices->GetRenderContext()->ResizeWorldVolume(m_pPhysicsSystem->GetGrid().GetSize());
        m_pChunkSystem->Initialize();
        PreTick();
    }
};

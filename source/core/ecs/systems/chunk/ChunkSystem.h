#pragma once
// The world's chunks and the window of at most 3 x 3 of them around the main camera that is loaded:
// those chunks have their voxel arrays, which the physics grid addresses, and their entities in the
// world; the others keep their voxels run-length encoded and their root entities as JSON.
//
// Each fixed step the window corner follows the main camera (plus m_vLoadOffset). A move is one
// update group: decode jobs for the chunks that enter, then a job that copies the new window's
// colours into the colour volume's other copy, then one commit on the main thread (the grid's table
// and origin, the entering chunks' entities, the volume swap, the camera's volume origin, and the
// unload of the chunks that left, whose encode runs as a job). Only the first queued group advances,
// one state per step; returning to a queued target drops the groups behind it.
//
// Keys are chunk x + chunks along x * chunk z. It takes no components.
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "core/ecs/Chunk.h"
#include "core/ecs/ComponentSystem.h"
#include "core/ecs/systems/chunk/ChunkUpdateGroup.h"

class RenderContext;
class VoxelGrid;

class ChunkSystem : public ComponentSystem
{
public:
    static constexpr uint32_t kBorderColor = 0xFF008000u;
    static constexpr float kBorderHeight = 5.0f;

    // Empty chunks of the given size for a world of the given chunk counts, keyed as the system keys
    // them.
    static std::unordered_map<int, Chunk*> CreateChunks(World* pWorld, const glm::uvec2& chunksAlong,
                                                        const glm::uvec3& chunkSize);

    // Takes the chunks over; with none, one default chunk at (0, 0). Sizes are in voxels, x and z.
    // The grid is the world's physics system's, which must exist first.
    ChunkSystem(World* pWorld, std::unordered_map<int, Chunk*> mChunks, const glm::uvec2& chunkSize,
                const glm::uvec2& worldSize);
    ~ChunkSystem() override;

    // Loads the first window at once, without jobs, and applies the world's ground texture.
    void Initialize() override;
    bool CanProcess(Component*) override { return false; }
    // The chunk borders as debug lines.
    void PostTick(float deltaSeconds) override;
    void FixedTick(const GameTimer& timer) override;
    void OnComponentAdded(Component*) override {}
    void OnComponentRemoved(Component*) override {}

    // The window corner for a streaming centre: centred on its chunk, pushed inward at the edges.
    glm::vec3 GetWindowOrigin(const glm::vec3& position) const;
    // Fills the group's items for the window whose corner chunk is given.
    void UpdateChunks(const glm::ivec2& corner, ChunkUpdateGroup& group, bool bAsJob);
    // Applies a ground image to every chunk (none for an empty path). A chunk whose array a job owns
    // gets it when the job is done.
    void SetGroundTexture(const std::string& sPath);

    const glm::uvec2& GetWorldSize() const { return m_vWorldSize; }
    const glm::uvec2& GetChunkSize() const { return m_vChunkSize; }
    const std::unordered_map<int, Chunk*>& GetChunks() const { return m_mChunks; }
    glm::uvec2 GetChunksAlong() const { return {m_uiChunksAlongX, m_uiChunksAlongZ}; }
    // Null outside the world and where the table has no chunk.
    Chunk* GetChunk(const glm::ivec2& coordinates) const;
    const std::list<ChunkUpdateGroup>& GetUpdateGroups() const { return m_lUpdateGroups; }
    const glm::ivec2& GetCameraChunk() const { return m_vCameraChunk; }

    // Added to the main camera's position to give the streaming centre.
    glm::vec3 m_vLoadOffset{0.0f};

private:
    using GroupIterator = std::list<ChunkUpdateGroup>::iterator;

    // A pause does not wait for the world's jobs, and the world pushed above may resize the colour
    // volume at once: the copy holds the mutex while it writes a layer of cells and stops once
    // cancelled, and a pause cancels it and waits for the layer. A cancelled copy is not committed;
    // it runs again.
    struct CopyGuard
    {
        std::mutex m_Mutex;
        std::atomic<bool> m_bCancelled{false};
    };

    glm::vec3 GetStreamingCentre() const;
    glm::ivec2 CornerChunkOf(const glm::vec3& corner) const;
    void ProcessUpdateGroup(ChunkUpdateGroup& group);
    void StartDecodes(ChunkUpdateGroup& group);
    void StartColorCopy(ChunkUpdateGroup& group);
    void CommitUpdateGroup(ChunkUpdateGroup& group);
    // Links the window's chunks into the grid's table (every other slot emptied) and moves the origin,
    // as one step for the workers that read the grid.
    void RelinkGrid(const ChunkUpdateGroup& group, const glm::vec3& origin);
    void SwapColorVolume();
    void MoveCameraOrigin(const glm::vec3& origin);
    void RemoveUpdateGroup(GroupIterator group);
    // A chunk is in window when it lies in the window of the last queued group, or of the grid when
    // none is queued.
    void RepairInWindowFlags();
    // Copies the chunk's colours into a volume of the grid's size at the item's slot.
    // With a guard, false when the copy was cancelled.
    bool CopyChunkColours(const ChunkUpdateGroup::Item& item, uint32_t* puiVolume, CopyGuard* pGuard = nullptr) const;
    void OnChunkLoaded(ChunkUpdateGroup::Item* pItem);
    void OnChunkUnloaded(ChunkUpdateGroup::Item* pItem);
    void OnWorldResumed(World* pWorld);
    void OnWorldPaused(World* pWorld);
    void LoadNow(Chunk& chunk, const glm::ivec2& slot);
    void LinkSlot(Chunk& chunk, const glm::ivec2& slot);
    RenderContext* GetRenderContext() const;
    // The current copy of the colour volume when it holds exactly the grid's cells.
    uint32_t* GetCurrentColors() const;
    void LogChunk(const char* szWhat, const Chunk& chunk) const;

    VoxelGrid* m_pGrid;
    std::shared_ptr<CopyGuard> m_pCopyGuard = std::make_shared<CopyGuard>();
    std::unordered_map<int, Chunk*> m_mChunks;
    std::list<ChunkUpdateGroup> m_lUpdateGroups;
    glm::uvec2 m_vWorldSize;
    glm::uvec2 m_vChunkSize;
    uint32_t m_uiChunksAlongZ;
    uint32_t m_uiChunksAlongX;
    glm::ivec2 m_vCameraChunk{0};
};

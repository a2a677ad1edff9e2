#pragma once
// The navigation surface of a world: a 3 x 3 window of navigation chunks around a centre entity,
// built from the physics voxel grid, with the crowd's density, mean velocity and discomfort splatted
// onto its nodes, driving the crowd groups' field computations.
//
// The tick only schedules work, in a fixed cycle of four phases (rebuild, relink, density, fields),
// each waiting for the jobs of the one before; a separation job is queued on every tick besides.
// Jobs never touch agents, goals or obstacles: what they need of them is copied on the main thread
// when the job is queued, so that those may move or be destroyed meanwhile.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/Entity.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/ecs/systems/pathfinding/jobs/JobLifetime.h"

class JobGroup;
class VoxelGrid;

namespace pathfinding
{
class ContinuumCrowdsGroup;
class PathfinderGroup;
class PathfindingObstacle;

class ChunkGrid : public Entity
{
public:
    enum class RenderMode : int32_t
    {
        None = 0,
        OnlyCenterChunk = 1,
        AllChunks = 2,
    };

    struct RelinkRecord
    {
        int32_t m_iSlot = 0;
        std::vector<PathfindingChunk::DeferredLink> m_vLinks;
    };

    // What the density pass needs of an agent and of an obstacle, copied when it is queued.
    struct AgentSample
    {
        glm::vec3 m_Position;
        glm::vec3 m_Extents;
        glm::vec3 m_Velocity;
    };
    struct ObstacleSample
    {
        glm::vec3 m_Position;
        glm::vec3 m_BoxSize;
        float m_fDiscomfort;
    };

    static constexpr int32_t kSlotCount = 9;

    explicit ChunkGrid(World* pWorld);
    ~ChunkGrid() override;

    void Awake() override;
    void Start() override;
    void Tick(float deltaSeconds) override;

    // The built chunk at those chunk coordinates in the current window, or null.
    PathfindingChunk* GetChunk(const glm::ivec2& chunkCoordinates) const;
    PathfindingChunk& GetSlot(int32_t iSlot) { return *m_Chunks[static_cast<size_t>(iSlot)]; }
    // Every node of the window's built chunks, in slot order and then node order.
    template <typename Visit>
    void ForEachNode(Visit&& visit)
    {
        for (std::unique_ptr<PathfindingChunk>& pChunk : m_Chunks)
            if (pChunk->IsBuilt())
                for (Node& node : pChunk->GetNodes())
                    visit(node);
    }

    void RegisterGroup(ContinuumCrowdsGroup* pGroup);
    void UnregisterGroup(ContinuumCrowdsGroup* pGroup);
    void RegisterObstacle(PathfindingObstacle* pObstacle);
    void UnregisterObstacle(PathfindingObstacle* pObstacle);

    void ScheduleRebuild(const glm::ivec2& centre);
    // Main thread: queues the nine builder jobs of the window around the centre.
    void QueueChunkBuilderJobs(JobGroup& jobGroup, const glm::ivec2& centre, const VoxelGrid* pVoxelGrid,
                               bool bVertical, int32_t iCoarseness);
    // Worker: makes the cross-chunk links a build left open.
    void RelinkChunk(const VoxelGrid& voxelGrid, const RelinkRecord& record);
    // Worker: splats the agents, applies the obstacles and clamps the density.
    void UpdateDensityField(const std::vector<AgentSample>& vAgents, const std::vector<ObstacleSample>& vObstacles);
    void AddAgentDensity(const glm::vec3& position, const glm::vec3& extents, const glm::vec3& velocity);
    void ApplyObstacles(const std::vector<ObstacleSample>& vObstacles);
    // Main thread, before the field jobs: group records exist on every node for every active group.
    void PrepareGroupFields();

    // Main thread: a builder job's chunk replaces the slot's.
    void AcceptChunk(int32_t iSlot, PathfindingChunk& chunk, std::vector<PathfindingChunk::DeferredLink>& vLinks);

    int32_t GetPhase() const { return m_iPhase; }
    int32_t GetPendingJobs() const { return m_iPendingJobs.load(); }
    void AddPendingJobs(int32_t iCount) { m_iPendingJobs.fetch_add(iCount); }
    const glm::ivec2& GetCentre() const { return m_Centre; }
    const std::vector<ContinuumCrowdsGroup*>& GetActiveGroups() const { return m_vActiveGroups; }
    const std::vector<RelinkRecord>& GetRelinkRecords() const { return m_vRelinkRecords; }
    float GetLargestSplat() const { return m_fLargestSplat; }
    float GetDensityCap() const { return m_fDensityCap; }
    const std::shared_ptr<JobLifetime::Token>& GetLifetimeToken() const { return m_Lifetime.GetToken(); }
    // The world's job group, or null when the world has none (or it is paused).
    JobGroup* FindJobGroup() const;
    const VoxelGrid* FindVoxelGrid() const;

    RenderMode m_eDebugDrawMode = RenderMode::None;
    ContinuumCrowdsGroup* m_pGroupToDraw = nullptr;
    Entity* m_pCenterEntity = nullptr;
    bool m_bVerticalGeneration = true;
    int32_t m_iGridCoarseness = 2;
    float m_fDensityExponent = 3.0f;
    float m_fMaxAgentsPerNode = 3.0f;
    float m_fRebuildInterval = 0.0f;

    RTTR_ENABLE(Entity)

private:
    void DrawDebug();
    void QueueSeparation(JobGroup& jobGroup);
    void QueueRelink(JobGroup& jobGroup);
    void QueueDensity(JobGroup& jobGroup);
    void QueueFields(JobGroup* pJobGroup);
    // Queues work guarded by the grid's lifetime whose completion lowers the pending count.
    void QueueCounted(JobGroup& jobGroup, std::function<void()> work);
    // Applies the callback to the nodes of the columns a box of cells covers.
    template <typename Visit>
    void ForEachColumn(int32_t iLowX, int32_t iHighX, int32_t iLowZ, int32_t iHighZ, Visit&& visit);

    int32_t m_iPhase = 2;
    std::array<std::unique_ptr<PathfindingChunk>, kSlotCount> m_Chunks;
    float m_fLargestSplat = 0.1f;
    float m_fDensityCap = 5.0f;
    std::atomic<int32_t> m_iPendingJobs{0};
    std::vector<ContinuumCrowdsGroup*> m_vActiveGroups;
    std::vector<PathfindingObstacle*> m_vObstacles;
    std::vector<RelinkRecord> m_vRelinkRecords;
    glm::ivec2 m_Centre{0};
    glm::ivec2 m_NextCentre{0};
    std::vector<ContinuumCrowdsGroup*> m_vAddedGroups;
    std::vector<int32_t> m_vRemovedGroups;
    float m_fRebuildTimer = 0.0f;
    // At most one separation job runs: a tick queues the next only when the last has completed.
    bool m_bSeparationInFlight = false;
    JobLifetime m_Lifetime;
};
} // namespace pathfinding

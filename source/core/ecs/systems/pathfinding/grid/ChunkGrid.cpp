/*
 * Keeps a 3 x 3 window of navigation chunks around a moving centre and lets jobs refresh the crowd
 * density and each group's fields on their nodes. Tick drives a cycle of four phases, rebuild,
 * relink, density and fields, and starts none while m_iPendingJobs is above zero, so one phase's
 * results are in place before the next reads them. The main thread copies what density and
 * separation need from the entities, and the jobs work on those copies. Separation runs beside the
 * cycle under its own flag. Jobs reach the grid and its groups through lifetime tokens, because
 * either can be destroyed while work is queued.
 */
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <rttr/registration>

#include "core/Assert.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/pathfinding/jobs/ChunkBuilderJob.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/serialization/TypedAccess.h"
#include "core/threading/JobManager.h"

namespace pathfinding
{
namespace
{
// The separation job's copy of one group's agents.
struct SeparationBatch
{
    ContinuumCrowdsGroup* m_pGroup;
    // Checked before m_pGroup is used, both in the job and in its completion, since the group can
    // be destroyed between the copy and either of them.
    std::shared_ptr<JobLifetime::Token> m_pToken;
    std::vector<SeparationAgent> m_vAgents;
};

// The casts round toward zero, so x = -0.5 gives 0, not -1.
glm::ivec2 TruncatedXZ(const glm::vec3& position)
{
    return {static_cast<int32_t>(position.x), static_cast<int32_t>(position.z)};
}

// The window's first chunk coordinate along an axis for a centre coordinate.
int32_t WindowStart(int32_t iCentre)
{
    // A centre in chunk n gives n - 1, so the window covers n - 1, n and n + 1 and the centre's
    // chunk is always the middle one.
    return FloorDiv(iCentre - kChunkSize, kChunkSize);
}
} // namespace

ChunkGrid::ChunkGrid(World* pWorld) : Entity(pWorld)
{
    // Every slot gets its object here and keeps it; a rebuild replaces the contents only. Code
    // that walks m_Chunks therefore needs no null test, and GetChunk asks IsBuilt instead.
    for (std::unique_ptr<PathfindingChunk>& pChunk : m_Chunks)
        pChunk = std::make_unique<PathfindingChunk>();
    SetPersistent(true);
}

ChunkGrid::~ChunkGrid()
{
    // Must come first: queued work and completions hold a raw pointer to this grid and test the
    // token before using it.
    m_Lifetime.End();
    // A group takes the grid at its Start, where it registers: these lists hold every group that
    // refers to this grid (a world being deleted may already have freed other entities).
    for (PathfinderGroup* pGroup : m_vActiveGroups)
        pGroup->DetachGrid();
    for (PathfinderGroup* pGroup : m_vAddedGroups)
        pGroup->DetachGrid();
    for (PathfindingObstacle* pObstacle : m_vObstacles)
        pObstacle->DetachGrid();
}

void ChunkGrid::Awake()
{
    SetName("PathfindingGrid");
    SetPersistent(true);
}

void ChunkGrid::Start()
{
    Entity::Start();
    // Both centres are set because GetChunk goes by m_Centre, and this first build does not wait
    // for the relink phase to move it.
    m_Centre = m_NextCentre = TruncatedXZ(m_pTransform->GetWorldPosition());
    ScheduleRebuild(m_Centre);
}

// Phases run in the order 2, 3, 0, 1. A rebuild and its relink happen once per m_fRebuildInterval,
// while density and fields are refreshed on every round of the cycle.
void ChunkGrid::Tick(float deltaSeconds)
{
    Entity::Tick(deltaSeconds);
    m_fRebuildTimer += deltaSeconds;
    DrawDebug();

    JobGroup* pJobGroup = FindJobGroup();
    // Asked before the pending test below, so steering offsets keep coming while a long rebuild
    // holds up the cycle. At most one separation job is in flight.
    if (pJobGroup && !m_bSeparationInFlight)
        QueueSeparation(*pJobGroup);
    // Returns without advancing the phase, so the same phase is tried again next tick. The phases
    // change nodes, records and the centre on this thread, which is only possible while no counted
    // job is using them.
    if (m_iPendingJobs.load() != 0)
        return;

    switch (m_iPhase)
    {
    case 2:
        if (m_fRebuildTimer > m_fRebuildInterval)
        {
            // Without a centre entity the window is rebuilt where it stands, which still picks up
            // changes in the voxels and in the settings.
            m_NextCentre = m_Centre;
            if (m_pCenterEntity)
                m_NextCentre = TruncatedXZ(m_pCenterEntity->GetTransform()->GetWorldPosition());
            // Emptied before the builder jobs are queued, as AcceptChunk appends a new record for
            // each chunk. The relink jobs that read the old records have finished by now.
            m_vRelinkRecords.clear();
            ScheduleRebuild(m_NextCentre);
        }
        break;
    case 3:
        // Phase 2 leaves the timer running, so this test also passes on the round that queued a
        // rebuild. The reset below starts the next interval.
        if (m_fRebuildTimer > m_fRebuildInterval)
        {
            m_fRebuildTimer = 0.0f;
            // The centre moves only now, with the builder jobs done. Moved when they were queued,
            // it would make GetChunk look up new coordinates in slots that still held the old
            // window.
            m_Centre = m_NextCentre;
            if (pJobGroup)
                QueueRelink(*pJobGroup);
        }
        break;
    case 0:
        if (pJobGroup)
            QueueDensity(*pJobGroup);
        break;
    default:
        PrepareGroupFields();
        QueueFields(pJobGroup);
        break;
    }
    // Advances even when the phase had nothing to do, so a round without a rebuild goes straight
    // on to density and fields.
    m_iPhase = (m_iPhase + 1) % 4;
}

// Null outside the window and for a slot that is not built. The slot follows from m_Centre alone:
// with the window starting at (4, 7), chunk (6, 8) has cx = 2 and cz = 1 and so lies in slot 5.
PathfindingChunk* ChunkGrid::GetChunk(const glm::ivec2& chunkCoordinates) const
{
    const int32_t cx = chunkCoordinates.x - WindowStart(m_Centre.x);
    const int32_t cz = chunkCoordinates.y - WindowStart(m_Centre.y);
    if (cx < 0 || cx > 2 || cz < 0 || cz > 2)
        return nullptr;
    PathfindingChunk* pChunk = m_Chunks[static_cast<size_t>(3 * cz + cx)].get();
    return pChunk->IsBuilt() ? pChunk : nullptr;
}

// The group only waits here. Density and separation do not see it until PrepareGroupFields has
// given the nodes a record for it and made it active.
void ChunkGrid::RegisterGroup(ContinuumCrowdsGroup* pGroup)
{
    m_vAddedGroups.push_back(pGroup);
}

void ChunkGrid::UnregisterGroup(ContinuumCrowdsGroup* pGroup)
{
    if (m_pGroupToDraw == pGroup)
        m_pGroupToDraw = nullptr;
    // A group still waiting has no records in the nodes yet, so taking it off the list is enough.
    auto added = std::find(m_vAddedGroups.begin(), m_vAddedGroups.end(), pGroup);
    if (added != m_vAddedGroups.end())
    {
        m_vAddedGroups.erase(added);
        return;
    }
    // Its records go at the next field preparation; the group itself leaves at once, so that no job
    // queued from here on sees it.
    m_vRemovedGroups.push_back(pGroup->GetGroupId());
    m_vActiveGroups.erase(std::remove(m_vActiveGroups.begin(), m_vActiveGroups.end(), pGroup), m_vActiveGroups.end());
}

void ChunkGrid::RegisterObstacle(PathfindingObstacle* pObstacle)
{
    m_vObstacles.push_back(pObstacle);
}

void ChunkGrid::UnregisterObstacle(PathfindingObstacle* pObstacle)
{
    m_vObstacles.erase(std::remove(m_vObstacles.begin(), m_vObstacles.end(), pObstacle), m_vObstacles.end());
}

// Null without a world or its services; callers then skip their work and a later round tries
// again.
JobGroup* ChunkGrid::FindJobGroup() const
{
    if (!m_pWorld || !m_pWorld->GetServices())
        return nullptr;
    return m_pWorld->GetServices()->GetJobManager().GetJobGroup(m_pWorld->GetJobGroup());
}

const VoxelGrid* ChunkGrid::FindVoxelGrid() const
{
    PhysicsSystem* pPhysics = m_pWorld ? m_pWorld->GetPhysicsSystem() : nullptr;
    return pPhysics ? &pPhysics->GetGrid() : nullptr;
}

// Runs work as a job that holds back the phase cycle until its completion has been drained. The
// work may capture this grid as a raw pointer, because it runs under the grid's token.
void ChunkGrid::QueueCounted(JobGroup& jobGroup, std::function<void()> work)
{
    // Counted before the job is added, so the counter cannot read zero while the job is on its
    // way.
    m_iPendingJobs.fetch_add(1);
    std::shared_ptr<JobLifetime::Token> pToken = m_Lifetime.GetToken();
    jobGroup.AddJob<int>(
        [pToken, work = std::move(work)]() {
            JobLifetime::RunWhileAlive(*pToken, work);
            return 0;
        },
        [this, pToken](int) {
            // With the grid gone, the counter is gone too, so the token is tested before the
            // member is touched. Work that was skipped for a dead group still reaches this line
            // and lowers the count.
            if (pToken->IsAlive())
                m_iPendingJobs.fetch_sub(1);
        });
}

void ChunkGrid::ScheduleRebuild(const glm::ivec2& centre)
{
    JobGroup* pJobGroup = FindJobGroup();
    if (!pJobGroup)
        return;
    const VoxelGrid* pVoxelGrid = FindVoxelGrid();
    KM_ASSERT(pVoxelGrid, "voxelGrid");
    if (!pVoxelGrid)
        return;
    // Built and queued here, on the main thread: the settings and the world's job group change
    // there, and jobs are queued only from the thread that drains their completions.
    QueueChunkBuilderJobs(*pJobGroup, centre, pVoxelGrid, m_bVerticalGeneration, m_iGridCoarseness);
}

void ChunkGrid::QueueChunkBuilderJobs(JobGroup& jobGroup, const glm::ivec2& centre, const VoxelGrid* pVoxelGrid,
                                      bool bVertical, int32_t iCoarseness)
{
    const int32_t x0 = WindowStart(centre.x) * kChunkSize;
    const int32_t z0 = WindowStart(centre.y) * kChunkSize;
    std::vector<ChunkBuilderJob*> vJobs;
    for (int32_t c = 0; c < 3; ++c)
    {
        for (int32_t r = 0; r < 3; ++r)
        {
            // Slots are numbered 3 * z + x, as GetChunk reads them: c = 2 and r = 1 give slot 5.
            // Changing the order in one place only would swap chunks across the diagonal.
            auto* pJob = new ChunkBuilderJob(this, m_Lifetime.GetToken(), pVoxelGrid, 3 * r + c);
            const glm::ivec2 chunk = ChunkCoordinatesOf(x0 + kChunkSize * c, z0 + kChunkSize * r);
            pJob->GetChunk().Prepare(this, glm::ivec3(chunk.x * kChunkSize, 0, chunk.y * kChunkSize), bVertical,
                                     iCoarseness);
            pJob->m_iQueueIndex = 0;
            // These jobs do not pass through QueueCounted, so they are counted here, all nine
            // before the first is queued below.
            m_iPendingJobs.fetch_add(1);
            vJobs.push_back(pJob);
        }
    }
    for (ChunkBuilderJob* pJob : vJobs)
        jobGroup.QueueJob(pJob);
}

// Fills a slot with a finished chunk and keeps the links it could not make for the relink phase.
// Records may arrive in any order, as each carries its slot.
void ChunkGrid::AcceptChunk(int32_t iSlot, PathfindingChunk& chunk, std::vector<PathfindingChunk::DeferredLink>& vLinks)
{
    PathfindingChunk& slot = *m_Chunks[static_cast<size_t>(iSlot)];
    slot.Clear();
    slot.TakeFrom(chunk);
    m_vRelinkRecords.push_back({iSlot, std::move(vLinks)});
}

// Tries the deferred links again now that the whole window has been accepted. A position without a
// node in the chunk is skipped.
void ChunkGrid::RelinkChunk(const VoxelGrid& voxelGrid, const RelinkRecord& record)
{
    PathfindingChunk& chunk = *m_Chunks[static_cast<size_t>(record.m_iSlot)];
    for (const PathfindingChunk::DeferredLink& link : record.m_vLinks)
        if (Node* pNode = chunk.GetNode(link.m_Position))
            chunk.LinkNode(voxelGrid, *pNode, link.m_iDirection, nullptr);
}

void ChunkGrid::QueueRelink(JobGroup& jobGroup)
{
    const VoxelGrid* pVoxelGrid = FindVoxelGrid();
    KM_ASSERT(pVoxelGrid, "voxelGrid");
    if (!pVoxelGrid)
        return;
    // The records stay untouched until the next rebuild, which waits for these jobs.
    for (size_t index = 0; index < m_vRelinkRecords.size(); ++index)
        QueueCounted(jobGroup, [this, pVoxelGrid, index]() { RelinkChunk(*pVoxelGrid, m_vRelinkRecords[index]); });
}

// Copies agents and obstacles on the main thread, so the job reads no entity that could move or be
// destroyed meanwhile. Groups still waiting to be prepared do not count yet.
void ChunkGrid::QueueDensity(JobGroup& jobGroup)
{
    std::vector<AgentSample> vAgents;
    for (ContinuumCrowdsGroup* pGroup : m_vActiveGroups)
    {
        for (const Pathfinder* pAgent : pGroup->GetAgents())
        {
            if (!pAgent)
                continue;
            const glm::vec3 velocity = pAgent->GetVelocity();
            if (std::isnan(velocity.x) || std::isnan(velocity.y))
                continue;
            vAgents.push_back({pAgent->GetPosition(), pAgent->GetExtents(), velocity});
        }
    }
    std::vector<ObstacleSample> vObstacles;
    for (const PathfindingObstacle* pObstacle : m_vObstacles)
        vObstacles.push_back({pObstacle->GetTransform()->GetWorldPosition(), pObstacle->GetBoxSize(),
                              pObstacle->GetDiscomfort()});
    QueueCounted(jobGroup, [this, vAgents = std::move(vAgents), vObstacles = std::move(vObstacles)]() {
        UpdateDensityField(vAgents, vObstacles);
    });
}

void ChunkGrid::UpdateDensityField(const std::vector<AgentSample>& vAgents, const std::vector<ObstacleSample>& vObstacles)
{
    // Each pass splats afresh: kept from pass to pass (nodes that outlive a cycle) the sums would
    // grow without bound.
    ForEachNode([](Node& node) { node.ClearDensity(); });
    for (const AgentSample& agent : vAgents)
        AddAgentDensity(agent.m_Position, agent.m_Extents, agent.m_Velocity);
    // After the agents, because an obstacle sets the discomfort outright; splats added later would
    // raise it again.
    ApplyObstacles(vObstacles);
    ForEachNode([this](Node& node) {
        // Turns the weighted sum into a mean. Splats of 0.5 at speed 2 and 0.25 at speed -1 sum to
        // 0.75, and divided by the density 0.75 give 1. It must precede the clamp, which changes
        // the density, and a node no agent reached would divide by zero.
        if (node.m_fDensity != 0.0f)
            node.m_MeanVelocity /= node.m_fDensity;
        // Keeps the density between one largest splat and the cap, empty nodes included. With a
        // largest splat of 1 and 4 agents per node, 0 becomes 1, 2.5 stays and 7 becomes 4.
        node.m_fDensity = std::max(m_fLargestSplat, std::min(node.m_fDensity, m_fDensityCap));
    });
}

// Visits the nodes of all columns in a rectangle of world cell coordinates, low ends included and
// high ends excluded. A column can hold several nodes at different heights, so visitors test the
// height themselves. Parts outside the window are skipped.
template <typename Visit>
void ChunkGrid::ForEachColumn(int32_t iLowX, int32_t iHighX, int32_t iLowZ, int32_t iHighZ, Visit&& visit)
{
    for (int32_t gz = iLowZ; gz < iHighZ; ++gz)
    {
        for (int32_t gx = iLowX; gx < iHighX; ++gx)
        {
            PathfindingChunk* pChunk = GetChunk({FloorDiv(gx, kChunkColumns), FloorDiv(gz, kChunkColumns)});
            if (!pChunk)
                continue;
            // GetChunk picks a slot by the centre, not by the chunk's own origin, so the column is
            // worked out from the origin and range-checked before it is used as an index.
            const int32_t cx = gx - FloorDiv(pChunk->GetOrigin().x, kCellSize);
            const int32_t cz = gz - FloorDiv(pChunk->GetOrigin().z, kCellSize);
            if (cx < 0 || cx >= kChunkColumns || cz < 0 || cz >= kChunkColumns)
                continue;
            for (const PathfindingChunk::ColumnEntry& entry : pChunk->GetColumn(cx, cz))
                visit(pChunk->GetNodes()[static_cast<size_t>(entry.m_iNodeId)]);
        }
    }
}

void ChunkGrid::AddAgentDensity(const glm::vec3& position, const glm::vec3& extents, const glm::vec3& velocity)
{
    // At least one cell, so a small agent still reaches the nodes around it.
    const float fRadius = std::ceil(std::max({extents.x, extents.z, static_cast<float>(kCellSize)}));
    const int32_t iCells = static_cast<int32_t>(fRadius) / kCellSize;
    // With an exponent of 2 the splat is 1 at the agent and 0 at the radius: for radius 16, a node
    // 8 away gets 1 - 64 / 256 = 0.75. Other exponents move the distance at which it reaches 0.
    const float fFalloff = std::pow(fRadius, -m_fDensityExponent);
    const int32_t iLowX = FloorDiv(static_cast<int32_t>(std::floor(position.x)), kCellSize) - iCells;
    const int32_t iHighX = FloorDiv(static_cast<int32_t>(std::ceil(position.x)), kCellSize) + iCells;
    const int32_t iLowZ = FloorDiv(static_cast<int32_t>(std::floor(position.z)), kCellSize) - iCells;
    const int32_t iHighZ = FloorDiv(static_cast<int32_t>(std::ceil(position.z)), kCellSize) + iCells;
    ForEachColumn(iLowX, iHighX, iLowZ, iHighZ, [&](Node& node) {
        // Keeps an agent from adding density to nodes far above or below it in the same column.
        if (std::abs(static_cast<float>(node.m_Position.y) + 8.0f - position.y) > extents.y)
            return;
        const float dx = static_cast<float>(node.m_Position.x) - position.x;
        const float dz = static_cast<float>(node.m_Position.z) - position.z;
        const float fSplat = std::max(0.0f, 1.0f - (dx * dx + dz * dz) * fFalloff);
        // The largest splat so far sets the scale for the clamp in UpdateDensityField, which runs
        // after all agents have been added.
        if (fSplat > m_fLargestSplat)
        {
            m_fLargestSplat = fSplat;
            m_fDensityCap = fSplat * m_fMaxAgentsPerNode;
        }
        node.m_fDensity += fSplat;
        node.m_fDiscomfort += fSplat;
        node.m_MeanVelocity += fSplat * glm::vec2(velocity.x, velocity.z);
    });
}

void ChunkGrid::ApplyObstacles(const std::vector<ObstacleSample>& vObstacles)
{
    for (const ObstacleSample& obstacle : vObstacles)
    {
        // Half the box in whole cells, rounded up: a box 3 cells wide gives 1.5 and so 2 cells to
        // each side. The height band below uses the same rounding.
        const glm::ivec3 half = glm::ivec3(glm::ceil(obstacle.m_BoxSize / static_cast<float>(kCellSize) * 0.5f));
        const glm::vec3& p = obstacle.m_Position;
        const float fLow = p.y - static_cast<float>(kCellSize * half.y);
        const float fHigh = p.y + static_cast<float>(kCellSize * half.y);
        ForEachColumn(FloorDiv(static_cast<int32_t>(std::floor(p.x)), kCellSize) - half.x,
                      FloorDiv(static_cast<int32_t>(std::ceil(p.x)), kCellSize) + half.x,
                      FloorDiv(static_cast<int32_t>(std::floor(p.z)), kCellSize) - half.z,
                      FloorDiv(static_cast<int32_t>(std::ceil(p.z)), kCellSize) + half.z, [&](Node& node) {
                          const auto fY = static_cast<float>(node.m_Position.y);
                          if (fLow <= fY && fY <= fHigh)
                              node.m_fDiscomfort = obstacle.m_fDiscomfort;
                      });
    }
}

// Brings the nodes' records in line with the registered groups. It inserts into and erases from
// the nodes' maps on the main thread, so it must run before the field jobs are queued.
void ChunkGrid::PrepareGroupFields()
{
    for (ContinuumCrowdsGroup* pGroup : m_vAddedGroups)
    {
        ForEachNode([pGroup](Node& node) { node.GetOrCreateGroupData(pGroup->GetGroupId()).Reset(); });
        m_vActiveGroups.push_back(pGroup);
    }
    m_vAddedGroups.clear();
    for (int32_t iGroupId : m_vRemovedGroups)
    {
        ForEachNode([iGroupId](Node& node) { node.EraseGroupData(iGroupId); });
        m_vActiveGroups.erase(std::remove_if(m_vActiveGroups.begin(), m_vActiveGroups.end(),
                                             [iGroupId](const ContinuumCrowdsGroup* pGroup) {
                                                 return pGroup->GetGroupId() == iGroupId;
                                             }),
                              m_vActiveGroups.end());
    }
    m_vRemovedGroups.clear();
    // Rebuilt nodes come with empty maps; the field jobs of several groups then only look records up.
    ForEachNode([this](Node& node) {
        for (ContinuumCrowdsGroup* pGroup : m_vActiveGroups)
            node.GetOrCreateGroupData(pGroup->GetGroupId());
    });
}

void ChunkGrid::QueueFields(JobGroup* pJobGroup)
{
    for (ContinuumCrowdsGroup* pGroup : m_vActiveGroups)
    {
        if (!pJobGroup)
            continue;
        // Taken on the main thread just before the job is queued, so that UpdateFields can work
        // from the captured goals.
        pGroup->CaptureGoals();
        std::shared_ptr<JobLifetime::Token> pGroupToken = pGroup->GetLifetime().GetToken();
        // Two tokens guard the work: QueueCounted tests the grid's, the inner call the group's.
        // The jobs of several groups may run at the same time.
        QueueCounted(*pJobGroup, [pGroup, pGroupToken]() {
            JobLifetime::RunWhileAlive(*pGroupToken, [pGroup]() { pGroup->UpdateFields(); });
        });
    }
}

// Computes steering offsets from copies of the agents and hands them back in the completion. Job
// and completion share the batches, so the offsets travel in the same structs.
void ChunkGrid::QueueSeparation(JobGroup& jobGroup)
{
    auto pBatches = std::make_shared<std::vector<SeparationBatch>>();
    for (ContinuumCrowdsGroup* pGroup : m_vActiveGroups)
    {
        SeparationBatch batch{pGroup, pGroup->GetLifetime().GetToken(), {}};
        const std::vector<Pathfinder*>& vAgents = pGroup->GetAgents();
        for (size_t index = 0; index < vAgents.size(); ++index)
        {
            const Pathfinder* pAgent = vAgents[index];
            if (!pAgent)
                continue;
            SeparationAgent agent;
            agent.m_pAgent = vAgents[index];
            // The place in the group's own list, counting null entries, so it can differ from the
            // place in the batch. The completion uses it to find the agent again.
            agent.m_uiIndex = index;
            const Transform* pTransform = pAgent->GetOwner() ? pAgent->GetOwner()->GetTransform() : nullptr;
            agent.m_bHasTransform = pTransform != nullptr;
            if (pTransform)
                agent.m_Position = pTransform->GetWorldPosition();
            agent.m_fMinVelocity = pAgent->m_fMinVelocity;
            agent.m_fMaxVelocity = pAgent->m_fMaxVelocity;
            agent.m_bCohesion = pAgent->m_bCohesion;
            batch.m_vAgents.push_back(agent);
        }
        pBatches->push_back(std::move(batch));
    }

    // Set before the job is added and cleared in its completion, so a slow job makes later ticks
    // skip separation instead of piling up more.
    m_bSeparationInFlight = true;
    std::shared_ptr<JobLifetime::Token> pToken = m_Lifetime.GetToken();
    jobGroup.AddJob<int>(
        [pToken, pBatches]() {
            JobLifetime::RunWhileAlive(*pToken, [&pBatches]() {
                for (SeparationBatch& batch : *pBatches)
                    JobLifetime::RunWhileAlive(*batch.m_pToken, [&batch]() {
                        for (SeparationAgent& agent : batch.m_vAgents)
                            batch.m_pGroup->ApplySeparation(agent, batch.m_vAgents);
                    });
            });
            return 0;
        },
        [this, pToken, pBatches](int) {
            if (!pToken->IsAlive())
                return;
            m_bSeparationInFlight = false;
            for (const SeparationBatch& batch : *pBatches)
            {
                if (!batch.m_pToken->IsAlive())
                    continue;
                const std::vector<Pathfinder*>& vAgents = batch.m_pGroup->GetAgents();
                // The agent list may have changed while the job ran. The copied pointer is
                // followed only if the same agent still stands at its index; otherwise its offset
                // is dropped until the next pass.
                for (const SeparationAgent& agent : batch.m_vAgents)
                    if (agent.m_bOffsetWritten && agent.m_uiIndex < vAgents.size() &&
                        vAgents[agent.m_uiIndex] == agent.m_pAgent)
                        agent.m_pAgent->SetSteeringOffset(agent.m_SteeringOffset);
            }
        });
}

void ChunkGrid::DrawDebug()
{
    if (m_eDebugDrawMode == RenderMode::None)
        return;
    RenderContext* pContext =
        m_pWorld && m_pWorld->GetServices() ? m_pWorld->GetServices()->GetRenderContext() : nullptr;
    KM_ASSERT(pContext, "pRenderer");
    if (!pContext)
        return;
    const int32_t iGroupId = m_pGroupToDraw ? m_pGroupToDraw->GetGroupId() : 0;
    // The centre chunk goes through GetChunk, so nothing is drawn before it is built.
    if (m_eDebugDrawMode == RenderMode::OnlyCenterChunk)
    {
        if (const PathfindingChunk* pChunk = GetChunk(ChunkCoordinatesOf(m_Centre.x, m_Centre.y)))
            pChunk->DrawDebug(*pContext, iGroupId);
        return;
    }
    for (const std::unique_ptr<PathfindingChunk>& pChunk : m_Chunks)
        pChunk->DrawDebug(*pContext, iGroupId);
}
} // namespace pathfinding

// Runs during static initialization. RTTR finds the properties by these strings, so changing the
// spelling of one breaks every lookup that uses the old name. The constructor is registered twice
// to offer both a raw and a shared pointer.
RTTR_REGISTRATION
{
    using namespace rttr;
    using pathfinding::ChunkGrid;
    registration::enumeration<ChunkGrid::RenderMode>("PathfindingGridRenderMode")(
        value("None", ChunkGrid::RenderMode::None), value("Only Center Chunk", ChunkGrid::RenderMode::OnlyCenterChunk),
        value("All Chunks", ChunkGrid::RenderMode::AllChunks));
    registration::class_<ChunkGrid>("PathfindingChunkGrid")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .property("Center Entity", &ChunkGrid::m_pCenterEntity)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Enable Vetical Grid Generation", (&ChunkGrid::m_bVerticalGeneration),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Grid Coarseness", (&ChunkGrid::m_iGridCoarseness), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Density Exponent", (&ChunkGrid::m_fDensityExponent), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Max Agents Per Node", (&ChunkGrid::m_fMaxAgentsPerNode),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Debug Draw Mode", &ChunkGrid::m_eDebugDrawMode)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Rebuild Interval", (&ChunkGrid::m_fRebuildInterval), metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Group To Draw", &ChunkGrid::m_pGroupToDraw)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

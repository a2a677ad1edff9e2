/*
 * Streams the world's terrain: a window of 3 by 3 chunks around the camera is decoded and linked
 * into the voxel grid. FixedTick queues an update group when the window's corner changes and moves
 * the front group on by one step: decode the arriving chunks in jobs, copy the window's colours
 * into the back copy of the volume, then commit. The commit switches the grid table, the colour
 * volume and the camera origin together and unloads the departed chunks afterwards. Initialize
 * loads its window at once, without jobs. The chunks' m_bInWindow flags describe the newest queued
 * window, not what is loaded yet.
 */
#include "core/ecs/systems/chunk/ChunkSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/Logger.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/VoxelGrid.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/RenderRecords.h"
#include "core/platform/rendering/StructuredBuffer.h"
#include "core/serialization/JsonSerializer.h"
#include "core/threading/JobManager.h"
#include "standins/profiler/Profiler.h"

namespace
{
constexpr int kWindowChunks = 3;

// The chunk index of a coordinate, floor(p / size), as a double so that a far or non-finite position
// cannot overflow an integer (non-finite counts as 0).
double ChunkIndexOf(float fCoordinate, uint32_t uiChunkSize)
{
    const double dIndex = std::floor(static_cast<double>(fCoordinate) / uiChunkSize);
    return std::isfinite(dIndex) ? dIndex : 0.0;
}

// The result runs from 0 to uiChunks inclusive; the upper end stands for a position beyond the
// world, which FixedTick tests for. With 4 chunks of 32, coordinate 200 gives 6, clamped to 4.
int ClampedChunk(float fCoordinate, uint32_t uiChunkSize, uint32_t uiChunks)
{
    return static_cast<int>(std::clamp(ChunkIndexOf(fCoordinate, uiChunkSize), 0.0, static_cast<double>(uiChunks)));
}

float CornerOf(float fCoordinate, uint32_t uiChunkSize, uint32_t uiChunks)
{
    // One chunk before the coordinate's own, so that this one lies in the middle. With 8 chunks of
    // 32, coordinate 100 gives (3 - 1) * 32 = 64; 250 gives 192, held at (8 - 3) * 32 = 160 by the
    // last line.
    const double dCorner = std::max((ChunkIndexOf(fCoordinate, uiChunkSize) - 1.0) * uiChunkSize, 0.0);
    // With fewer than three chunks along the axis the window starts at the world's corner: a window
    // beyond the world would unload every chunk and leave the grid without terrain.
    const uint32_t uiWindow = static_cast<uint32_t>(kWindowChunks);
    const uint32_t uiUpperChunks = std::max(uiChunks, uiWindow) - uiWindow;
    return static_cast<float>(std::min(dCorner, static_cast<double>(uiUpperChunks) * uiChunkSize));
}

bool InWindow(const glm::ivec2& chunk, const glm::ivec2& corner)
{
    return chunk.x >= corner.x && chunk.x < corner.x + kWindowChunks && chunk.y >= corner.y &&
           chunk.y < corner.y + kWindowChunks;
}

// RGBA bytes, red first, are the colour word's byte order.
std::shared_ptr<const Chunk::GroundImage> ToGroundImage(const ImageRecord& record)
{
    auto pImage = std::make_shared<Chunk::GroundImage>();
    if (!record.m_pPixels || record.m_uiWidth == 0 || record.m_uiHeight == 0)
        return pImage;
    pImage->m_uiWidth = record.m_uiWidth;
    pImage->m_uiHeight = record.m_uiHeight;
    pImage->m_vPixels.resize(static_cast<size_t>(record.m_uiWidth) * record.m_uiHeight);
    std::memcpy(pImage->m_vPixels.data(), record.m_pPixels, pImage->m_vPixels.size() * sizeof(uint32_t));
    return pImage;
}
} // namespace

std::unordered_map<int, Chunk*> ChunkSystem::CreateChunks(World* pWorld, const glm::uvec2& chunksAlong,
                                                          const glm::uvec3& chunkSize)
{
    std::unordered_map<int, Chunk*> mChunks;
    const rapidjson::Value noEntities(rapidjson::kArrayType);
    // The key x + chunksAlong.x * z has to match the one GetChunk computes. The chunks are raw
    // allocations, which the ChunkSystem that receives the table deletes.
    for (uint32_t z = 0; z < chunksAlong.y; ++z)
        for (uint32_t x = 0; x < chunksAlong.x; ++x)
            mChunks.emplace(static_cast<int>(x + chunksAlong.x * z),
                            new Chunk(pWorld, glm::ivec2(x, z), chunkSize, noEntities));
    return mChunks;
}

// Takes over the chunks in the table. The counts divide by the member m_vChunkSize, raised to at
// least 1 against a division by zero, so it must be declared before them. The division drops a
// remainder: a world of 100 with chunks of 32 has 3 chunks along that axis.
ChunkSystem::ChunkSystem(World* pWorld, std::unordered_map<int, Chunk*> mChunks, const glm::uvec2& chunkSize,
                         const glm::uvec2& worldSize)
    : ComponentSystem(pWorld), m_mChunks(std::move(mChunks)), m_vWorldSize(worldSize),
      m_vChunkSize(glm::max(chunkSize, glm::uvec2(1))), m_uiChunksAlongZ(worldSize.y / m_vChunkSize.y),
      m_uiChunksAlongX(worldSize.x / m_vChunkSize.x)
{
    PhysicsSystem* pPhysics = pWorld ? pWorld->GetPhysicsSystem() : nullptr;
    m_pGrid = pPhysics ? &pPhysics->GetGrid() : nullptr;
    if (m_mChunks.empty())
        m_mChunks.emplace(0, new Chunk(pWorld, glm::ivec2(0)));
}

ChunkSystem::~ChunkSystem()
{
    // The handlers use the chunk table and the copy guard, so they are disconnected before the
    // chunks are deleted.
    if (m_pWorld)
    {
        m_pWorld->OnResume.Unsubscribe(this);
        m_pWorld->OnPause.Unsubscribe(this);
    }
    for (auto& [iKey, pChunk] : m_mChunks)
        delete pChunk;
}

Chunk* ChunkSystem::GetChunk(const glm::ivec2& coordinates) const
{
    // Without the range test a coordinate past the row would name a chunk of the next row: with 4
    // chunks along x, (5, 0) and (1, 1) share key 5.
    if (coordinates.x < 0 || coordinates.y < 0 || static_cast<uint32_t>(coordinates.x) >= m_uiChunksAlongX ||
        static_cast<uint32_t>(coordinates.y) >= m_uiChunksAlongZ)
        return nullptr;
    const auto found = m_mChunks.find(coordinates.x + static_cast<int>(m_uiChunksAlongX) * coordinates.y);
    return found == m_mChunks.end() ? nullptr : found->second;
}

glm::vec3 ChunkSystem::GetStreamingCentre() const
{
    const Camera* pCamera = m_pWorld ? m_pWorld->GetMainCamera() : nullptr;
    const glm::vec3 camera = pCamera ? pCamera->GetTransform()->GetWorldPosition() : glm::vec3(0.0f);
    return camera + m_vLoadOffset;
}

glm::vec3 ChunkSystem::GetWindowOrigin(const glm::vec3& position) const
{
    return {CornerOf(position.x, m_vChunkSize.x, m_uiChunksAlongX), 0.0f,
            CornerOf(position.z, m_vChunkSize.y, m_uiChunksAlongZ)};
}

// Expects a corner from GetWindowOrigin, a whole multiple of the chunk size, so the division is
// exact: 64 / 32 is chunk 2.
glm::ivec2 ChunkSystem::CornerChunkOf(const glm::vec3& corner) const
{
    return {static_cast<int>(corner.x / static_cast<float>(m_vChunkSize.x)),
            static_cast<int>(corner.z / static_cast<float>(m_vChunkSize.y))};
}

// Sorts the chunks into unload, relink and load items by comparing the new window with
// m_bInWindow. If the corner moves from chunk x 2 to 3, column 2 unloads, columns 3 and 4 are
// relinked to slots 0 and 1, and column 5 loads into slot 2. The flag changes when the item is
// queued, not when the work is done, so the next group is compared against this target. Items that
// need no decode job count as done from the start.
void ChunkSystem::UpdateChunks(const glm::ivec2& corner, ChunkUpdateGroup& group, bool bAsJob)
{
    KM_PROFILE_EVENT("ChunkSystem");
    KM_PROFILE_EVENT("void __cdecl ChunkSystem::UpdateChunks(struct glm::vec<2,int,0>,class ChunkUpdateGroup &,bool)");
    for (uint32_t x = 0; x < m_uiChunksAlongX; ++x)
    {
        for (uint32_t z = 0; z < m_uiChunksAlongZ; ++z)
        {
            const glm::ivec2 chunk(x, z);
            Chunk* pChunk = GetChunk(chunk);
            if (!pChunk)
                continue;
            const bool bNamed = std::any_of(group.m_vItems.begin(), group.m_vItems.end(),
                                            [pChunk](const ChunkUpdateGroup::Item& item) { return item.m_pChunk == pChunk; });
            if (bNamed)
                continue;
            if (!InWindow(chunk, corner))
            {
                if (pChunk->m_bInWindow)
                {
                    pChunk->m_bInWindow = false;
                    group.m_vItems.push_back({ChunkUpdateGroup::kUnload, true, pChunk, pChunk->m_vSlot});
                }
                continue;
            }
            const glm::ivec2 slot = chunk - corner;
            if (pChunk->m_bInWindow)
            {
                group.m_vItems.push_back({ChunkUpdateGroup::kRelink, true, pChunk, slot});
                continue;
            }
            pChunk->m_bInWindow = true;
            if (bAsJob)
                group.m_vItems.push_back({ChunkUpdateGroup::kLoadAsJob, false, pChunk, slot});
            else
                group.m_vItems.push_back({ChunkUpdateGroup::kLoadNow, true, pChunk, slot});
        }
    }
}

void ChunkSystem::Initialize()
{
    if (!m_pWorld)
        return;
    // Unsubscribing first keeps a repeated Initialize from registering the handlers twice.
    m_pWorld->OnResume.Unsubscribe(this);
    m_pWorld->OnResume.Subscribe(Delegate<World*>([this](World* pWorld) { OnWorldResumed(pWorld); }, this));
    m_pWorld->OnPause.Unsubscribe(this);
    m_pWorld->OnPause.Subscribe(Delegate<World*>([this](World* pWorld) { OnWorldPaused(pWorld); }, this));

    const glm::vec3 corner = GetWindowOrigin(GetStreamingCentre());
    MoveCameraOrigin(corner);
    m_vCameraChunk = {ClampedChunk(corner.x, m_vChunkSize.x, m_uiChunksAlongX),
                      ClampedChunk(corner.z, m_vChunkSize.y, m_uiChunksAlongZ)};

    ChunkUpdateGroup group;
    group.m_vTargetOrigin = corner;
    UpdateChunks(CornerChunkOf(corner), group, false);
    uint32_t* puiColors = GetCurrentColors();
    for (const ChunkUpdateGroup::Item& item : group.m_vItems)
    {
        if (item.m_iType == ChunkUpdateGroup::kLoadNow)
            LoadNow(*item.m_pChunk, item.m_vSlot);
        else if (item.m_iType == ChunkUpdateGroup::kRelink)
        {
            if (!item.m_pChunk->GetVoxels().empty())
                CopyChunkColours(item, puiColors);
            item.m_pChunk->m_vSlot = item.m_vSlot;
        }
    }
    // The arrays have to be filled by now, because LinkSlot leaves out an array of the wrong size.
    RelinkGrid(group, corner);
    SetGroundTexture(m_pWorld->GetGroundTexture());
}

// Does in one call what a job load spreads over StartDecodes and CommitUpdateGroup; without
// services the chunk loads without its entities.
void ChunkSystem::LoadNow(Chunk& chunk, const glm::ivec2& slot)
{
    chunk.m_vSlot = slot;
    chunk.DecodeForLoad();
    WorldServices* pServices = m_pWorld->GetServices();
    if (pServices)
        chunk.LoadEntities(pServices->GetJsonSerializer());
    chunk.SetLoaded(true);
    chunk.m_bNeverAllocated = false;
}

void ChunkSystem::FixedTick(const GameTimer&)
{
    if (!m_pGrid)
        return;
    const glm::vec3 centre = GetStreamingCentre();
    const int cx = ClampedChunk(centre.x, m_vChunkSize.x, m_uiChunksAlongX);
    const int cz = ClampedChunk(centre.z, m_vChunkSize.y, m_uiChunksAlongZ);
    const bool bBothChanged = cx != m_vCameraChunk.x && cz != m_vCameraChunk.y;
    m_vCameraChunk.x = cx;
    if (!bBothChanged)
        m_vCameraChunk.y = cz;

    const glm::vec3 corner = GetWindowOrigin(centre);
    // The window moves while the camera's chunk lies inside the world; past the far edge
    // ClampedChunk returns the chunk count and the old window stays.
    if (corner != m_pGrid->m_vOrigin && static_cast<uint32_t>(cx) < m_uiChunksAlongX &&
        static_cast<uint32_t>(m_vCameraChunk.y) < m_uiChunksAlongZ)
    {
        const glm::ivec2 cornerChunk = CornerChunkOf(corner);
        const int iKey = cornerChunk.x + static_cast<int>(m_uiChunksAlongX) * cornerChunk.y;
        // A target that is queued already is not queued twice. The groups dropped behind it have
        // not started: FixedTick processes the front one alone, and that one is not among them.
        const auto queued = std::find_if(m_lUpdateGroups.begin(), m_lUpdateGroups.end(),
                                         [iKey](const ChunkUpdateGroup& group) { return group.m_iKey == iKey; });
        if (queued == m_lUpdateGroups.end())
        {
            // The jobs keep pointers to the group and its items, so the group must not move in
            // memory and its item list must not grow once its decodes start.
            ChunkUpdateGroup& group = m_lUpdateGroups.emplace_back();
            group.m_vTargetOrigin = corner;
            group.m_iKey = iKey;
            UpdateChunks(cornerChunk, group, true);
        }
        else if (std::next(queued) != m_lUpdateGroups.end())
        {
            // Back to a queued target: the window goes back to that group's.
            while (std::next(queued) != m_lUpdateGroups.end())
                RemoveUpdateGroup(std::prev(m_lUpdateGroups.end()));
        }
    }
    if (!m_lUpdateGroups.empty())
        ProcessUpdateGroup(m_lUpdateGroups.front());
}

void ChunkSystem::ProcessUpdateGroup(ChunkUpdateGroup& group)
{
    WorldServices* pServices = m_pWorld->GetServices();
    if (!pServices || !pServices->GetJobManager().GetJobGroup(m_pWorld->GetJobGroup()))
        return;
    const auto allDone = [&group]() {
        return std::all_of(group.m_vItems.begin(), group.m_vItems.end(),
                           [](const ChunkUpdateGroup::Item& item) { return item.m_bDone; });
    };
    // State 0 starts the decodes, 1 waits for them, 2 copies the colours and 3 waits for the
    // unloads. CommitUpdateGroup sets state 3, or clears m_bCopyStarted after a cancelled copy so
    // that state 2 starts it again.
    switch (group.m_iState)
    {
    case 0:
        StartDecodes(group);
        break;
    case 1:
        if (allDone())
            group.m_iState = 2;
        break;
    case 2:
        if (!group.m_bCopyStarted)
            StartColorCopy(group);
        break;
    case 3:
        // The removal destroys the group that the reference names, so nothing may use it
        // afterwards.
        if (allDone())
            RemoveUpdateGroup(m_lUpdateGroups.begin());
        break;
    default:
        break;
    }
}

void ChunkSystem::StartDecodes(ChunkUpdateGroup& group)
{
    JobGroup* pJobs = m_pWorld->GetServices()->GetJobManager().GetJobGroup(m_pWorld->GetJobGroup());
    bool bAllStarted = true;
    for (ChunkUpdateGroup::Item& item : group.m_vItems)
    {
        // The started mark lets this method run on several steps until the last busy chunk is
        // free, without decoding the others twice.
        if (item.m_iType != ChunkUpdateGroup::kLoadAsJob || item.m_bStarted)
            continue;
        Chunk* pChunk = item.m_pChunk;
        // An encode still owns the array (the chunk left an earlier window): decode once it is done.
        if (pChunk->IsBusy())
        {
            bAllStarted = false;
            continue;
        }
        item.m_bStarted = true;
        pChunk->m_bJobInFlight = true;
        pChunk->m_vSlot = item.m_vSlot;
        ChunkUpdateGroup::Item* pItem = &item;
        // The ticket links the three stages: prepared here, run inside the job and finished in the
        // completion callback, which clears m_bJobInFlight last, after FinishDecode and the done
        // mark.
        const Chunk::DecodeTicket ticket = pChunk->PrepareDecode();
        pJobs->AddJob<bool>(
            [pChunk, ticket]() {
                pChunk->RunDecode(ticket);
                return true;
            },
            [this, pChunk, pItem, ticket](bool) {
                pChunk->FinishDecode(ticket);
                OnChunkLoaded(pItem);
                pChunk->m_bJobInFlight = false;
            });
    }
    if (bAllStarted)
        group.m_iState = 1;
}

void ChunkSystem::StartColorCopy(ChunkUpdateGroup& group)
{
    group.m_bCopyStarted = true;
    uint32_t* puiBack = nullptr;
    const RenderContext* pContext = GetRenderContext();
    const StructuredBuffer* pVolume = pContext ? pContext->GetColorVolume() : nullptr;
    // The copy that is not current gets written, so the current one stays whole until the swap. If
    // the volume has no second copy or does not match the grid, puiBack stays null and the job
    // copies nothing.
    if (pVolume && pVolume->GetCopyCount() == 2 && GetCurrentColors())
        puiBack = static_cast<uint32_t*>(pVolume->GetCopy(1 - pVolume->GetCurrentCopy()));
    // Recording starts before the job is added, so that a voxel changed during the copy is not
    // lost; SwapColorVolume applies the recorded edits after the swap.
    if (PhysicsSystem* pPhysics = m_pWorld->GetPhysicsSystem())
        pPhysics->GetRenderLink().StartRecordingEdits();
    JobGroup* pJobs = m_pWorld->GetServices()->GetJobManager().GetJobGroup(m_pWorld->GetJobGroup());
    ChunkUpdateGroup* pGroup = &group;
    // A pause that came while no copy was running has left the flag set and must not cancel this
    // one.
    m_pCopyGuard->m_bCancelled = false;
    pJobs->AddJob<bool>(
        [this, pGroup, puiBack, pGuard = m_pCopyGuard]() {
            for (const ChunkUpdateGroup::Item& item : pGroup->m_vItems)
                if (item.m_iType != ChunkUpdateGroup::kUnload && !CopyChunkColours(item, puiBack, pGuard.get()))
                    break;
            return true;
        },
        [this, pGroup](bool) { CommitUpdateGroup(*pGroup); });
}

void ChunkSystem::CommitUpdateGroup(ChunkUpdateGroup& group)
{
    KM_PROFILE_FUNCTION();
    // Reads and clears the flag in one step. This commit has not yet touched the grid, the chunks
    // or the current colours, so a cancelled copy can be run again from the start.
    if (m_pCopyGuard->m_bCancelled.exchange(false))
    {
        group.m_bCopyStarted = false;
        return;
    }
    // The grid moves first because SwapColorVolume turns the recorded world positions into cells
    // of the new window.
    RelinkGrid(group, group.m_vTargetOrigin);
    JsonSerializer* pSerializer = m_pWorld->GetServices() ? &m_pWorld->GetServices()->GetJsonSerializer() : nullptr;
    for (ChunkUpdateGroup::Item& item : group.m_vItems)
    {
        if (item.m_iType == ChunkUpdateGroup::kLoadAsJob)
        {
            if (pSerializer)
                item.m_pChunk->LoadEntities(*pSerializer);
            item.m_pChunk->SetLoaded(true);
            item.m_pChunk->m_bNeverAllocated = false;
        }
        else if (item.m_iType == ChunkUpdateGroup::kRelink)
        {
            item.m_pChunk->UpdateEntities();
            item.m_pChunk->m_vSlot = item.m_vSlot;
        }
    }
    SwapColorVolume();
    MoveCameraOrigin(group.m_vTargetOrigin);
    for (ChunkUpdateGroup::Item& item : group.m_vItems)
    {
        if (item.m_iType != ChunkUpdateGroup::kUnload)
            continue;
        // Unload comes after RelinkGrid has dropped these arrays from the table, and the done mark
        // is reset before the call so that the mark set by its callback survives.
        item.m_bDone = false;
        item.m_pChunk->Unload(&item, [this](ChunkUpdateGroup::Item* pItem) { OnChunkUnloaded(pItem); });
    }
    group.m_iState = 3;
    group.m_bCopyStarted = false;
}

void ChunkSystem::RelinkGrid(const ChunkUpdateGroup& group, const glm::vec3& origin)
{
    if (!m_pGrid)
        return;
    // Every slot is emptied first: a slot no chunk of the new window fills (a chunk missing from the
    // table) must not keep the array of a chunk that is about to be encoded and freed.
    m_pGrid->LockTableExclusive();
    for (uint32_t uiSlot = 0; uiSlot < m_pGrid->GetSlotCount(); ++uiSlot)
        m_pGrid->SetChunk(uiSlot, nullptr, 0);
    for (const ChunkUpdateGroup::Item& item : group.m_vItems)
        if (item.m_iType != ChunkUpdateGroup::kUnload)
            LinkSlot(*item.m_pChunk, item.m_vSlot);
    // One lock covers slots and origin, so a reader holding the table lock does not see the new
    // chunks at the old origin.
    m_pGrid->m_vOrigin = origin;
    m_pGrid->UnlockTableExclusive();
}

void ChunkSystem::LinkSlot(Chunk& chunk, const glm::ivec2& slot)
{
    if (slot.x < 0 || slot.y < 0 || static_cast<uint32_t>(slot.x) >= m_pGrid->GetChunksAlongX() ||
        static_cast<uint32_t>(slot.y) >= m_pGrid->GetChunksAlongZ())
        return;
    const uint32_t uiSlot = static_cast<uint32_t>(slot.x) + m_pGrid->GetChunksAlongX() * static_cast<uint32_t>(slot.y);
    Chunk::VoxelArray& vVoxels = chunk.GetVoxels();
    // The grid addresses a slot by the grid's own chunk size: an array of another size stays out.
    const glm::uvec3 size = m_pGrid->GetChunkSize();
    if (vVoxels.size() != static_cast<size_t>(size.x) * size.y * size.z)
        return;
    m_pGrid->SetChunk(uiSlot, vVoxels.data(), vVoxels.size());
}

void ChunkSystem::SwapColorVolume()
{
    PhysicsSystem* pPhysics = m_pWorld->GetPhysicsSystem();
    const std::vector<PhysicsRenderLink::ColorEdit> vEdits =
        pPhysics ? pPhysics->GetRenderLink().TakeRecordedEdits() : std::vector<PhysicsRenderLink::ColorEdit>();
    RenderContext* pContext = GetRenderContext();
    if (!pContext)
        return;
    pContext->SetColorVolumeChanged(true);
    StructuredBuffer* pVolume = pContext->GetColorVolume();
    // A non-null result of GetCurrentColors also means that m_pGrid is set, which the replay of
    // the edits relies on.
    if (!pVolume || pVolume->GetCopyCount() != 2 || !GetCurrentColors())
        return;
    pVolume->SwapCopies();
    // Voxels changed while the copy ran were written into the copy that was current then.
    uint32_t* puiColors = GetCurrentColors();
    // Half a cell aims at the middle of the cell: with voxel size 1, an edit at 12 is looked up at
    // 12.5, where a small rounding error cannot fall into cell 11. Edits outside the new window
    // are dropped.
    const float fHalfCell = 0.5f * static_cast<float>(m_pGrid->GetVoxelSize());
    for (const PhysicsRenderLink::ColorEdit& edit : vEdits)
    {
        const glm::ivec3 cell = m_pGrid->CellOf(edit.m_vWorld + fHalfCell);
        if (m_pGrid->IsInside(cell))
            puiColors[m_pGrid->GetCellIndex(cell)] = edit.m_uiColor;
    }
}

void ChunkSystem::MoveCameraOrigin(const glm::vec3& origin)
{
    if (m_pGrid)
    {
        m_pGrid->LockTableExclusive();
        m_pGrid->m_vOrigin = origin;
        m_pGrid->UnlockTableExclusive();
    }
    Camera* pCamera = m_pWorld->GetMainCamera();
    if (!pCamera)
        return;
    pCamera->SetVolumeOrigin(origin);
    pCamera->UpdateView();
}

void ChunkSystem::RemoveUpdateGroup(GroupIterator group)
{
    m_lUpdateGroups.erase(group);
    RepairInWindowFlags();
}

void ChunkSystem::RepairInWindowFlags()
{
    // The flags follow the last queued target, or the grid's present origin if the queue is empty.
    // Groups dropped before they ran had already flagged their chunks, which this undoes.
    const glm::vec3 origin = m_lUpdateGroups.empty() ? (m_pGrid ? m_pGrid->m_vOrigin : glm::vec3(0.0f))
                                                     : m_lUpdateGroups.back().m_vTargetOrigin;
    const glm::ivec2 corner = CornerChunkOf(origin);
    for (auto& [iKey, pChunk] : m_mChunks)
        pChunk->m_bInWindow = InWindow(pChunk->GetCoordinates(), corner);
}

// Writes one chunk's colours into its slot of a volume copy. True also covers the cases with
// nothing to copy, such as an undecoded chunk or a slot outside the grid; false means cancelled.
// Without a guard it takes no lock and cannot be cancelled.
bool ChunkSystem::CopyChunkColours(const ChunkUpdateGroup::Item& item, uint32_t* puiVolume, CopyGuard* pGuard) const
{
    const Chunk& chunk = *item.m_pChunk;
    const Chunk::VoxelArray& vVoxels = chunk.GetVoxels();
    if (!puiVolume || !m_pGrid || vVoxels.size() != chunk.GetCellCount())
        return true;
    const glm::uvec3 size = chunk.GetSize();
    const glm::uvec3 grid = m_pGrid->GetSize();
    const size_t uiBaseX = static_cast<size_t>(item.m_vSlot.x) * m_vChunkSize.x;
    const size_t uiBaseZ = static_cast<size_t>(item.m_vSlot.y) * m_vChunkSize.y;
    if (item.m_vSlot.x < 0 || item.m_vSlot.y < 0 || uiBaseX + size.x > grid.x || uiBaseZ + size.z > grid.z ||
        size.y > grid.y)
        return true;
    for (uint32_t lz = 0; lz < size.z; ++lz)
    {
        // The lock is held for one z layer at a time, so OnWorldPaused has to wait for the layer
        // in progress and not for the whole copy.
        std::unique_lock<std::mutex> layer;
        if (pGuard)
        {
            layer = std::unique_lock<std::mutex>(pGuard->m_Mutex);
            if (pGuard->m_bCancelled)
                return false;
        }
        for (uint32_t y = 0; y < size.y; ++y)
        {
            const Voxel* pRow = vVoxels.data() + static_cast<size_t>(size.x) * (y + static_cast<size_t>(size.y) * lz);
            // For a grid of (96, 64, 96), chunks 32 wide and deep, slot (1, 2), y = 1 and lz = 0,
            // the row starts at 32 + 96 * (1 + 64 * 64) = 393344.
            uint32_t* puiRow = puiVolume + uiBaseX + grid.x * (y + static_cast<size_t>(grid.y) * (uiBaseZ + lz));
            for (uint32_t lx = 0; lx < size.x; ++lx)
                puiRow[lx] = pRow[lx].GetColor();
        }
    }
    return true;
}

void ChunkSystem::OnChunkLoaded(ChunkUpdateGroup::Item* pItem)
{
    pItem->m_bDone = true;
    LogChunk("Chunk loaded at ", *pItem->m_pChunk);
}

void ChunkSystem::OnChunkUnloaded(ChunkUpdateGroup::Item* pItem)
{
    pItem->m_bDone = true;
    LogChunk("Chunk unloaded at ", *pItem->m_pChunk);
}

void ChunkSystem::LogChunk(const char* szWhat, const Chunk& chunk) const
{
    // The logged Y is the second chunk coordinate, which runs along world z.
    if (WorldServices* pServices = m_pWorld->GetServices())
        pServices->GetLogger().Log(kLogMessage, "ChunkSystem",
                                   std::string(szWhat) + "X: " + std::to_string(chunk.GetCoordinates().x) +
                                       " Y: " + std::to_string(chunk.GetCoordinates().y));
}

void ChunkSystem::OnWorldResumed(World*)
{
    uint32_t* puiColors = GetCurrentColors();
    for (auto& [iKey, pChunk] : m_mChunks)
    {
        // An unloading chunk's array belongs to its encode.
        if (!pChunk->IsLoaded() || pChunk->IsBusy())
            continue;
        CopyChunkColours({ChunkUpdateGroup::kRelink, true, pChunk, pChunk->m_vSlot}, puiColors);
        pChunk->UpdateEntities();
    }
}

void ChunkSystem::OnWorldPaused(World*)
{
    // Set before the wait: taking the lock lets a layer in progress finish, and the next one sees
    // the flag and stops, so the guarded copy writes nothing more once this returns.
    m_pCopyGuard->m_bCancelled = true;
    const std::lock_guard<std::mutex> waitForLayer(m_pCopyGuard->m_Mutex);
}

// Shares one image among all chunks. With an empty path, no render context or a failed load they
// keep the image they have, and the ground is filled again all the same.
void ChunkSystem::SetGroundTexture(const std::string& sPath)
{
    RenderContext* pContext = GetRenderContext();
    std::shared_ptr<const Chunk::GroundImage> pImage;
    if (!sPath.empty() && pContext)
    {
        const std::unique_ptr<ImageRecord> pRecord(pContext->LoadTexture(sPath));
        if (pRecord)
            pImage = ToGroundImage(*pRecord);
    }
    for (auto& [iKey, pChunk] : m_mChunks)
    {
        if (pImage)
            pChunk->SetGroundImage(pImage);
        // A busy chunk's array may belong to a job; the chunk gets the image but no fill here.
        if (!pChunk->IsBusy() && !pChunk->GetVoxels().empty())
            pChunk->FillGround();
    }
}

void ChunkSystem::PostTick(float)
{
    RenderContext* pContext = GetRenderContext();
    if (!pContext)
        return;
    const float fWidth = static_cast<float>(m_vChunkSize.x) * static_cast<float>(m_uiChunksAlongX);
    const float fDepth = static_cast<float>(m_vChunkSize.y) * static_cast<float>(m_uiChunksAlongZ);
    // The inner borders alone are drawn: 4 chunks of 32 give lines at 32, 64 and 96.
    for (uint32_t i = 1; m_uiChunksAlongZ > 1 && i < m_uiChunksAlongZ; ++i)
    {
        const float z = static_cast<float>(i) * static_cast<float>(m_vChunkSize.y);
        pContext->DrawDebugLine({glm::vec3(0.0f, kBorderHeight, z), glm::vec3(fWidth, kBorderHeight, z), kBorderColor});
    }
    for (uint32_t i = 1; m_uiChunksAlongX > 1 && i < m_uiChunksAlongX; ++i)
    {
        const float x = static_cast<float>(i) * static_cast<float>(m_vChunkSize.x);
        pContext->DrawDebugLine({glm::vec3(x, kBorderHeight, 0.0f), glm::vec3(x, kBorderHeight, fDepth), kBorderColor});
    }
}

RenderContext* ChunkSystem::GetRenderContext() const
{
    const WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    return pServices ? pServices->GetRenderContext() : nullptr;
}

uint32_t* ChunkSystem::GetCurrentColors() const
{
    const RenderContext* pContext = GetRenderContext();
    if (!pContext || !m_pGrid || pContext->GetVolumeSize() != m_pGrid->GetSize())
        return nullptr;
    return pContext->GetColorCells();
}

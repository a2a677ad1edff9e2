/*
 * Moves a chunk between its live form, a voxel array with entities in the world, and its stored
 * form, encoded bytes with JSON documents. Unload saves the entities, removes those no other
 * loaded chunk needs and queues Encode. Coming back, PrepareDecode takes a snapshot, RunDecode
 * works from it on a job, FinishDecode settles the ground, and LoadEntities recreates the
 * entities. m_bNeverAllocated steers both halves and is not cleared here; it must stay true until
 * the first LoadEntities is done, or persistent entities would be dropped on that first load.
 */
#include "core/ecs/Chunk.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>

#include "core/ecs/Entity.h"
#include "core/ecs/EntityIdSet.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/serialization/JsonHelpers.h"
#include "core/serialization/JsonSerializer.h"
#include "core/threading/JobManager.h"
#include "standins/profiler/Profiler.h"
#include "standins/win32/Debug.h"

namespace
{
// Reserved before encoding so that a chunk's records rarely make the buffer grow.
constexpr size_t kEncodeReserveBytes = 10'000'000;

// Anything but an unsigned integer counts as no id, so a negative number or a string skips the
// duplicate check and the entity is read as a new one.
bool HasStoredId(const rapidjson::Value& document, uint64_t& outId)
{
    if (!document.IsObject())
        return false;
    const auto id = document.FindMember("ID");
    if (id == document.MemberEnd() || !id->value.IsUint64())
        return false;
    outId = id->value.GetUint64();
    return true;
}

// The ids of the entity and of all its descendants; a tree just read is no deeper than the reader's
// nesting limit.
void AddTreeIds(const Entity& entity, EntityIdSet& ids)
{
    ids.Insert(entity.GetId());
    for (const Entity* pChild : entity.GetChildren())
        AddTreeIds(*pChild, ids);
}

bool SameVoxel(const Voxel& a, const Voxel& b)
{
    // These are the fields a record stores. A field added to the record must be compared here too,
    // or a whole run would take its first voxel's value.
    return a.IsActive() == b.IsActive() && a.GetColor() == b.GetColor() && a.m_uiOwner == b.m_uiOwner;
}

void ReportMilliseconds(const char* szWhat, std::chrono::steady_clock::time_point start)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long long llMs = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    win32::OutputDebugString(std::string(szWhat) + std::to_string(llMs) + "\n");
}

void SetRebake(Entity* pEntity)
{
    if (VoxRenderer* pRenderer = pEntity->FindComponent<VoxRenderer>())
        pRenderer->m_bRebake = true;
}

struct Bounds
{
    glm::vec3 m_vMin{0.0f};
    glm::vec3 m_vMax{0.0f};
};

// A static entity's extent: its model's box, widened on x and z by its collider's box.
Bounds StaticBoundsOf(const Entity& entity)
{
    Bounds bounds;
    if (const VoxRenderer* pRenderer = entity.FindComponent<VoxRenderer>())
        std::tie(bounds.m_vMin, bounds.m_vMax) = pRenderer->GetWorldBounds();
    if (const BoxCollider* pCollider = entity.FindComponent<BoxCollider>())
    {
        const glm::vec3 low = pCollider->GetMin();
        const glm::vec3 high = pCollider->GetMax();
        for (int axis : {0, 2})
        {
            bounds.m_vMin[axis] = std::min(bounds.m_vMin[axis], low[axis]);
            bounds.m_vMax[axis] = std::max(bounds.m_vMax[axis], high[axis]);
        }
    }
    return bounds;
}

int ChunkIndexOf(float fCoordinate, uint32_t uiChunkSize, uint32_t uiChunkCount)
{
    // With size 256 and 4 chunks, 300 gives 1, -5 gives 0 and 5000 gives 19, held to 3. The limits
    // are tested on the double, so NaN and huge values never reach the cast. The count must be at
    // least 1, since count - 1 is unsigned.
    const double dChunk = std::floor(static_cast<double>(fCoordinate) / uiChunkSize);
    if (!(dChunk >= 0.0))
        return 0;
    return dChunk >= uiChunkCount - 1 ? static_cast<int>(uiChunkCount) - 1 : static_cast<int>(dChunk);
}

// The index range of chunks the span could touch, one more on each side, inside the world.
glm::ivec2 ChunkRangeOf(float fLow, float fHigh, uint32_t uiChunkSize, uint32_t uiChunkCount)
{
    // With size 256 and 4 chunks, a span from 300 to 600 touches 1 and 2 and yields 0 to 3. The
    // range is only a coarse filter; the caller tests each chunk for real overlap.
    return {std::max(ChunkIndexOf(fLow, uiChunkSize, uiChunkCount) - 1, 0),
            std::min(ChunkIndexOf(fHigh, uiChunkSize, uiChunkCount) + 1, static_cast<int>(uiChunkCount) - 1)};
}
} // namespace

glm::ivec2 Chunk::ChunkOf(const glm::vec3& position, const glm::uvec2& chunkSize, const glm::uvec2& chunksAlong)
{
    // Chunk coordinates are two-dimensional: their y, like chunkSize.y and chunksAlong.y, runs
    // along world z.
    return {ChunkIndexOf(position.x, chunkSize.x, chunksAlong.x), ChunkIndexOf(position.z, chunkSize.y, chunksAlong.y)};
}

Chunk::Chunk(World* pWorld, const glm::ivec2& coordinates)
    : m_vSize(kDefaultSizeX, kDefaultSizeY, kDefaultSizeZ), m_vCoordinates(coordinates), m_pWorld(pWorld)
{
    // A new document is null, and elements can be appended only to an array.
    m_RootEntities.SetArray();
}

Chunk::Chunk(World* pWorld, const glm::ivec2& coordinates, const glm::uvec3& size, const rapidjson::Value& rootEntities)
    : m_vSize(size), m_vCoordinates(coordinates), m_pWorld(pWorld)
{
    m_RootEntities.SetArray();
    if (!rootEntities.IsArray())
        return;
    JsonAllocator& allocator = m_RootEntities.GetAllocator();
    m_RootEntities.Reserve(rootEntities.Size(), allocator);
    for (const rapidjson::Value& entity : rootEntities.GetArray())
        m_RootEntities.PushBack(rapidjson::Value(entity, allocator), allocator);
}

// Greedy run-length encoding: 600 equal voxels become runs of 256, 256 and 88, or 45 bytes. A
// uniform chunk of default size has 8,388,608 cells and takes 32,768 records, 491,520 bytes.
void Chunk::Encode()
{
    const auto start = std::chrono::steady_clock::now();
    m_vEncoded.clear();
    m_vEncoded.reserve(kEncodeReserveBytes);
    const size_t uiCount = m_vVoxels.size();
    size_t uiIndex = 0;
    while (uiIndex < uiCount)
    {
        const Voxel& voxel = m_vVoxels[uiIndex];
        size_t uiRun = 1;
        while (uiRun < kMaxRun && uiIndex + uiRun < uiCount && SameVoxel(m_vVoxels[uiIndex + uiRun], voxel))
            ++uiRun;
        uint8_t record[kRecordBytes];
        const uint32_t uiColor = voxel.GetColor();
        record[0] = voxel.IsActive() ? 1 : 0;
        // The fields lie at unaligned offsets 1 and 5, so they are copied bytewise. Decode uses
        // the same offsets, and both must change together.
        std::memcpy(record + 1, &uiColor, sizeof(uiColor));
        std::memcpy(record + 5, &voxel.m_uiOwner, sizeof(voxel.m_uiOwner));
        record[13] = kRecordSeparator;
        // A run is at least 1, so storing one less lets 256 fit the byte as 255.
        record[14] = static_cast<uint8_t>(uiRun - 1);
        m_vEncoded.insert(m_vEncoded.end(), record, record + kRecordBytes);
        uiIndex += uiRun;
    }
    m_vEncoded.shrink_to_fit();
    // Swapping with a temporary frees the memory, which clear would keep. It also leaves the array
    // empty, as the resize in Decode needs, because a VoxelArray may grow only from empty.
    VoxelArray().swap(m_vVoxels);
    ReportMilliseconds("Chunk encode (ms): ", start);
}

void Chunk::Decode()
{
    const auto start = std::chrono::steady_clock::now();
    // Grows the array after an Encode; one that already has full size keeps its contents, and
    // cells no record reaches stay as they are.
    m_vVoxels.resize(GetCellCount());
    const size_t uiCount = m_vVoxels.size();
    size_t uiIndex = 0;
    // The records are written by Encode alone; the bound still keeps a short array from being
    // written past its end.
    for (size_t uiOffset = 0; uiOffset + kRecordBytes <= m_vEncoded.size() && uiIndex < uiCount;
         uiOffset += kRecordBytes)
    {
        const uint8_t* pRecord = m_vEncoded.data() + uiOffset;
        uint32_t uiColor = 0;
        uint64_t uiOwner = 0;
        std::memcpy(&uiColor, pRecord + 1, sizeof(uiColor));
        std::memcpy(&uiOwner, pRecord + 5, sizeof(uiOwner));
        const Voxel voxel(uiOwner, pRecord[0] != 0, uiColor);
        // The stored byte is the run less one, so 87 fills 88 cells. The minimum cuts a run that
        // would pass the end of the array.
        const size_t uiEnd = std::min(uiCount, uiIndex + pRecord[14] + 1);
        std::fill(m_vVoxels.begin() + static_cast<std::ptrdiff_t>(uiIndex),
                  m_vVoxels.begin() + static_cast<std::ptrdiff_t>(uiEnd), voxel);
        uiIndex = uiEnd;
    }
    std::vector<uint8_t>().swap(m_vEncoded);
    ReportMilliseconds("Chunk decode (ms): ", start);
}

void Chunk::FillGround()
{
    FillGround(m_pGroundImage.get());
    m_bGroundChanged = false;
}

void Chunk::FillGround(const GroundImage* pImage)
{
    // The product is formed in size_t, since two 32-bit sides could overflow it. An image with
    // fewer pixels than its sides claim falls back to the plain colour.
    const bool bUsable = pImage && !pImage->m_vPixels.empty() && pImage->m_uiWidth > 0 && pImage->m_uiHeight > 0 &&
                         pImage->m_vPixels.size() >= static_cast<size_t>(pImage->m_uiWidth) * pImage->m_uiHeight;
    const size_t uiLayer = static_cast<size_t>(m_vSize.x) * m_vSize.y;
    // A freed or unallocated array is too short and is left untouched.
    if (m_vVoxels.size() >= uiLayer * m_vSize.z)
    {
        for (uint32_t z = 0; z < m_vSize.z; ++z)
        {
            for (uint32_t x = 0; x < m_vSize.x; ++x)
            {
                uint32_t uiColor = kGroundColor;
                if (bUsable)
                {
                    // In an image 64 rows high, z = 0 reads row 63, z = 63 reads row 0 and z = 64
                    // starts again at row 63.
                    const uint32_t uiRow = pImage->m_uiHeight - 1 - (z % pImage->m_uiHeight);
                    uiColor = pImage->m_vPixels[x % pImage->m_uiWidth + static_cast<size_t>(pImage->m_uiWidth) * uiRow];
                }
                // The index has no y term, so this is the layer y = 0. With default sizes a z step
                // is 32,768 cells: x = 3, z = 2 is cell 65,539. The owner is not assigned here.
                Voxel& ground = m_vVoxels[x + uiLayer * z];
                ground.SetActive(true);
                ground.SetColor(uiColor);
            }
        }
    }
}

Chunk::DecodeTicket Chunk::PrepareDecode() const
{
    // The shared pointer keeps the image alive for the job even if SetGroundImage replaces it
    // meanwhile.
    return DecodeTicket{m_bNeverAllocated, m_bGroundChanged, m_pGroundImage, m_uiGroundGeneration};
}

void Chunk::RunDecode(const DecodeTicket& ticket)
{
    if (ticket.m_bAllocate)
    {
        AllocateVoxels();
        FillGround(ticket.m_pImage.get());
    }
    // Decoded records overwrite the ground cells too, so a changed image has to be laid after this
    // call. The one laid above serves a chunk without stored bytes.
    Decode();
    if (ticket.m_bFillGround)
        FillGround(ticket.m_pImage.get());
}

void Chunk::FinishDecode(const DecodeTicket& ticket)
{
    if (!m_bGroundChanged)
        return;
    // If the ticket was taken at generation 3 and an image set during the job made it 4, the job
    // laid the old image, so the new one is laid now. This writes the voxel array and must wait
    // until the job is done.
    if (ticket.m_uiGroundGeneration == m_uiGroundGeneration && (ticket.m_bAllocate || ticket.m_bFillGround))
        m_bGroundChanged = false;
    else
        FillGround();
}

void Chunk::DecodeForLoad()
{
    const DecodeTicket ticket = PrepareDecode();
    RunDecode(ticket);
    FinishDecode(ticket);
}

void Chunk::AllocateVoxels()
{
    m_vVoxels.resize(GetCellCount());
}

void Chunk::SetGroundImage(std::shared_ptr<const GroundImage> pImage)
{
    m_pGroundImage = std::move(pImage);
    m_bGroundChanged = true;
    // Compared only for equality, against the value a ticket took. The voxels themselves change at
    // the next fill.
    ++m_uiGroundGeneration;
}

void Chunk::Unload(ChunkUpdateGroup::Item* pItem, UnloadCallback callback)
{
    if (m_bUnloading)
        return;
    // Raised before the search: it stops a second unload, and neighbours searching from now on no
    // longer count this chunk as a holder of shared entities.
    m_bUnloading = true;
    // A copy, extended with the pending entities, so that one not yet taken into the world's main
    // list is saved as well.
    std::vector<Entity*> vCandidates = m_pWorld->GetEntities();
    vCandidates.insert(vCandidates.end(), m_pWorld->GetPendingEntities().begin(), m_pWorld->GetPendingEntities().end());
    EntityMembership vFound;
    FindEntitiesInChunk(vCandidates, vFound);
    SaveAndDeleteEntities(vFound);
    WorldServices* pServices = m_pWorld->GetServices();
    JobGroup* pGroup = pServices ? pServices->GetJobManager().GetJobGroup(m_pWorld->GetJobGroup()) : nullptr;
    if (!pGroup)
        return;
    // Both functions capture this, so the chunk must outlive the job. The entities are already
    // saved by now; the job touches only voxels and bytes.
    pGroup->AddJob<bool>(
        [this]() {
            Encode();
            return true;
        },
        [this, pItem, callback = std::move(callback)](bool) {
            // Runs before the flags drop, so the callback still sees the chunk as loaded and busy.
            if (callback)
                callback(pItem);
            m_bLoaded = false;
            m_bUnloading = false;
        });
}

// Passes the chunk's own documents by reference, so the overload must not empty m_RootEntities
// until its loop has ended.
void Chunk::LoadEntities(JsonSerializer& serializer) { LoadEntities(serializer, m_RootEntities); }

void Chunk::LoadEntities(JsonSerializer& serializer, const rapidjson::Value& rootEntities)
{
    KM_PROFILE_EVENT("void __cdecl Chunk::LoadEntities(void)");
    // The ids in the world are gathered once and kept up to date, since a look-up in the world's
    // lists for every root would make loading a chunk quadratic in its entities.
    const rapidjson::SizeType uiCount = rootEntities.IsArray() ? rootEntities.Size() : 0;
    // Sized for the ids gathered below plus one per stored root; descendants read later come on
    // top of that.
    EntityIdSet ids(m_pWorld->GetEntities().size() + m_pWorld->GetPendingEntities().size() +
                    m_pWorld->GetEntitiesToDelete().size() + uiCount);
    for (const std::vector<Entity*>* pList :
         {&m_pWorld->GetEntities(), &m_pWorld->GetPendingEntities(), &m_pWorld->GetEntitiesToDelete()})
    {
        for (const Entity* pEntity : *pList)
            ids.Insert(pEntity->GetId());
    }
    for (rapidjson::SizeType i = 0; i < uiCount; ++i)
    {
        JsonHelpers::PrefetchNextTree(rootEntities, i);
        LoadEntity(serializer, rootEntities[i], ids);
    }
    // Swapping in an empty document frees the stored text's storage with the old allocator.
    rapidjson::Document emptied;
    emptied.SetArray();
    m_RootEntities.Swap(emptied);
    m_bLoaded = true;
}

void Chunk::LoadEntity(JsonSerializer& serializer, const rapidjson::Value& document, EntityIdSet& ids)
{
    uint64_t uiStoredId = 0;
    const bool bHasId = HasStoredId(document, uiStoredId);
    // An entity the world still holds (persistent, shared with a loaded neighbour, or stored twice)
    // is not read again; it bakes again unless its voxels came back with this chunk.
    if (bHasId && ids.Contains(uiStoredId))
    {
        // When the id no longer leads to an entity, nothing is marked, and the document is still
        // skipped.
        if (Entity* pExisting = m_pWorld->FindEntityAll(uiStoredId))
        {
            if (!pExisting->IsStatic())
                MarkForRebake(pExisting, true);
            else
                MarkForRebake(pExisting, m_bNeverAllocated);
        }
        return;
    }
    Entity* pEntity = serializer.ReadEntity(document, m_pWorld, false, nullptr);
    if (!pEntity)
        return;
    // Persistent entities are therefore created only by the chunk's first load. The tree has not
    // been given to the world yet, so it is deleted directly.
    if (pEntity->IsPersistent() && !m_bNeverAllocated)
    {
        // Kept alive at unload; when it is gone since, it was removed on purpose.
        DeleteEntityTree(pEntity);
        return;
    }
    JsonSerializer::AddEntityToWorld(m_pWorld, pEntity);
    // Later documents in the same array are checked against these ids, so a repeat of this entity
    // or of one of its descendants is not read again.
    AddTreeIds(*pEntity, ids);
    if (!pEntity->IsStatic())
        MarkForRebake(pEntity, true);
    // After the first load the decoded voxels come from an earlier stay, so the renderers are
    // marked as already baked. A moving entity gets this mark and the rebake mark.
    if (!m_bNeverAllocated)
        MarkRenderersRecursive(pEntity);
}

void Chunk::UpdateEntities()
{
    KM_PROFILE_EVENT("void __cdecl Chunk::UpdateEntities(void)");
    EntityMembership vFound;
    // Searches the world's main list alone; unlike Unload, it leaves pending entities out.
    FindEntitiesInChunk(m_pWorld->GetEntities(), vFound);
    for (const auto& [pEntity, bExclusive] : vFound)
    {
        if (!pEntity->IsStatic())
            MarkForRebake(pEntity, true);
    }
}

glm::uvec2 Chunk::ChunksAlong() const
{
    const ChunkSystem* pSystem = m_pWorld ? m_pWorld->GetChunkSystem() : nullptr;
    // Without a chunk system the count is 1 by 1, and every position then maps to chunk (0, 0).
    // The lower limit of 1 keeps count - 1 in ChunkIndexOf from wrapping.
    if (!pSystem)
        return {1, 1};
    return glm::max(pSystem->GetChunksAlong(), glm::uvec2(1));
}

void Chunk::FindEntitiesInChunk(const std::vector<Entity*>& vEntities, EntityMembership& vOut) const
{
    KM_PROFILE_EVENT("void __cdecl Chunk::FindEntitiesInChunk(class std::vector<class Entity *,class "
                     "std::allocator<class Entity *> > &,class std::vector<struct std::pair<class Entity *,bool>,"
                     "class std::allocator<struct std::pair<class Entity *,bool> > > &)");
    const glm::uvec2 along = ChunksAlong();
    for (Entity* pEntity : vEntities)
    {
        // Children are handled with their root, whatever chunk they stand in.
        if (pEntity->GetParent())
            continue;
        const glm::vec3 position = pEntity->GetTransform()->GetWorldPosition();
        const glm::ivec2 home = ChunkOf(position, glm::uvec2(m_vSize.x, m_vSize.z), along);
        if (!pEntity->IsStatic())
        {
            // A position lies in exactly one chunk, so a moving entity is never shared.
            if (home == m_vCoordinates)
                vOut.emplace_back(pEntity, true);
            continue;
        }
        const Bounds bounds = StaticBoundsOf(*pEntity);
        const auto overlaps = [&](const glm::ivec2& chunk) {
            const glm::vec3 low(static_cast<float>(chunk.x) * m_vSize.x, 0.0f, static_cast<float>(chunk.y) * m_vSize.z);
            const glm::vec3 high = low + glm::vec3(m_vSize);
            // The comparisons are strict: with size 256, a box from x = 200 to 256 only touches
            // chunk 1 and stays out of it, while one from 250 to 260 overlaps chunks 0 and 1.
            return bounds.m_vMax.x > low.x && bounds.m_vMin.x < high.x && bounds.m_vMax.y > 0.0f &&
                   bounds.m_vMin.y < high.y && bounds.m_vMax.z > low.z && bounds.m_vMin.z < high.z;
        };
        // The home test keeps a static entity whose box misses the chunk, such as one beyond the
        // world's edge, so it is still saved somewhere.
        if (home != m_vCoordinates && !overlaps(m_vCoordinates))
            continue;
        bool bExclusive = true;
        const glm::ivec2 rangeX = ChunkRangeOf(bounds.m_vMin.x, bounds.m_vMax.x, m_vSize.x, along.x);
        const glm::ivec2 rangeZ = ChunkRangeOf(bounds.m_vMin.z, bounds.m_vMax.z, m_vSize.z, along.y);
        const ChunkSystem* pSystem = m_pWorld->GetChunkSystem();
        // Stops at the first other holder. Without a chunk system the loop does not run and the
        // entity counts as exclusive.
        for (int z = rangeZ.x; pSystem && bExclusive && z <= rangeZ.y; ++z)
        {
            for (int x = rangeX.x; bExclusive && x <= rangeX.y; ++x)
            {
                const glm::ivec2 chunk(x, z);
                if (chunk == m_vCoordinates || !overlaps(chunk))
                    continue;
                const Chunk* pOther = pSystem->GetChunk(chunk);
                // For a box across chunks 0 and 1, unloading 0 while 1 is loaded gives false and
                // the entity stays; unloading 1 afterwards gives true and it is removed.
                bExclusive = !(pOther && pOther->IsLoaded() && !pOther->m_bUnloading);
            }
        }
        vOut.emplace_back(pEntity, bExclusive);
    }
}

void Chunk::SaveAndDeleteEntities(const EntityMembership& vEntities)
{
    KM_PROFILE_EVENT("void __cdecl Chunk::SaveAndDeleteEntities(class std::vector<struct std::pair<class Entity "
                     "*,bool>,class std::allocator<struct std::pair<class Entity *,bool> > > &)");
    rapidjson::Document stored;
    stored.SetArray();
    // Drops the earlier documents, which are freed with their allocator when this function
    // returns.
    m_RootEntities.Swap(stored);
    JsonSerializer& serializer = m_pWorld->GetServices()->GetJsonSerializer();
    // Must be fetched after the swap, which exchanges the allocators too; one taken earlier would
    // die with the local document.
    JsonAllocator& allocator = m_RootEntities.GetAllocator();
    for (const auto& [pEntity, bExclusive] : vEntities)
    {
        rapidjson::Value document;
        serializer.WriteEntity(pEntity, document, allocator);
        m_RootEntities.PushBack(document, allocator);
        // Shared and persistent entities are written as well but stay in the world; LoadEntity
        // later recognises them by id.
        if (bExclusive && !pEntity->IsDestroyed() && !pEntity->IsPersistent())
            m_pWorld->RemoveEntity(pEntity);
    }
}

void Chunk::MarkForRebake(Entity* pEntity, bool bRebake)
{
    // With false the walk changes nothing, and a mark set earlier is not cleared.
    if (bRebake)
        SetRebake(pEntity);
    for (Entity* pChild : pEntity->GetChildren())
        MarkForRebake(pChild, bRebake);
}

void Chunk::MarkRenderersRecursive(Entity* pEntity)
{
    if (VoxRenderer* pRenderer = pEntity->FindComponent<VoxRenderer>())
        pRenderer->m_bBakedInChunk = true;
    for (Entity* pChild : pEntity->GetChildren())
        MarkRenderersRecursive(pChild);
}

void Chunk::DeleteEntityTree(Entity* pEntity)
{
    // A copy, so the loop does not depend on whether deleting a child changes its parent's list.
    // Children go before their parent.
    const std::vector<Entity*> vChildren = pEntity->GetChildren();
    for (Entity* pChild : vChildren)
        DeleteEntityTree(pChild);
    delete pEntity;
}

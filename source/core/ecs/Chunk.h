#pragma once
// One square column of the world's voxel terrain and the root entities that stand in it. While the
// chunk is in the streaming window its voxels are a plain array the physics grid addresses and its
// entities live in the world; outside it the voxels are run-length encoded in memory and the root
// entities are kept as JSON documents.
//
// The encoding is a sequence of 15-byte records, little-endian, no header: active (1 byte), colour
// (4), owner (8), the separator 0x3B, run length - 1 (1). Each record covers a run of 1 to 256 equal
// voxels in array order (x fastest, then y, then z).
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <rapidjson/document.h>

#include "core/ecs/systems/chunk/ChunkUpdateGroup.h"
#include "core/ecs/systems/physics/Voxel.h"
#include "core/ecs/systems/physics/ZeroPageAllocator.h"

class Entity;
class EntityIdSet;
class JsonSerializer;
class World;

class Chunk
{
public:
    static constexpr uint32_t kDefaultSizeX = 256;
    static constexpr uint32_t kDefaultSizeY = 128;
    static constexpr uint32_t kDefaultSizeZ = 256;
    static constexpr uint32_t kGroundColor = 0xFF323232u;
    static constexpr size_t kRecordBytes = 15;
    static constexpr uint8_t kRecordSeparator = 0x3B;
    static constexpr uint32_t kMaxRun = 256;

    // Grown only from empty: see ZeroPageAllocator.
    using VoxelArray = std::vector<Voxel, ZeroPageAllocator<Voxel>>;

    struct GroundImage
    {
        std::vector<uint32_t> m_vPixels;
        uint32_t m_uiWidth = 0;
        uint32_t m_uiHeight = 0;
    };

    using UnloadCallback = std::function<void(ChunkUpdateGroup::Item*)>;
    // An entity found in the chunk and whether no other loaded chunk shares it.
    using EntityMembership = std::vector<std::pair<Entity*, bool>>;

    // The chunk that holds a position (chunk size and counts along x and z). A position beyond the
    // world's edge belongs to the edge chunk, so that no entity is left without a chunk to be saved
    // with; a non-finite coordinate belongs to chunk 0.
    static glm::ivec2 ChunkOf(const glm::vec3& position, const glm::uvec2& chunkSize, const glm::uvec2& chunksAlong);

    // Default size and no stored entities.
    Chunk(World* pWorld, const glm::ivec2& coordinates);
    // Keeps a deep copy of each root entity document of the array, in order, in the chunk's own storage.
    Chunk(World* pWorld, const glm::ivec2& coordinates, const glm::uvec3& size, const rapidjson::Value& rootEntities);
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Job thread: the voxel array becomes encoded bytes, and the array is freed.
    void Encode();
    // Job thread: the encoded bytes are written over the array, and freed. Without bytes the array is
    // left as it is.
    void Decode();
    // The bottom layer becomes active ground: the ground image tiled over the chunk and flipped in z,
    // or the plain ground colour without a usable image.
    void FillGround();
    // What a decode job does, decided on the main thread when the job is queued, so that the job
    // reads no flag and no image the main thread may change meanwhile.
    struct DecodeTicket
    {
        bool m_bAllocate = false;
        bool m_bFillGround = false;
        std::shared_ptr<const GroundImage> m_pImage;
        uint32_t m_uiGroundGeneration = 0;
    };
    DecodeTicket PrepareDecode() const;
    // Job thread: a chunk that never had voxels gets its array and ground first, then the decode, then
    // the ground image that was marked changed.
    void RunDecode(const DecodeTicket& ticket);
    // Main thread, once the job is done: the ground is marked filled, or a ground image set while the
    // job ran is applied now.
    void FinishDecode(const DecodeTicket& ticket);
    // The three at once, on the calling thread.
    void DecodeForLoad();
    // Sizes the voxel array to the chunk's cell count with default records.
    void AllocateVoxels();

    // Main thread. Saves the root entities, removes the ones only this chunk holds and queues the
    // encode; the callback runs when the encode has finished. A chunk already unloading ignores it.
    void Unload(ChunkUpdateGroup::Item* pItem, UnloadCallback callback);

    // Creates the stored root entities in the world with their stored ids and marks the chunk loaded.
    // A stored entity whose id the world already holds is not created a second time: a static entity
    // standing across a border is stored by every chunk it overlaps, and a persistent one stayed.
    void LoadEntities(JsonSerializer& serializer);
    // The same from root entity documents held elsewhere, for a chunk that is loaded as it is made:
    // its own stored documents are dropped, and these are never copied.
    void LoadEntities(JsonSerializer& serializer, const rapidjson::Value& rootEntities);
    // After the window moved or the world resumed: moving entities of the chunk bake again.
    void UpdateEntities();
    // The root entities among the given ones that belong to this chunk: a moving one by its position,
    // a static one by its position or by bounds overlapping the chunk.
    void FindEntitiesInChunk(const std::vector<Entity*>& vEntities, EntityMembership& vOut) const;
    void SaveAndDeleteEntities(const EntityMembership& vEntities);

    const glm::ivec2& GetCoordinates() const { return m_vCoordinates; }
    const glm::uvec3& GetSize() const { return m_vSize; }
    size_t GetCellCount() const { return static_cast<size_t>(m_vSize.x) * m_vSize.y * m_vSize.z; }
    // An array of entity documents; emptied once they are loaded.
    const rapidjson::Value& GetRootEntities() const { return m_RootEntities; }
    VoxelArray& GetVoxels() { return m_vVoxels; }
    const VoxelArray& GetVoxels() const { return m_vVoxels; }
    std::vector<uint8_t>& GetEncodedBytes() { return m_vEncoded; }
    const std::vector<uint8_t>& GetEncodedBytes() const { return m_vEncoded; }
    // Marks the ground changed; a job that is filling the ground keeps the image it was given.
    void SetGroundImage(std::shared_ptr<const GroundImage> pImage);
    const GroundImage* GetGroundImage() const { return m_pGroundImage.get(); }
    // A decode or encode job owns the voxel array.
    bool IsBusy() const { return m_bJobInFlight || m_bUnloading; }

    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded(bool bLoaded) { m_bLoaded = bLoaded; }

    glm::ivec2 m_vSlot{0};
    // A decode job is running for the chunk.
    bool m_bJobInFlight = false;
    // Entities were saved and the encode job has not finished.
    bool m_bUnloading = false;
    // From construction until the chunk first is loaded with a voxel array.
    bool m_bNeverAllocated = true;
    // The chunk belongs to the current or a queued window.
    bool m_bInWindow = false;
    // The ground image changed since the ground was last filled.
    bool m_bGroundChanged = false;

private:
    void FillGround(const GroundImage* pImage);
    void LoadEntity(JsonSerializer& serializer, const rapidjson::Value& document, EntityIdSet& ids);
    // The chunk counts and size of the world's chunk layout: the chunk system's, or this chunk alone.
    glm::uvec2 ChunksAlong() const;
    bool IsSharedWithLoadedChunk(const Entity& entity) const;

    static void MarkForRebake(Entity* pEntity, bool bRebake);
    static void MarkRenderersRecursive(Entity* pEntity);
    static void DeleteEntityTree(Entity* pEntity);

    glm::uvec3 m_vSize;
    glm::ivec2 m_vCoordinates;
    // A document of its own, so that the stored entities live in the chunk's own allocator.
    rapidjson::Document m_RootEntities;
    std::vector<uint8_t> m_vEncoded;
    VoxelArray m_vVoxels;
    bool m_bLoaded = false;
    std::shared_ptr<const GroundImage> m_pGroundImage;
    // Counts ground images set, so that a decode can tell whether one came while it ran.
    uint32_t m_uiGroundGeneration = 0;
    World* m_pWorld;
};

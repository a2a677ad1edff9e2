#pragma once
// One square column of the world's voxel terrain, as far as the world file needs it: where it lies in
// the chunk grid, its size, whether its entities are in the world, and the JSON documents of its root
// entities while they are not. Its voxel storage belongs to the chunk streaming.
#include <cstdint>

#include <glm/glm.hpp>
#include <rapidjson/document.h>

class Entity;
class JsonSerializer;
class World;

class Chunk
{
public:
    static constexpr uint32_t kDefaultSizeX = 256;
    static constexpr uint32_t kDefaultSizeY = 128;
    static constexpr uint32_t kDefaultSizeZ = 256;

    // Default size and no stored entities.
    Chunk(World* pWorld, const glm::ivec2& coordinates);
    // Keeps a deep copy of each root entity document of the array, in order, in the chunk's own storage.
    Chunk(World* pWorld, const glm::ivec2& coordinates, const glm::uvec3& size, const rapidjson::Value& rootEntities);
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;

    // Creates the stored root entities in the world with their stored ids and marks the chunk loaded.
    // A stored entity whose id the world already holds is not created a second time: a static entity
    // standing across a border is stored by every chunk it overlaps.
    void LoadEntities(JsonSerializer& serializer);
    // The same from root entity documents held elsewhere, for a chunk that is loaded as it is made:
    // its own stored documents are dropped, and these are never copied.
    void LoadEntities(JsonSerializer& serializer, const rapidjson::Value& rootEntities);

    const glm::ivec2& GetCoordinates() const { return m_vCoordinates; }
    const glm::uvec3& GetSize() const { return m_vSize; }
    // An array of entity documents; emptied once they are loaded.
    const rapidjson::Value& GetRootEntities() const { return m_RootEntities; }
    bool IsLoaded() const { return m_bLoaded; }
    void SetLoaded(bool bLoaded) { m_bLoaded = bLoaded; }

private:
    glm::uvec3 m_vSize;
    glm::ivec2 m_vCoordinates;
    // A document of its own, so that the stored entities live in the chunk's own allocator.
    rapidjson::Document m_RootEntities;
    bool m_bLoaded = false;
    World* m_pWorld;
};

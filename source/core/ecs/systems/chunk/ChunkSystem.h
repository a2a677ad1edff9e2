#pragma once
// The world's chunks, kept by key and looked up along the world's axes. Streaming them around the
// camera is not built yet. It takes no components.
#include <string>
#include <unordered_map>
#include <utility>

#include <glm/glm.hpp>

#include "core/ecs/Chunk.h"
#include "core/ecs/ComponentSystem.h"

class ChunkSystem : public ComponentSystem
{
public:
    // Chunks are keyed by chunk x + chunks along x * chunk z; sizes are in voxels, x and z.
    ChunkSystem(World* pWorld, std::unordered_map<int, Chunk*> mChunks, const glm::uvec2& chunkSize,
                const glm::uvec2& worldSize)
        : ComponentSystem(pWorld), m_mChunks(std::move(mChunks)), m_vWorldSize(worldSize), m_vChunkSize(chunkSize)
    {
    }
    ~ChunkSystem() override
    {
        for (auto& [iKey, pChunk] : m_mChunks)
            delete pChunk;
    }

    bool CanProcess(Component*) override { return false; }
    void OnComponentAdded(Component*) override {}
    void OnComponentRemoved(Component*) override {}

    void SetGroundTexture(const std::string& sPath) { m_sGroundTexture = sPath; }
    const std::string& GetGroundTexture() const { return m_sGroundTexture; }
    const glm::uvec2& GetWorldSize() const { return m_vWorldSize; }
    const glm::uvec2& GetChunkSize() const { return m_vChunkSize; }
    const std::unordered_map<int, Chunk*>& GetChunks() const { return m_mChunks; }
    glm::uvec2 GetChunksAlong() const { return m_vWorldSize / glm::max(m_vChunkSize, glm::uvec2(1)); }
    // Null outside the world and where the table has no chunk.
    Chunk* GetChunk(const glm::ivec2& coordinates) const
    {
        const glm::uvec2 along = GetChunksAlong();
        if (coordinates.x < 0 || coordinates.y < 0 || static_cast<uint32_t>(coordinates.x) >= along.x ||
            static_cast<uint32_t>(coordinates.y) >= along.y)
            return nullptr;
        const auto found = m_mChunks.find(coordinates.x + static_cast<int>(along.x) * coordinates.y);
        return found == m_mChunks.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<int, Chunk*> m_mChunks;
    glm::uvec2 m_vWorldSize;
    glm::uvec2 m_vChunkSize;
    std::string m_sGroundTexture;
};

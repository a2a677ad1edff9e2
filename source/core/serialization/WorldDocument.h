#pragma once
// The checked shape of a world document: every member the world reader uses, looked up and tested for
// its kind and range before anything of the world is built, so that a malformed or hostile file is
// refused whole instead of leaving half a world behind.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>
#include <rapidjson/document.h>

class WorldDocument
{
public:
    enum class Layout
    {
        // Version 1.1 and above: root entities grouped by the chunk they stand in.
        Chunked,
        // Version 1.02 and below: one list of root entities.
        Flat,
    };

    static constexpr double kChunkedVersion = 1.1;
    static constexpr double kLastFlatVersion = 1.02;
    // Far beyond any world the editor makes, and small enough that no count read from a file can
    // make the reader or the systems it builds allocate without bound.
    static constexpr uint32_t kMaxChunksPerAxis = 1024;
    static constexpr uint32_t kMaxChunkSize = 1024;
    static constexpr uint32_t kMaxHeight = 1024;
    static constexpr uint64_t kMaxPhysicsCells = 768ull * 256ull * 768ull;
    static constexpr uint32_t kMaxParticles = 1024u * 1024u;

    // False with the reason when the document cannot be read as a world.
    bool Inspect(const rapidjson::Value& document, std::string& outReason);
    // False with the reason when the reader refuses a chunked world of this shape: the writer asks
    // before it replaces a file, so that a save never leaves a file the program cannot open.
    static bool IsReadableChunkedShape(const glm::uvec2& chunkGrid, const glm::uvec2& chunkSize, uint32_t uiHeight,
                                       std::string& outReason);

    Layout GetLayout() const { return m_Layout; }
    const std::string& GetGroundTexture() const { return m_sGroundTexture; }
    uint32_t GetMaxParticles() const { return m_uiMaxParticles; }
    uint32_t GetVoxelSize() const { return m_uiVoxelSize; }
    // Flat: the stored grid. Chunked: the physics window, one chunk or three along x and z.
    const glm::vec3& GetPhysicsGrid() const { return m_vPhysicsGrid; }
    // Chunked only.
    const glm::uvec2& GetChunkGrid() const { return m_vChunkGrid; }
    const glm::uvec2& GetChunkSize() const { return m_vChunkSize; }
    uint32_t GetHeight() const { return m_uiHeight; }
    const glm::uvec2& GetCameraChunk() const { return m_vCameraChunk; }
    // The "RootEntities" array of chunk element i (chunked), of the world (flat, index 0).
    const rapidjson::Value& GetRootEntities(uint32_t uiIndex) const;
    uint32_t GetRootEntityListCount() const { return m_uiRootEntityLists; }

private:
    bool InspectChunked(const rapidjson::Value& world, std::string& outReason);
    bool InspectFlat(const rapidjson::Value& world, std::string& outReason);
    bool InspectPhysics(const rapidjson::Value& world, std::string& outReason);

    Layout m_Layout = Layout::Chunked;
    std::string m_sGroundTexture;
    uint32_t m_uiMaxParticles = 0;
    uint32_t m_uiVoxelSize = 0;
    glm::vec3 m_vPhysicsGrid{0.0f};
    glm::uvec2 m_vChunkGrid{0};
    glm::uvec2 m_vChunkSize{0};
    uint32_t m_uiHeight = 0;
    glm::uvec2 m_vCameraChunk{0};
    const rapidjson::Value* m_pChunks = nullptr;
    const rapidjson::Value* m_pFlatRootEntities = nullptr;
    uint32_t m_uiRootEntityLists = 0;
    const rapidjson::Value* m_pPhysics = nullptr;
};

#include "core/serialization/JsonSerializer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/DocumentFile.h"
#include "core/serialization/JsonHelpers.h"
#include "core/serialization/WorldDocument.h"

using namespace JsonHelpers;

namespace
{
constexpr uint32_t DefaultChunkSize = 256;

rapidjson::Value UintPair(uint32_t uiFirst, uint32_t uiSecond, JsonAllocator& allocator)
{
    rapidjson::Value pair(rapidjson::kArrayType);
    pair.PushBack(uiFirst, allocator);
    pair.PushBack(uiSecond, allocator);
    return pair;
}

uint32_t GridExtent(float fValue)
{
    return std::isfinite(fValue) && fValue >= 0.0f ? static_cast<uint32_t>(fValue) : 0u;
}

bool IsStoredCamera(const rapidjson::Value& entity)
{
    const rapidjson::Value* pType = FindMemberValue(entity, "EntityType");
    return pType && pType->IsString() && std::string(pType->GetString(), pType->GetStringLength()) == "Camera";
}
} // namespace

void JsonSerializer::SaveWorld(const std::string& path, World* pWorld, const std::function<void(bool)>& callback)
{
    bool bSaved = false;
    if (pWorld && m_pFileSystem && HasExtension(path, m_pSettings->m_sWorldFileExtension))
    {
        rapidjson::Document document;
        WriteWorld(pWorld, document);
        bSaved = DocumentFile::WriteSafely(*m_pFileSystem, path, ToCompactText(document));
    }
    if (callback)
        callback(bSaved);
}

bool JsonSerializer::WriteWorld(World* pWorld, rapidjson::Document& document)
{
    document.SetObject();
    JsonAllocator& allocator = document.GetAllocator();
    document.AddMember("Version", m_dVersion, allocator);

    rapidjson::Value world(rapidjson::kObjectType);
    world.AddMember("GroundTexture", MakeString(pWorld->GetGroundTexture(), allocator), allocator);

    // A world that was never placed on the stack has no systems yet: it is stored as a new world
    // would be built.
    const PhysicsSystem* pPhysics = pWorld->GetPhysicsSystem();
    const glm::vec3 grid = pPhysics ? pPhysics->GetGridSize() : glm::vec3(256.0f, 128.0f, 256.0f);
    rapidjson::Value physics(rapidjson::kObjectType);
    physics.AddMember("MaxParticles", pPhysics ? pPhysics->GetMaxParticles() : 150000u, allocator);
    physics.AddMember("VoxelSize", pPhysics ? pPhysics->GetVoxelSize() : 1u, allocator);
    rapidjson::Value gridSize(rapidjson::kArrayType);
    gridSize.PushBack(GridExtent(grid.x), allocator);
    gridSize.PushBack(GridExtent(grid.y), allocator);
    gridSize.PushBack(GridExtent(grid.z), allocator);
    physics.AddMember("GridSize", gridSize, allocator);
    world.AddMember("Physics", physics, allocator);

    rapidjson::Value chunkData(rapidjson::kObjectType);
    WriteChunkData(pWorld, chunkData, glm::uvec2(DefaultChunkSize, DefaultChunkSize), allocator);
    world.AddMember("ChunkData", chunkData, allocator);
    document.AddMember("World", world, allocator);
    return true;
}

void JsonSerializer::WriteChunkData(World* pWorld, rapidjson::Value& out, const glm::uvec2& chunkSize,
                                    JsonAllocator& allocator)
{
    out.SetObject();
    const ChunkSystem* pChunkSystem = pWorld->GetChunkSystem();
    // The chunk system's own chunk size: with any other the chunk grid and the entities' chunks would
    // not match the table.
    glm::uvec2 size = pChunkSystem ? pChunkSystem->GetChunkSize() : chunkSize;
    size = glm::max(size, glm::uvec2(1));
    const glm::uvec2 worldSize = pChunkSystem ? pChunkSystem->GetWorldSize() : size;
    // A world narrower than one chunk still has one chunk, so the file never holds an empty grid.
    const glm::uvec2 grid = glm::max(worldSize / size, glm::uvec2(1));
    out.AddMember("ChunkGrid", UintPair(grid.x, grid.y, allocator), allocator);
    out.AddMember("ChunkSize", UintPair(size.x, size.y, allocator), allocator);

    std::vector<rapidjson::Value> vRoots(static_cast<size_t>(grid.x) * grid.y);
    for (rapidjson::Value& roots : vRoots)
        roots.SetArray();
    glm::uvec2 cameraChunk(0);

    // Chunks that are not loaded keep their entities as documents; their table is walked by key so
    // that the file does not depend on the order of the hash map.
    if (pChunkSystem)
    {
        std::vector<std::pair<int, const Chunk*>> vChunks(pChunkSystem->GetChunks().begin(),
                                                          pChunkSystem->GetChunks().end());
        std::sort(vChunks.begin(), vChunks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [iKey, pChunk] : vChunks)
        {
            const glm::ivec2 coordinates = pChunk->GetCoordinates();
            if (pChunk->IsLoaded() || coordinates.x < 0 || coordinates.y < 0 ||
                static_cast<uint32_t>(coordinates.x) >= grid.x || static_cast<uint32_t>(coordinates.y) >= grid.y)
                continue;
            const size_t uiIndex = static_cast<size_t>(coordinates.x) + static_cast<size_t>(coordinates.y) * grid.x;
            rapidjson::Value& roots = vRoots[uiIndex];
            for (const rapidjson::Value& stored : pChunk->GetRootEntities().GetArray())
            {
                roots.PushBack(rapidjson::Value(stored, allocator), allocator);
                if (IsStoredCamera(stored))
                    cameraChunk = glm::uvec2(coordinates);
            }
        }
    }

    // Every active root entity is saved with the chunk it stands in, loaded or not, so that an entity
    // that walked out of the loaded chunks is not lost.
    const rttr::type cameraType = rttr::type::get<Camera>();
    const Camera* pMainCamera = pWorld->GetMainCamera();
    bool bMainCameraSaved = false;
    for (Entity* pEntity : pWorld->GetEntities())
    {
        if (pEntity->GetParent() || pEntity->IsDestroyed())
            continue;
        const glm::uvec2 chunk(Chunk::ChunkOf(pEntity->GetTransform()->GetWorldPosition(), size, grid));
        rapidjson::Value entity;
        WriteEntity(pEntity, entity, allocator);
        vRoots[static_cast<size_t>(chunk.x) + static_cast<size_t>(chunk.y) * grid.x].PushBack(entity, allocator);
        if (rttr::type::get(*pEntity) != cameraType || bMainCameraSaved)
            continue;
        // The main camera's chunk is the one loaded first on reading; without one, the last camera.
        cameraChunk = chunk;
        bMainCameraSaved = pEntity == pMainCamera;
    }

    out.AddMember("CameraChunkIndex", UintPair(cameraChunk.x, cameraChunk.y, allocator), allocator);
    rapidjson::Value chunks(rapidjson::kArrayType);
    chunks.Reserve(static_cast<rapidjson::SizeType>(vRoots.size()), allocator);
    for (uint32_t x = 0; x < grid.x; ++x)
    {
        for (uint32_t z = 0; z < grid.y; ++z)
        {
            rapidjson::Value chunk(rapidjson::kObjectType);
            chunk.AddMember("RootEntities", vRoots[x + static_cast<size_t>(z) * grid.x], allocator);
            chunks.PushBack(chunk, allocator);
        }
    }
    out.AddMember("Chunks", chunks, allocator);
}

bool JsonSerializer::LoadWorld(World* pWorld, const std::string& path)
{
    rapidjson::Document document;
    return pWorld && ReadWorldDocument(path, document) && ReadWorld(pWorld, document);
}

bool JsonSerializer::ReadWorldDocument(const std::string& path, rapidjson::Document& outDocument)
{
    return m_pFileSystem && HasExtension(path, m_pSettings->m_sWorldFileExtension) &&
           ReadDocumentFile(path, "world", outDocument);
}

bool JsonSerializer::ReadWorld(World* pWorld, const rapidjson::Value& document)
{
    if (!pWorld)
        return false;
    if (pWorld->GetPhysicsSystem() || pWorld->GetAudioSystem() || pWorld->GetChunkSystem() ||
        !pWorld->GetSystems().empty())
    {
        LogError("World document refused: the world already has its systems");
        return false;
    }
    WorldDocument layout;
    std::string reason;
    if (!layout.Inspect(document, reason))
    {
        LogError("World document refused: " + reason);
        return false;
    }
    // The id counter is raised past the largest stored id; one near the top of the range would make
    // it wrap and hand out ids that are in use.
    uint64_t uiHighestId = 0;
    for (uint32_t i = 0; i < layout.GetRootEntityListCount(); ++i)
        uiHighestId = std::max(uiHighestId, GetHighestEntityID(layout.GetRootEntities(i)));
    if (uiHighestId > MaxStoredEntityId)
    {
        LogError("World document refused: entity id " + std::to_string(uiHighestId) + " is above " +
                 std::to_string(MaxStoredEntityId));
        return false;
    }
    return BuildWorld(pWorld, layout, uiHighestId);
}

bool JsonSerializer::BuildWorld(World* pWorld, const WorldDocument& layout, uint64_t uiHighestId)
{
    pWorld->SetGroundTexture(layout.GetGroundTexture());

    // Raised before any entity is built, so that no id drawn meanwhile on another thread collides
    // with one of the file's.
    if (uiHighestId > 0)
        Entity::RaiseIdCounterPast(uiHighestId);

    if (layout.GetLayout() == WorldDocument::Layout::Flat)
    {
        pWorld->SetPhysicsSystem(new PhysicsSystem(pWorld, layout.GetPhysicsGrid(), layout.GetVoxelSize(),
                                                   layout.GetMaxParticles(),
                                                   glm::uvec3(DefaultChunkSize, 128, DefaultChunkSize)));
        pWorld->SetAudioSystem(new AudioSystem(pWorld));
        for (const rapidjson::Value& root : layout.GetRootEntities(0).GetArray())
        {
            if (Entity* pEntity = ReadEntity(root, pWorld, false, nullptr))
                AddEntityToWorld(pWorld, pEntity);
        }
        const glm::vec3& grid = layout.GetPhysicsGrid();
        const glm::uvec2 worldSize(static_cast<uint32_t>(grid.x), static_cast<uint32_t>(grid.z));
        pWorld->SetChunkSystem(
            new ChunkSystem(pWorld, {}, glm::uvec2(DefaultChunkSize, DefaultChunkSize), worldSize));
        return true;
    }

    const glm::uvec2& chunkGrid = layout.GetChunkGrid();
    const glm::uvec2& chunkSize = layout.GetChunkSize();
    const glm::uvec3 chunkDimensions(chunkSize.x, layout.GetHeight(), chunkSize.y);
    pWorld->SetPhysicsSystem(new PhysicsSystem(pWorld, layout.GetPhysicsGrid(), layout.GetVoxelSize(),
                                               layout.GetMaxParticles(), chunkDimensions));
    pWorld->SetAudioSystem(new AudioSystem(pWorld));

    std::unordered_map<int, Chunk*> mChunks;
    mChunks.reserve(layout.GetRootEntityListCount());
    const rapidjson::Value emptyRoots(rapidjson::kArrayType);
    for (uint32_t i = 0; i < layout.GetRootEntityListCount(); ++i)
    {
        const glm::uvec2 coordinates(i / chunkGrid.y, i % chunkGrid.y);
        // The camera's chunk is built at once, from the document itself.
        const bool bCameraChunk = coordinates == layout.GetCameraChunk();
        auto* pChunk = new Chunk(pWorld, glm::ivec2(coordinates), chunkDimensions,
                                 bCameraChunk ? emptyRoots : layout.GetRootEntities(i));
        if (bCameraChunk)
            pChunk->LoadEntities(*this, layout.GetRootEntities(i));
        mChunks.emplace(static_cast<int>(coordinates.x + coordinates.y * chunkGrid.x), pChunk);
    }
    pWorld->SetChunkSystem(new ChunkSystem(pWorld, std::move(mChunks), chunkSize, chunkGrid * chunkSize));
    return true;
}

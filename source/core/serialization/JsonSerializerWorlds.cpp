#include "core/serialization/JsonSerializer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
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

struct ChunkRoots
{
    std::vector<const rapidjson::Value*> m_vStored;
    std::vector<Entity*> m_vEntities;
};

void WriteUintPair(ValueCodecs::TextWriter& writer, const char* szKey, uint32_t uiFirst, uint32_t uiSecond)
{
    writer.Key(szKey);
    writer.StartArray();
    writer.Uint(uiFirst);
    writer.Uint(uiSecond);
    writer.EndArray();
}

uint32_t GridExtent(float fValue)
{
    return std::isfinite(fValue) && fValue >= 0.0f ? static_cast<uint32_t>(fValue) : 0u;
}

// Where chunk (x, z) is kept: the chunk system's key x + nx * z, and the file's element x * nz + z.
// Every conversion between the two goes through here.
struct ChunkTableLayout
{
    explicit ChunkTableLayout(const glm::uvec2& grid) : m_vGrid(glm::max(grid, glm::uvec2(1))) {}

    size_t GetElementCount() const { return static_cast<size_t>(m_vGrid.x) * m_vGrid.y; }
    bool Contains(const glm::ivec2& coordinates) const
    {
        return coordinates.x >= 0 && coordinates.y >= 0 && static_cast<uint32_t>(coordinates.x) < m_vGrid.x &&
               static_cast<uint32_t>(coordinates.y) < m_vGrid.y;
    }
    int KeyOf(const glm::uvec2& coordinates) const { return static_cast<int>(coordinates.x + m_vGrid.x * coordinates.y); }
    size_t ElementOf(const glm::uvec2& coordinates) const
    {
        return static_cast<size_t>(coordinates.x) * m_vGrid.y + coordinates.y;
    }
    glm::uvec2 CoordinatesOfElement(uint32_t uiElement) const { return {uiElement / m_vGrid.y, uiElement % m_vGrid.y}; }

    glm::uvec2 m_vGrid;
};

// The chunk layout and height a world is stored with.
struct StoredShape
{
    glm::uvec2 m_vChunkGrid;
    glm::uvec2 m_vChunkSize;
    uint32_t m_uiHeight;
};

StoredShape ShapeToStore(const World& world)
{
    const ChunkSystem* pChunkSystem = world.GetChunkSystem();
    // The chunk system's own chunk size: with any other the chunk grid and the entities' chunks would
    // not match the table.
    glm::uvec2 size = pChunkSystem ? pChunkSystem->GetChunkSize() : glm::uvec2(DefaultChunkSize, DefaultChunkSize);
    size = glm::max(size, glm::uvec2(1));
    const glm::uvec2 worldSize = pChunkSystem ? pChunkSystem->GetWorldSize() : size;
    const PhysicsSystem* pPhysics = world.GetPhysicsSystem();
    // A world narrower than one chunk still has one chunk, so the file never holds an empty grid.
    return {glm::max(worldSize / size, glm::uvec2(1)), size, GridExtent(pPhysics ? pPhysics->GetGridSize().y : 128.0f)};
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
        // A world read from an older layout can have a shape the chunked reader refuses: saved, it
        // would replace a file that opens with one that does not.
        const StoredShape shape = ShapeToStore(*pWorld);
        std::string reason;
        if (WorldDocument::IsReadableChunkedShape(shape.m_vChunkGrid, shape.m_vChunkSize, shape.m_uiHeight, reason))
            bSaved = DocumentFile::WriteSafely(*m_pFileSystem, path, WriteWorldText(pWorld));
        else
            LogError("World not saved, the file would be refused on reading (" + reason + "): " + path);
    }
    if (callback)
        callback(bSaved);
}

std::string JsonSerializer::WriteWorldText(World* pWorld)
{
    // A world is mostly saved again at about the size it had, so the last text's length is room enough.
    TextOutput output(m_uiLastWorldTextLength.load(std::memory_order_relaxed));
    ValueCodecs::TextWriter writer(output);
    writer.StartObject();
    writer.Key("Version");
    writer.Double(m_dVersion);

    writer.Key("World");
    writer.StartObject();
    writer.Key("GroundTexture");
    const std::string& ground = pWorld->GetGroundTexture();
    writer.String(ground.data(), static_cast<rapidjson::SizeType>(ground.size()));

    // A world that was never placed on the stack has no systems yet: it is stored as a new world
    // would be built.
    const PhysicsSystem* pPhysics = pWorld->GetPhysicsSystem();
    const glm::vec3 grid = pPhysics ? pPhysics->GetGridSize() : glm::vec3(256.0f, 128.0f, 256.0f);
    writer.Key("Physics");
    writer.StartObject();
    writer.Key("MaxParticles");
    writer.Uint(pPhysics ? pPhysics->GetMaxParticles() : 150000u);
    writer.Key("VoxelSize");
    writer.Uint(pPhysics ? pPhysics->GetVoxelSize() : 1u);
    writer.Key("GridSize");
    writer.StartArray();
    writer.Uint(GridExtent(grid.x));
    // The height the save checked against the reader's rules.
    writer.Uint(ShapeToStore(*pWorld).m_uiHeight);
    writer.Uint(GridExtent(grid.z));
    writer.EndArray();
    writer.EndObject();

    writer.Key("ChunkData");
    WriteChunkDataTo(pWorld, writer);
    writer.EndObject();
    writer.EndObject();
    std::string text = output.TakeText();
    m_uiLastWorldTextLength.store(text.size(), std::memory_order_relaxed);
    return text;
}

void JsonSerializer::WriteChunkDataTo(World* pWorld, ValueCodecs::TextWriter& writer)
{
    const ChunkSystem* pChunkSystem = pWorld->GetChunkSystem();
    const StoredShape shape = ShapeToStore(*pWorld);
    const glm::uvec2 size = shape.m_vChunkSize;
    const ChunkTableLayout table(shape.m_vChunkGrid);

    // Each chunk's roots, by element: the documents a chunk that is not loaded keeps, or the active
    // entities a loaded chunk holds.
    std::vector<ChunkRoots> vRoots(table.GetElementCount());
    glm::uvec2 cameraChunk(0);
    const rttr::type cameraType = rttr::type::get<Camera>();
    std::unordered_set<const Entity*> held;

    // The table is walked by key so that the file does not depend on the order of the hash map.
    std::vector<std::pair<int, const Chunk*>> vChunks;
    if (pChunkSystem)
        vChunks.assign(pChunkSystem->GetChunks().begin(), pChunkSystem->GetChunks().end());
    std::sort(vChunks.begin(), vChunks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [iKey, pChunk] : vChunks)
    {
        const glm::ivec2 coordinates = pChunk->GetCoordinates();
        if (!table.Contains(coordinates))
            continue;
        ChunkRoots& roots = vRoots[table.ElementOf(glm::uvec2(coordinates))];
        bool bHoldsCamera = false;
        // An unloading chunk saved its entities when it left the window.
        if (pChunk->IsLoaded() && !pChunk->m_bUnloading)
        {
            // A static entity across a border is written into every chunk it overlaps, with one id.
            Chunk::EntityMembership vFound;
            pChunk->FindEntitiesInChunk(pWorld->GetEntities(), vFound);
            for (const auto& [pEntity, bExclusive] : vFound)
            {
                if (pEntity->IsDestroyed())
                    continue;
                roots.m_vEntities.push_back(pEntity);
                held.insert(pEntity);
                bHoldsCamera = bHoldsCamera || rttr::type::get(*pEntity) == cameraType;
            }
        }
        else
        {
            for (const rapidjson::Value& stored : pChunk->GetRootEntities().GetArray())
            {
                roots.m_vStored.push_back(&stored);
                bHoldsCamera = bHoldsCamera || IsStoredCamera(stored);
            }
        }
        if (bHoldsCamera)
            cameraChunk = glm::uvec2(coordinates);
    }

    // An active root entity that no loaded chunk holds (one that walked out of the window, or a world
    // without chunks) is kept with the chunk of its position rather than lost.
    for (Entity* pEntity : pWorld->GetEntities())
    {
        if (pEntity->GetParent() || pEntity->IsDestroyed() || held.count(pEntity) != 0)
            continue;
        const glm::uvec2 chunk(Chunk::ChunkOf(pEntity->GetTransform()->GetWorldPosition(), size, table.m_vGrid));
        vRoots[table.ElementOf(chunk)].m_vEntities.push_back(pEntity);
        if (rttr::type::get(*pEntity) == cameraType)
            cameraChunk = chunk;
    }

    writer.StartObject();
    WriteUintPair(writer, "ChunkGrid", table.m_vGrid.x, table.m_vGrid.y);
    WriteUintPair(writer, "ChunkSize", size.x, size.y);
    WriteUintPair(writer, "CameraChunkIndex", cameraChunk.x, cameraChunk.y);
    writer.Key("Chunks");
    writer.StartArray();
    for (const ChunkRoots& roots : vRoots)
    {
        writer.StartObject();
        writer.Key("RootEntities");
        writer.StartArray();
        for (const rapidjson::Value* pStored : roots.m_vStored)
            pStored->Accept(writer);
        for (Entity* pEntity : roots.m_vEntities)
            WriteEntityTo(pEntity, writer);
        writer.EndArray();
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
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
        const rapidjson::Value& roots = layout.GetRootEntities(0);
        for (rapidjson::SizeType i = 0; i < roots.Size(); ++i)
        {
            PrefetchNextTree(roots, i);
            if (Entity* pEntity = ReadEntity(roots[i], pWorld, false, nullptr))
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

    const ChunkTableLayout table(chunkGrid);
    std::unordered_map<int, Chunk*> mChunks;
    mChunks.reserve(layout.GetRootEntityListCount());
    const rapidjson::Value emptyRoots(rapidjson::kArrayType);
    for (uint32_t i = 0; i < layout.GetRootEntityListCount(); ++i)
    {
        const glm::uvec2 coordinates = table.CoordinatesOfElement(i);
        // The camera's chunk is made resident at once, its entities read from the document itself.
        const bool bCameraChunk = coordinates == layout.GetCameraChunk();
        auto* pChunk = new Chunk(pWorld, glm::ivec2(coordinates), chunkDimensions,
                                 bCameraChunk ? emptyRoots : layout.GetRootEntities(i));
        if (bCameraChunk)
        {
            pChunk->DecodeForLoad();
            pChunk->LoadEntities(*this, layout.GetRootEntities(i));
        }
        mChunks.emplace(table.KeyOf(coordinates), pChunk);
    }
    pWorld->SetChunkSystem(new ChunkSystem(pWorld, std::move(mChunks), chunkSize, chunkGrid * chunkSize));
    return true;
}

#include "core/ecs/Chunk.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/serialization/JsonSerializer.h"

Chunk::Chunk(World* pWorld, const glm::ivec2& coordinates)
    : m_vSize(kDefaultSizeX, kDefaultSizeY, kDefaultSizeZ), m_vCoordinates(coordinates), m_pWorld(pWorld)
{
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

namespace
{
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
} // namespace

void Chunk::LoadEntities(JsonSerializer& serializer)
{
    for (const rapidjson::Value& document : m_RootEntities.GetArray())
    {
        uint64_t uiId = 0;
        if (HasStoredId(document, uiId) && m_pWorld->FindEntityAll(uiId))
            continue;
        if (Entity* pEntity = serializer.ReadEntity(document, m_pWorld, false, nullptr))
            JsonSerializer::AddEntityToWorld(m_pWorld, pEntity);
    }
    // Swapping in an empty document frees the stored text's storage with the old allocator.
    rapidjson::Document emptied;
    emptied.SetArray();
    m_RootEntities.Swap(emptied);
    m_bLoaded = true;
}

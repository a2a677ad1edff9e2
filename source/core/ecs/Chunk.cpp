#include "core/ecs/Chunk.h"

#include <unordered_set>
#include <vector>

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

// The ids of the entity and of all its descendants.
void AddTreeIds(const Entity& root, std::unordered_set<uint64_t>& ids)
{
    std::vector<const Entity*> vStack{&root};
    while (!vStack.empty())
    {
        const Entity* pEntity = vStack.back();
        vStack.pop_back();
        ids.insert(pEntity->GetId());
        vStack.insert(vStack.end(), pEntity->GetChildren().begin(), pEntity->GetChildren().end());
    }
}
} // namespace

void Chunk::LoadEntities(JsonSerializer& serializer) { LoadEntities(serializer, m_RootEntities); }

void Chunk::LoadEntities(JsonSerializer& serializer, const rapidjson::Value& rootEntities)
{
    // The ids in the world are gathered once and kept up to date, since a look-up in the world's
    // lists for every root would make loading a chunk quadratic in its entities.
    std::unordered_set<uint64_t> ids;
    for (const std::vector<Entity*>* pList :
         {&m_pWorld->GetEntities(), &m_pWorld->GetPendingEntities(), &m_pWorld->GetEntitiesToDelete()})
    {
        for (const Entity* pEntity : *pList)
            ids.insert(pEntity->GetId());
    }
    const rapidjson::SizeType uiCount = rootEntities.IsArray() ? rootEntities.Size() : 0;
    for (rapidjson::SizeType i = 0; i < uiCount; ++i)
    {
        const rapidjson::Value& document = rootEntities[i];
        uint64_t uiId = 0;
        if (HasStoredId(document, uiId) && ids.count(uiId) != 0)
            continue;
        if (Entity* pEntity = serializer.ReadEntity(document, m_pWorld, false, nullptr))
        {
            JsonSerializer::AddEntityToWorld(m_pWorld, pEntity);
            AddTreeIds(*pEntity, ids);
        }
    }
    // Swapping in an empty document frees the stored text's storage with the old allocator.
    rapidjson::Document emptied;
    emptied.SetArray();
    m_RootEntities.Swap(emptied);
    m_bLoaded = true;
}

#pragma once
// An application whose serializer works on an in-memory file system, a world of it, and the reflected
// entity and component classes that the document tests store: references of every kind, a component
// that an entity's constructor adds, and a camera-typed reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "support/InMemoryFileSystem.h"

class DocProbe : public Component
{
public:
    explicit DocProbe(Entity* pOwner) : Component(pOwner) {}

    int32_t m_iLevel = 0;
    Entity* m_pPartner = nullptr;
    // A reference to a component is stored as its owner's id.
    Transform* m_pPartnerTransform = nullptr;

    RTTR_ENABLE(Component)
};

// An entity whose constructor adds its own probe.
class DocBuiltInEntity : public Entity
{
public:
    explicit DocBuiltInEntity(World* pWorld) : Entity(pWorld) { m_pProbe = AddComponent<DocProbe>(); }

    DocProbe* m_pProbe;

    RTTR_ENABLE(Entity)
};

class DocLinkedEntity : public Entity
{
public:
    explicit DocLinkedEntity(World* pWorld) : Entity(pWorld) {}

    Entity* m_pTarget = nullptr;
    Camera* m_pCameraTarget = nullptr;
    DocProbe* m_pProbeTarget = nullptr;
    std::vector<Entity*> m_vLinks;
    std::vector<DocProbe*> m_vProbes;

    RTTR_ENABLE(Entity)
};

class WorldFixture : public ::testing::Test
{
protected:
    WorldFixture() { m_Serializer.SetFileSystem(&m_FileSystem); }
    ~WorldFixture() override { m_Application.GetWorldManager().ClearWorlds(); }

    template <typename T = Entity>
    T* AddNamed(World& world, const std::string& sName, const glm::vec3& position = glm::vec3(0.0f))
    {
        auto* pEntity = new T(&world);
        pEntity->SetName(sName);
        pEntity->GetTransform()->SetPosition(position, false);
        world.AddEntity(pEntity);
        return pEntity;
    }

    // The messages of the given category logged from the given entry on.
    std::vector<std::string> Logged(const std::string& category = "JsonSerializer", size_t firstEntry = 0)
    {
        std::vector<std::string> messages;
        const auto& entries = m_Application.GetLogger().GetEntries();
        for (size_t i = firstEntry; i < entries.size(); ++i)
        {
            if (entries[i]->m_sCategory == category)
                messages.push_back(entries[i]->m_sMessage);
        }
        return messages;
    }

    Entity* FindByName(const World& world, const std::string& sName) const
    {
        for (const std::vector<Entity*>* pList : {&world.GetEntities(), &world.GetPendingEntities()})
            for (Entity* pEntity : *pList)
                if (pEntity->GetName() == sName)
                    return pEntity;
        return nullptr;
    }

    Application m_Application;
    JsonSerializer& m_Serializer = m_Application.GetJsonSerializer();
    InMemoryFileSystem m_FileSystem;
    World m_World{&m_Application};
};

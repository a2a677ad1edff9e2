#pragma once
// A bare application whose one world stands on top of its world stack without systems, a host that
// records selections and holds the clipboard, and reflected test classes: a component with a plain
// field, entity and component references, a list of entity references and a value object, and a
// second component class.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "core/VClass.h"
#include "core/application/Application.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "editor/undoredo/CommandHistory.h"
#include "editor/undoredo/EntityCommandHost.h"

class BareWorld : public World
{
public:
    using World::World;
    void Initialize() override {}
};

class Strength : public VClass
{
    RTTR_ENABLE(VClass)
public:
    int32_t m_iPower = 1;
};

class Marker : public Component
{
    RTTR_ENABLE(Component)
public:
    explicit Marker(Entity* pOwner) : Component(pOwner) {}
    int32_t m_iLevel = 1;
    Entity* m_pTarget = nullptr;
    Transform* m_pAnchor = nullptr;
    std::vector<Entity*> m_vFollowers;
    Strength m_Strength;
};

class Badge : public Component
{
    RTTR_ENABLE(Component)
public:
    explicit Badge(Entity* pOwner) : Component(pOwner) {}
};

// Stands in for the editor's clipboard and selection.
struct RecordingHost
{
    rapidjson::Document m_Clipboard;
    bool m_bCopied = false;
    std::vector<uint64_t> m_vSelected;
    EntityCommandHost m_Host{[this]() { return m_bCopied ? &m_Clipboard : nullptr; },
                             [this](Entity* pEntity) { m_vSelected.push_back(pEntity ? pEntity->GetId() : 0); }};
};

class CommandTest : public ::testing::Test
{
protected:
    CommandTest()
    {
        m_Application.GetWorldManager().PushWorld(m_pWorld);
        m_Application.GetWorldManager().SwapWorlds();
    }
    ~CommandTest() override { m_Application.GetWorldManager().ClearWorlds(); }

    Entity* Add(const std::string& sName, Entity* pParent = nullptr)
    {
        auto* pEntity = new Entity(m_pWorld);
        pEntity->SetName(sName);
        if (pParent)
            pEntity->SetParent(pParent);
        m_pWorld->AddEntity(pEntity);
        return pEntity;
    }

    void Frame()
    {
        m_pWorld->PreTick();
        m_pWorld->Tick(0.016f);
        m_pWorld->PostTick(0.016f);
    }

    Entity* Live(uint64_t uiId) const;
    const EntityCommandHost* Host() const { return &m_Host.m_Host; }
    std::vector<std::string> ChildNames(const Entity* pEntity) const;

    Application m_Application;
    World* m_pWorld = new BareWorld(&m_Application);
    RecordingHost m_Host;
    CommandHistory m_History;
};

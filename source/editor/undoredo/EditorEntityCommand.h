#pragma once
// Creates or destroys one entity with its subtree: created from a class, pasted from the editor's
// clipboard, or re-created from the command's one snapshot with the ids it had. The snapshot is taken
// once (right after the first creation, or at the first destroy) and serves every later re-creation,
// which the linear history guarantees to meet the same state.
#include <cstdint>
#include <string>

#include <rapidjson/document.h>
#include <rttr/type>

#include "editor/undoredo/EditorStateCommand.h"
#include "editor/undoredo/LiveEntity.h"

class Entity;
class EntityCommandHost;
class JsonSerializer;
class World;

class EditorEntityCommand : public EditorStateCommand
{
public:
    // The host may be null (nothing is selected then). With a source entity, its id is the one
    // destroyed, and a paste names its copy after it.
    EditorEntityCommand(const EntityCommandHost* pHost, bool bForward, bool bCreateFromType, bool bCreateFromClipboard,
                        Entity* pSource, const rttr::type& entityClass, World* pWorld, Entity* pParent);

    static EditorEntityCommand* CreateOfType(const EntityCommandHost* pHost, const rttr::type& entityClass, World* pWorld);
    // A paste names its copy after the source and places it beside it.
    static EditorEntityCommand* CreatePaste(const EntityCommandHost* pHost, Entity* pSelected);
    static EditorEntityCommand* CreateDestroy(const EntityCommandHost* pHost, Entity* pEntity);

    // The next name of a numbered series: "Entity" -> "Entity1", "Box_9" -> "Box_10", "A" -> "A_1".
    // The world's names are not consulted.
    static std::string MakeUniqueName(const std::string& sName);

    uint64_t GetEntityId() const { return m_uiEntityId; }
    const std::string& GetEntityName() const { return m_sEntityName; }
    bool IsSnapshotTaken() const { return m_bSnapshotTaken; }

protected:
    void Apply() override { CreateEntity(); }
    void Revert() override { DestroyEntity(); }

private:
    void CreateEntity();
    void DestroyEntity();
    Entity* MakeEntity(Entity* pParent);
    void TakeSnapshot(Entity* pEntity);
    static void ApplyQueuedComponents(Entity* pEntity);
    void AppendPendingComponents(Entity* pEntity, rapidjson::Value& json);
    // Only an entity of the world on top: undo while a play copy is on top leaves the selection alone.
    void Select(Entity* pEntity) const;

    const EntityCommandHost* m_pHost;
    JsonSerializer& m_Serializer;
    rttr::type m_EntityClass;
    bool m_bCreateFromType;
    bool m_bCreateFromClipboard;
    uint64_t m_uiEntityId = kNoEntityId;
    World* m_pWorld;
    uint64_t m_uiParentId = kNoEntityId;
    std::string m_sEntityName;
    bool m_bSnapshotTaken = false;
    rapidjson::Document m_Snapshot{rapidjson::kObjectType};
};

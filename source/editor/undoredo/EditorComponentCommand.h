#pragma once
// Adds or removes one component. The component is known by its owner's id and its exact class, which
// an entity holds at most once, so a command still finds it after its owner was re-created by another
// command's undo. The snapshot is taken at construction (remove) or right after the first add.
#include <cstdint>

#include <rapidjson/document.h>
#include <rttr/type>

#include "editor/undoredo/EditorStateCommand.h"
#include "editor/undoredo/LiveEntity.h"

class Component;
class Entity;
class JsonSerializer;
class World;

class EditorComponentCommand : public EditorStateCommand
{
public:
    // The owner is the existing component's owner, or pOwner when there is no component.
    EditorComponentCommand(bool bForward, bool bCreateFromType, Component* pComponent, const rttr::type& componentClass,
                           Entity* pOwner);

    static EditorComponentCommand* CreateAdd(Entity* pOwner, const rttr::type& componentClass);
    static EditorComponentCommand* CreateRemove(Component* pComponent);

    // True while the component this command added (or will remove) is on its owner.
    bool IsInEffect() const { return m_bInEffect; }

protected:
    void Apply() override { AddComponent(); }
    void Revert() override { RemoveComponent(); }

private:
    void AddComponent();
    void RemoveComponent();
    void TakeSnapshot(Component* pComponent);

    JsonSerializer& m_Serializer;
    rttr::type m_ComponentClass;
    bool m_bCreateFromType;
    uint64_t m_uiOwnerId = kNoEntityId;
    World* m_pWorld = nullptr;
    // A refused add (the owner already had the class) keeps nothing, and its undo removes nothing.
    bool m_bInEffect;
    rapidjson::Document m_Snapshot{rapidjson::kObjectType};
};

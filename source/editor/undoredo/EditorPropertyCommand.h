#pragma once
// Sets one reflected property to a new value; undo sets the value it had. The edited object is found
// again each time: an entity by its world and id, a component by its owner's id and its class, a field
// of a value object by the entity or component holding it and the path of properties leading to it.
// Only objects outside every world (settings) are kept by address. A command whose object is gone
// changes nothing.
#include <cstdint>
#include <optional>
#include <vector>

#include <rttr/type>

#include "editor/undoredo/BaseCommand.h"
#include "editor/undoredo/LiveEntity.h"
#include "editor/undoredo/PropertyCommandValue.h"

class World;

class EditorPropertyCommand : public BaseCommand
{
public:
    // An entity, a component or an object outside every world. A value object given here has no path
    // from its holder, so its command changes nothing: value objects take the path form below.
    EditorPropertyCommand(const rttr::instance& object, const rttr::property& property, const rttr::variant& newValue);
    // A field of a value object held in a property of an entity or a component, possibly nested: the
    // path names the properties from the holder down to the value object.
    EditorPropertyCommand(const rttr::instance& holder, std::vector<rttr::property> vPath,
                          const rttr::property& property, const rttr::variant& newValue);

    void Execute() override { Apply(m_NewValue); }
    void Undo() override { Apply(m_OldValue); }

    World* GetOwnerWorld() const { return m_pWorld; }
    uint64_t GetOwnerId() const { return m_uiOwnerId; }

private:
    enum class Holder
    {
        Entity,
        Component,
        // A value object without a path to it.
        Unreachable,
        // An object outside every world, kept by address.
        Detached,
    };

    void FindOwner(const rttr::instance& object);
    rttr::variant ReadCurrent(const rttr::instance& holder, size_t uiDepth) const;
    void Apply(const PropertyCommandValue& value) const;
    bool SetAlongPath(rttr::instance holder, size_t uiDepth, const rttr::variant& value) const;

    Holder m_Holder = Holder::Detached;
    World* m_pWorld = nullptr;
    uint64_t m_uiOwnerId = kNoEntityId;
    rttr::type m_ObjectType;
    std::optional<rttr::instance> m_DetachedObject;
    std::vector<rttr::property> m_vPath;
    rttr::property m_Property;
    PropertyCommandValue m_NewValue;
    PropertyCommandValue m_OldValue;
};

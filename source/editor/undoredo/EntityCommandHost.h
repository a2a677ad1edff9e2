#pragma once
// What the entity commands need from the editor that pushes them: the copied entity to paste and the
// selection to move to an entity they create. The Editor implements it.
#include <rapidjson/fwd.h>

class Entity;

class EntityCommandHost
{
public:
    // Null while nothing has been copied.
    virtual const rapidjson::Value* GetClipboard() const = 0;
    virtual void SelectEntity(Entity* pEntity) = 0;

protected:
    EntityCommandHost() = default;
    ~EntityCommandHost() = default;
    EntityCommandHost(const EntityCommandHost&) = default;
    EntityCommandHost& operator=(const EntityCommandHost&) = default;
};

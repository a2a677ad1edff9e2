#include "editor/undoredo/LiveEntity.h"

#include <vector>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"

namespace
{
Entity* FindUndestroyed(const std::vector<Entity*>& vEntities, uint64_t uiId)
{
    for (Entity* pEntity : vEntities)
    {
        if (pEntity->GetId() == uiId && !pEntity->IsDestroyed())
            return pEntity;
    }
    return nullptr;
}
} // namespace

Entity* FindLiveEntity(const World* pWorld, uint64_t uiId)
{
    if (!pWorld || uiId == kNoEntityId)
        return nullptr;
    // A destroyed entity stays in the active list until the next pre-tick, beside its re-creation.
    if (Entity* pActive = FindUndestroyed(pWorld->GetEntities(), uiId))
        return pActive;
    return FindUndestroyed(pWorld->GetPendingEntities(), uiId);
}

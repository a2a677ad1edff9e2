/*
 * Builds undoable commands from two calls to the helper functions here, one for each direction.
 * Entities are stored as a world and an id, and the helpers look them up again on every run, so a
 * call whose entity is gone changes nothing. The factories only read the entities; nothing moves
 * until the command runs.
 */
#include "editor/undoredo/EditorFunctionCommand.h"

#include <cstdint>

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "editor/undoredo/CommandFunction.h"
#include "editor/undoredo/LiveEntity.h"

namespace
{
uint64_t IdOf(const Entity* pEntity) { return pEntity ? pEntity->GetId() : kNoEntityId; }

// kNoEntityId as parent makes the child a root; a parent that is gone leaves the child where it is.
void SetParentById(World* pWorld, uint64_t uiChildId, uint64_t uiParentId)
{
    Entity* pChild = FindLiveEntity(pWorld, uiChildId);
    Entity* pParent = FindLiveEntity(pWorld, uiParentId);
    // The lookup gives null both for kNoEntityId and for a lost parent, so the id has to tell a
    // wanted root from a missing parent.
    if (!pChild || (uiParentId != kNoEntityId && !pParent))
        return;
    pChild->SetParent(pParent);
}

void SetMatrixById(World* pWorld, uint64_t uiEntityId, glm::mat4 matrix, bool bLocal)
{
    if (Entity* pEntity = FindLiveEntity(pWorld, uiEntityId))
        pEntity->GetTransform()->SetMatrix(matrix, bLocal);
}

using ReparentCall = CommandFunction<World*, uint64_t, uint64_t>;
using SetMatrixCall = CommandFunction<World*, uint64_t, glm::mat4, bool>;
} // namespace

EditorFunctionCommand::EditorFunctionCommand(CommandFunctionWrapper* pApply, CommandFunctionWrapper* pRevert)
    : EditorStateCommand(true), m_pApply(pApply), m_pRevert(pRevert)
{
}

EditorFunctionCommand* EditorFunctionCommand::CreateReparent(Entity* pChild, Entity* pNewParent)
{
    World* pWorld = pChild->GetWorld();
    // The parent to restore is read here, so the command must be created before the child is
    // moved.
    return new EditorFunctionCommand(new ReparentCall(SetParentById, pWorld, pChild->GetId(), IdOf(pNewParent)),
                                     new ReparentCall(SetParentById, pWorld, pChild->GetId(), IdOf(pChild->GetParent())));
}

EditorFunctionCommand* EditorFunctionCommand::CreateSetMatrix(Entity* pEntity, const glm::mat4& newMatrix,
                                                              const glm::mat4& oldMatrix)
{
    World* pWorld = pEntity->GetWorld();
    // The false selects world space. The old matrix comes from the caller, so the entity may
    // already have moved by now.
    return new EditorFunctionCommand(new SetMatrixCall(SetMatrixById, pWorld, pEntity->GetId(), newMatrix, false),
                                     new SetMatrixCall(SetMatrixById, pWorld, pEntity->GetId(), oldMatrix, false));
}

#pragma once
// A forward command made of two stored calls: A on Execute, B on Undo. Built for re-parenting an
// entity and for setting an entity's transform from a matrix (the gizmo).
#include <memory>

#include <glm/mat4x4.hpp>

#include "editor/undoredo/CommandFunctionWrapper.h"
#include "editor/undoredo/EditorStateCommand.h"

class Entity;

class EditorFunctionCommand : public EditorStateCommand
{
public:
    // Takes ownership of both calls.
    EditorFunctionCommand(CommandFunctionWrapper* pApply, CommandFunctionWrapper* pRevert);

    // A null parent makes the child a root; undo gives it back its current parent.
    static EditorFunctionCommand* CreateReparent(Entity* pChild, Entity* pNewParent);
    // Both matrices are world matrices of the entity's transform.
    static EditorFunctionCommand* CreateSetMatrix(Entity* pEntity, const glm::mat4& newMatrix,
                                                  const glm::mat4& oldMatrix);

protected:
    void Apply() override { m_pApply->Invoke(); }
    void Revert() override { m_pRevert->Invoke(); }

private:
    std::unique_ptr<CommandFunctionWrapper> m_pApply;
    std::unique_ptr<CommandFunctionWrapper> m_pRevert;
};

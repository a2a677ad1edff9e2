#pragma once
// A command with two opposite actions: Apply makes something (creates, adds, sets the new state) and
// Revert takes it away. A forward command applies on Execute and reverts on Undo; the destroy and
// remove commands run the other way round.
#include "editor/undoredo/BaseCommand.h"

class EditorStateCommand : public BaseCommand
{
public:
    explicit EditorStateCommand(bool bForward) : m_bForward(bForward) {}

    void Execute() override;
    void Undo() override;

protected:
    virtual void Apply() = 0;
    virtual void Revert() = 0;

    bool m_bForward;
};

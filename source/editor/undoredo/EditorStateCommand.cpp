/*
 * Maps Execute and Undo onto Apply and Revert according to m_bForward.
 */
#include "editor/undoredo/EditorStateCommand.h"

void EditorStateCommand::Execute()
{
    if (m_bForward)
        Apply();
    else
        Revert();
}

void EditorStateCommand::Undo()
{
    if (m_bForward)
        Revert();
    else
        Apply();
}

/*
 * Passes undo and redo on to the given history unless it is null or an ImGui item is active.
 */
#include "editor/undoredo/HistoryActions.h"

#include "editor/undoredo/CommandHistory.h"

void UndoEditCommand(CommandHistory* pEditHistory, bool bImGuiItemActive)
{
    if (pEditHistory && !bImGuiItemActive)
        pEditHistory->Undo();
}

void RedoEditCommand(CommandHistory* pEditHistory, bool bImGuiItemActive)
{
    if (pEditHistory && !bImGuiItemActive)
        pEditHistory->Redo();
}

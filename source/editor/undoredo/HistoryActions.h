#pragma once
// The editor's "Undo" and "Redo", from the shortcuts and from the Edit menu. Both act on the edit
// world's history, also while a play copy is on top. While an ImGui item is active (a text field
// being typed into, a slider being dragged) they do nothing: the edit in progress is not yet a command.
class CommandHistory;

// Each ignores a null history.
void UndoEditCommand(CommandHistory* pEditHistory, bool bImGuiItemActive);
void RedoEditCommand(CommandHistory* pEditHistory, bool bImGuiItemActive);

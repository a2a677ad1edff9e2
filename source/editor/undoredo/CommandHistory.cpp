#include "editor/undoredo/CommandHistory.h"

#include "editor/undoredo/BaseCommand.h"

CommandHistory::CommandHistory() = default;

CommandHistory::~CommandHistory() { Clear(); }

void CommandHistory::Push(BaseCommand* pCommand)
{
    if (!pCommand)
        return;
    if (m_uiIndex == Limit)
    {
        // A full history has no redo tail: the index only reaches the limit by pushes.
        m_Commands.pop_front();
    }
    else
    {
        // Newest first, as Clear does.
        while (m_Commands.size() > m_uiIndex)
            m_Commands.pop_back();
        ++m_uiIndex;
    }
    m_Commands.emplace_back(pCommand);
    pCommand->Execute();
}

void CommandHistory::Undo()
{
    if (!CanUndo())
        return;
    m_Commands[m_uiIndex - 1]->Undo();
    --m_uiIndex;
}

void CommandHistory::Redo()
{
    if (!CanRedo())
        return;
    ++m_uiIndex;
    m_Commands[m_uiIndex - 1]->Execute();
}

BaseCommand* CommandHistory::At(uint32_t uiPosition) const
{
    return uiPosition < m_Commands.size() ? m_Commands[uiPosition].get() : nullptr;
}

void CommandHistory::Clear()
{
    // Newest first: a later command may refer to what an earlier one made.
    while (!m_Commands.empty())
        m_Commands.pop_back();
    m_uiIndex = 0;
}

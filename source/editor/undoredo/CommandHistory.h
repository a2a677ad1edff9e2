#pragma once
// The linear undo history of one edited world: at most Limit commands, oldest first. The first
// GetIndex() of them are in effect; the rest form the redo tail, which the next push discards.
// Commands are never merged: every push is one step of undo.
#include <cstdint>
#include <deque>
#include <memory>

class BaseCommand;

class CommandHistory
{
public:
    static constexpr uint32_t Limit = 50;

    CommandHistory();
    ~CommandHistory();
    CommandHistory(const CommandHistory&) = delete;
    CommandHistory& operator=(const CommandHistory&) = delete;

    // Takes ownership and executes the command. A full history drops its oldest command.
    void Push(BaseCommand* pCommand);
    // Each does nothing when there is nothing to undo or redo.
    void Undo();
    void Redo();
    // Null outside 0 .. GetCount() - 1.
    BaseCommand* At(uint32_t uiPosition) const;
    void Clear();

    uint32_t GetIndex() const { return m_uiIndex; }
    uint32_t GetCount() const { return static_cast<uint32_t>(m_Commands.size()); }
    bool CanUndo() const { return m_uiIndex > 0; }
    bool CanRedo() const { return m_uiIndex < GetCount(); }

private:
    std::deque<std::unique_ptr<BaseCommand>> m_Commands;
    uint32_t m_uiIndex = 0;
};

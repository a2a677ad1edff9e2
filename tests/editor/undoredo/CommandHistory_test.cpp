/*
 * Checks the order in which a command history executes, undoes and deletes its commands, and where
 * its index stands afterwards. Test commands write each call and their own deletion into a
 * journal, which is compared line by line. The index counts the commands in effect, and those
 * behind it form the redo tail. The last test drives the same history through the editor's undo
 * and redo actions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/undoredo/BaseCommand.h"
#include "editor/undoredo/CommandHistory.h"
#include "editor/undoredo/HistoryActions.h"

namespace
{
// Records every call, and its own deletion, into a shared journal.
class JournalCommand : public BaseCommand
{
public:
    JournalCommand(std::vector<std::string>& journal, int iNumber) : m_Journal(journal), m_iNumber(iNumber) {}
    ~JournalCommand() override { m_Journal.push_back("delete " + std::to_string(m_iNumber)); }
    void Execute() override { m_Journal.push_back("execute " + std::to_string(m_iNumber)); }
    void Undo() override { m_Journal.push_back("undo " + std::to_string(m_iNumber)); }

private:
    // Held by reference because the entry written on deletion must outlive the command.
    std::vector<std::string>& m_Journal;
    int m_iNumber;
};

class CommandHistoryTest : public ::testing::Test
{
protected:
    // The history takes ownership: the tests see it delete the commands it drops.
    void Push(int iNumber) { m_History.Push(new JournalCommand(m_Journal, iNumber)); }

    // Declared before the history so that it is destroyed after it; commands deleted with the
    // history still write their last entry here.
    std::vector<std::string> m_Journal;
    CommandHistory m_History;
};

TEST_F(CommandHistoryTest, PushExecutesAndUndoRedoWalkTheHistoryWithinItsEnds)
{
    Push(1);
    Push(2);
    m_History.Undo();
    m_History.Undo();
    // The index is already 0, so this call adds nothing to the journal. The third Redo below does
    // the same at index 2.
    m_History.Undo();
    EXPECT_EQ(m_History.GetIndex(), 0u);
    m_History.Redo();
    m_History.Redo();
    m_History.Redo();
    EXPECT_EQ(m_History.GetIndex(), 2u);
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"execute 1", "execute 2", "undo 2", "undo 1", "execute 1",
                                                   "execute 2"}));
    EXPECT_EQ(m_History.GetCount(), 2u);
}

TEST_F(CommandHistoryTest, TheFiftyFirstPushDropsTheOldestAndAllowsFiftyUndos)
{
    for (int i = 1; i <= 51; ++i)
        Push(i);
    EXPECT_EQ(m_Journal.back(), "execute 51");
    // The oldest command is deleted before the new one is executed.
    EXPECT_EQ(m_Journal[m_Journal.size() - 2], "delete 1");
    EXPECT_EQ(m_History.GetIndex(), CommandHistory::Limit);
    EXPECT_EQ(m_History.GetCount(), CommandHistory::Limit);

    m_Journal.clear();
    for (int i = 0; i < 51; ++i)
        m_History.Undo();
    // 51 calls give only 50 undos, from 51 down to 2, because command 1 is gone.
    EXPECT_EQ(m_Journal.size(), 50u);
    EXPECT_EQ(m_Journal.front(), "undo 51");
    EXPECT_EQ(m_Journal.back(), "undo 2");
}

TEST_F(CommandHistoryTest, PushingAfterTwoUndosDeletesTheRedoTail)
{
    Push(1);
    Push(2);
    Push(3);
    m_History.Undo();
    m_History.Undo();
    m_Journal.clear();
    Push(4);
    // Two undos left the index at 1, so commands 3 and 2 are the tail. They go newest first,
    // before 4 runs, and the count ends at 2.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"delete 3", "delete 2", "execute 4"}));
    EXPECT_EQ(m_History.GetIndex(), 2u);
    EXPECT_EQ(m_History.GetCount(), 2u);
    EXPECT_FALSE(m_History.CanRedo());
    m_Journal.clear();
    m_History.Redo();
    EXPECT_TRUE(m_Journal.empty());
}

TEST_F(CommandHistoryTest, AFullHistoryWithARedoTailCutsTheTailInsteadOfTheOldest)
{
    for (int i = 1; i <= 50; ++i)
        Push(i);
    m_History.Undo();
    m_Journal.clear();
    Push(51);
    // The undo left the index at 49. Cutting command 50 makes room, so command 1 survives and the
    // count is 50 again.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"delete 50", "execute 51"}));
    EXPECT_EQ(m_History.GetCount(), 50u);
}

TEST_F(CommandHistoryTest, ClearDeletesNewestFirstAndAtAnswersOnlyInside)
{
    Push(1);
    Push(2);
    m_History.Undo();
    // The index is 1 after the undo, yet position 1 still answers, since At also reaches the redo
    // tail.
    EXPECT_NE(m_History.At(1), nullptr);
    EXPECT_EQ(m_History.At(2), nullptr);
    m_Journal.clear();
    m_History.Clear();
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"delete 2", "delete 1"}));
    EXPECT_EQ(m_History.GetIndex(), 0u);
    EXPECT_EQ(m_History.At(0), nullptr);
}
TEST_F(CommandHistoryTest, TheEditorsUndoAndRedoWaitWhileAnImGuiItemIsActive)
{
    Push(1);
    // The flag says that an ImGui item is active; the index stays at 1 until the call is repeated
    // without it.
    UndoEditCommand(&m_History, true);
    EXPECT_EQ(m_History.GetIndex(), 1u);
    UndoEditCommand(&m_History, false);
    RedoEditCommand(&m_History, true);
    EXPECT_EQ(m_History.GetIndex(), 0u);
    RedoEditCommand(&m_History, false);
    EXPECT_EQ(m_History.GetIndex(), 1u);
    // A missing history is accepted and nothing happens.
    UndoEditCommand(nullptr, false);
    RedoEditCommand(nullptr, false);
}
} // namespace

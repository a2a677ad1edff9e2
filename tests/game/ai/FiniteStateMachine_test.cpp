/*
 * Pins down the state machine behind IFiniteManager: which hooks a change calls, when it takes
 * effect, and who deletes the states. RecordingOwner registers three RecordingState objects, and
 * these write each hook call into a journal shared with the test and count their own deletions. A
 * test asks for changes by name through SetState, then compares the journal, the current state and
 * the count. The journal and the counter must outlive the owner, since the states refer to both
 * until they are destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/IFiniteManager.h"

namespace
{
// Needed ahead of RecordingState, which names the owner as its template argument. For the same
// reason Update is only defined once the owner's members are known.
class RecordingOwner;

// Writes every hook call into the owner's journal as "<hook> <state>".
class RecordingState : public FSMState<RecordingOwner>
{
public:
    RecordingState(std::string name, std::vector<std::string>& journal, int* pDeletions)
        : m_Name(std::move(name)), m_Journal(journal), m_pDeletions(pDeletions)
    {
    }
    // Counts through a pointer, so a deletion can still be observed once the state itself is gone.
    ~RecordingState() override { ++*m_pDeletions; }

    void Enter(RecordingOwner*) override { m_Journal.push_back("Enter " + m_Name); }
    void Exit(RecordingOwner*) override { m_Journal.push_back("Exit " + m_Name); }
    void Update(RecordingOwner* pOwner, float) override;

    // A state name to change to from inside Update, then a note written after the request.
    std::string m_ChangeInUpdate;

private:
    std::string m_Name;
    std::vector<std::string>& m_Journal;
    int* m_pDeletions;
};

class RecordingOwner : public IFiniteManager<RecordingOwner>
{
public:
    RecordingOwner(std::vector<std::string>& journal, int* pDeletions) : IFiniteManager(this), m_Journal(journal)
    {
        // The states are allocated here but deleted by the machine. The pointers in m_vStates only
        // give tests access, and must not be deleted through that list.
        for (const char* szName : {"Idle", "Moving", "Dashing"})
        {
            auto* pState = new RecordingState(szName, journal, pDeletions);
            m_vStates.push_back(pState);
            AddState(szName, pState);
        }
    }

    void Tick()
    {
        // There is no current state until the first change, so an owner that has just been built
        // ticks without effect.
        if (m_pStateMachine->m_pCurrentState)
            m_pStateMachine->m_pCurrentState->Update(this, 1.0f / 60.0f);
    }
    // Passes a state pointer straight to the machine, which lets a test hand in null; SetState
    // takes only names.
    void ChangeState(FSMState<RecordingOwner>* pState, bool bEnter) { m_pStateMachine->ChangeState(pState, bEnter); }

    std::vector<std::string>& m_Journal;
    std::vector<RecordingState*> m_vStates;
};

void RecordingState::Update(RecordingOwner* pOwner, float)
{
    m_Journal.push_back("Update " + m_Name);
    if (m_ChangeInUpdate.empty())
        return;
    // The change happens inside this call, so Exit of this state and Enter of the next are in the
    // journal before the line below is written. This object still exists afterwards, as changing
    // state deletes nothing.
    pOwner->SetState(m_ChangeInUpdate, true);
    m_Journal.push_back("after request, current is " +
                        std::string(pOwner->GetCurrentState() == this ? "still " : "no longer ") + m_Name);
}

struct ChangeCase
{
    const char* m_szLabel;
    // Pairs of a state name and whether Enter is to be called, applied in order.
    std::vector<std::pair<std::string, bool>> m_vChanges;
    std::vector<std::string> m_vExpectedJournal;
    // Null means that no state may be current at the end.
    const char* m_szExpectedCurrent;
};

TEST(FiniteStateMachineTest, ChangeStateCallsExitAndEnterAsTheTableSays)
{
    // The flag suppresses only Enter: leaving a different state still calls Exit. The name "Idle "
    // in the last row has a trailing space, so it matches no state and leaves the machine without
    // a current one.
    const std::vector<ChangeCase> cases = {
        {"first change enters only", {{"Idle", true}}, {"Enter Idle"}, "Idle"},
        {"change without enter", {{"Idle", false}}, {}, "Idle"},
        {"other state exits then enters", {{"Idle", true}, {"Moving", true}}, {"Enter Idle", "Exit Idle", "Enter Moving"},
         "Moving"},
        {"same state enters again, never exits", {{"Idle", true}, {"Idle", true}}, {"Enter Idle", "Enter Idle"}, "Idle"},
        {"same state without enter does nothing", {{"Idle", true}, {"Idle", false}}, {"Enter Idle"}, "Idle"},
        {"exit runs even when the next is not entered", {{"Idle", true}, {"Moving", false}}, {"Enter Idle", "Exit Idle"},
         "Moving"},
        {"unknown name ignored", {{"Idle", true}, {"Jumping", true}}, {"Enter Idle"}, "Idle"},
        {"names are case-sensitive", {{"Idle", true}, {"idle", true}, {"moving", true}}, {"Enter Idle"}, "Idle"},
        {"unknown name before any state", {{"Idle ", true}}, {}, nullptr},
    };
    for (const ChangeCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_szLabel);
        int deletions = 0;
        std::vector<std::string> journal;
        // A new owner for each row, so no state or journal entry carries over from the row before.
        RecordingOwner owner(journal, &deletions);
        for (const auto& [name, bEnter] : testCase.m_vChanges)
            owner.SetState(name, bEnter);
        EXPECT_EQ(owner.m_Journal, testCase.m_vExpectedJournal);
        EXPECT_EQ(owner.GetCurrentState(), testCase.m_szExpectedCurrent ? owner.GetState(testCase.m_szExpectedCurrent)
                                                                        : nullptr);
    }
}

TEST(FiniteStateMachineTest, ChangeInsideUpdateRunsBeforeTheUpdateReturns)
{
    int deletions = 0;
    std::vector<std::string> journal;
    RecordingOwner owner(journal, &deletions);
    owner.SetState("Idle", true);
    // Index 0 is Idle, the first name registered by the constructor. The single Tick then updates
    // Idle, which asks for Moving halfway through its own Update.
    owner.m_vStates[0]->m_ChangeInUpdate = "Moving";
    owner.Tick();
    const std::vector<std::string> expected = {"Enter Idle", "Update Idle", "Exit Idle", "Enter Moving",
                                               "after request, current is no longer Idle"};
    EXPECT_EQ(owner.m_Journal, expected);
    EXPECT_TRUE(owner.IsInState("Moving"));
    EXPECT_FALSE(owner.IsInState("Idle"));
}

TEST(FiniteStateMachineTest, DuplicateNameKeepsTheFirstStateAndDeletesTheLater)
{
    int deletions = 0;
    std::vector<std::string> journal;
    {
        RecordingOwner owner(journal, &deletions);
        auto* pLater = new RecordingState("later", owner.m_Journal, &deletions);
        // The name is taken, so the newcomer is deleted during this call and pLater must not be
        // used afterwards.
        owner.AddState("Idle", pLater);
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(owner.GetState("Idle"), owner.m_vStates[0]);
        // Registering the stored state again must not delete it.
        owner.AddState("Idle", owner.m_vStates[0]);
        EXPECT_EQ(deletions, 1);
        owner.SetState("Idle", true);
        EXPECT_EQ(owner.m_Journal, std::vector<std::string>{"Enter Idle"});
    }
    // One deletion for the rejected newcomer plus three for the registered states when the owner
    // goes out of scope.
    EXPECT_EQ(deletions, 4);
}

TEST(FiniteStateMachineTest, OwnerDestroyedInAStateDeletesEveryStateWithoutExit)
{
    int deletions = 0;
    std::vector<std::string> journal;
    {
        // The inner scope destroys the owner while Dashing is current. The journal lives outside
        // it, so a call to Exit during destruction would show up below.
        RecordingOwner owner(journal, &deletions);
        owner.SetState("Dashing", true);
    }
    EXPECT_EQ(deletions, 3);
    EXPECT_EQ(journal, std::vector<std::string>{"Enter Dashing"});
}

TEST(FiniteStateMachineTest, RegistrationWithSetCurrentMakesTheStateCurrentWithoutEnter)
{
    int deletions = 0;
    std::vector<std::string> journal;
    RecordingOwner owner(journal, &deletions);
    auto* pLoadOut = new RecordingState("LoadOut", owner.m_Journal, &deletions);
    // The third argument makes the state current at once, yet no hook runs, so the journal stays
    // empty. With false, as for the state added next, the current one is left alone.
    owner.AddState("LoadOut", pLoadOut, true);
    EXPECT_EQ(owner.GetCurrentState(), pLoadOut);
    EXPECT_TRUE(owner.m_Journal.empty());
    auto* pPlaying = new RecordingState("Playing", owner.m_Journal, &deletions);
    owner.AddState("Playing", pPlaying, false);
    EXPECT_EQ(owner.GetCurrentState(), pLoadOut);
}

TEST(FiniteStateMachineTest, NullStateIsNeverCalled)
{
    int deletions = 0;
    std::vector<std::string> journal;
    RecordingOwner owner(journal, &deletions);
    owner.SetState("Idle", true);
    // Null is tried with and without the enter flag. Neither call may exit Idle, so a null request
    // leaves the machine as it was.
    owner.ChangeState(nullptr, true);
    owner.ChangeState(nullptr, false);
    EXPECT_EQ(journal, std::vector<std::string>{"Enter Idle"});
    EXPECT_TRUE(owner.IsInState("Idle"));
}
} // namespace

/*
 * Steps a small world frame by frame and checks when it calls scripts, their timers and their
 * collision hooks. Expected results are mostly lists: the names of recorded calls, or the numbers
 * of the frames on which a callback fired. Recorded calls pile up in the shared Calls() list, so
 * tests clear it before the part they want to compare. Timer tests run a frame first, then set the
 * timer and step with fixed frame times, which lets due times be counted in whole frames.
 */
#include <gtest/gtest.h>

#include "EcsTestSupport.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "general/FlashBehavior.h"

namespace
{
class ScriptSystemTest : public EcsTest
{
protected:
    void SetUp() override
    {
        EcsTest::SetUp();
        m_World.Initialize();
        Frame();
    }
    void TearDown() override { m_World.Unload(); }

    RecordingScript* AddScriptedEntity(const std::string& sName)
    {
        Entity* pEntity = AddNamed(sName);
        return pEntity->AddComponent<RecordingScript>();
    }

    // Frame times that sum exactly, so that due times are reached without rounding.
    static constexpr float kFrame = 0.125f;
};

TEST_F(ScriptSystemTest, ScriptsRunAfterTheEntitiesOnlyWhenEnabledInTheirHierarchy)
{
    RecordingScript* pScript = AddScriptedEntity("A");
    Frame();
    m_World.FixedTick(m_Timer);
    m_World.PostFixedTick(m_Timer);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Script.Tick", "A.Script.PostTick", "A.Script.FixedTick",
                                                 "A.Script.PostFixedTick"}));

    // Three frames follow but one pair of calls is expected: the first has the script disabled,
    // the second has it enabled, and the third has its parent disabled.
    Calls().clear();
    pScript->SetEnabled(false);
    Frame();
    pScript->SetEnabled(true);
    Entity* pParent = AddNamed("Parent");
    Frame();
    pScript->GetOwner()->SetParent(pParent);
    pParent->SetEnabled(false);
    Frame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Script.Tick", "A.Script.PostTick"}));
}

// With 0.125 s frames, 0.5 s is used up on frame 4, while 0.5001 s still has 0.0001 s left then
// and fires on frame 5.
TEST_F(ScriptSystemTest, DelayedCallsAndTimersFireWhenTheirTimeIsSummed)
{
    struct Case
    {
        const char* szName;
        double dDelay;
        std::vector<int> vExpectedFiringFrames;
    };
    for (const Case& test : {Case{"0 s fires at the next tick", 0.0, {1}}, Case{"0.5 s fires when reached", 0.5, {4}},
                             Case{"just over 0.5 s waits a frame", 0.5001, {5}}})
    {
        SCOPED_TRACE(test.szName);
        RecordingScript* pScript = AddScriptedEntity("S");
        Frame(kFrame);
        std::vector<int> vFired;
        // Stays 0 while the call is being added, so a callback run straight from Invoke would
        // record 0 and fail the comparison.
        int iFrame = 0;
        pScript->Invoke([&]() { vFired.push_back(iFrame); }, test.dDelay);
        for (iFrame = 1; iFrame <= 6; ++iFrame)
            Frame(kFrame);
        EXPECT_EQ(vFired, test.vExpectedFiringFrames);
        EXPECT_TRUE(pScript->GetDelayedCalls().empty());
        pScript->GetOwner()->Destroy();
    }
}

TEST_F(ScriptSystemTest, RepeatingTimersFireAtOnceThenAfterEachReturnedInterval)
{
    struct Case
    {
        const char* szName;
        std::vector<double> vReturns;
        std::vector<int> vExpectedFiringFrames;
    };
    for (const Case& test : {Case{"-1 at once fires once", {-1.0}, {1}},
                             Case{"0.25 then 0.375 then end", {0.25, 0.375, -1.0}, {1, 3, 6}},
                             Case{"excess time is discarded", {0.15, 0.15, -1.0}, {1, 3, 5}}})
    {
        SCOPED_TRACE(test.szName);
        RecordingScript* pScript = AddScriptedEntity("S");
        Frame(kFrame);
        std::vector<int> vFired;
        int iFrame = 0;
        size_t uiCall = 0;
        pScript->AddRepeatingTimer("Test", [&]() {
            vFired.push_back(iFrame);
            // Calls beyond the list repeat its last value, so a timer that failed to end shows up
            // as extra frames in the result instead of reading past the end.
            return test.vReturns[std::min(uiCall++, test.vReturns.size() - 1)];
        });
        for (iFrame = 1; iFrame <= 8; ++iFrame)
            Frame(kFrame);
        EXPECT_EQ(vFired, test.vExpectedFiringFrames);
        EXPECT_TRUE(pScript->GetRepeatingTimers().empty());
        pScript->GetOwner()->Destroy();
    }
}

TEST_F(ScriptSystemTest, TimersAreFrozenWhileTheScriptDoesNotRun)
{
    Entity* pParent = AddNamed("Parent");
    RecordingScript* pScript = AddScriptedEntity("S");
    Frame(kFrame);
    pScript->GetOwner()->SetParent(pParent);
    int iFired = 0;
    pScript->Invoke([&]() { ++iFired; }, 0.25);
    // Leaves 0.125 s of the 0.25 s. The four disabled frames add up to 0.5 s, enough to fire the
    // call if time still counted, and one enabled frame then finishes it.
    Frame(kFrame);
    pParent->SetEnabled(false);
    for (int frame = 0; frame < 4; ++frame)
        Frame(kFrame);
    EXPECT_EQ(iFired, 0);
    EXPECT_DOUBLE_EQ(pScript->GetDelayedCalls().front()->m_dRemainingTime, 0.125);
    pParent->SetEnabled(true);
    Frame(kFrame);
    EXPECT_EQ(iFired, 1);
}

TEST_F(ScriptSystemTest, CallsAddedByACallbackRunInTheSameWalk)
{
    RecordingScript* pScript = AddScriptedEntity("S");
    Frame(kFrame);
    std::vector<std::string> vOrder;
    pScript->Invoke(
        [&]() {
            vOrder.push_back("first");
            pScript->Invoke([&]() { vOrder.push_back("second"); }, 0.0);
        },
        0.0);
    Frame(kFrame);
    EXPECT_EQ(vOrder, (std::vector<std::string>{"first", "second"}));
}

TEST_F(ScriptSystemTest, AScriptRemovedDuringTheWalkIsNotCalledAfterwards)
{
    RecordingScript* pFirst = AddScriptedEntity("A");
    RecordingScript* pSecond = AddScriptedEntity("B");
    RecordingScript* pThird = AddScriptedEntity("C");
    Frame(kFrame);
    pFirst->Invoke(
        [&]() {
            // Removes a script the walk has yet to reach and then the one whose callback is
            // running; C, behind both, must still get its tick.
            pSecond->GetOwner()->Destroy();
            pFirst->GetOwner()->RemoveComponent(pFirst);
        },
        0.0);
    Calls().clear();
    // Ticks without the post-tick, so the list holds Tick calls alone.
    m_World.Tick(kFrame);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Script.Tick", "C.Script.Tick"}));
    EXPECT_EQ(m_World.GetSystem<ScriptSystem>()->GetScripts(), std::vector<BehaviorScript*>{pThird});
}

TEST_F(ScriptSystemTest, CollisionHooksReachScriptsWhateverTheirEnabledState)
{
    for (bool bScriptFirst : {true, false})
    {
        SCOPED_TRACE(bScriptFirst ? "script added first" : "collider added first");
        Calls().clear();
        Entity* pEntity = AddNamed("E");
        RecordingScript* pScript = nullptr;
        if (bScriptFirst)
            pScript = pEntity->AddComponent<RecordingScript>();
        BoxCollider* pCollider = pEntity->AddComponent<BoxCollider>();
        if (!bScriptFirst)
            pScript = pEntity->AddComponent<RecordingScript>();
        Frame();
        Calls().clear();

        pScript->SetEnabled(false);
        const Manifold manifold;
        pCollider->m_OnCollisionEnter.Invoke(nullptr, manifold);
        pCollider->m_OnCollisionStay.Invoke(nullptr, manifold);
        pCollider->m_OnCollisionExit.Invoke(nullptr, manifold);
        EXPECT_EQ(Calls(), (std::vector<std::string>{"E.Script.OnCollisionEnter", "E.Script.OnCollisionStay",
                                                     "E.Script.OnCollisionExit"}));

        Calls().clear();
        pEntity->RemoveComponent(pScript);
        Frame();
        pCollider->m_OnCollisionEnter.Invoke(nullptr, manifold);
        EXPECT_TRUE(Calls().empty());
        pEntity->Destroy();
    }
}

// In the test above both components are added before the next frame and either order connects
// them. Here a frame passes between the two, and the script is not connected to the later
// collider.
TEST_F(ScriptSystemTest, AColliderAddedAfterTheScriptDoesNotDeliverToIt)
{
    Entity* pEntity = AddNamed("E");
    pEntity->AddComponent<RecordingScript>();
    Frame();
    BoxCollider* pCollider = pEntity->AddComponent<BoxCollider>();
    Frame();
    Calls().clear();
    pCollider->m_OnCollisionEnter.Invoke(nullptr, Manifold());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ScriptSystemTest, FlashShowsTimesToFlashPlusOneChangesAndEndsItsTimer)
{
    Entity* pEntity = AddNamed("Hit");
    auto* pFlash = pEntity->AddComponent<FlashBehavior>();
    Frame();
    pFlash->Flash();
    // A second call while flashing must not start a second timer.
    pFlash->Flash();
    ASSERT_EQ(pFlash->GetRepeatingTimers().size(), 1u);
    EXPECT_EQ(pFlash->GetRepeatingTimers().front()->m_sName, "Flash");

    std::vector<bool> vShown;
    for (int frame = 0; frame < 6; ++frame)
    {
        Frame(0.03f);
        vShown.push_back(pFlash->IsShowingFlashColor());
    }
    // Each of the first four 0.03 s frames changes the colour; the last two show that it then
    // stays off.
    EXPECT_EQ(vShown, (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_FALSE(pFlash->IsFlashing());
    EXPECT_TRUE(pFlash->GetRepeatingTimers().empty());
}
} // namespace

/*
 * Drives canvases with scripted keys and stick positions, frame by frame, and checks which
 * component holds the focus, which is pressed and what the buttons reported. The first frame
 * enables a new canvas, which then picks its focus and switches the players' input maps, so the
 * tests set default focus and links before it. Button callbacks append to one list of strings, so
 * comparing that list checks the order of events as well as their number.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "ui/UIButton.h"

namespace
{
using win32::VK_DOWN;
using win32::VK_RETURN;

// Three buttons A, B and C in one canvas, registered in that order, with what each was told.
class CanvasTest : public MenuTest
{
protected:
    // Called by the tests and not by SetUp, as one test builds a new canvas in each pass of a
    // loop. The button pointers are then overwritten, but m_vHeard is not cleared.
    void Build()
    {
        m_pCanvas = AddCanvas();
        for (UIButton*& pButton : m_aButtons)
            pButton = AddItem<UIButton>(m_pCanvas);
        for (size_t index = 0; index < m_aButtons.size(); ++index)
        {
            // Index 2 gives 'C'. The callbacks run after the loop has ended, so they capture the
            // letter by value.
            const char name = static_cast<char>('A' + index);
            UIButton* pButton = m_aButtons[index];
            pButton->m_OnPressed.Subscribe({[this, name](UIButton*) { m_vHeard.push_back(std::string("pressed ") + name); }, this});
            pButton->m_OnReleased.Subscribe({
                [this, name](UIButton*) { m_vHeard.push_back(std::string("released ") + name); }, this});
            pButton->m_OnClicked.Subscribe({[this, name](UIButton*) { m_vHeard.push_back(std::string("clicked ") + name); }, this});
        }
    }
public:
    // Public because a test names these as &CanvasTest::C, and a derived class may not form a
    // pointer to a protected member through its base.
    UIButton* A() const { return m_aButtons[0]; }
    UIButton* B() const { return m_aButtons[1]; }
    UIButton* C() const { return m_aButtons[2]; }

protected:

    Canvas* m_pCanvas = nullptr;
    std::array<UIButton*, 3> m_aButtons{};
    std::vector<std::string> m_vHeard;
};

TEST_F(CanvasTest, EnablingFocusesTheDefaultFocusElseTheFirstRegistered)
{
    Build();
    C()->m_bDefaultFocus = true;
    Frame();
    EXPECT_EQ(m_pCanvas->GetUIComponents(), (std::vector<UIComponent*>{A(), B(), C()}));
    EXPECT_EQ(m_pCanvas->GetFocus(), C());
    EXPECT_TRUE(C()->IsFocused());

    C()->m_bDefaultFocus = false;
    m_pCanvas->SetEnabled(false);
    m_pCanvas->SetEnabled(true);
    EXPECT_EQ(m_pCanvas->GetFocus(), A());
    EXPECT_TRUE(A()->IsFocused());
    EXPECT_FALSE(C()->IsFocused());
}

TEST_F(CanvasTest, NavigationSkipsUnfocusableComponentsAlongTheSameLink)
{
    struct Case
    {
        bool m_bLinkPastB;
        // A member pointer and not a button, since the buttons do not exist until Build runs in
        // the loop.
        UIButton* (CanvasTest::*m_pExpected)() const;
    };
    for (const Case& test : {Case{true, &CanvasTest::C}, Case{false, &CanvasTest::A}})
    {
        SCOPED_TRACE(test.m_bLinkPastB ? "B links on to C" : "B has no link");
        Build();
        A()->m_pNavigationDown = B();
        if (test.m_bLinkPastB)
            B()->m_pNavigationDown = C();
        Frame();
        // The frame above left the focus on A. From there Down passes over B to reach C, or finds
        // no further link and stays on A.
        B()->SetFocusable(false);
        Tap(VK_DOWN);
        EXPECT_EQ(m_pCanvas->GetFocus(), (this->*test.m_pExpected)());
        // The old canvas has to go before the next pass, or it would answer the same keys.
        m_pCanvas->Destroy();
        Frame();
    }
}

// Links are read from files; a loop of unfocusable components leaves the focus where it is.
TEST_F(CanvasTest, NavigationThroughALoopOfUnfocusableComponentsKeepsTheFocus)
{
    Build();
    // A leads to B, and B and C lead to each other, so a search that simply followed the links
    // would not end.
    A()->m_pNavigationDown = B();
    B()->m_pNavigationDown = C();
    C()->m_pNavigationDown = B();
    Frame();
    B()->SetFocusable(false);
    C()->SetFocusable(false);
    Tap(VK_DOWN);
    EXPECT_EQ(m_pCanvas->GetFocus(), A());
}

TEST_F(CanvasTest, APressThatBeganOnAnotherComponentReleasesWithoutAClick)
{
    Build();
    A()->m_pNavigationDown = B();
    Frame();
    Press(VK_RETURN);
    // Return stays down while the focus moves, so B is pressed in its turn. The release goes to B
    // without a click, because the press began on A, and A hears no release.
    Tap(VK_DOWN);
    Release(VK_RETURN);
    EXPECT_EQ(m_pCanvas->GetFocus(), B());
    EXPECT_EQ(m_vHeard, (std::vector<std::string>{"pressed A", "pressed B", "released B"}));

    m_vHeard.clear();
    Tap(VK_RETURN);
    EXPECT_EQ(m_vHeard, (std::vector<std::string>{"pressed B", "released B", "clicked B"}));
}

// A destroyed component leaves its canvas: the keys that follow never reach it.
TEST_F(CanvasTest, ADestroyedFocusedComponentIsNoLongerListedFocusedOrPressed)
{
    Build();
    A()->m_pNavigationDown = B();
    Frame();
    Tap(VK_DOWN);
    Press(VK_RETURN);
    ASSERT_EQ(m_pCanvas->GetPressed(), B());
    // The button goes with its entity, so B() must not be used after the next frame; the checks
    // below name A and C.
    B()->GetOwner()->Destroy();
    Frame();
    EXPECT_EQ(m_pCanvas->GetUIComponents(), (std::vector<UIComponent*>{A(), C()}));
    EXPECT_EQ(m_pCanvas->GetFocus(), nullptr);
    EXPECT_EQ(m_pCanvas->GetPressed(), nullptr);
    Release(VK_RETURN);
    Tap(VK_DOWN);
    EXPECT_EQ(m_vHeard, (std::vector<std::string>{"pressed B"}));
}

TEST_F(CanvasTest, HoldingThePressKeyRepeatsEveryFrameAfterTheFirst)
{
    Canvas* pCanvas = AddCanvas();
    auto* pItem = AddItem<CountingComponent>(pCanvas);
    Frame();
    Press(VK_RETURN);
    // Press covers the frame in which the key goes down, and that one is no repeat; the five
    // frames after it give five.
    EXPECT_EQ(pItem->m_iRepeats, 0);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(pItem->m_iRepeats, 5);
    Release(VK_RETURN);
    Frame();
    EXPECT_EQ(pItem->m_iRepeats, 5);
}

TEST_F(CanvasTest, TheStickMovesTheFocusOncePerPushOutOfTheNeutralZone)
{
    Build();
    C()->m_bDefaultFocus = true;
    C()->m_pNavigationLeft = B();
    B()->m_pNavigationLeft = A();
    Frame();
    ASSERT_EQ(m_pCanvas->GetFocus(), C());

    SetLeftStickX(-0.5f);
    // Makes sure the value arrives as exactly -0.5, so that the check below really tests the edge
    // of the zone.
    ASSERT_EQ(Input().GetAxis(Canvas::kInputMap, "Left_Right_UI", InputContextNew::kEveryPlayer).m_fValue, -0.5f);
    SetLeftStickX(-0.5f);
    EXPECT_EQ(m_pCanvas->GetFocus(), C()) << "resting at exactly -0.5 never moves";

    // The first -0.8 moves the focus from C to B and the second, still held, does nothing. -0.3
    // counts as neutral, so the next -0.8 moves on to A.
    SetLeftStickX(0.0f);
    SetLeftStickX(-0.8f);
    SetLeftStickX(-0.8f);
    EXPECT_EQ(m_pCanvas->GetFocus(), B()) << "held: one move";
    SetLeftStickX(-0.3f);
    SetLeftStickX(-0.8f);
    EXPECT_EQ(m_pCanvas->GetFocus(), A()) << "back inside, then out again: a second move";
}

TEST_F(CanvasTest, TheAxisCountsOnlyPlayersWhoseActiveMapIsTheMenuMap)
{
    Build();
    C()->m_bDefaultFocus = true;
    C()->m_pNavigationLeft = B();
    Frame();
    // The second player's pad alone, with that player back in its own map.
    Input().FindPlayer(2)->GetBindingMaps().SetActiveMap("Default");
    input::GamePadState pad;
    pad.m_bConnected = true;
    pad.m_fLeftStickX = RawStick(-0.8f);
    m_Script.SetPad(0, pad);
    Frame();
    EXPECT_EQ(m_pCanvas->GetFocus(), C());

    // The stick still rests at -0.8, which counts as a new push once this player is back in the
    // menu map.
    Input().FindPlayer(2)->GetBindingMaps().SetActiveMap(Canvas::kInputMap);
    Frame();
    EXPECT_EQ(m_pCanvas->GetFocus(), B());
}

TEST_F(CanvasTest, EnablingSwitchesEveryPlayerToTheMenuMapAndDisablingGivesTheirMapBack)
{
    Build();
    EXPECT_EQ(ActiveMap(1), "Default");
    Frame();
    for (int32_t player : {1, 2})
        EXPECT_EQ(ActiveMap(player), Canvas::kInputMap);
    EXPECT_EQ(m_pCanvas->GetSavedMapName(), "Default");

    m_pCanvas->SetEnabled(false);
    for (int32_t player : {1, 2})
        EXPECT_EQ(ActiveMap(player), "Default");
    Tap(VK_DOWN);
    EXPECT_TRUE(m_vHeard.empty());

    m_pCanvas->SetEnabled(true);
    EXPECT_EQ(ActiveMap(1), Canvas::kInputMap);
    // Destroyed while enabled, so the map has to come back without a call to SetEnabled(false).
    m_pCanvas->Destroy();
    Frame();
    EXPECT_EQ(ActiveMap(1), "Default") << "a freed canvas gives the map back";
}

TEST_F(CanvasTest, TwoEnabledCanvasesBothMoveTheirFocus)
{
    Build();
    A()->m_pNavigationDown = B();
    Canvas* pSecond = AddCanvas();
    UIButton* pFirst = AddItem<UIButton>(pSecond);
    UIButton* pNext = AddItem<UIButton>(pSecond);
    pFirst->m_pNavigationDown = pNext;
    Frame();
    Tap(VK_DOWN);
    EXPECT_EQ(m_pCanvas->GetFocus(), B());
    EXPECT_EQ(pSecond->GetFocus(), pNext);
}

TEST_F(CanvasTest, ANonNavigableCanvasIgnoresInputAndKeepsItsFocusForLater)
{
    Build();
    A()->m_pNavigationDown = B();
    Frame();
    m_pCanvas->SetNavigatable(false);
    Tap(VK_DOWN);
    Tap(VK_RETURN);
    EXPECT_EQ(m_pCanvas->GetFocus(), A());
    EXPECT_TRUE(m_vHeard.empty());
    m_pCanvas->SetNavigatable(true);
    EXPECT_EQ(m_pCanvas->GetFocus(), A());
    Tap(VK_DOWN);
    EXPECT_EQ(m_pCanvas->GetFocus(), B());
}
} // namespace

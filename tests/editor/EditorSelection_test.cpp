// The selection with its events and highlights, the in-memory clipboard, camera input and buttons.
#include "EditorHarness.h"
#include "core/ecs/components/VoxRenderer.h"

namespace
{
class EditorSelectionTest : public EditorHarness
{
protected:
    void SetUp() override
    {
        EditorHarness::SetUp();
        // Both handlers append to one list, so a test can check the order in which a deselection
        // and a selection fire as well as their number.
        GetEditor().m_OnEntitySelected.Subscribe(Delegate<Entity*>(
            [this](Entity* pEntity) { m_vEvents.push_back("selected " + NameOf(pEntity)); }, this));
        GetEditor().m_OnEntityDeselected.Subscribe(Delegate<Entity*>(
            [this](Entity* pEntity) { m_vEvents.push_back("deselected " + NameOf(pEntity)); }, this));
        m_pA = AddEntity(*GetEditWorld(), "A");
        m_pB = AddEntity(*GetEditWorld(), "B");
        // Only A gets a VoxRenderer, which HighlightOfA needs because it reads the component
        // without a null check. B covers selecting an entity that was given none.
        m_pA->AddComponent<VoxRenderer>();
        RunFrames(1);
    }

    // Null has a text of its own because selecting null also raises the selected event, with a
    // null entity.
    static std::string NameOf(const Entity* pEntity) { return pEntity ? pEntity->GetName() : "null"; }
    uint32_t HighlightOfA() const { return m_pA->GetComponent<VoxRenderer>()->GetHighlight(); }

    // Hands over the events gathered so far and leaves the list empty, so each expectation covers
    // just what happened since the previous call.
    std::vector<std::string> TakeEvents() { return std::exchange(m_vEvents, {}); }

    std::vector<std::string> m_vEvents;
    Entity* m_pA = nullptr;
    Entity* m_pB = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(EditorSelectionTest, SelectingFiresTheEventsAndSetsTheHighlights)
{
    Editor& editor = GetEditor();
    editor.SelectEntity(m_pA);
    EXPECT_EQ(TakeEvents(), Events{"selected A"});
    EXPECT_EQ(HighlightOfA(), 2u);
    // Selecting the entity that is already selected raises no event.
    editor.SelectEntity(m_pA);
    EXPECT_EQ(TakeEvents(), Events{});
    // The old entity is announced as deselected before the new one as selected, and A's highlight
    // goes from 2 back to 0.
    editor.SelectEntity(m_pB);
    // The parentheses around the braced list keep the preprocessor from splitting the macro
    // argument at the comma.
    EXPECT_EQ(TakeEvents(), (Events{"deselected A", "selected B"}));
    EXPECT_EQ(HighlightOfA(), 0u);
    editor.SelectEntity(m_pA);
    // Selecting null ends A's selection and then raises the selected event with null.
    // ClearSelection below raises only the deselection, and nothing at all when the selection is
    // already empty.
    editor.SelectEntity(nullptr);
    EXPECT_EQ(TakeEvents(), (Events{"deselected B", "selected A", "deselected A", "selected null"}));
    EXPECT_EQ(HighlightOfA(), 0u);
    EXPECT_EQ(editor.GetSelectedEntity(), nullptr);

    editor.ClearSelection();
    EXPECT_EQ(TakeEvents(), Events{});
    editor.SelectEntity(m_pB);
    editor.ClearSelection();
    EXPECT_EQ(TakeEvents(), (Events{"selected B", "deselected B"}));
    EXPECT_EQ(editor.GetSelectedEntity(), nullptr);
}

TEST_F(EditorSelectionTest, DestroyingTheSelectionOrPoppingItsWorldClearsItOnce)
{
    Editor& editor = GetEditor();
    editor.SelectEntity(m_pB);
    // Drops "selected B", so that the later check sees only what the removal raised.
    TakeEvents();
    GetEditWorld()->RemoveEntity(m_pB);
    RunFrames(1);
    EXPECT_EQ(TakeEvents(), Events{"deselected B"});
    EXPECT_EQ(editor.GetSelectedEntity(), nullptr);

    // Replacing the world pops it: the selection goes before its entities do, and its entities'
    // removal reaches the editor no more.
    editor.SelectEntity(m_pA);
    TakeEvents();
    editor.NewWorld(false, 1, 1);
    RunFrames(1);
    EXPECT_EQ(TakeEvents(), Events{"deselected A"});
    EXPECT_EQ(editor.GetSelectedEntity(), nullptr);
}

TEST_F(EditorSelectionTest, CopyWritesTheSelectionIntoTheClipboardDocument)
{
    Editor& editor = GetEditor();
    // With nothing selected, copying leaves the clipboard invalid.
    editor.OnCopyAction();
    EXPECT_FALSE(editor.IsClipboardValid());
    auto* pChild = AddEntity(*GetEditWorld(), "Child");
    pChild->SetParent(m_pA);
    RunFrames(1);
    editor.SelectEntity(m_pA);
    editor.OnCopyAction();
    ASSERT_TRUE(editor.IsClipboardValid());
    const rapidjson::Document& clipboard = editor.GetClipboardDocument();
    ASSERT_TRUE(clipboard.IsObject());
    EXPECT_STREQ(clipboard["Name"].GetString(), "A");
    ASSERT_TRUE(clipboard.HasMember("Children"));
    EXPECT_STREQ(clipboard["Children"][0]["Name"].GetString(), "Child");

    // A second copy replaces the document whole.
    editor.SelectEntity(m_pB);
    editor.OnCopyAction();
    EXPECT_STREQ(editor.GetClipboardDocument()["Name"].GetString(), "B");
    const rapidjson::Document& second = editor.GetClipboardDocument();
    // An entity without children may be stored without the member or with an empty list; either
    // way A's child is no longer in the document.
    EXPECT_TRUE(!second.HasMember("Children") || second["Children"].Empty());
}

TEST_F(EditorSelectionTest, CameraInputIsBlockedUnlessTheGameHasFocusOrItsViewIsUsable)
{
    Editor& editor = GetEditor();
    struct Case
    {
        bool bFocused, bHovered, bWindows, bAbout, bCreate, bBlocked;
    };
    // The first row is the only unblocked one: view focused and hovered, editor windows shown,
    // both dialogs closed. The next five rows each change one flag of it, and the last turns off
    // focus and hover together.
    const Case cases[] = {
        {true, true, true, false, false, false},  {true, false, true, false, false, true},
        {false, true, true, false, false, true},  {true, true, false, false, false, true},
        {true, true, true, true, false, true},    {true, true, true, false, true, true},
        {false, false, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        editor.m_bGameWindowFocused = c.bFocused;
        editor.m_bGameWindowHovered = c.bHovered;
        editor.m_bShowEditorWindows = c.bWindows;
        editor.m_bOpenAbout = c.bAbout;
        editor.m_bOpenCreateWorld = c.bCreate;
        EXPECT_EQ(editor.IsCameraInputBlocked(), c.bBlocked);
    }
    // With the game focused (while playing) nothing blocks the camera.
    editor.Play(false);
    EXPECT_TRUE(editor.IsGameFocused());
    EXPECT_FALSE(editor.IsCameraInputBlocked());
    editor.Stop();
    editor.m_bShowEditorWindows = true;
    editor.m_bOpenAbout = false;
    editor.m_bOpenCreateWorld = false;
}

TEST_F(EditorSelectionTest, GetButtonInsertsAnEmptyEntryAndFindButtonOnlyLooks)
{
    Editor& editor = GetEditor();
    EXPECT_EQ(editor.FindButton("play"), nullptr);
    // The reference is to the editor's own slot, so the assignment below stores the button in the
    // editor without a separate call to register it.
    EditorImageButton*& pSlot = editor.GetButton("play");
    EXPECT_EQ(pSlot, nullptr);
    pSlot = new EditorImageButton(nullptr, nullptr, nullptr);
    EXPECT_EQ(editor.FindButton("play"), pSlot);
    // The same address shows that a second request finds the existing slot and does not insert
    // another.
    EXPECT_EQ(&editor.GetButton("play"), &pSlot);
    EXPECT_EQ(editor.FindButton("pause"), nullptr);
    EXPECT_EQ(pSlot->m_vSize, glm::vec2(26.0f, 26.0f));
    // Shutdown deletes the button.
}
} // namespace

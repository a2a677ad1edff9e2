// Play mode: the play copy above the edit world, pause, resume, stop and restart, focus and possession.
#include <rapidjson/document.h>

#include "EditorHarness.h"
#include "core/ecs/Camera.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/EditorCamera.h"

namespace
{
// Adds an entity named "Tree" to the edit world before each test. The tests reach the edit world
// through GetEditWorld(), which keeps returning the same world during play, and the play copy
// through the top of the world stack.
class EditorPlayTest : public EditorHarness
{
protected:
    void SetUp() override
    {
        // Has to come first, because it starts the application whose edit world the next line adds
        // to.
        EditorHarness::SetUp();
        m_pTree = AddEntity(*GetEditWorld(), "Tree", glm::vec3(10.0f, 0.0f, 20.0f));
        // Makes the tree active, so that a test can select it or start play from it straight away.
        RunFrames(1);
    }

    // Gives the whole edit world as text, so one string comparison covers everything that is
    // serialized.
    std::string EditWorldText() { return m_Application.GetJsonSerializer().WriteWorldText(GetEditWorld()); }

    // Gives null when a plain World is on top. Before the frame that places a queued copy it still
    // gives the edit world, so tests run a frame after Play before they use it.
    EditorWorld* TopEditorWorld() { return dynamic_cast<EditorWorld*>(GetWorlds().GetCurrentWorld()); }

    // The edit world's tree, never the copy's; the fixture does not delete it.
    Entity* m_pTree = nullptr;
};

TEST_F(EditorPlayTest, PlayRunsACopyAndStopDiscardsItWithItsChanges)
{
    Editor& editor = GetEditor();
    editor.SelectEntity(m_pTree);
    const std::string before = EditWorldText();
    editor.Play(false);
    // No frame has run since Play, so state, selection, windows, focus and the edit camera must
    // all have switched inside the call itself.
    EXPECT_EQ(editor.GetPlayState(), EPS_PLAYING);
    EXPECT_EQ(editor.GetSelectedEntity(), nullptr);
    EXPECT_FALSE(editor.m_bShowEditorWindows);
    EXPECT_TRUE(editor.IsGameFocused());
    EXPECT_TRUE(editor.IsPlayerPossessed());
    EXPECT_FALSE(GetEditWorld()->GetEditorCamera()->IsEnabled());
    // The copy is only queued by Play; this frame puts it on the stack above the edit world, which
    // makes two.
    RunFrames(1);
    ASSERT_EQ(GetWorlds().GetWorlds().size(), 2u);
    EditorWorld* pCopy = TopEditorWorld();
    ASSERT_NE(pCopy, GetEditWorld());
    EXPECT_EQ(pCopy->GetPath(), GetEditWorld()->GetPath());
    // The copy plays with the game camera the snapshot was taken with.
    ASSERT_NE(pCopy->GetMainCamera(), nullptr);
    EXPECT_EQ(pCopy->GetMainCamera()->GetName(), "Player Camera");

    Entity* pCopiedTree = pCopy->FindEntity("Tree");
    ASSERT_NE(pCopiedTree, nullptr);
    // A different pointer under the same name shows that moving the copied tree cannot move the
    // original.
    ASSERT_NE(pCopiedTree, m_pTree);
    // One entity moved and one added: had either change reached the edit world, the text compared
    // after Stop would differ.
    pCopiedTree->GetTransform()->SetPosition(glm::vec3(99.0f), false);
    AddEntity(*pCopy, "Spawned");
    RunFrames(2);

    editor.Stop();
    EXPECT_EQ(editor.GetPlayState(), EPS_EDITING);
    EXPECT_TRUE(editor.m_bShowEditorWindows);
    EXPECT_FALSE(editor.IsGameFocused());
    // Like Play, Stop switches the editor at once but leaves the world stack to the next frame.
    RunFrames(1);
    ASSERT_EQ(GetWorlds().GetWorlds().size(), 1u);
    EXPECT_EQ(GetWorlds().GetCurrentWorld(), GetEditWorld());
    EXPECT_EQ(m_pTree->GetTransform()->GetWorldPosition(), glm::vec3(10.0f, 0.0f, 20.0f));
    EXPECT_EQ(EditWorldText(), before);
    EXPECT_TRUE(GetEditWorld()->GetEditorCamera()->IsEnabled());
    EXPECT_EQ(GetEditWorld()->GetMainCamera(), GetEditWorld()->GetEditorCamera());
    // The game camera is part of the copy only; the edit world is viewed through its editor
    // camera.
    EXPECT_EQ(GetEditWorld()->FindEntity("Player Camera"), nullptr);
}

TEST_F(EditorPlayTest, PlayWithAutoSaveWritesTheAutoSaveEvenWhenItIsSwitchedOffAndRestartsTheCountdown)
{
    Editor& editor = GetEditor();
    editor.GetUserSettings().SetAutoSaveEnabled(false);
    // With auto-save off and the old file gone, a file found after the button can only come from
    // the button.
    std::filesystem::remove(editor.GetAutoSavePath());
    RunFrames(3);
    editor.OnPlayButton();
    EXPECT_TRUE(std::filesystem::exists(editor.GetAutoSavePath()));
    // Read right after the button with no frame in between, so the restarted countdown still
    // stands at its full 5 seconds.
    EXPECT_FLOAT_EQ(editor.GetAutoSaveTimer(), 5.0f);
    editor.Stop();
}

TEST_F(EditorPlayTest, RestartWhilePausedPlaysAFreshCopyWithoutAnAutoSave)
{
    Editor& editor = GetEditor();
    editor.Play(true);
    RunFrames(1);
    EditorWorld* pFirstCopy = TopEditorWorld();
    // Marks the first copy. A second copy that has "Tree" and no "Renamed" must have been made
    // from the edit world, not from the first copy.
    pFirstCopy->FindEntity("Tree")->SetName("Renamed");
    editor.OnPauseButton();
    EXPECT_EQ(editor.GetPlayState(), EPS_PAUSED);
    EXPECT_TRUE(editor.m_bShowEditorWindows);
    EXPECT_FALSE(editor.IsGameFocused());
    RunFrames(1);

    // Clears what may already be on disk, so that a file found after the restart would have to be
    // the restart's own.
    std::filesystem::remove(editor.GetAutoSavePath());
    editor.OnRestartButton();
    EXPECT_EQ(editor.GetPlayState(), EPS_PLAYING);
    RunFrames(1);
    EXPECT_FALSE(std::filesystem::exists(editor.GetAutoSavePath()));
    ASSERT_EQ(GetWorlds().GetWorlds().size(), 2u);
    // Compared with the edit world and not with pFirstCopy, since a new world may be allocated at
    // the address of a deleted one. The names tell the copies apart.
    EditorWorld* pSecondCopy = TopEditorWorld();
    ASSERT_NE(pSecondCopy, GetEditWorld());
    EXPECT_NE(pSecondCopy->FindEntity("Tree"), nullptr);
    EXPECT_EQ(pSecondCopy->FindEntity("Renamed"), nullptr);

    // Resume only leaves a pause.
    editor.OnResumeButton();
    EXPECT_EQ(editor.GetPlayState(), EPS_PLAYING);
    editor.OnPauseButton();
    editor.OnResumeButton();
    EXPECT_EQ(editor.GetPlayState(), EPS_PLAYING);
    // Pause brought the windows back and resume leaves them open, whereas Play hides them.
    EXPECT_TRUE(editor.m_bShowEditorWindows);
    editor.Stop();
    RunFrames(1);
    EXPECT_EQ(GetWorlds().GetWorlds().size(), 1u);
}

TEST_F(EditorPlayTest, StopLeavesExactlyTheEditWorldOnTopWhateverTheGameQueuedThatFrame)
{
    Editor& editor = GetEditor();
    enum class Request
    {
        Push,
        Replace,
        Pop,
        PushTwice,
    };
    // Each round starts and ends with the edit world alone on the stack. The ASSERT on the size
    // ends the test at the first round that breaks this, so later rounds do not build on a wrong
    // stack.
    for (const Request request : {Request::Push, Request::Replace, Request::Pop, Request::PushTwice})
    {
        editor.Play(false);
        RunFrames(1);
        // Makes the stack three deep (edit world, copy, pushed world) before one more push is
        // queued, so Stop has to clear more than the copy.
        if (request == Request::PushTwice)
        {
            GetWorlds().PushWorld(new World(&m_Application));
            RunFrames(1);
        }
        // The game asks for a world change, then the user stops in the same frame.
        WorldManager& worlds = GetWorlds();
        if (request == Request::Replace)
            worlds.ReplaceWorld(new World(&m_Application));
        else if (request == Request::Pop)
            worlds.PopWorld();
        else
            worlds.PushWorld(new World(&m_Application));
        // For Pop, the queued request already takes the copy away; Stop must not remove the edit
        // world as well.
        editor.Stop();
        RunFrames(1);
        // The number printed on failure is the Request value, from 0 for Push to 3 for PushTwice.
        ASSERT_EQ(worlds.GetWorlds().size(), 1u) << static_cast<int>(request);
        EXPECT_EQ(worlds.GetCurrentWorld(), GetEditWorld());
    }
    // Stopping in the frame of the play itself drops the copy before it is placed.
    editor.Play(false);
    editor.Stop();
    RunFrames(1);
    EXPECT_EQ(GetWorlds().GetWorlds().size(), 1u);
}

TEST_F(EditorPlayTest, FocusAndPossessionToggleOnlyWhilePlaying)
{
    Editor& editor = GetEditor();
    // Still editing here, so both toggles must leave focus and windows as they were.
    editor.ToggleGameFocus();
    editor.TogglePossession();
    EXPECT_FALSE(editor.IsGameFocused());
    EXPECT_TRUE(editor.m_bShowEditorWindows);

    editor.Play(false);
    RunFrames(1);
    // During play, focus and editor windows are opposites: each toggle flips both.
    editor.ToggleGameFocus();
    EXPECT_FALSE(editor.IsGameFocused());
    EXPECT_TRUE(editor.m_bShowEditorWindows);
    editor.ToggleGameFocus();
    EXPECT_TRUE(editor.IsGameFocused());
    EXPECT_FALSE(editor.m_bShowEditorWindows);

    EditorWorld* pCopy = TopEditorWorld();
    Camera* pGameCamera = pCopy->GetMainCamera();
    pGameCamera->GetTransform()->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false);
    // No frame runs between the move and the toggle, so the matrices are updated by hand before
    // the editor camera takes over the game camera's position.
    pGameCamera->GetTransform()->UpdateMatrices();
    editor.TogglePossession();
    EXPECT_FALSE(editor.IsPlayerPossessed());
    EXPECT_EQ(pCopy->GetMainCamera(), pCopy->GetEditorCamera());
    EXPECT_TRUE(pCopy->GetEditorCamera()->IsEnabled());
    EXPECT_EQ(pCopy->GetEditorCamera()->GetTransform()->GetWorldPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(pGameCamera->IsMainCamera());
    editor.TogglePossession();
    EXPECT_TRUE(editor.IsPlayerPossessed());
    EXPECT_EQ(pCopy->GetMainCamera(), pGameCamera);
    EXPECT_FALSE(pCopy->GetEditorCamera()->IsEnabled());

    // A plain world the game opened is no editor world to eject in.
    GetWorlds().PushWorld(new World(&m_Application));
    RunFrames(1);
    // Taken just before the call, so that messages logged earlier stay out of the comparison.
    const size_t uiFirst = LogSize();
    editor.TogglePossession();
    EXPECT_EQ(Logged("Editor", uiFirst),
              std::vector<std::string>{"Possess or UnPossess player due to not a valid EditorWorld on stack!"});
    EXPECT_TRUE(editor.IsPlayerPossessed());
    // Two worlds lie above the edit world here, the copy and the plain one, and Stop has to remove
    // both.
    editor.Stop();
    RunFrames(1);
    EXPECT_EQ(GetWorlds().GetCurrentWorld(), GetEditWorld());
}
} // namespace

namespace
{
TEST_F(EditorPlayTest, PasteGoesOnTheHistoryOfTheWorldOnTopAndPlayCopyEditsDieWithTheCopy)
{
    Editor& editor = GetEditor();
    // The trailing number lets the test see how a paste is named: "Enemy_3" is taken, so the
    // pasted entity becomes "Enemy_4".
    m_pTree->SetName("Enemy_3");
    editor.SelectEntity(m_pTree);
    editor.OnCopyAction();
    editor.OnPasteAction();
    RunFrames(1);
    ASSERT_NE(editor.GetSelectedEntity(), nullptr);
    EXPECT_EQ(editor.GetSelectedEntity()->GetName(), "Enemy_4");
    EXPECT_EQ(GetEditWorld()->GetHistory().GetCount(), 1u);

    editor.Play(false);
    RunFrames(1);
    EditorWorld* pCopy = TopEditorWorld();
    editor.SelectEntity(pCopy->FindEntity("Enemy_3"));
    // What was copied while editing can still be pasted during play. The copy's history then
    // counts 1, so it did not inherit the edit world's paste.
    editor.OnPasteAction();
    RunFrames(1);
    EXPECT_EQ(pCopy->GetHistory().GetCount(), 1u);
    EXPECT_EQ(GetEditWorld()->GetHistory().GetCount(), 1u);
    editor.Stop();
    RunFrames(1);

    // The copy and its commands are gone; undo reaches only the edit world's own paste.
    editor.OnUndoAction();
    // The edit world's history holds a single command, so this second undo has nothing left to
    // take back. "Enemy_3" stays because the fixture added it without a command.
    editor.OnUndoAction();
    RunFrames(1);
    EXPECT_EQ(GetEditWorld()->FindEntity("Enemy_4"), nullptr);
    EXPECT_NE(GetEditWorld()->FindEntity("Enemy_3"), nullptr);
    editor.OnRedoAction();
    RunFrames(1);
    EXPECT_NE(GetEditWorld()->FindEntity("Enemy_4"), nullptr);
}
} // namespace

// World files: the start-up world, opening and saving, the auto-save countdown and its recovery copy,
// .vox export and prefabs.
#include "EditorHarness.h"

namespace
{
class EditorFilesTest : public EditorHarness
{
protected:
    // Counts exact matches over the whole log, so expected values are running totals that include
    // what the start-up frames logged.
    int CountLogged(const std::string& sMessage)
    {
        const std::vector<std::string> vMessages = Logged();
        return static_cast<int>(std::count(vMessages.begin(), vMessages.end(), sMessage));
    }

    // A world file holding one named entity, written through the editor's own save.
    void WriteWorldWith(const std::string& sPath, const std::string& sEntity)
    {
        std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
        // This world is not given to the world manager, so the function deletes it itself.
        World* pWorld = new World(&m_Application);
        pWorld->PreLoad();
        AddEntity(*pWorld, sEntity);
        pWorld->PreTick();
        bool bSaved = false;
        // The flag is tested on the next line, so this relies on the callback having run before
        // SaveWorld returns.
        m_Application.GetJsonSerializer().SaveWorld(sPath, pWorld, [&](bool bResult) { bSaved = bResult; });
        // A failed ASSERT leaves only this helper; the calling test goes on without the file.
        ASSERT_TRUE(bSaved);
        delete pWorld;
    }
};

// Pins down the start state that the other tests build on: the editing state, the NewWorld paths
// and a current world that is the edit world.
TEST_F(EditorFilesTest, TheProgramStartsOnANewWorldWhosePathIsTheContentFoldersNewWorld)
{
    Editor& editor = GetEditor();
    ASSERT_NE(GetEditWorld(), nullptr);
    EXPECT_EQ(GetWorlds().GetCurrentWorld(), GetEditWorld());
    EXPECT_EQ(editor.GetCurrentWorldPath(), "Content/NewWorld.wld");
    EXPECT_EQ(editor.GetAutoSavePath(), "Content/NewWorld_AutoSave.wld");
    EXPECT_EQ(editor.GetPlayState(), EPS_EDITING);
    EXPECT_EQ(editor.GetTranslateSnaps()[1], glm::vec3(5.0f));
    EXPECT_EQ(editor.GetRotateSnaps(), (std::array<float, 3>{1.0f, 45.0f, 90.0f}));
    EXPECT_EQ(editor.GetScaleSnaps(), (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(editor.GetGizmoOperation(), GO_TRANSLATE);
    EXPECT_EQ(editor.GetGizmoMode(), GM_WORLD);
}

TEST_F(EditorFilesTest, OpeningAWorldFileReplacesTheEditWorldAndFollowsItsPath)
{
    WriteWorldWith("Content/Worlds/Level1.wld", "Rock");
    Editor& editor = GetEditor();
    // Kept only for comparison and not dereferenced later, since the replaced world may be gone by
    // then.
    EditorWorld* pPrevious = GetEditWorld();
    // The path is absolute and lacks its extension, so opening it must both shorten it to the
    // content folder and add ".wld".
    ASSERT_TRUE(editor.OpenWorldFile((std::filesystem::current_path() / "Content/Worlds/Level1").string()));
    EXPECT_EQ(editor.GetCurrentWorldPath(), "Content/Worlds/Level1.wld");
    EXPECT_EQ(editor.GetAutoSavePath(), "Content/Worlds/Level1_AutoSave.wld");
    // The paths follow at once, but the world itself is swapped only when a frame runs.
    RunFrames(1);
    ASSERT_NE(GetEditWorld(), pPrevious);
    EXPECT_EQ(GetWorlds().GetCurrentWorld(), GetEditWorld());
    // One world is left, so the old edit world was replaced and not merely covered by the new one.
    EXPECT_EQ(GetWorlds().GetWorlds().size(), 1u);
    EXPECT_NE(GetEditWorld()->FindEntity("Rock"), nullptr);
    EXPECT_EQ(GetEditWorld()->GetPath(), "Content/Worlds/Level1.wld");

    // Its own file is saved in place, silently but for one line.
    AddEntity(*GetEditWorld(), "Added");
    // The added entity needs a frame to become part of the world before it is saved.
    RunFrames(1);
    // Taking the log size first limits the check to what this save writes.
    const size_t uiFirst = LogSize();
    editor.SaveWorld(editor.GetCurrentWorldPath());
    EXPECT_EQ(Logged("Editor", uiFirst), std::vector<std::string>{"Successfully saved the world!"});
    // Reading the file into a separate world checks what was really stored, independent of the
    // edit world in memory.
    World reread(&m_Application);
    ASSERT_TRUE(reread.PreLoad("Content/Worlds/Level1.wld"));
    // The entities are still pending because this world never ticks. Rock and Added are two of the
    // three.
    EXPECT_EQ(reread.GetPendingEntities().size(), 3u);
}

TEST_F(EditorFilesTest, AWorldThatFailsToLoadLeavesTheEditorOnItsWorldAndPaths)
{
    Editor& editor = GetEditor();
    // JSON that is cut off after the version, so parsing can't succeed although the file exists.
    WriteFile("Content/Broken.wld", "{\"Version\":1.1,\"World\":");
    // A valid world, so its place outside the content folder is the only reason left to refuse it.
    WriteWorldWith("Elsewhere/Outside.wld", "Far");
    EditorWorld* pWorld = GetEditWorld();
    struct Case
    {
        std::string sChosen;
        std::string sMessage;
    };
    // A broken and a missing file give the same message. The second case is chosen without an
    // extension, and the message shows the path with it.
    const Case cases[] = {
        {"Content/Broken.wld", "Can't load world file since its version is not supported, file path: Content/Broken.wld"},
        {"Content/Broken", "Can't load world file since its version is not supported, file path: Content/Broken.wld"},
        {"Content/Missing.wld", "Can't load world file since its version is not supported, file path: Content/Missing.wld"},
        {"Elsewhere/Outside.wld", "Can't load file because it's not located in the Content folder"},
    };
    // The editor is not reset between cases, so each refusal must leave the world and both paths
    // exactly as they were at the start.
    for (const Case& c : cases)
    {
        const size_t uiFirst = LogSize();
        EXPECT_FALSE(editor.OpenWorldFile(c.sChosen));
        EXPECT_EQ(Logged("Editor", uiFirst), std::vector<std::string>{c.sMessage});
        EXPECT_EQ(editor.GetCurrentWorldPath(), "Content/NewWorld.wld");
        EXPECT_EQ(editor.GetAutoSavePath(), "Content/NewWorld_AutoSave.wld");
        // A world change would only show after a frame, so checking without one would prove
        // nothing.
        RunFrames(1);
        EXPECT_EQ(GetEditWorld(), pWorld);
        EXPECT_EQ(GetWorlds().GetCurrentWorld(), pWorld);
    }
}

TEST_F(EditorFilesTest, SavingIsRefusedWhileNotEditing)
{
    Editor& editor = GetEditor();
    WriteWorldWith("Content/Worlds/Level1.wld", "Rock");
    ASSERT_TRUE(editor.OpenWorldFile("Content/Worlds/Level1.wld"));
    RunFrames(1);
    const std::string before = ReadFile("Content/Worlds/Level1.wld");
    // Makes the world differ from its file, so a save that slipped through would change the
    // contents compared below.
    AddEntity(*GetEditWorld(), "Added");
    RunFrames(1);
    editor.Play(false);
    const size_t uiFirst = LogSize();
    // Both the manual save and the auto-save must do nothing, and without a log line.
    editor.SaveWorld(editor.GetCurrentWorldPath());
    editor.AutoSaveWorld();
    EXPECT_TRUE(Logged("Editor", uiFirst).empty());
    EXPECT_EQ(ReadFile("Content/Worlds/Level1.wld"), before);
    // Back to editing before the fixture is torn down.
    editor.Stop();
}

TEST_F(EditorFilesTest, TheAutoSaveCountdownRunsOnlyWhileEditingWithNothingOpen)
{
    Editor& editor = GetEditor();
    const std::string saved = "Auto-Save world successfully!";
    // The first frame saved at once; frames of 1/16 s reach the 5 s of the default settings in 80.
    ASSERT_EQ(CountLogged(saved), 1);
    // One stretch of frames: pFlag names the window that is open during it, or is null for none,
    // and iSavesAfter is the total number of auto-saves logged since the start.
    struct Step
    {
        const char* pWhat;
        bool* pFlag;
        EditorPlayState state;
        int iFrames;
        int iSavesAfter;
    };
    // The 80th frame makes the second save and 40 more bring the next countdown halfway. The six
    // blocked steps then pass 600 frames, enough for seven saves, without one. The last 40 frames
    // complete the 80 and make the third save, so a blocked countdown is held, neither reset nor
    // continued.
    const Step steps[] = {
        {"79 frames", nullptr, EPS_EDITING, 79, 1},
        {"the 80th", nullptr, EPS_EDITING, 1, 2},
        {"40 more", nullptr, EPS_EDITING, 40, 2},
        {"about box", &editor.m_bOpenAbout, EPS_EDITING, 100, 2},
        {"create world", &editor.m_bOpenCreateWorld, EPS_EDITING, 100, 2},
        {"project settings", &editor.m_bShowProjectSettings, EPS_EDITING, 100, 2},
        {"user settings", &editor.m_bShowEditorSettings, EPS_EDITING, 100, 2},
        {"paused", nullptr, EPS_PAUSED, 100, 2},
        {"playing", nullptr, EPS_PLAYING, 100, 2},
        {"the other 40", nullptr, EPS_EDITING, 40, 3},
    };
    for (const Step& step : steps)
    {
        if (step.pFlag)
            *step.pFlag = true;
        // The state is set directly and not through Play, so the countdown is tested alone,
        // without anything else that playing does.
        editor.m_eState = step.state;
        RunFrames(step.iFrames);
        // The flag and the state are put back after each step, so a step differs from plain
        // editing in one condition only.
        if (step.pFlag)
            *step.pFlag = false;
        editor.m_eState = EPS_EDITING;
        EXPECT_EQ(CountLogged(saved), step.iSavesAfter) << step.pWhat;
    }
    editor.GetUserSettings().SetAutoSaveEnabled(false);
    // With auto-save on, 200 frames would have made two more saves.
    RunFrames(200);
    EXPECT_EQ(CountLogged(saved), 3);
    EXPECT_TRUE(std::filesystem::exists("Content/NewWorld_AutoSave.wld"));
}

class RecoveryCopyTest : public EditorFilesTest
{
protected:
    // An auto-save left by an earlier session, and one a failed save left behind.
    void PrepareWorkingDirectory() override { WriteFile("Content/NewWorld_AutoSave.wld", "{\"earlier\":true}"); }
};

TEST_F(RecoveryCopyTest, TheFirstAutoSaveOfAnEditWorldKeepsAnEarlierAutoSaveAside)
{
    // The harness has already run the first frame, whose auto-save found the earlier file and
    // moved its contents aside before writing its own.
    EXPECT_EQ(ReadFile("Content/NewWorld_AutoSave_Previous.wld"), "{\"earlier\":true}");
    EXPECT_NE(ReadFile("Content/NewWorld_AutoSave.wld"), "{\"earlier\":true}");
    EXPECT_EQ(CountLogged("Kept the previous auto-save as Content/NewWorld_AutoSave_Previous.wld"), 1);

    // Later auto-saves of the same world overwrite only the auto-save.
    const std::string sFirst = ReadFile("Content/NewWorld_AutoSave.wld");
    // Changes the world, so that the next auto-save has contents different from the first.
    AddEntity(*GetEditWorld(), "Later");
    RunFrames(1);
    // Called directly instead of waiting out the 80 frames of the countdown.
    GetEditor().AutoSaveWorld();
    EXPECT_EQ(ReadFile("Content/NewWorld_AutoSave_Previous.wld"), "{\"earlier\":true}");
    EXPECT_NE(ReadFile("Content/NewWorld_AutoSave.wld"), sFirst);

    // A new edit world's first auto-save keeps the one before it.
    const std::string sSecond = ReadFile("Content/NewWorld_AutoSave.wld");
    // The new world starts under the same path, so its first auto-save would overwrite the only
    // copy of the previous world's last state. The kept file now holds that state, and the text of
    // the earlier session is gone: there is one recovery copy, not a series.
    GetEditor().NewWorld(false, 1, 1);
    RunFrames(1);
    GetEditor().AutoSaveWorld();
    EXPECT_EQ(ReadFile("Content/NewWorld_AutoSave_Previous.wld"), sSecond);
}

TEST_F(EditorFilesTest, ARefusedVoxExportAndAnUnwrittenPrefabAreLoggedAsErrors)
{
    Editor& editor = GetEditor();
    size_t uiFirst = LogSize();
    // Given without an extension, which the export adds.
    editor.ExportWorldAsVox("Content/World");
    EXPECT_TRUE(std::filesystem::exists("Content/World.vox"));
    EXPECT_TRUE(Logged("Editor", uiFirst).empty());

    // A world made with 3 and 3 is refused as .vox, while the one the editor started with was
    // exported above.
    editor.NewWorld(false, 3, 3);
    RunFrames(1);
    uiFirst = LogSize();
    editor.ExportWorldAsVox("Content/Wide.vox");
    EXPECT_EQ(Logged("Editor", uiFirst),
              std::vector<std::string>{"Can't export the world as .vox file, file path: Content/Wide.vox"});
    // A refused export must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists("Content/Wide.vox"));

    Entity* pEntity = AddEntity(*GetEditWorld(), "Crate");
    RunFrames(1);
    uiFirst = LogSize();
    // Nothing is selected yet, so there is no entity to export; the call does nothing and logs
    // nothing.
    editor.ExportPrefab("Content/Crate");
    EXPECT_TRUE(Logged("Editor", uiFirst).empty());
    editor.SelectEntity(pEntity);
    editor.ExportPrefab("Content/Crate");
    EXPECT_TRUE(std::filesystem::exists("Content/Crate.prefab"));
    editor.ExportPrefab("Content/NoSuchFolder/Crate.prefab");
    // Counted from before the first prefab export, so the single line also shows that the
    // successful one was silent. The missing folder is not created for the caller.
    EXPECT_EQ(Logged("Editor", uiFirst),
              std::vector<std::string>{"Can't export the entity as prefab, file path: Content/NoSuchFolder/Crate.prefab"});
}

TEST_F(EditorFilesTest, AnImportedPrefabStandsAtTheOriginSelectedAndAFileOutsideIsIgnored)
{
    Editor& editor = GetEditor();
    // A position away from the origin in every axis, so that the check on the imported entity
    // can't pass by accident.
    Entity* pCrate = AddEntity(*GetEditWorld(), "Crate", glm::vec3(5.0f, 6.0f, 7.0f));
    RunFrames(1);
    editor.SelectEntity(pCrate);
    editor.ExportPrefab("Content/Crate.prefab");
    editor.ExportPrefab("Elsewhere/Crate.prefab");
    // Otherwise the crate would still be selected and hide whether the refused import selected
    // anything.
    editor.ClearSelection();

    const size_t uiEntities = GetEditWorld()->GetEntities().size();
    editor.ImportPrefab("Elsewhere/Crate");
    RunFrames(1);
    EXPECT_EQ(GetEditWorld()->GetEntities().size(), uiEntities);
    EXPECT_EQ(editor.GetSelectedEntity(), nullptr);

    editor.ImportPrefab("Content/Crate");
    // The imported entity is selected at once, but it joins the world's entity list only with the
    // next frame.
    Entity* pImported = editor.GetSelectedEntity();
    ASSERT_NE(pImported, nullptr);
    EXPECT_NE(pImported, pCrate);
    EXPECT_EQ(pImported->GetName(), "Crate");
    RunFrames(1);
    // The prefab was exported from an entity at 5, 6, 7; the import drops that position.
    EXPECT_EQ(pImported->GetTransform()->GetWorldPosition(), glm::vec3(0.0f));
    EXPECT_EQ(GetEditWorld()->GetEntities().size(), uiEntities + 1);

    // Only an editor world takes prefabs.
    GetWorlds().PushWorld(new World(&m_Application));
    RunFrames(1);
    const size_t uiFirst = LogSize();
    editor.ImportPrefab("Content/Crate.prefab");
    EXPECT_EQ(Logged("Editor", uiFirst), std::vector<std::string>{"Can't import prefab due to not being a EditorWorld!"});
    // The edit world is put back as the current one before the fixture is torn down.
    GetWorlds().PopWorld();
    RunFrames(1);
}
} // namespace

namespace
{
class SaveDialogTest : public EditorFilesTest
{
protected:
    // Another world's file under the name a new world starts with.
    void PrepareWorkingDirectory() override { WriteFile("Content/NewWorld.wld", "another world"); }
};

// A new world has a path before it has a file of its own. Saving must therefore ask, or it would
// overwrite whatever file already has that name.
TEST_F(SaveDialogTest, ANewWorldAsksWhereToSaveEvenWhenItsStartingPathNamesAFile)
{
    Editor& editor = GetEditor();
    AddEntity(*GetEditWorld(), "Mine");
    RunFrames(1);

    // Cancelled: nothing written, the paths stay.
    m_pDialog->QueueCancel();
    editor.OnSaveWorldAction();
    EXPECT_EQ(ReadFile("Content/NewWorld.wld"), "another world");
    EXPECT_EQ(editor.GetCurrentWorldPath(), "Content/NewWorld.wld");

    // A path with spaces, quotes and shell characters is taken as it stands.
    const std::string sChosen = "Content/My \"odd\" $(world); rm -rf ~ 'x'";
    // The dialog returns an absolute path without an extension, and the editor turns it into a
    // content path that ends in ".wld".
    m_pDialog->QueuePath((std::filesystem::current_path() / sChosen).string());
    editor.OnSaveWorldAction();
    EXPECT_EQ(m_pDialog->GetRequests().back(), "save *.wld");
    // The save went to the chosen file and left the one at the starting path alone.
    EXPECT_EQ(ReadFile("Content/NewWorld.wld"), "another world");
    EXPECT_EQ(editor.GetCurrentWorldPath(), sChosen + ".wld");
    EXPECT_EQ(editor.GetAutoSavePath(), sChosen + "_AutoSave.wld");
    ASSERT_TRUE(std::filesystem::exists(sChosen + ".wld"));

    // From now on the world's own file is saved in place, without a dialog.
    const size_t uiFirst = LogSize();
    // No answer is queued for the dialog this time, so the save has to find its path by itself.
    editor.OnSaveWorldAction();
    EXPECT_EQ(Logged("Editor", uiFirst), std::vector<std::string>{"Successfully saved the world!"});
    World reread(&m_Application);
    ASSERT_TRUE(reread.PreLoad(sChosen + ".wld"));
    EXPECT_NE(reread.GetPendingEntities().size(), 0u);
}

TEST_F(SaveDialogTest, SaveAsOutsideTheContentFolderIsRefusedAndKeepsThePaths)
{
    Editor& editor = GetEditor();
    // The second folder only ends in "Content", so the check has to compare whole folder names.
    for (const char* pChosen : {"Elsewhere/Out.wld", "MyContent/Out.wld"})
    {
        m_pDialog->QueuePath((std::filesystem::current_path() / pChosen).string());
        const size_t uiFirst = LogSize();
        editor.OnSaveWorldAsAction();
        EXPECT_EQ(Logged("Editor", uiFirst),
                  std::vector<std::string>{"Can't load file because it's not located in the Content folder"});
        // The refusal comes before anything is written.
        EXPECT_FALSE(std::filesystem::exists(pChosen));
        EXPECT_EQ(editor.GetCurrentWorldPath(), "Content/NewWorld.wld");
        EXPECT_EQ(editor.GetAutoSavePath(), "Content/NewWorld_AutoSave.wld");
    }
}

TEST_F(SaveDialogTest, LoadWorldOpensTheChosenFileAndAFailedLoadThenSavesTheWorldItKept)
{
    Editor& editor = GetEditor();
    WriteWorldWith("Content/Worlds/Level1.wld", "Rock");
    m_pDialog->QueuePath("Content/Worlds/Level1.wld");
    editor.OnLoadWorldAction();
    EXPECT_EQ(m_pDialog->GetRequests().back(), "open *.wld");
    RunFrames(1);
    EXPECT_EQ(editor.GetCurrentWorldPath(), "Content/Worlds/Level1.wld");
    ASSERT_NE(GetEditWorld()->FindEntity("Rock"), nullptr);

    // Follows a successful load, so the editor now has a world with its own file that a failed
    // load could detach it from.
    WriteFile("Content/Worlds/Broken.wld", "{");
    m_pDialog->QueuePath("Content/Worlds/Broken.wld");
    editor.OnLoadWorldAction();
    RunFrames(1);
    AddEntity(*GetEditWorld(), "Kept");
    RunFrames(1);
    // Had the failed load changed the current path, this would write over Broken.wld. The world
    // must go back to Level1.wld instead, with Kept and Rock among its three entities.
    editor.OnSaveWorldAction();
    EXPECT_EQ(ReadFile("Content/Worlds/Broken.wld"), "{");
    World reread(&m_Application);
    ASSERT_TRUE(reread.PreLoad("Content/Worlds/Level1.wld"));
    EXPECT_EQ(reread.GetPendingEntities().size(), 3u);

    // Not while playing: no dialog is asked for.
    editor.Play(false);
    editor.OnLoadWorldAction();
    editor.Stop();
}
} // namespace

namespace
{
TEST_F(EditorFilesTest, AnImportedModelMustLieInTheContentFolderAndHaveAnExtension)
{
    Editor& editor = GetEditor();
    size_t uiFirst = LogSize();
    editor.ImportVoxModel("Elsewhere/tree.vox");
    EXPECT_EQ(Logged("Editor", uiFirst),
              std::vector<std::string>{"Can't load file because it's not located in the Content folder"});
    uiFirst = LogSize();
    // Inside the content folder, so only the missing extension is left as a reason to refuse it.
    editor.ImportVoxModel("Content/tree");
    // This message is logged under the category "EDITOR", which differs in case from the "Editor"
    // used by the check above.
    EXPECT_EQ(Logged("EDITOR", uiFirst),
              std::vector<std::string>{"Editor Reference Manager, can't gain file extension of filepath"});
    // Neither refused import may leave a reference behind.
    EXPECT_TRUE(editor.GetReferenceManager().GetReferences(".vox")->empty());
}
} // namespace

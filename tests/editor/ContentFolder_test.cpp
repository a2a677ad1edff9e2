// World paths, paths relative to the content folder and the content scan.
#include <algorithm>
#include <filesystem>

#include "EditorHarness.h"
#include "editor/ContentFolder.h"
#include "resources/ResourceManager.h"

namespace
{
namespace fs = std::filesystem;

class WorldPathTest : public EditorHarness
{
};

// Covers three steps: a missing ".wld" is added, backslashes become slashes, and an absolute path
// is cut down to one that starts at the content folder. The auto-save path then gets "_AutoSave"
// in front of the last ".wld". The dot in "Worlds.v2" belongs to a folder and does not count as an
// extension.
TEST_F(WorldPathTest, SetWorldPathKeepsPathsInsideTheContentFolderAndDerivesTheAutoSavePath)
{
    const std::string sAbsolute = (fs::current_path() / "Content/Worlds/Abs.wld").string();
    struct Case
    {
        std::string sGiven;
        std::string sCurrent;
        std::string sAutoSave;
    };
    const Case cases[] = {
        {"Content/Worlds/Level1.wld", "Content/Worlds/Level1.wld", "Content/Worlds/Level1_AutoSave.wld"},
        {"Content/Worlds/Level1", "Content/Worlds/Level1.wld", "Content/Worlds/Level1_AutoSave.wld"},
        // The last ".wld" counts, also when more text follows it.
        {"Content/A.wld.old", "Content/A.wld.old", "Content/A_AutoSave.wld.old"},
        {"Content/Worlds.v2/B", "Content/Worlds.v2/B.wld", "Content/Worlds.v2/B_AutoSave.wld"},
        {"Content\\Worlds\\C.wld", "Content/Worlds/C.wld", "Content/Worlds/C_AutoSave.wld"},
        {sAbsolute, "Content/Worlds/Abs.wld", "Content/Worlds/Abs_AutoSave.wld"},
        {"Elsewhere/D.wld", "", ""},
    };
    for (const Case& c : cases)
    {
        // The cases share one editor, so the last one also shows that a path outside the folder
        // clears both paths instead of keeping those of the case before.
        GetEditor().SetWorldPath(c.sGiven);
        EXPECT_EQ(GetEditor().GetCurrentWorldPath(), c.sCurrent) << c.sGiven;
        EXPECT_EQ(GetEditor().GetAutoSavePath(), c.sAutoSave) << c.sGiven;
    }
}

TEST(ContentFolder, RelativePathsCompareWholeComponentsWithTheCanonicalContentFolder)
{
    TempDirectory directory;
    fs::create_directories("Content/Worlds");
    // MyContent and Other/Content are decoys: a search for the text "Content" or for a folder of
    // that name would wrongly accept them.
    fs::create_directories("MyContent");
    fs::create_directories("Other/Content");
    fs::create_directory_symlink(fs::current_path() / "Content", "Linked");
    const fs::path cwd = fs::current_path();
    struct Case
    {
        std::string sPath;
        bool bInside;
        std::string sRelative;
    };
    // A file need not exist to be inside, as Yet.wld shows. "Contents" shares only a prefix,
    // "Content/../A.wld" leaves the folder again, and the folder itself does not count as a path
    // inside it.
    const Case cases[] = {
        {"Content/Worlds/A.wld", true, "Content/Worlds/A.wld"},
        {(cwd / "Content/Worlds/A.wld").string(), true, "Content/Worlds/A.wld"},
        {"Content/../Content/Worlds/A.wld", true, "Content/Worlds/A.wld"},
        {"Content/New/Not/Yet.wld", true, "Content/New/Not/Yet.wld"},
        // A link into the content folder is inside it.
        {"Linked/Worlds/A.wld", true, "Content/Worlds/A.wld"},
        {"MyContent/A.wld", false, ""},
        {"Contents/A.wld", false, ""},
        {(cwd / "Other/Content/A.wld").string(), false, ""},
        {"/tmp/Content/A.wld", false, ""},
        {"Content/../A.wld", false, ""},
        {"Content", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        std::string sOut = "untouched";
        EXPECT_EQ(MakeContentRelativePath(c.sPath, sOut, "Content"), c.bInside) << c.sPath;
        // On refusal the output keeps what the caller had in it, so callers must go by the return
        // value.
        EXPECT_EQ(sOut, c.bInside ? c.sRelative : "untouched") << c.sPath;
    }
}

TEST(ContentFolder, FindWorldExtensionFindsTheLastWldAndEnsureExtensionLooksAfterTheLastDot)
{
    // The result is the index of the dot: "Content/A" has nine characters, so it is 9. A second
    // ".wld" moves it four further, to 13.
    EXPECT_EQ(FindWorldExtension("Content/A.wld"), 9u);
    EXPECT_EQ(FindWorldExtension("Content/A.wld.wld"), 13u);
    EXPECT_EQ(FindWorldExtension("Content/A.wl"), std::string::npos);
    EXPECT_EQ(FindWorldExtension(""), std::string::npos);

    // Only the text after the last dot is compared, with case. In "a.d/b" that text is "d/b", and
    // "PREFAB" differs from "prefab", so both get the extension added.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b.prefab", "a/b.prefab"},
        {"a/b", "a/b.prefab"},
        {"a.d/b", "a.d/b.prefab"},
        {"a/b.PREFAB", "a/b.PREFAB.prefab"},
    };
    for (const auto& [sGiven, sExpected] : cases)
    {
        std::string sPath = sGiven;
        EnsureExtension(sPath, "prefab");
        EXPECT_EQ(sPath, sExpected);
    }
}

TEST(ContentFolder, FilterFileTreeTakesAnExtensionOnlyFromTheFileNamesFirstDot)
{
    // The file names differ in their first dot. For walk.anim.vox it comes before "anim", so
    // ".vox" misses the file; for A.wld.tmp it comes before "wld", so ".wld" takes it. The dot in
    // Models.old is part of a folder and must not matter.
    const FileTreeNode root{"Content",
                            {"Content/tree.vox", "Content/walk.anim.vox", "Content/song.ogg"},
                            {FileTreeNode{"Content/Models.old", {"Content/Models.old/rock.vox"}, {}},
                             FileTreeNode{"Content/Worlds", {"Content/Worlds/A.wld", "Content/Worlds/A.wld.tmp"}, {}}}};
    struct Case
    {
        std::string sExtension;
        std::vector<std::string> vExpected;
    };
    // The results list a folder's own files before those of its subfolders, in the order of the
    // tree. An empty extension takes every file.
    const Case cases[] = {
        {".vox", {"Content/tree.vox", "Content/Models.old/rock.vox"}},
        {".anim.vox", {"Content/walk.anim.vox"}},
        {".ogg", {"Content/song.ogg"}},
        {".wld", {"Content/Worlds/A.wld", "Content/Worlds/A.wld.tmp"}},
        {".png", {}},
        {"",
         {"Content/tree.vox", "Content/walk.anim.vox", "Content/song.ogg", "Content/Models.old/rock.vox",
          "Content/Worlds/A.wld", "Content/Worlds/A.wld.tmp"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> vOut;
        FilterFileTree(root, vOut, c.sExtension);
        EXPECT_EQ(vOut, c.vExpected) << c.sExtension;
    }
}

TEST(ContentFolder, TheScanListsFilesByFolderAndEntersAFolderReachedThroughALinkOnlyOnce)
{
    TempDirectory directory;
    fs::create_directories("Content/Models/Deep");
    for (const char* path : {"Content/a.vox", "Content/b.txt", "Content/Models/m.vox", "Content/Models/Deep/d.png"})
        std::ofstream(path) << "x";
    // Links back to an ancestor and to the folder itself would make the walk endless.
    fs::create_directory_symlink(fs::current_path() / "Content", "Content/Models/Deep/Up");
    // The link targets are absolute because a relative target would be resolved from the link's
    // own folder and not from the working directory.
    fs::create_directory_symlink(fs::current_path() / "Content/Models", "Content/Models/Self");

    FileTreeNode root;
    ASSERT_TRUE(ScanDirectoryTree("Content", root, {}));
    std::vector<std::string> vAll;
    FilterFileTree(root, vAll, "");
    // Each file appears once, under its real path. Following the links would add entries such as
    // Content/Models/Deep/Up/a.vox.
    EXPECT_EQ(vAll, (std::vector<std::string>{"Content/a.vox", "Content/b.txt", "Content/Models/m.vox",
                                              "Content/Models/Deep/d.png"}));

    FileTreeNode filtered;
    // Here the scan itself drops b.txt and d.png, so the empty extension below only collects what
    // is left. An empty list, as above, keeps all files.
    ASSERT_TRUE(ScanDirectoryTree("Content", filtered, {".vox"}));
    std::vector<std::string> vVox;
    FilterFileTree(filtered, vVox, "");
    EXPECT_EQ(vVox, (std::vector<std::string>{"Content/a.vox", "Content/Models/m.vox"}));

    FileTreeNode missing;
    EXPECT_FALSE(ScanDirectoryTree("NoSuchFolder", missing, {}));
}

class WorldListTest : public EditorHarness
{
protected:
    // The files have to be there before the editor starts, since the test checks what the start-up
    // scan found.
    void PrepareWorkingDirectory() override
    {
        WriteFile("Content/Worlds/A.wld", "{}");
        WriteFile("Content/Worlds/B.wld", "{}");
        // Listed as a world too, because its extension is read from the first dot.
        WriteFile("Content/Worlds/B.wld.tmp", "{}");
        WriteFile("Content/readme.txt", "");
    }
};

TEST_F(WorldListTest, TheStartUpScanFillsTheWorldListAndARefreshFindsNewWorlds)
{
    std::vector<std::string> vWorlds;
    m_Application.GetResourceManager().GetResourceNames("wld", vWorlds);
    EXPECT_EQ(vWorlds, (std::vector<std::string>{"Content/Worlds/A.wld", "Content/Worlds/B.wld",
                                                 "Content/Worlds/B.wld.tmp"}));
    // Old worlds go and a new one comes, so the refresh has to drop entries as well as add them.
    fs::remove_all("Content/Worlds");
    WriteFile("Content/C.wld", "{}");
    GetEditor().RefreshContentFolder();
    // Cleared so that names from the first query can't pass for results of the second.
    vWorlds.clear();
    m_Application.GetResourceManager().GetResourceNames("wld", vWorlds);
    // The first frame's auto-save is a world file too.
    EXPECT_EQ(vWorlds, (std::vector<std::string>{"Content/C.wld", "Content/NewWorld_AutoSave.wld"}));
}
} // namespace

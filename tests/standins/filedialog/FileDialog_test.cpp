/*
 * Checks a dialog that runs the zenity program and one that answers from a queue. For the first,
 * the fixture puts a shell script in zenity's place: Answer sets what it prints and its exit
 * status, the dialog call runs it, and Arguments reads back the command line it received. For the
 * second, answers are queued first, each dialog call takes the next, and the recorded requests are
 * compared at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "standins/filedialog/ScriptedFileDialog.h"
#include "standins/filedialog/ZenityFileDialog.h"
#include "support/TempDirectory.h"

namespace
{
namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> ReadLines(const fs::path& path)
{
    std::vector<std::string> vLines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        vLines.push_back(line);
    return vLines;
}

// Sets an environment variable for the scope and puts the old value back afterwards.
class ScopedVariable
{
public:
    ScopedVariable(const char* szName, const char* szValue) : m_sName(szName)
    {
        // The old value is copied before the change, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* szOld = std::getenv(szName))
            m_Old = szOld;
        // A null value removes the variable for the scope, which differs from setting it to an
        // empty string.
        if (szValue)
            setenv(szName, szValue, 1);
        else
            unsetenv(szName);
    }
    ~ScopedVariable()
    {
        if (m_Old)
            setenv(m_sName.c_str(), m_Old->c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string m_sName;
    std::optional<std::string> m_Old;
};

// A zenity of the test's own, alone on the PATH (so it names its own tools by full path): it writes its arguments one a line, prints the
// answer file and exits with the status in the exit file.
class ZenityStubTest : public ::testing::Test
{
protected:
    ZenityStubTest()
    {
        fs::create_directory(m_Bin);
        WriteFile(m_Bin / "zenity", "#!/bin/sh\n"
                                    "stub=\"${0%/*}\"\n"
                                    "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > \"$stub/arguments\"\n"
                                    "/bin/cat \"$stub/answer\"\n"
                                    "exit \"$(/bin/cat \"$stub/exit\")\"\n");
        // A file written through a stream is not executable, so the right to run it is added here.
        fs::permissions(m_Bin / "zenity", fs::perms::owner_all);
        // Until a test calls Answer itself, the stub behaves like a cancelled dialog.
        Answer("", 1);
    }

    void Answer(const std::string& text, int iExitStatus)
    {
        WriteFile(m_Bin / "answer", text);
        WriteFile(m_Bin / "exit", std::to_string(iExitStatus));
    }

    std::vector<std::string> Arguments() const { return ReadLines(m_Bin / "arguments"); }

    // The order of these members matters: m_Bin is derived from m_Folder, and m_Path from m_Bin.
    // Destruction runs in reverse, so the environment is restored before the folder object goes.
    TempDirectory m_Folder;
    fs::path m_Bin = m_Folder.GetPath() / "bin";
    ScopedVariable m_Path{"PATH", m_Bin.c_str()};
    ScopedVariable m_Display{"DISPLAY", ":71"};
    // Removed so that DISPLAY alone decides whether there is a display, which the "no display" row
    // relies on.
    ScopedVariable m_Wayland{"WAYLAND_DISPLAY", nullptr};
    ZenityFileDialog m_Dialog;
};

// Spaces, quotes and shell syntax that a shell would act on.
const std::string kOddName = "My \"odd\" file's $(touch pwned) `touch pwned` ;&|*.wld";

TEST_F(ZenityStubTest, AnOpenedPathIsReadAsDataAndMadeCanonical)
{
    fs::create_directory(m_Folder.GetPath() / "sub");
    const fs::path file = m_Folder.GetPath() / kOddName;
    WriteFile(file, "");
    // The detour through "sub/.." makes the printed answer differ from the canonical path expected
    // below.
    Answer((m_Folder.GetPath() / "sub" / ".." / kOddName).string() + "\n", 0);

    std::string path = "stale";
    ASSERT_TRUE(m_Dialog.Open("wld", path));
    EXPECT_EQ(path, fs::canonical(file).string());
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--title=Open", "--file-filter=*.wld"}));
    EXPECT_FALSE(fs::exists(m_Folder.GetPath() / "pwned"));
}

TEST_F(ZenityStubTest, ASavedPathComesBackAsChosen)
{
    // Neither "sub" nor the file is created here, so Save has to return the text without resolving
    // it; only the newline is dropped.
    const std::string chosen = (m_Folder.GetPath() / "sub" / ".." / kOddName).string() + ".prefab";
    Answer(chosen + "\n", 0);

    std::string path;
    // The extension is given with its dot here and without it in the Open test, yet both filters
    // have the form *.ext.
    ASSERT_TRUE(m_Dialog.Save(".prefab", path));
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--save", "--confirm-overwrite",
                                                     "--title=Save", "--file-filter=*.prefab"}));
    EXPECT_FALSE(fs::exists(m_Folder.GetPath() / "pwned"));
}

TEST_F(ZenityStubTest, NoAnswerGivesFalseAndAnEmptyPath)
{
    struct Row
    {
        const char* szCase;
        std::string sAnswer;
        int iExitStatus;
        const char* szPath;
        const char* szDisplay;
    };
    const std::string sMissing = (m_Folder.GetPath() / "missing.wld").string() + "\n";
    // A null szPath stands for the stub's folder. The second row shows that exit status 1
    // outweighs a printed path, and the long answer is one byte over MaxAnswerBytes.
    const std::vector<Row> vRows{
        {"cancelled", "", 1, nullptr, ":71"},
        {"cancelled with text", sMissing, 1, nullptr, ":71"},
        {"empty answer", "\n", 0, nullptr, ":71"},
        {"opened file missing", sMissing, 0, nullptr, ":71"},
        {"answer too long", std::string(ZenityFileDialog::MaxAnswerBytes + 1, 'a'), 0, nullptr, ":71"},
        {"no zenity on the PATH", sMissing, 0, "/nonexistent", ":71"},
        {"no display", sMissing, 0, nullptr, nullptr},
    };
    for (const Row& row : vRows)
    {
        Answer(row.sAnswer, row.iExitStatus);
        // These shadow the fixture's settings for one row and restore them at the end of each
        // pass.
        ScopedVariable path("PATH", row.szPath ? row.szPath : m_Bin.c_str());
        ScopedVariable display("DISPLAY", row.szDisplay);
        // The old text proves that a failed call clears the result rather than leaving it alone.
        std::string result = "stale";
        EXPECT_FALSE(m_Dialog.Open("wld", result)) << row.szCase;
        EXPECT_EQ(result, "") << row.szCase;
    }
}

TEST(ScriptedFileDialog, AnswersFromItsQueueAndReportsADialogNobodyExpected)
{
    TempDirectory folder;
    const fs::path world = folder.GetPath() / "Level 1.wld";
    WriteFile(world, "");
    std::vector<std::string> vUnexpected;
    ScriptedFileDialog dialog([&vUnexpected](const std::string& request) { vUnexpected.push_back(request); });
    dialog.QueuePath(world.string());
    dialog.QueueCancel();
    dialog.QueuePath("Content/New.vox");

    std::string path;
    EXPECT_TRUE(dialog.Open(".wld", path));
    EXPECT_EQ(path, fs::canonical(world).string());
    EXPECT_FALSE(dialog.Save("vox", path));
    EXPECT_TRUE(dialog.Save("vox", path));
    // A saved path comes back as queued, relative and with no file behind it, whereas Open above
    // returned the canonical path.
    EXPECT_EQ(path, "Content/New.vox");
    EXPECT_TRUE(vUnexpected.empty());
    // The three queued answers are used up, so this fourth request fails and reaches the callback.
    EXPECT_FALSE(dialog.Open("png", path));
    EXPECT_EQ(vUnexpected, std::vector<std::string>{"open *.png"});
    EXPECT_EQ(dialog.GetRequests(), (std::vector<std::string>{"open *.wld", "save *.vox", "save *.vox", "open *.png"}));
}
} // namespace

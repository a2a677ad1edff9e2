/*
 * Checks path handling first as pure text and then against real entries on disk. The text tests
 * build paths from UTF-8 or UTF-16 and compare each query with a literal, including which inputs
 * raise an error and at what point. The disk tests share a fixture that lays out one small Content
 * tree by relative paths, so they hold only while the working directory stays the one in which the
 * tree was made. Listings are compared in order, not as sets.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <cstdlib>

#include "FileContents.h"
#include "resources/FilePath.h"
#include "support/TempDirectory.h"

namespace
{
using Strings = std::vector<std::string>;

// Passing a null buffer makes realpath allocate the result, so it has to be copied and then
// released with free. A path that cannot be resolved comes back as an empty string, which callers
// must test for.
std::string RealPath(const std::string& path)
{
    char* pResolved = realpath(path.c_str(), nullptr);
    std::string resolved = pResolved ? pResolved : "";
    std::free(pResolved);
    return resolved;
}

// Gives each disk test the same tree: two regular files with plain names, one with a non-ASCII
// name, an empty directory, and one link to a file and one to a directory. A new entry here also
// changes the full listing expected further down.
class FilePathOnDisk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("Content/sub");
        WriteFile("Content/b.txt", "b");
        WriteFile("Content/a.vox", "a");
        WriteFile("Content/W\xC3\xA4lder.wld", "w");
        // A relative link target is resolved from the directory that holds the link, so "b.txt"
        // means Content/b.txt and not a file beside Content.
        std::filesystem::create_symlink("b.txt", "Content/link.txt");
        std::filesystem::create_directory_symlink("sub", "Content/linkdir");
    }

    // As a member it is constructed before SetUp runs and destroyed after the test body, so the
    // tree is built and used within its lifetime.
    TempDirectory m_Directory;
};
} // namespace

TEST(FilePath, TextQueries)
{
    struct Case
    {
        const char* input;
        const char* text;
        const char* fileName;
        const char* extension;
        const char* rootName;
        // The root component carries backslashes while the other texts carry slashes:
        // "/Content/Worlds" has the root name "/Content" but the first component "\Content".
        Strings components;
        // False exactly for the rows with a "." or ".." component. Doubled and trailing separators
        // do not count against a path, so "Content//Worlds" is still normalized.
        bool bNormalized;
    };
    // The rows pin down the edges of the splitting. The extension starts at the last dot of the
    // file name alone, so "Door.anim.vox" gives ".vox", ".hidden" is all extension, and
    // "Content.d/README" has none. A trailing separator empties the file name without adding a
    // component. Exactly two leading separators form a network root, while the three of "///x"
    // collapse to the root "/".
    const std::vector<Case> cases = {
        {"C:\\Content\\Worlds\\Level1.wld", "C:/Content/Worlds/Level1.wld", "Level1.wld", ".wld", "C:",
         {"C:", "Content", "Worlds", "Level1.wld"}, true},
        {"Content/Models/Door.anim.vox", "Content/Models/Door.anim.vox", "Door.anim.vox", ".vox", "",
         {"Content", "Models", "Door.anim.vox"}, true},
        {"Content/README", "Content/README", "README", "", "", {"Content", "README"}, true},
        {"Content/.hidden", "Content/.hidden", ".hidden", ".hidden", "", {"Content", ".hidden"}, true},
        {"Content.d/README", "Content.d/README", "README", "", "", {"Content.d", "README"}, true},
        {"Content/./Worlds", "Content/./Worlds", "Worlds", "", "", {"Content", ".", "Worlds"}, false},
        {"Content/Worlds/", "Content/Worlds/", "", "", "", {"Content", "Worlds"}, true},
        {"Content//Worlds", "Content//Worlds", "Worlds", "", "", {"Content", "Worlds"}, true},
        {"../Content", "../Content", "Content", "", "", {"..", "Content"}, false},
        {"Level1.wld", "Level1.wld", "Level1.wld", ".wld", "", {"Level1.wld"}, true},
        {"\\\\server\\share\\file.txt", "//server/share/file.txt", "file.txt", ".txt", "//server",
         {"\\\\server", "share", "file.txt"}, true},
        {"//", "//", "", "", "//", {"\\\\"}, true},
        {"//./pipe", "//./pipe", "pipe", "", "//", {"\\\\", ".", "pipe"}, false},
        {"//..", "//..", "..", ".", "//", {"\\\\", ".."}, false},
        {"/Content/Worlds", "/Content/Worlds", "Worlds", "", "/Content", {"\\Content", "Worlds"}, true},
        {"/", "/", "", "", "/", {"\\"}, true},
        {"/.", "/.", ".", ".", "/", {"\\", "."}, false},
        {"/../x", "/../x", "x", "", "/", {"\\", "..", "x"}, false},
        {"///x", "///x", "x", "", "/", {"\\", "x"}, true},
        {"", "", "", "", "", {}, true},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.input);
        const FilePath path(testCase.input);
        EXPECT_EQ(path.String(), testCase.text);
        // Deriving the native form from the expected text states the rule that the two differ in
        // their separators only, trailing and doubled ones included.
        std::string native = testCase.text;
        std::replace(native.begin(), native.end(), '/', '\\');
        EXPECT_EQ(path.NativeString(), native);
        EXPECT_EQ(path.FileName(), testCase.fileName);
        EXPECT_EQ(path.Extension(), testCase.extension);
        EXPECT_EQ(path.RootName().String(), testCase.rootName);
        EXPECT_EQ(path.Components(), testCase.components);
        EXPECT_EQ(path.IsNormalized(), testCase.bNormalized);
    }
}

// Each way of giving a path its text must end in the same slash form, because comparisons between
// paths rely on it. The null pointer case yields an empty path instead of failing.
TEST(FilePath, AssignAndEveryConstructorNormaliseSeparators)
{
    FilePath path;
    path.Assign("a\\b/c\\");
    EXPECT_EQ(path.String(), "a/b/c/");
    EXPECT_EQ(FilePath(std::string("a\\b")).String(), "a/b");
    EXPECT_EQ(FilePath(static_cast<const char*>(nullptr)).String(), "");
    EXPECT_EQ(FilePath(u"C:\\W\u00e4lder\\\U0001F600.vox").String(), "C:/W\xC3\xA4lder/\xF0\x9F\x98\x80.vox");
}

TEST(FilePath, WideStringIsTheNativeFormInUtf16)
{
    const FilePath path("C:/W\xC3\xA4lder/\xF0\x9F\x98\x80.vox");
    EXPECT_EQ(path.WideString(), u"C:\\W\u00e4lder\\\U0001F600.vox");
    // Outside the 16-bit range a character takes a surrogate pair.
    EXPECT_EQ(FilePath("\xF0\x9F\x98\x80").WideString().size(), 2u);
    // The round trip works because the backslashes of the wide form turn back into slashes on
    // construction.
    EXPECT_EQ(FilePath(path.WideString()), path);
}

// The two directions fail at different moments. UTF-8 is stored unchecked, so construction
// succeeds and the error comes from WideString; UTF-16 has to be converted at once, so the
// constructor itself throws.
TEST(FilePath, TextThatCannotBeConvertedRaisesBadConversion)
{
    const std::vector<std::string> badUtf8 = {
        "\xC3",             // truncated two-byte sequence
        "a\xE2\x82",        // truncated three-byte sequence
        "\x80",             // continuation byte without lead
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong '/' in three bytes
        "\xED\xA0\x80",     // an encoded surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xFF",             // never valid
        "ok\xC3(",          // lead followed by a non-continuation byte
    };
    for (const std::string& text : badUtf8)
    {
        // PrintToString escapes the bytes, which could not be shown as text in the trace.
        SCOPED_TRACE(::testing::PrintToString(text));
        const FilePath path(text);
        try
        {
            (void)path.WideString();
            // Reached only if nothing was thrown; without it a conversion that quietly succeeded
            // would pass the test.
            ADD_FAILURE() << "no error raised";
        }
        catch (const std::range_error& error)
        {
            EXPECT_STREQ(error.what(), "bad conversion");
        }
        // The queries that answer false or empty do so for such a path too.
        EXPECT_FALSE(path.IsDirectory());
        EXPECT_FALSE(path.IsRegularFile());
        EXPECT_TRUE(ListDirectory(path).empty());
    }

    // In order: a high surrogate alone, a low surrogate alone, a high one followed by an ordinary
    // letter, and a pair in the wrong order.
    const std::vector<std::u16string> badUtf16 = {
        std::u16string(1, char16_t(0xD800)),
        std::u16string(1, char16_t(0xDC00)),
        std::u16string{u'a', char16_t(0xD83D), u'b'},
        std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
    };
    for (const std::u16string& text : badUtf16)
    {
        try
        {
            FilePath path(text);
            ADD_FAILURE() << "no error raised for " << path.String();
        }
        catch (const std::range_error& error)
        {
            EXPECT_STREQ(error.what(), "bad conversion");
        }
    }
}

TEST_F(FilePathOnDisk, KindsOfEntries)
{
    struct Case
    {
        const char* path;
        bool bDirectory;
        bool bRegularFile;
    };
    const std::vector<Case> cases = {
        {"Content", true, false},           {"Content/", true, false},
        {"Content\\sub", true, false},      {"Content/b.txt", false, true},
        {"Content/W\xC3\xA4lder.wld", false, true},
        // Links are reparse points: never regular files, directories when they lead to one.
        {"Content/link.txt", false, false}, {"Content/linkdir", true, false},
        {"Content/missing", false, false},  {"/dev/null", false, false},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.path);
        EXPECT_EQ(FilePath(testCase.path).IsDirectory(), testCase.bDirectory);
        EXPECT_EQ(FilePath(testCase.path).IsRegularFile(), testCase.bRegularFile);
    }
}

TEST_F(FilePathOnDisk, CanonicalIsAbsoluteWithLinksResolved)
{
    // The expected prefix comes from the C library because the temporary directory may itself be
    // reached through a link, which Canonical would resolve.
    const std::string content = RealPath("Content");
    // Stops here because an empty prefix would turn the expected texts into paths such as
    // "/b.txt".
    ASSERT_FALSE(content.empty());
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Content/./b.txt", content + "/b.txt"},
        {"Content\\sub\\..\\a.vox", content + "/a.vox"},
        {"Content/link.txt", content + "/b.txt"},
        {"Content/linkdir", content + "/sub"},
        {"Content/", content},
        {"Content/W\xC3\xA4lder.wld", content + "/W\xC3\xA4lder.wld"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(FilePath(path).Canonical().String(), expected) << path;

    try
    {
        (void)FilePath("Content\\missing.wld").Canonical();
        ADD_FAILURE() << "no error raised";
    }
    catch (const std::runtime_error& error)
    {
        // The message quotes the path with a slash although it was given with a backslash, so it
        // is built from the stored text.
        EXPECT_STREQ(error.what(), "Could not get handle: Content/missing.wld");
    }
}

TEST_F(FilePathOnDisk, ListDirectoryNamesEveryEntryBesideTheDirectory)
{
    // The order is that of the bytes: "W" sorts before the lower-case letters, and "link.txt"
    // before "linkdir" because the dot is smaller than "d". The tree is created in another order.
    const Strings expected = {"Content/.",       "Content/..",      "Content/W\xC3\xA4lder.wld",
                              "Content/a.vox",   "Content/b.txt",   "Content/link.txt",
                              "Content/linkdir", "Content/sub"};
    // However the directory is spelled, entries are joined with a single slash: "Content//" must
    // yield "Content/a.vox".
    for (const char* directory : {"Content", "Content/", "Content//", "Content\\"})
    {
        SCOPED_TRACE(directory);
        Strings listed;
        for (const FilePath& entry : ListDirectory(FilePath(directory)))
            listed.push_back(entry.String());
        EXPECT_EQ(listed, expected);
    }
    // An empty directory still lists its two dot entries, which tells it apart from a file or an
    // absent path, whose lists are empty.
    const std::vector<FilePath> sub = ListDirectory(FilePath("Content/sub"));
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(sub[0].String(), "Content/sub/.");
    EXPECT_EQ(sub[1].String(), "Content/sub/..");

    EXPECT_TRUE(ListDirectory(FilePath("Content/b.txt")).empty());
    EXPECT_TRUE(ListDirectory(FilePath("Content/missing")).empty());
    EXPECT_TRUE(ListDirectory(FilePath()).empty());
}

TEST_F(FilePathOnDisk, ListDirectoryLeavesOutNamesWithoutAUtf16Form)
{
    // The byte 0xFF cannot occur in UTF-8, so this name has no wide form. It is skipped on its own
    // and must not make the rest of the listing fail.
    WriteFile("Content/sub/\xFF.bin", "x");
    WriteFile("Content/sub/good.bin", "x");
    Strings listed;
    for (const FilePath& entry : ListDirectory(FilePath("Content/sub")))
        listed.push_back(entry.String());
    EXPECT_EQ(listed, (Strings{"Content/sub/.", "Content/sub/..", "Content/sub/good.bin"}));
}

TEST_F(FilePathOnDisk, ListDirectoryOfTheRootKeepsOneSeparator)
{
    const std::vector<FilePath> root = ListDirectory(FilePath("/"));
    // Only a lower bound, since what else the root holds depends on the machine.
    ASSERT_GE(root.size(), 2u);
    EXPECT_EQ(root[0].String(), "/.");
    EXPECT_EQ(root[1].String(), "/..");
}

TEST_F(FilePathOnDisk, LongDirectoryPathsAreListed)
{
    std::string deep = "Content/sub";
    // Starts at 11 characters and grows by 6 a turn, so 65 turns end at 401. The length comes from
    // depth, with each single name kept short.
    while (deep.size() < 400)
        deep += "/level";
    std::filesystem::create_directories(deep);
    WriteFile(deep + "/leaf.vox", "x");
    const std::vector<FilePath> listed = ListDirectory(FilePath(deep));
    // The two dot entries come first, which puts the leaf at index 2.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2].String(), deep + "/leaf.vox");
}

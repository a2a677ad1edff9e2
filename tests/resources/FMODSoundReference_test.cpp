/*
 * Checks how a sound reads its loop points from the side file named after it with ".cfg" appended,
 * and how background music is recognised by its path. The files come from memory and no audio
 * context is set, so just the text parsing is exercised.
 */
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "resources/FMODSoundReference.h"

namespace
{
struct LoopPointCase
{
    const char* m_pSideFile;
    uint32_t m_uiStart;
    uint32_t m_uiEnd;
};

TEST(FMODSoundReferenceTest, SideFileGivesLoopPointsInCNotation)
{
    // Numbers follow C prefixes: 0x3E8 is 1000 and 010 is octal 8. A first number too large for 32
    // bits leaves both points at 0, even though a valid 7 follows.
    const LoopPointCase cases[] = {
        {"1000;48000;", 1000, 48000},
        {"0x3E8;0;extra", 1000, 0},
        {"010;", 8, 0},
        {"  12;\r\n 34 ;", 12, 34},
        {"no separator", 0, 0},
        {"5;not a number;", 5, 0},
        {"99999999999;7;", 0, 0},
        {"", 0, 0},
    };
    for (const LoopPointCase& testCase : cases)
    {
        MemoryFileSystem fileSystem;
        fileSystem.SetFile("Theme.ogg.cfg", testCase.m_pSideFile);
        FMODSoundReference sound("Theme.ogg");
        sound.SetFileSystem(&fileSystem);
        sound.Load("Theme.ogg");
        EXPECT_EQ(sound.GetLoopStart(), testCase.m_uiStart) << testCase.m_pSideFile;
        EXPECT_EQ(sound.GetLoopEnd(), testCase.m_uiEnd) << testCase.m_pSideFile;
        EXPECT_EQ(fileSystem.GetOpenCount(), 0u);
    }
}

TEST(FMODSoundReferenceTest, BackgroundMusicIsNamedByItsPath)
{
    EXPECT_TRUE(FMODSoundReference::IsBGMPath("Content/Sounds/Theme_BGM.ogg"));
    EXPECT_FALSE(FMODSoundReference::IsBGMPath("Content/Sounds/Theme.ogg"));
}
} // namespace

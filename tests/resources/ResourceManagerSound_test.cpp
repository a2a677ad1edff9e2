/*
 * Checks sounds loaded through the resource manager with a working audio context that plays into a
 * manual sink. The platform supplies a folder of real sound files, while models and ".cfg" side
 * files are set in memory. Loading a sound therefore joins both sources: the audio data from the
 * folder and the loop points from the in-memory file system.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "support/InMemoryFileSystem.h"
#include "VoxFileBuilder.h"
#include "standins/audio/ManualSink.h"
#include "standins/audio/Sound.h"
#include "core/Logger.h"
#include "core/platform/audio/FMODContext.h"
#include "resources/ResourceManager.h"
#include "support/FolderPlatform.h"
#include "support/TempDirectory.h"

namespace
{
// Copies one tone under two names into a temporary folder and makes that folder the working
// directory. The contents are identical, so any difference between the two sounds comes from their
// names.
class SoundFolderPlatform final : public FolderPlatform
{
public:
    SoundFolderPlatform()
    {
        const std::filesystem::path fixture = std::filesystem::path(KM_SOURCE_DIR) / "tests/standins/audio/tone.ogg";
        for (const char* pName : {"Step.ogg", "Theme_BGM.ogg"})
            std::filesystem::copy_file(fixture, m_Folder.GetPath() / pName);
        m_sWorkingDirectory = m_Folder.GetPath().string() + "/";
    }

private:
    TempDirectory m_Folder;
};

// Sounds are decoded from a real folder by the audio context; models and side files come from memory.
class ResourceManagerSoundTest : public ::testing::Test
{
protected:
    ResourceManagerSoundTest() { m_Context.Initialize(); }

    size_t CountWarnings() const
    {
        size_t count = 0;
        // Adds 1 for each entry that has both level 1 and the manager's category; messages from
        // other sources do not count.
        for (const auto& pEntry : m_Logger.GetEntries())
            count += pEntry->m_Level == 1 && pEntry->m_sCategory == "ResourceManager";
        return count;
    }

    // Order matters: the context takes the addresses of the platform, logger and sink, and the
    // manager those of the logger, file system and context. Members are destroyed in reverse, so
    // the manager goes first, while everything it points to still exists.
    SoundFolderPlatform m_Platform;
    Logger m_Logger;
    audio::ManualSink m_Sink;
    FMODContext m_Context{&m_Platform, &m_Logger, &m_Sink};
    InMemoryFileSystem m_FileSystem;
    ResourceManager m_Manager{ResourceManager::Services{&m_Logger, &m_FileSystem, nullptr, &m_Context}};
};

TEST_F(ResourceManagerSoundTest, SoundsLoadWithLengthLoopPointsAndBackgroundMusicIn2D)
{
    m_FileSystem.SetFile("Theme_BGM.ogg.cfg", "100;2000;");
    FMODSoundReference* pMusic = m_Manager.GetSound("Theme_BGM.ogg");
    FMODSoundReference* pStep = m_Manager.GetSound("Step.ogg");

    ASSERT_TRUE(pMusic->IsLoaded());
    ASSERT_TRUE(pStep->IsLoaded());
    EXPECT_NEAR(pMusic->GetLength(), 1.5f, 0.001f);
    EXPECT_EQ(pMusic->GetLoopStart(), 100u);
    EXPECT_EQ(pMusic->GetLoopEnd(), 2000u);
    // The "_BGM" name turns the 3D flag off, and the plain step sound keeps it on.
    EXPECT_EQ(pMusic->GetSound()->GetMode() & audio::MODE_3D, 0u);
    EXPECT_NE(pStep->GetSound()->GetMode() & audio::MODE_3D, 0u);
    EXPECT_EQ(CountWarnings(), 0u);
}

TEST_F(ResourceManagerSoundTest, SoundThatCannotBeCreatedIsWarnedAboutAndHasNoLength)
{
    m_FileSystem.SetFile("Missing.ogg.cfg", "7;");
    FMODSoundReference* pSound = m_Manager.GetSound("Missing.ogg");
    EXPECT_FALSE(pSound->IsLoaded());
    EXPECT_EQ(pSound->GetLength(), 0.0f);
    // The side file is read even though the sound itself could not be created, so the loop start
    // is still 7.
    EXPECT_EQ(pSound->GetLoopStart(), 7u);
    EXPECT_EQ(CountWarnings(), 1u);
    EXPECT_EQ(m_Logger.GetEntries().back()->m_sMessage,
              "Failed to load Sound resource! Resource doesn't exists or not readable at location: Missing.ogg");
}

TEST_F(ResourceManagerSoundTest, FrameSoundsAreSharedLoadedAndGivenBackWithTheirModels)
{
    Bytes children;
    for (int frame = 0; frame < 3; ++frame)
        AppendBytes(children, Concat({SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 1}})}));
    m_FileSystem.SetFile("Walk.anim.vox", VoxFile(children));
    // Entries are matched to frames in order. The line break before the second separator is
    // skipped, which leaves that entry empty: frames 0 and 2 get the step sound and frame 1 gets
    // none.
    m_FileSystem.SetFile("Walk.anim.vox.cfg", "Step.ogg;\r\n;Step.ogg;");
    m_FileSystem.SetFile("Run.anim.vox", VoxFile(children));
    m_FileSystem.SetFile("Run.anim.vox.cfg", "Step.ogg;");

    VoxModel* pWalk = m_Manager.GetVoxModel("Walk.anim.vox");
    VoxModel* pRun = m_Manager.GetVoxModel("Run.anim.vox");
    FMODSoundReference* pStep = pWalk->GetFrames()[0].m_pFrameSound;
    ASSERT_NE(pStep, nullptr);
    EXPECT_TRUE(pStep->IsLoaded());
    EXPECT_EQ(pWalk->GetFrames()[1].m_pFrameSound, nullptr);
    EXPECT_EQ(pWalk->GetFrames()[2].m_pFrameSound, pStep);
    EXPECT_EQ(pRun->GetFrames()[0].m_pFrameSound, pStep);
    // Each frame holds its own reference: two from the walk model and one from the run model.
    EXPECT_EQ(pStep->GetReferenceCount(), 3);

    // Releasing the last reference deletes the model, which gives back both of its frame
    // references and takes the count from 3 to 1.
    pWalk->Release();
    EXPECT_EQ(pStep->GetReferenceCount(), 1);
    pRun->Release();
    // The run model held the last reference, so the sound is gone from the cache and pStep no
    // longer points to an object.
    EXPECT_EQ(m_Manager.GetSoundCache().GetSize(), 0u);
}
} // namespace

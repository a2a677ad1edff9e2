/*
 * Plays short sounds through the audio context into a sink that produces samples only when a test
 * pulls them, so time moves by exact amounts. Sounds are loaded from a temporary folder, started
 * on plain channels or on the single music channel, and judged by position, volume, left and right
 * energy, reference counts and log entries. The sink plays 48,000 frames per second, so 4,800
 * pulled frames are 0.1 s. Null channels and failed sounds are expected to be harmless, and the
 * last test covers loop points read from a side file.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/audio/ManualSink.h"
#include "core/Logger.h"
#include "core/platform/audio/FMODContext.h"
#include "resources/FMODSoundReference.h"
#include "support/FolderPlatform.h"
#include "support/TempDirectory.h"
#include "support/InMemoryFileSystem.h"

namespace
{
// A folder of its own holding copies of the 1.5 s fixture under the names the tests need.
class SoundFolder
{
public:
    // The three files have identical content, so differences between them can come only from their
    // names. A copy that fails throws, which stops the test before it runs.
    SoundFolder()
    {
        const std::filesystem::path fixture = std::filesystem::path(KM_SOURCE_DIR) / "tests/standins/audio/tone.ogg";
        for (const char* name : {"Theme.ogg", "Theme_BGM.ogg", "Battle_BGM.ogg"})
            std::filesystem::copy_file(fixture, m_Directory.GetPath() / name);
    }
    // Ends with a slash so that a file name can be appended directly.
    std::string WorkingDirectory() const { return m_Directory.GetPath().string() + "/"; }

private:
    TempDirectory m_Directory;
};

constexpr float FIXTURE_SECONDS = 1.5f;
// 12,000 frames over 1.5 s means the fixture is stored at 8,000 frames per second, unlike the
// sink's output. Loop points count these stored frames.
constexpr uint32_t FIXTURE_FRAMES = 12000;

class FMODContextTest : public ::testing::Test
{
protected:
    FMODContextTest() : m_Platform(m_Folder.WorkingDirectory()), m_Context(&m_Platform, &m_Logger, &m_Sink)
    {
        m_Context.Initialize();
        // The listener stands at the origin, looks along +z and has +y up, so a sound at positive
        // x is heard on its right.
        m_Context.SetListener(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f),
                              glm::vec3(0.0f, 1.0f, 0.0f));
        m_Context.Update();
    }

    // Returns the sound even when loading failed, so tests can look at the unloaded state. Each
    // sound has its own allocation, so references handed out earlier survive growth of the vector.
    // Its length is set only after the load, as the context reads it from the loaded sound. A
    // handler notes the path whenever a reference is released.
    FMODSoundReference& Load(const std::string& path)
    {
        m_vSounds.push_back(std::make_unique<FMODSoundReference>(path));
        FMODSoundReference& sound = *m_vSounds.back();
        sound.SetAudioContext(&m_Context);
        sound.Load(path);
        sound.SetLength(m_Context.GetLength(&sound));
        sound.m_OnRelease.Subscribe(Delegate<ReferenceObject*>(
            [this](ReferenceObject* pObject) { m_vReleased.push_back(pObject->GetPath()); }, this));
        return sound;
    }

    // Sum of absolute left and right samples over the block.
    std::pair<float, float> Energy(uint32_t frames)
    {
        const std::vector<float> out = m_Sink.Pull(frames);
        std::pair<float, float> energy{0.0f, 0.0f};
        // Samples are interleaved, left at even and right at odd positions. Pulling also moves
        // playback on by the given frames.
        for (size_t index = 0; index < out.size(); index += 2)
        {
            energy.first += std::abs(out[index]);
            energy.second += std::abs(out[index + 1]);
        }
        return energy;
    }

    std::vector<std::string> LoggedMessages() const
    {
        std::vector<std::string> messages;
        // Checks level and category of each entry on the way. The log is not emptied, so results
        // include the messages of earlier calls in the same test.
        for (const auto& pEntry : m_Logger.GetEntries())
        {
            EXPECT_EQ(pEntry->m_Level, 2);
            EXPECT_EQ(pEntry->m_sCategory, "FMOD");
            messages.push_back(pEntry->m_sMessage);
        }
        return messages;
    }

    SoundFolder m_Folder;
    FolderPlatform m_Platform;
    Logger m_Logger;
    audio::ManualSink m_Sink;
    // Built with the addresses of the platform, logger and sink, which must therefore be declared
    // above it. The sounds are declared below it and are destroyed first.
    FMODContext m_Context;
    std::vector<std::unique_ptr<FMODSoundReference>> m_vSounds;
    std::vector<std::string> m_vReleased;
};
}

TEST_F(FMODContextTest, SoundThatCannotBeCreatedIsLoggedAndStaysUnloaded)
{
    FMODSoundReference& missing = Load("Missing.ogg");
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.GetSound(), nullptr);
    // The length is asked for twice, in Load and here, yet the log holds only the message of the
    // failed load.
    EXPECT_EQ(m_Context.GetLength(&missing), 0.0f);
    EXPECT_EQ(LoggedMessages(), std::vector<std::string>{"The sound file could not be opened."});

    FMODSoundReference& theme = Load("Theme.ogg");
    EXPECT_TRUE(theme.IsLoaded());
    EXPECT_FLOAT_EQ(theme.GetLength(), FIXTURE_SECONDS);
    // Sample numbers start at 0, so the last of 12,000 is 11,999.
    EXPECT_EQ(m_Context.GetLastSample(&theme), FIXTURE_FRAMES - 1);
}

TEST_F(FMODContextTest, BackgroundMusicPathStaysTwoDimensionalWhereverItIsPlayed)
{
    struct Case
    {
        const char* path;
        bool bPannedRight;
    };
    // Both files sound the same and are played 150 units to the right. The plain one is placed in
    // space and reaches only the right side; the one with _BGM in its name ignores the position
    // and is equally loud on both.
    for (const Case& testCase : {Case{"Theme.ogg", true}, Case{"Theme_BGM.ogg", false}})
    {
        SCOPED_TRACE(testCase.path);
        FMODSoundReference& sound = Load(testCase.path);
        audio::Channel channel;
        m_Context.PlaySound(&sound, channel, glm::vec3(150.0f, 0.0f, 0.0f), 1.0f, false);
        ASSERT_TRUE(channel);
        const auto [left, right] = Energy(2400);
        // Requires audible output first, since silence would also pass the comparison of left with
        // right for flat music.
        EXPECT_GT(right, 10.0f);
        if (testCase.bPannedRight)
            EXPECT_EQ(left, 0.0f);
        else
            EXPECT_FLOAT_EQ(left, right);
        // Stopped so that its samples do not mix into the energy of the next case.
        m_Context.StopChannel(channel);
    }
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

TEST_F(FMODContextTest, PlayingASetChannelResumesItWithoutRestartOrChange)
{
    FMODSoundReference& sound = Load("Theme.ogg");
    audio::Channel channel;
    m_Context.PlaySound(&sound, channel, glm::vec3(0.0f), 0.5f, false);
    m_Sink.Pull(4800);
    m_Context.PauseChannel(channel);
    const audio::Channel before = channel;
    // The channel is already set, so the call only resumes it. The new position and volume are
    // ignored, and the handle stays the same.
    m_Context.PlaySound(&sound, channel, glm::vec3(5000.0f, 0.0f, 0.0f), 1.0f, false);
    EXPECT_EQ(channel, before);
    EXPECT_FLOAT_EQ(m_Context.GetPosition(channel), 0.1f);
    EXPECT_FLOAT_EQ(m_Context.GetVolume(channel), 0.5f);
    const auto [left, right] = Energy(480);
    // Equal sides show that the sound is still at the listener; at x = 5000 it would lean to the
    // right.
    EXPECT_FLOAT_EQ(left, right);
    EXPECT_FLOAT_EQ(m_Context.GetPosition(channel), 0.11f);
}

TEST_F(FMODContextTest, FinishedOneShotReadsAsNotPlayingAtTheSoundsLength)
{
    FMODSoundReference& sound = Load("Theme.ogg");
    audio::Channel oneShot, looping;
    m_Context.PlaySound(&sound, oneShot, glm::vec3(0.0f), 1.0f, false);
    // A loop count of 0 plays the sound once.
    m_Context.SetLoopCount(oneShot, 0);
    m_Context.PlaySound(&sound, looping, glm::vec3(0.0f), 1.0f, false);
    // The first pull reaches 1 s of 1.5 s, so both channels are running. The second brings the
    // total to 2 s, which ends the one-shot and takes the looping channel to 2 - 1.5 = 0.5 s.
    m_Sink.Pull(48000);
    EXPECT_TRUE(m_Context.IsPlaying(oneShot));
    EXPECT_LT(m_Context.GetPosition(oneShot), sound.GetLength());
    m_Sink.Pull(48000);

    EXPECT_FALSE(m_Context.IsPlaying(oneShot));
    EXPECT_GE(m_Context.GetPosition(oneShot), sound.GetLength());
    // An ended channel reports the exact length of the sound, so code that tests for position >=
    // length recognises the end.
    EXPECT_EQ(m_Context.GetPosition(oneShot), sound.GetLength());
    // Sounds are created looping: without a loop count of its own a channel goes on.
    EXPECT_TRUE(m_Context.IsPlaying(looping));
    EXPECT_FLOAT_EQ(m_Context.GetPosition(looping), 0.5f);
    // Tidying up an ended channel, as the audio system does, is not an error.
    m_Context.StopChannel(oneShot);
    m_Context.Set3DAttributes(oneShot, glm::vec3(1.0f), glm::vec3(0.0f));
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

TEST_F(FMODContextTest, MusicChannelKeepsOneCurrentMusicAndItsReference)
{
    FMODSoundReference& first = Load("Theme_BGM.ogg");
    FMODSoundReference& second = Load("Battle_BGM.ogg");
    EXPECT_FALSE(m_Context.IsBGMPlaying());

    m_Context.PlayBGM(&first, 1.0f, 0, 0);
    const audio::Channel firstChannel = m_Context.GetBGMChannel();
    EXPECT_TRUE(m_Context.IsBGMPlaying());
    EXPECT_EQ(m_Context.GetCurrentBGM(), &first);
    // The music channel holds one reference in addition to the one the sound started with.
    EXPECT_EQ(first.GetReferenceCount(), 2);
    m_Sink.Pull(4800);

    // Asking for the music that is already playing changes nothing: no restart, no new volume and
    // no further reference.
    m_Context.PlayBGM(&first, 0.2f, 0, 0);
    EXPECT_EQ(m_Context.GetBGMChannel(), firstChannel);
    EXPECT_EQ(first.GetReferenceCount(), 2);
    EXPECT_FLOAT_EQ(m_Context.GetPosition(firstChannel), 0.1f);
    EXPECT_FLOAT_EQ(m_Context.GetVolume(firstChannel), 1.0f);

    // New music stops the old channel and gives its reference back before the second piece counts
    // as current.
    m_Context.PlayBGM(&second, 1.0f, 0, 0);
    EXPECT_FALSE(m_Context.IsPlaying(firstChannel));
    EXPECT_NE(m_Context.GetBGMChannel(), firstChannel);
    EXPECT_EQ(m_Context.GetCurrentBGM(), &second);
    EXPECT_EQ(m_vReleased, std::vector<std::string>{"Theme_BGM.ogg"});

    m_Context.PauseBGM();
    // While paused, a pull yields pure silence.
    EXPECT_EQ(Energy(480).first, 0.0f);
    m_Context.ResumeBGM();
    EXPECT_GT(Energy(480).first, 0.0f);

    m_Context.StopBGM();
    EXPECT_FALSE(m_Context.GetBGMChannel());
    EXPECT_FALSE(m_Context.IsBGMPlaying());
    EXPECT_EQ(m_Context.GetCurrentBGM(), nullptr);
    EXPECT_EQ(m_vReleased, (std::vector<std::string>{"Theme_BGM.ogg", "Battle_BGM.ogg"}));
    // A second stop finds no music and must not release the reference again.
    m_Context.StopBGM();
    EXPECT_EQ(m_vReleased.size(), 2u);
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

TEST_F(FMODContextTest, MusicThatFailsToStartIsNotKeptSoThatItCanBeTriedAgain)
{
    // A sound of another mixer: this context's mixer refuses to start it.
    audio::ManualSink otherSink;
    FMODContext other(&m_Platform, &m_Logger, &otherSink);
    other.Initialize();
    // Declared after the context it is loaded through, so it is destroyed before that context.
    FMODSoundReference foreign("Theme_BGM.ogg");
    foreign.SetAudioContext(&other);
    ASSERT_TRUE(foreign.Load("Theme_BGM.ogg"));
    foreign.m_OnRelease.Subscribe(Delegate<ReferenceObject*>(
        [this](ReferenceObject* pObject) { m_vReleased.push_back(pObject->GetPath()); }, this));

    // Two attempts are needed: had the first failure left the sound as current music, the second
    // call would take it for already playing and return without a new log entry.
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        m_Context.PlayBGM(&foreign, 1.0f, 0, 0);
        EXPECT_EQ(m_Context.GetCurrentBGM(), nullptr) << attempt;
        EXPECT_FALSE(m_Context.GetBGMChannel()) << attempt;
        EXPECT_EQ(LoggedMessages().size(), size_t(attempt)) << "every attempt starts the music again";
        EXPECT_EQ(m_vReleased.size(), size_t(attempt)) << "the failed start gives its reference back";
    }
    // The handler refers to this fixture, so it is removed before the local sound goes out of
    // scope.
    foreign.m_OnRelease.Unsubscribe(this);
}

TEST_F(FMODContextTest, MusicVolumeSetWithoutMusicIsWhereTheNextMusicStarts)
{
    FMODSoundReference& first = Load("Theme_BGM.ogg");
    FMODSoundReference& second = Load("Battle_BGM.ogg");
    // Without music the value is stored for the next start, where it takes the place of the 1.0
    // passed to PlayBGM.
    m_Context.SetBGMVolume(0.3f);
    EXPECT_FLOAT_EQ(m_Context.GetBGMVolume(), 0.3f);
    m_Context.PlayBGM(&first, 1.0f, 0, 0);
    EXPECT_FLOAT_EQ(m_Context.GetVolume(m_Context.GetBGMChannel()), 0.3f);

    m_Context.SetBGMVolume(-0.5f);
    // Negative volumes are raised to 0, both on the channel and in the value read back.
    EXPECT_EQ(m_Context.GetVolume(m_Context.GetBGMChannel()), 0.0f);
    EXPECT_EQ(m_Context.GetBGMVolume(), 0.0f);

    // With music playing, a volume change belongs to that music only.
    m_Context.PlayBGM(&second, 0.8f, 0, 0);
    // Neither the stored 0.3 nor the later 0 carries over: 0.3 was used by the first music and 0
    // was set while it played, so this one starts at its own 0.8.
    EXPECT_FLOAT_EQ(m_Context.GetVolume(m_Context.GetBGMChannel()), 0.8f);
    EXPECT_FLOAT_EQ(m_Context.GetBGMVolume(), 0.8f);
}

TEST_F(FMODContextTest, EmptyLoopRangeCoversTheWholeSoundUpToItsLastSample)
{
    FMODSoundReference& music = Load("Theme_BGM.ogg");
    m_Context.PlayBGM(&music, 1.0f, 0, 0);
    const audio::Channel channel = m_Context.GetBGMChannel();
    struct Case
    {
        uint32_t start, end, expectedStart, expectedEnd;
    };
    // Equal start and end mean no range, so 500..500 loops the whole sound just like 0..0. An end
    // past the sound is pulled back to sample 11,999 while the start is kept.
    const Case cases[] = {
        {0, 0, 0, FIXTURE_FRAMES - 1},
        {100, 2000, 100, 2000},
        {500, 500, 0, FIXTURE_FRAMES - 1},
        {10, 1'000'000, 10, FIXTURE_FRAMES - 1},
    };
    for (const Case& testCase : cases)
    {
        m_Context.SetLoopPoints(channel, testCase.start, testCase.end);
        // Neither value is expected to be 1 in any case, so a call that left them unwritten would
        // be noticed.
        uint32_t start = 1, end = 1;
        m_Context.GetLoopPoints(channel, start, end);
        EXPECT_EQ(start, testCase.expectedStart) << testCase.start << ".." << testCase.end;
        EXPECT_EQ(end, testCase.expectedEnd) << testCase.start << ".." << testCase.end;
    }
    EXPECT_TRUE(m_Logger.GetEntries().empty());
    // A start behind the end is not swapped or trimmed; it is passed on and the mixer rejects it.
    m_Context.SetLoopPoints(channel, 3000, 100);
    EXPECT_EQ(LoggedMessages(), std::vector<std::string>{"An invalid parameter was passed to the mixer."});
}

TEST_F(FMODContextTest, PositionsAreWholeMillisecondsAndNullChannelsAreIgnored)
{
    FMODSoundReference& sound = Load("Theme.ogg");
    audio::Channel channel;
    m_Context.PlaySound(&sound, channel, glm::vec3(0.0f), 1.0f, true);
    m_Context.SetPosition(channel, 1.2345f);
    // 1.2345 s is cut to 1,234 ms, not rounded up. Nothing is pulled from the sink in this test,
    // so the position cannot advance by itself.
    EXPECT_FLOAT_EQ(m_Context.GetPosition(channel), 1.234f);
    m_Context.SetPosition(channel, 5.0f);
    // A target beyond the 1.5 s sound is refused and the earlier position remains.
    EXPECT_FLOAT_EQ(m_Context.GetPosition(channel), 1.234f);
    EXPECT_EQ(LoggedMessages(), std::vector<std::string>{"The position lies outside the sound."});

    // An empty channel is accepted by all of these calls without a log entry. Reading it gives
    // position 0, volume 1 and not playing.
    const audio::Channel none;
    m_Context.PauseChannel(none);
    m_Context.StopChannel(none);
    m_Context.SetVolume(none, 0.5f);
    m_Context.SetPosition(none, 1.0f);
    m_Context.Set3DAttributes(none, glm::vec3(1.0f), glm::vec3(0.0f));
    m_Context.SetLoopPoints(none, 1, 2);
    m_Context.SetLoopCount(none, 3);
    m_Context.ResumeBGM();
    m_Context.PauseBGM();
    EXPECT_EQ(m_Context.GetPosition(none), 0.0f);
    EXPECT_EQ(m_Context.GetVolume(none), 1.0f);
    EXPECT_FALSE(m_Context.IsPlaying(none));
    audio::Channel unset;
    // A null sound and one that failed to load both leave the channel empty.
    m_Context.PlaySound(nullptr, unset, glm::vec3(0.0f), 1.0f, false);
    FMODSoundReference& missing = Load("Missing.ogg");
    m_Context.PlaySound(&missing, unset, glm::vec3(0.0f), 1.0f, false);
    m_Context.PlayBGM(&missing, 1.0f, 0, 0);
    EXPECT_FALSE(unset);
    EXPECT_FALSE(m_Context.GetBGMChannel());
    // One entry comes from the position outside the sound and one from loading the missing file.
    // The calls on empty channels and unloaded sounds add none.
    EXPECT_EQ(m_Logger.GetEntries().size(), 2u);
}

TEST_F(FMODContextTest, SideFileGivesLoopPointsInCNotationWhetherOrNotTheSoundLoads)
{
    struct Case
    {
        const char* name;
        const char* content;
        uint32_t start, end;
    };
    // A field counts only when a semicolon follows, so "1000" alone gives 0. The prefix sets the
    // base: 0x3E8 is 1000 and 010 is 8. Text after the digits is skipped up to the semicolon. A
    // field that is no number, is negative or does not fit 32 bits ends the reading, so
    // 4294967296, which is 2^32, leaves the 7 behind it unread.
    const Case cases[] = {
        {"decimal", "1000;48000;", 1000, 48000},
        {"hex, zero and trailing text", " 0x3E8;0;extra", 1000, 0},
        {"octal, one field", "010;", 8, 0},
        {"text after the number", "12abc;34 ;", 12, 34},
        {"no separator", "1000", 0, 0},
        {"not a number keeps what was read", "5;end;", 5, 0},
        {"beyond 32 bits", "4294967296;7;", 0, 0},
        {"negative", "-3;7;", 0, 0},
    };
    // Holds only the side files; the sounds themselves still come from the temporary folder
    // through the context.
    InMemoryFileSystem files;
    for (const Case& testCase : cases)
    {
        for (const char* path : {"Theme.ogg", "Missing.ogg"})
        {
            // Both side files are removed each time so that the path under test is the only one
            // with loop points.
            files.Remove("Theme.ogg.cfg");
            files.Remove("Missing.ogg.cfg");
            files.SetContents(std::string(path) + ".cfg", testCase.content);
            FMODSoundReference sound(path);
            sound.SetAudioContext(&m_Context);
            sound.SetFileSystem(&files);
            // The result is not checked because Missing.ogg cannot load; its loop points must be
            // read all the same.
            sound.Load(path);
            EXPECT_EQ(sound.GetLoopStart(), testCase.start) << testCase.name << " " << path;
            EXPECT_EQ(sound.GetLoopEnd(), testCase.end) << testCase.name << " " << path;
        }
    }
    files.Remove("Theme.ogg.cfg");
    files.Remove("Missing.ogg.cfg");
    FMODSoundReference plain("Theme.ogg");
    plain.SetAudioContext(&m_Context);
    plain.SetFileSystem(&files);
    // Without a side file the sound still loads, and 0 for both points stands for a loop over the
    // whole sound.
    EXPECT_TRUE(plain.Load("Theme.ogg"));
    EXPECT_EQ(plain.GetLoopStart(), 0u);
    EXPECT_EQ(plain.GetLoopEnd(), 0u);
}

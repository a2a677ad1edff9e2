/*
 * Checks the mixer by arithmetic on its output. The mixer tests build sounds from computed
 * samples, start channels on a Mixer and draw stereo blocks by hand through a ManualSink, so
 * playback moves on by exactly the frames pulled. A ramp sample encodes its own frame number,
 * which lets pulled floats be turned back into source frames and compared with an expected order.
 * The decoder tests need no mixer: they hand a small Ogg fixture, whole, cut or altered, to
 * OggDecoder and check result codes and sample counts.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standins/audio/ManualSink.h"
#include "standins/audio/Mixer.h"
#include "standins/audio/OggDecoder.h"
#include "standins/audio/Sound.h"

using namespace audio;

namespace
{
// Output rate of the mixers and default rate of the sounds. At 48 frames per millisecond, 240
// pulled frames are 5 ms.
constexpr uint32_t RATE = 48000;

// Frame i of a ramp holds (i + 1) * 8, so every output sample names the source frame it came from.
std::vector<int16_t> Ramp(uint32_t frames)
{
    std::vector<int16_t> samples(frames);
    // Up to 4095 frames fit int16_t, as 4095 * 8 is 32760. Beyond that the cast wraps, so a longer
    // ramp serves for its length and not for reading frames back.
    for (uint32_t index = 0; index < frames; ++index)
        samples[index] = static_cast<int16_t>((index + 1) * 8);
    return samples;
}

// The source frame of each left output sample, -1 for silence.
std::vector<int> FramesOf(const std::vector<float>& stereo)
{
    std::vector<int> frames;
    // A full scale of 32768 turns (i + 1) * 8 into (i + 1) / 4096. Frame 9 holds 80, arrives as
    // about 0.00244, scales back to 10 and gives 9, while silence gives 0 - 1 = -1. Rounding
    // absorbs float error and the step of two skips the right side. The result means something
    // only while a single channel plays at full gain.
    for (size_t index = 0; index < stereo.size(); index += 2)
        frames.push_back(static_cast<int>(std::lround(stereo[index] * 4096.0f)) - 1);
    return frames;
}

// Both ends are included, as with the mixer's loop points, so Sequence(10, 19) is ten frames. A
// first above last gives an empty list.
std::vector<int> Sequence(int first, int last)
{
    std::vector<int> frames;
    for (int frame = first; frame <= last; ++frame)
        frames.push_back(frame);
    return frames;
}

// Gives each test a four-voice mixer already attached to a sink. The sink is declared after the
// mixer and so is destroyed first, while the mixer it was started with still exists.
class MixerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Sink.Start(m_Mixer); }

    // The defaults, mono at the output rate, make one source frame equal one output frame. A
    // failed creation is recorded but does not end the test, because ASSERT_EQ cannot be used in a
    // function that returns a value.
    Sound* MakeSound(std::vector<int16_t> samples, uint32_t mode = 0, uint32_t rate = RATE, uint32_t channels = 1)
    {
        Sound* pSound = nullptr;
        EXPECT_EQ(m_Mixer.CreateSoundFromPcm(std::move(samples), channels, rate, mode, pSound), RESULT_OK);
        return pSound;
    }

    Mixer m_Mixer{4, RATE};
    ManualSink m_Sink;
};
}

// The loop count is the number of extra passes, not the total. With count 3, frames 10 to 19 are
// heard four times, so 100 source frames become 130 output frames.
TEST_F(MixerTest, LoopRangeRepeatsSampleExactlyAsOftenAsTheLoopCountSays)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        // False leaves the channel with the count that the sound's mode gives it, and loopCount is
        // then ignored.
        bool bSetCount;
        int32_t loopCount;
        std::vector<int> expected;
        bool bPlayingAfter;
    };
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const std::vector<int>& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        // Each case is compared over 200 output frames, so a finite run is filled up with silence:
        // count 1 gives 20 + 10 + 80 = 110 frames and then 90 times -1. The endless cases fill the
        // length themselves with 20 + 18 * 10.
        all.resize(200, -1);
        return all;
    };
    const std::vector<int> loop = Sequence(10, 19);
    const std::vector<Case> cases = {
        {"count 0 plays once", 0, true, 0, join({Sequence(0, 99)}), false},
        {"count 1 repeats once", 0, true, 1, join({Sequence(0, 19), loop, Sequence(20, 99)}), false},
        {"count 3", 0, true, 3, join({Sequence(0, 19), loop, loop, loop, Sequence(20, 99)}), false},
        {"count -1 forever", 0, true, -1, join({Sequence(0, 19), loop, loop, loop, loop, loop, loop, loop, loop, loop,
                                                loop, loop, loop, loop, loop, loop, loop, loop, loop}),
         true},
        {"loop mode defaults to forever", MODE_LOOP_NORMAL, false, 0,
         join({Sequence(0, 19), loop, loop, loop, loop, loop, loop, loop, loop, loop, loop, loop, loop, loop, loop,
               loop, loop, loop, loop}),
         true},
        {"no loop mode plays once", 0, false, 0, join({Sequence(0, 99)}), false},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        Sound* pSound = MakeSound(Ramp(100), testCase.mode);
        Channel channel;
        ASSERT_EQ(m_Mixer.PlaySound(pSound, false, channel), RESULT_OK);
        // The range and the count belong to the channel, not the sound. They are set before the
        // first pull, so no frame is mixed with the defaults.
        ASSERT_EQ(m_Mixer.SetLoopPoints(channel, 10, 19), RESULT_OK);
        if (testCase.bSetCount)
        {
            ASSERT_EQ(m_Mixer.SetLoopCount(channel, testCase.loopCount), RESULT_OK);
        }

        // Pulled in odd-sized blocks so that loop ends fall inside and between blocks.
        std::vector<int> frames;
        // The blocks end at output frames 7, 71, 72 and 200. Their sum must stay equal to the
        // length that join pads to.
        for (uint32_t block : {7u, 64u, 1u, 128u})
        {
            const std::vector<int> part = FramesOf(m_Sink.Pull(block));
            frames.insert(frames.end(), part.begin(), part.end());
        }
        EXPECT_EQ(frames, testCase.expected);
        // Starts as the opposite of the expected answer, so a call that returned RESULT_OK without
        // writing it would fail the check.
        bool bPlaying = !testCase.bPlayingAfter;
        EXPECT_EQ(m_Mixer.IsPlaying(channel, bPlaying), RESULT_OK);
        EXPECT_EQ(bPlaying, testCase.bPlayingAfter);
        // The cases share one mixer. An endless channel left running would be added to the next
        // case's output and spoil its frame numbers.
        m_Mixer.Stop(channel);
        pSound->Release();
    }
}

TEST_F(MixerTest, LoopEndPastTheSoundIsHeldAtTheLastSampleAndReversedRangeIsRejected)
{
    Sound* pSound = MakeSound(Ramp(50), MODE_LOOP_NORMAL);
    Channel channel;
    ASSERT_EQ(m_Mixer.PlaySound(pSound, false, channel), RESULT_OK);
    ASSERT_EQ(m_Mixer.SetLoopPoints(channel, 40, 48000), RESULT_OK);
    uint32_t start = 0, end = 0;
    ASSERT_EQ(m_Mixer.GetLoopPoints(channel, start, end), RESULT_OK);
    EXPECT_EQ(start, 40u);
    EXPECT_EQ(end, 49u);
    // A refused call must leave the earlier range and count in force. The pull below shows it: 70
    // frames are the first pass of 50 and two more rounds of 40 to 49.
    EXPECT_EQ(m_Mixer.SetLoopPoints(channel, 30, 20), RESULT_INVALID_PARAM);
    EXPECT_EQ(m_Mixer.SetLoopCount(channel, -2), RESULT_INVALID_PARAM);
    const std::vector<int> frames = FramesOf(m_Sink.Pull(70));
    std::vector<int> expected = Sequence(0, 49);
    const std::vector<int> tail = Sequence(40, 49);
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(frames, expected);
}

TEST_F(MixerTest, PausedChannelHoldsItsPositionAndResumesWhereItStopped)
{
    Sound* pSound = MakeSound(Ramp(100));
    Channel channel;
    ASSERT_EQ(m_Mixer.PlaySound(pSound, false, channel), RESULT_OK);
    EXPECT_EQ(FramesOf(m_Sink.Pull(10)), Sequence(0, 9));
    // Pausing silences the voice without giving it up: the channel still reports that it is
    // playing, and the ten silent frames do not advance it, so frame 10 follows frame 9 after the
    // resume.
    ASSERT_EQ(m_Mixer.SetPaused(channel, true), RESULT_OK);
    EXPECT_EQ(FramesOf(m_Sink.Pull(10)), std::vector<int>(10, -1));
    bool bPlaying = false, bPaused = false;
    m_Mixer.IsPlaying(channel, bPlaying);
    m_Mixer.GetPaused(channel, bPaused);
    EXPECT_TRUE(bPlaying);
    EXPECT_TRUE(bPaused);
    ASSERT_EQ(m_Mixer.SetPaused(channel, false), RESULT_OK);
    EXPECT_EQ(FramesOf(m_Sink.Pull(10)), Sequence(10, 19));
}

TEST_F(MixerTest, FinishedChannelReportsNotPlayingAtTheSoundsEndEvenAfterItsVoiceIsReused)
{
    // A single voice forces the reuse: the second PlaySound can succeed only once the first sound
    // has ended and given its voice back.
    Mixer mixer(1, RATE);
    ManualSink sink;
    sink.Start(mixer);
    Sound* pShort = nullptr;
    Sound* pLong = nullptr;
    ASSERT_EQ(mixer.CreateSoundFromPcm(Ramp(480), 1, RATE, 0, pShort), RESULT_OK);  // 10 ms
    ASSERT_EQ(mixer.CreateSoundFromPcm(Ramp(4800), 1, RATE, 0, pLong), RESULT_OK);  // 100 ms
    Channel first;
    ASSERT_EQ(mixer.PlaySound(pShort, false, first), RESULT_OK);
    sink.Pull(240);
    uint32_t position = 0;
    mixer.GetPositionMs(first, position);
    EXPECT_EQ(position, 5u);
    // 240 + 480 frames run past the 480 of the short sound, so it ends in the middle of this
    // block.
    sink.Pull(480);

    // An ended handle still answers whether it plays and gives its sound's length as the position.
    // The out values start at wrong answers, so one that is left unwritten shows up.
    auto expectEnded = [&mixer](Channel channel, uint32_t lengthMs) {
        bool bPlaying = true;
        uint32_t milliseconds = 0;
        float volume = 0.0f;
        EXPECT_EQ(mixer.IsPlaying(channel, bPlaying), RESULT_OK);
        EXPECT_FALSE(bPlaying);
        EXPECT_EQ(mixer.GetPositionMs(channel, milliseconds), RESULT_OK);
        EXPECT_EQ(milliseconds, lengthMs);
        // Setting anything on an ended channel is harmless; asking for its state is not answerable.
        EXPECT_EQ(mixer.Stop(channel), RESULT_OK);
        EXPECT_EQ(mixer.SetVolume(channel, 0.5f), RESULT_OK);
        EXPECT_EQ(mixer.Set3DAttributes(channel, glm::vec3(1.0f), glm::vec3(0.0f)), RESULT_OK);
        EXPECT_EQ(mixer.GetVolume(channel, volume), RESULT_CHANNEL_ENDED);
    };
    expectEnded(first, 10);

    // The only voice now plays another sound; the old handle must neither see nor touch it.
    Channel second;
    ASSERT_EQ(mixer.PlaySound(pLong, false, second), RESULT_OK);
    // The position must still be the 10 ms of the handle's own sound, not a place in the one now
    // using the voice. The Stop inside must not reach that sound either, which the next check
    // proves.
    expectEnded(first, 10);
    bool bPlaying = false;
    mixer.IsPlaying(second, bPlaying);
    EXPECT_TRUE(bPlaying);
    Channel third;
    // A running channel is not cut off to make room: the call fails and leaves the handle empty.
    EXPECT_EQ(mixer.PlaySound(pShort, false, third), RESULT_NO_FREE_VOICE);
    EXPECT_FALSE(third);

    // Releasing a sound ends its channels first: the mix never reads freed samples.
    EXPECT_EQ(pLong->Release(), RESULT_OK);
    // The 100 ms must still be known after the release, so the answer cannot depend on the sound
    // being alive.
    expectEnded(second, 100);
    EXPECT_EQ(FramesOf(sink.Pull(8)), std::vector<int>(8, -1));

    bool bUnused = false;
    // A default handle has not named a channel, so it is an error even for the calls that an ended
    // handle accepts.
    EXPECT_EQ(mixer.IsPlaying(Channel(), bUnused), RESULT_INVALID_HANDLE);
    EXPECT_EQ(mixer.Stop(Channel()), RESULT_INVALID_HANDLE);
}

TEST_F(MixerTest, ThreeDimensionalGainFallsWithDistanceAndPansToTheSourcesSide)
{
    m_Mixer.Set3DSettings(0.0f, 100.0f, 1.0f);
    // Looking along +z with +y up puts +x on the right. The listener takes effect at Update, not
    // here.
    m_Mixer.SetListener(glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    m_Mixer.Update();
    struct Case
    {
        glm::vec3 position;
        // Expected gain on each side. A source straight ahead reaches both sides in full, one
        // exactly to the side reaches that side alone, and one at the listener's own position has
        // no direction and is treated as centred. For 300 units ahead, 3 m gives 1 / (1 + 1 * (3 -
        // 1)) = 1/3.
        float left;
        float right;
    };
    // Full gain within one metre (100 units), then min / (min + rolloff * (d - min)).
    const Case cases[] = {
        {{0.0f, 0.0f, 50.0f}, 1.0f, 1.0f},
        {{0.0f, 0.0f, 300.0f}, 1.0f / 3.0f, 1.0f / 3.0f},
        {{200.0f, 0.0f, 0.0f}, 0.0f, 0.5f},
        {{-400.0f, 0.0f, 0.0f}, 0.25f, 0.0f},
        {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f},
    };
    // The samples are constant at half of full scale, so an output sample is 0.5 times the gain
    // whichever frame is read.
    Sound* pSound = MakeSound(std::vector<int16_t>(1000, 16384), MODE_3D | MODE_LOOP_NORMAL);
    for (const Case& testCase : cases)
    {
        Channel channel;
        ASSERT_EQ(m_Mixer.PlaySound(pSound, false, channel), RESULT_OK);
        ASSERT_EQ(m_Mixer.Set3DAttributes(channel, testCase.position, glm::vec3(0.0f)), RESULT_OK);
        const std::vector<float> out = m_Sink.Pull(4);
        // Four stereo frames are eight floats, so indices 6 and 7 are the left and right of the
        // last frame.
        EXPECT_NEAR(out[6], 0.5f * testCase.left, 1e-5f) << testCase.position.x << " " << testCase.position.z;
        EXPECT_NEAR(out[7], 0.5f * testCase.right, 1e-5f) << testCase.position.x << " " << testCase.position.z;
        // There are five cases and four voices, so without this the last PlaySound would find no
        // voice, and channels still running would add up in the mix.
        m_Mixer.Stop(channel);
    }

    // A 2D channel ignores its position; the listener's move reaches 3D channels at the update.
    Channel flat, placed;
    ASSERT_EQ(m_Mixer.PlaySound(pSound, false, flat), RESULT_OK);
    ASSERT_EQ(m_Mixer.Set3D(flat, false), RESULT_OK);
    // As a 3D source this position would give 0 on the left and 0.25 on the right.
    ASSERT_EQ(m_Mixer.Set3DAttributes(flat, glm::vec3(200.0f, 0.0f, 0.0f), glm::vec3(0.0f)), RESULT_OK);
    std::vector<float> out = m_Sink.Pull(1);
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f, 1e-5f);
    m_Mixer.Stop(flat);

    ASSERT_EQ(m_Mixer.PlaySound(pSound, false, placed), RESULT_OK);
    ASSERT_EQ(m_Mixer.Set3DAttributes(placed, glm::vec3(200.0f, 0.0f, 0.0f), glm::vec3(0.0f)), RESULT_OK);
    m_Mixer.SetListener(glm::vec3(200.0f, 0.0f, -50.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f),
                        glm::vec3(0.0f, 1.0f, 0.0f));
    out = m_Sink.Pull(1);
    // The source is still measured from the old listener, 2 m to the right, so the left is silent.
    // Seen from the new position it is 50 units straight ahead, within the range of full gain.
    EXPECT_NEAR(out[0], 0.0f, 1e-5f);
    m_Mixer.Update();
    out = m_Sink.Pull(1);
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 0.5f, 1e-5f);
}

TEST_F(MixerTest, MusicChannelIsOneExtraVoiceThatEachNewMusicTakesOver)
{
    Mixer mixer(1, RATE);
    ManualSink sink;
    sink.Start(mixer);
    Sound* pSound = nullptr;
    ASSERT_EQ(mixer.CreateSoundFromPcm(Ramp(100), 1, RATE, MODE_LOOP_NORMAL, pSound), RESULT_OK);
    Channel effect, firstMusic, secondMusic;
    ASSERT_EQ(mixer.PlaySound(pSound, false, effect), RESULT_OK);
    // The effect holds the only ordinary voice, so this works only because music has a voice of
    // its own.
    ASSERT_EQ(mixer.PlayMusic(pSound, false, firstMusic), RESULT_OK);
    sink.Pull(30);
    ASSERT_EQ(mixer.PlayMusic(pSound, false, secondMusic), RESULT_OK);
    EXPECT_NE(firstMusic, secondMusic);
    bool bFirst = true, bSecond = false, bEffect = false;
    mixer.IsPlaying(firstMusic, bFirst);
    mixer.IsPlaying(secondMusic, bSecond);
    mixer.IsPlaying(effect, bEffect);
    EXPECT_FALSE(bFirst);
    EXPECT_TRUE(bSecond);
    EXPECT_TRUE(bEffect);
    // Effect at frame 30 plus the new music from frame 0: two ramps summed.
    const std::vector<float> out = sink.Pull(1);
    // The effect's sample is 31 * 8 and the music's is 8. Together they make 256, and 256 / 32768
    // equals 32 / 4096.
    EXPECT_NEAR(out[0], (31.0f + 1.0f) / 4096.0f, 1e-6f);
}

TEST_F(MixerTest, SoundAtHalfTheOutputRateIsStretchedAndPositionsCountTheSoundsOwnRate)
{
    Sound* pSound = MakeSound(Ramp(240), 0, RATE / 2);  // 10 ms
    EXPECT_EQ(pSound->GetLengthMs(), 10u);
    Channel channel;
    ASSERT_EQ(m_Mixer.PlaySound(pSound, false, channel), RESULT_OK);
    const std::vector<float> out = m_Sink.Pull(4);
    // Every other output frame falls halfway between two source frames.
    EXPECT_NEAR(out[0] * 4096.0f, 1.0f, 1e-3f);
    // Linear interpolation between the samples 8 and 16 gives 12, which is 1.5 in ramp units.
    EXPECT_NEAR(out[2] * 4096.0f, 1.5f, 1e-3f);
    EXPECT_NEAR(out[4] * 4096.0f, 2.0f, 1e-3f);
    // At the sound's own 24000 Hz, 5 ms is frame 120. Counted at the output rate it would be frame
    // 240, which is already the end of the sound.
    ASSERT_EQ(m_Mixer.SetPositionMs(channel, 5), RESULT_OK);
    uint32_t position = 0;
    m_Mixer.GetPositionMs(channel, position);
    EXPECT_EQ(position, 5u);
    // Positions must lie below the length; the end itself is refused.
    EXPECT_EQ(m_Mixer.SetPositionMs(channel, 10), RESULT_INVALID_POSITION);
    // The 120 source frames left stretch to 240 output frames, so this pull just finishes the
    // sound.
    m_Sink.Pull(240);
    bool bPlaying = true;
    m_Mixer.IsPlaying(channel, bPlaying);
    EXPECT_FALSE(bPlaying);
}

TEST(OggDecoderTest, TheDecodedLengthIsHalfAnHourAtTheFilesRateWithinOneBudgetForEveryRate)
{
    struct Case
    {
        uint32_t m_uiRate;
        uint32_t m_uiChannels;
        uint64_t m_uiSamples;
    };
    // The limit counts samples of all channels together and stops growing at 96000 per second.
    // 44100 Hz stereo needs 88200 and keeps the full time, while 96000 Hz stereo would need 192000
    // and so gets half of it.
    const uint64_t seconds = OggDecoder::MAX_SECONDS;
    for (const Case& test : {Case{8000, 1, 8000 * seconds}, Case{44100, 2, 88200 * seconds},
                             Case{48000, 2, 96000 * seconds}, Case{96000, 1, 96000 * seconds},
                             Case{96000, 2, 96000 * seconds}, Case{192000, 2, 96000 * seconds}})
        EXPECT_EQ(OggDecoder::MaxDecodedSamples(test.m_uiRate, test.m_uiChannels), test.m_uiSamples)
            << test.m_uiRate << " Hz, " << test.m_uiChannels << " channels";
}

TEST(OggDecoderTest, DecodesTheFixtureWholeAndRejectsMissingDamagedAndForeignFiles)
{
    // tone.ogg: 12000 frames of a 440 Hz sine at 8 kHz, mono; made with
    // oggenc -Q -r -B 16 -C 1 -R 8000 --serial 1 -q 0 from 16-bit samples int(12000 * sin(2 pi 440 i / 8000)).
    const std::string fixture = std::string(KM_SOURCE_DIR) + "/tests/standins/audio/tone.ogg";
    DecodedPcm pcm;
    ASSERT_EQ(OggDecoder::DecodeFile(fixture, pcm), RESULT_OK);
    EXPECT_EQ(pcm.m_uiChannelCount, 1u);
    EXPECT_EQ(pcm.m_uiSampleRate, 8000u);
    EXPECT_EQ(pcm.m_vSamples.size(), 12000u);

    std::ifstream file(fixture, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Guards the 100-byte cut below, which would read past the end of a shorter file.
    ASSERT_GT(bytes.size(), 200u);
    const std::vector<uint8_t> garbage(4096, 0x5a);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"headers cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)},
        {"not an Ogg stream", garbage},
        {"empty", {}},
    };
    for (const Case& testCase : cases)
    {
        DecodedPcm rejected;
        // For the empty case the size is zero and the pointer may be null, so the decoder must
        // cope with both.
        EXPECT_EQ(OggDecoder::DecodeMemory(testCase.data.data(), testCase.data.size(), rejected), RESULT_FILE_BAD)
            << testCase.name;
        EXPECT_TRUE(rejected.m_vSamples.empty()) << testCase.name;
    }
    EXPECT_EQ(OggDecoder::DecodeFile(fixture + ".missing", pcm), RESULT_FILE_NOT_FOUND);
}

namespace
{
// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, not reflected, over the page with its
// checksum field zeroed.
uint32_t OggPageChecksum(const uint8_t* pPage, size_t size)
{
    // The register starts at zero, takes the highest bit first and has no final inversion. A
    // single byte 0x01 becomes 0x01000000, seven shifts bring it to 0x80000000, and the eighth
    // drops the top bit and leaves 0x04c11db7.
    uint32_t crc = 0;
    for (size_t index = 0; index < size; ++index)
    {
        const uint8_t byte = (index >= 22 && index < 26) ? 0 : pPage[index];
        crc ^= uint32_t(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}
} // namespace

TEST(OggDecoderTest, ALengthClaimedByTheLastPageReservesNothingBeyondWhatIsDecoded)
{
    const std::string fixture = std::string(KM_SOURCE_DIR) + "/tests/standins/audio/tone.ogg";
    std::ifstream file(fixture, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string text(bytes.begin(), bytes.end());
    // Each Ogg page begins with this mark, so the last match starts the final page, which runs to
    // the end of the file. The position must be checked before it is used as an index for the
    // writes below.
    const size_t lastPage = text.rfind("OggS");
    ASSERT_NE(lastPage, std::string::npos);
    // Half an hour at 8 kHz, the longest sound the decoder takes, as the stream's final sample.
    const uint64_t claimedFrames = uint64_t(8000) * OggDecoder::MAX_SECONDS;
    for (int byte = 0; byte < 8; ++byte)
        bytes[lastPage + 6 + size_t(byte)] = static_cast<uint8_t>(claimedFrames >> (8 * byte));
    // Must come after the length is written, since the checksum covers those bytes and a decoder
    // drops a page whose checksum does not match.
    const uint32_t checksum = OggPageChecksum(bytes.data() + lastPage, bytes.size() - lastPage);
    for (int byte = 0; byte < 4; ++byte)
        bytes[lastPage + 22 + size_t(byte)] = static_cast<uint8_t>(checksum >> (8 * byte));

    DecodedPcm pcm;
    ASSERT_EQ(OggDecoder::DecodeMemory(bytes.data(), bytes.size(), pcm), RESULT_OK);
    EXPECT_GE(pcm.m_vSamples.size(), 12000u);
    // Twice the size leaves room for a vector that grows by doubling. A reservation made from the
    // claimed length would be far above it.
    EXPECT_LE(pcm.m_vSamples.capacity(), 2 * pcm.m_vSamples.size());
}

/*
 * Runs audio sources through whole plays and checks what the source, its channel slots and the
 * audio system's registered state say afterwards. The tests share the world, application and sound
 * mixer of the audio fixture; they set a source's properties and then advance time with Frame,
 * whose return value is the left and right level that was heard. Timing rests on the tone length
 * kToneSeconds, 1.5 s, and on the fact that an ended channel is noticed a frame after its end.
 * Other cases cover pausing, placement in space, automatic play, value clamping and the return of
 * sound references.
 */
#include <tuple>

#include <rttr/type>

#include "core/ecs/RttrPropertyType.h"

#include "AudioFixture.h"

namespace
{
TEST_F(AudioTest, FinishedOneShotStopsItsSourceAndLoopingOneGoesOn)
{
    // The two sources use different files, so each has a sound of its own.
    AudioSource* pOneShot = AddSource("Blip.ogg");
    AudioSource* pLooping = AddSource("Other.ogg");
    pLooping->SetLooping(true);
    pLooping->SetLoopCount(-1);
    pOneShot->SetPlay(true);
    pLooping->SetPlay(true);
    EXPECT_EQ(System().GetRegisteredState(pOneShot), AudioSource::PS_PLAYING);

    // After 1.0 + 0.4 s the 1.5 s tone still runs. The position shows 1.0 s because it was read
    // before the last frame's sound was pulled; the next 0.2 s passes the end at 1.6 s.
    Frame(1.0f);
    Frame(0.4f);
    EXPECT_TRUE(pOneShot->IsPlay());
    EXPECT_NEAR(pOneShot->GetPlaybackPosition(), 1.0f / kToneSeconds, 0.01f);
    Frame(0.2f);
    // The post-tick after the end notices it.
    Frame(0.1f);
    EXPECT_FALSE(pOneShot->IsPlay());
    EXPECT_EQ(System().GetRegisteredState(pOneShot), AudioSource::PS_STOPPED);
    // The slots stay in the map after the end, with empty channel handles, ready for a later play.
    for (const AudioSource::ChannelSlot& slot : pOneShot->GetChannelSlots().begin()->second)
        EXPECT_FALSE(slot.m_Channel);

    // Two more seconds bring the total to 3.7 s, more than two lengths of the tone, so the looping
    // source must have gone round.
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.5f);
    EXPECT_TRUE(pLooping->IsPlay());
    EXPECT_EQ(LiveChannels(pLooping), 1u);
}

TEST_F(AudioTest, LoopingSourcesLoopUntilStoppedOrTheirCountIsPlayed)
{
    struct Case
    {
        int32_t m_iLoopCount;
        bool m_bPlayingAfterFourSeconds;
    };
    // The tone lasts 1.5 s: a count of 1 plays it twice.
    for (const Case& testCase : {Case{0, true}, Case{-1, true}, Case{1, false}})
    {
        AudioSource* pSource = AddSource("Blip.ogg");
        pSource->SetLooping(true);
        pSource->SetLoopCount(testCase.m_iLoopCount);
        // The second round starts from a stopped source and must behave like the first.
        for (int play = 0; play < 2; ++play)
        {
            pSource->SetPlay(true);
            for (int frame = 0; frame < 8; ++frame)
                Frame(0.5f);
            EXPECT_EQ(pSource->IsPlay(), testCase.m_bPlayingAfterFourSeconds) << testCase.m_iLoopCount;
            EXPECT_EQ(LiveChannels(pSource), testCase.m_bPlayingAfterFourSeconds ? 1u : 0u) << testCase.m_iLoopCount;
            // Stopping frees the channel of an endless loop; for the case that ended by itself it
            // changes nothing.
            pSource->SetPlay(false);
        }
        // Each play found its slot free again.
        EXPECT_EQ(pSource->GetChannelSlots().begin()->second.size(), 1u) << testCase.m_iLoopCount;
        m_pWorld->RemoveEntity(pSource->GetOwner());
    }
}

// A play on a running source does not replace the first channel: it adds one beside it and logs a
// message that ends with the file name.
TEST_F(AudioTest, SecondPlayWhileTheFirstRunsOpensASecondSlot)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    pSource->SetPlay(true);
    Frame(0.2f);
    EXPECT_TRUE(Messages("Audio").empty());
    pSource->SetPlay(true);
    EXPECT_EQ(pSource->GetChannelSlots().begin()->second.size(), 2u);
    EXPECT_EQ(LiveChannels(pSource), 2u);
    const std::vector<std::string> messages = Messages("Audio");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Blip.ogg"), std::string::npos);
    // The name "Blip.ogg" has 8 characters, so the last 8 of the message must equal it.
    EXPECT_EQ(messages[0].substr(messages[0].size() - 8), "Blip.ogg");
    EXPECT_EQ(m_Application.GetLogger().GetEntries().back()->m_Level, 0);

    // A single stop ends both channels.
    pSource->SetPlay(false);
    EXPECT_EQ(LiveChannels(pSource), 0u);
    EXPECT_EQ(System().GetRegisteredState(pSource), AudioSource::PS_STOPPED);
}

// The entity is disabled through its parent. The play flag is stored, but no channel opens and the
// system goes on listing the source as stopped.
TEST_F(AudioTest, PlayOnADisabledEntityOnlyMarksTheSource)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    auto* pParent = new Entity(m_pWorld.get());
    m_pWorld->AddEntity(pParent);
    pSource->GetOwner()->SetParent(pParent);
    pParent->SetEnabled(false);
    pSource->SetPlay(true);
    EXPECT_TRUE(pSource->IsPlay());
    EXPECT_EQ(LiveChannels(pSource), 0u);
    EXPECT_EQ(System().GetRegisteredState(pSource), AudioSource::PS_STOPPED);
}

TEST_F(AudioTest, ReflectedPropertiesClampTheirValues)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    const rttr::type type = rttr::type::get<AudioSource>();
    struct FloatCase
    {
        const char* m_szProperty;
        float m_fSet;
        float m_fStored;
    };
    // Volume is held within 0 to 10 and the position within 0 to 1, a fraction of the sound's
    // length; a value inside the range is stored as it is.
    for (const FloatCase& testCase : {FloatCase{"Volume", 12.0f, 10.0f}, FloatCase{"Volume", -1.0f, 0.0f},
                                      FloatCase{"Volume", 0.5f, 0.5f}, FloatCase{"Playback Position", 2.0f, 1.0f},
                                      FloatCase{"Playback Position", -0.5f, 0.0f},
                                      FloatCase{"Playback Position", 0.5f, 0.5f}})
    {
        ASSERT_TRUE(type.get_property(testCase.m_szProperty).set_value(*pSource, testCase.m_fSet));
        EXPECT_FLOAT_EQ(type.get_property(testCase.m_szProperty).get_value(*pSource).get_value<float>(),
                        testCase.m_fStored)
            << testCase.m_szProperty << " " << testCase.m_fSet;
    }
    // Any count below -1 becomes -1, the endless value.
    for (const auto& [set, stored] : {std::pair{-5, -1}, std::pair{-1, -1}, std::pair{3, 3}})
    {
        ASSERT_TRUE(type.get_property("Loop Count").set_value(*pSource, set));
        EXPECT_EQ(pSource->GetLoopCount(), stored) << set;
    }
    EXPECT_TRUE(type.get_property("Loop Start").is_readonly());
    EXPECT_TRUE(type.get_property("Loop End").is_readonly());
    EXPECT_EQ(type.get_property("File").get_metadata(RPT_FILE_EXTENSION).get_value<std::string>(), "ogg");
}

TEST_F(AudioTest, EndlessLoopCountReachesOnlyLaterPlaysWhileLoopingIsOff)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    pSource->SetPlay(true);
    // Running channels get 0 while Looping is off: the first play still ends.
    pSource->SetLoopCount(-5);
    EXPECT_EQ(pSource->GetLoopCount(), -1);
    // Two seconds cover the 1.5 s tone and the frame in which its end is noticed.
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.5f);
    EXPECT_FALSE(pSource->IsPlay());

    // The new play takes the stored -1 itself, so it is still running after 3 s, twice the tone's
    // length.
    pSource->SetPlay(true);
    for (int frame = 0; frame < 6; ++frame)
        Frame(0.5f);
    EXPECT_TRUE(pSource->IsPlay());
    EXPECT_EQ(LiveChannels(pSource), 1u);
}

TEST_F(AudioTest, EmptyLoopRangeCoversTheWholeSound)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    EXPECT_EQ(pSource->GetLoopStart(), 0u);
    EXPECT_EQ(pSource->GetLoopEnd(), Context().GetLastSample(pSource->GetCurrentSound()));
    // Limits given in the wrong order are swapped, so the start stays at or below the end.
    pSource->SetLoopRange(900, 100);
    EXPECT_EQ(pSource->GetLoopStart(), 100u);
    EXPECT_EQ(pSource->GetLoopEnd(), 900u);
}

TEST_F(AudioTest, OneShotPausedWithItsWorldFinishesAfterTheWorldResumes)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    pSource->SetPlay(true);
    Frame(0.5f);
    m_pWorld->Pause();
    // Nothing may be heard while the world is paused. The left level comes from one pull and the
    // right from another, so both pulls have to be silent.
    EXPECT_EQ(Pull(0.5f).first + Pull(0.5f).second, 0.0f);
    m_pWorld->Resume();
    // The same channel continues where it stopped; no second play starts beside it.
    EXPECT_EQ(pSource->GetChannelSlots().begin()->second.size(), 1u);
    EXPECT_EQ(LiveChannels(pSource), 1u);
    EXPECT_GT(Frame(0.5f).second, 0.0f);
    EXPECT_NEAR(pSource->GetPlaybackPosition(), 0.5f / kToneSeconds, 0.01f);
    // The played time reaches 0.5 + 0.5 + 0.6 = 1.6 s, past the end of the tone; the short frame
    // after it lets the source notice.
    Frame(0.6f);
    Frame(0.1f);
    EXPECT_FALSE(pSource->IsPlay());
    EXPECT_EQ(LiveChannels(pSource), 0u);
    EXPECT_TRUE(Messages("Audio").empty());
}

TEST_F(AudioTest, DisablingPausesAndEnablingContinues)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    pSource->SetPlay(true);
    Frame(0.5f);
    pSource->SetEnabled(false);
    EXPECT_EQ(Frame(0.5f).second, 0.0f);
    // Disabling keeps the play flag, which is what lets enabling carry on in the same slot.
    EXPECT_TRUE(pSource->IsPlay());
    pSource->SetEnabled(true);
    EXPECT_EQ(pSource->GetChannelSlots().begin()->second.size(), 1u);
    Frame(0.5f);
    // The half second spent disabled is not counted: a channel that had run on would read 1.0 s
    // here.
    EXPECT_NEAR(pSource->GetPlaybackPosition(), 0.5f / kToneSeconds, 0.01f);
}

TEST_F(AudioTest, EffectsArePlacedAtTheirEntityOrAtTheListener)
{
    // The listener is the main camera at the origin facing +z; a sound at +x is heard on the right only.
    AudioSource* pPlaced = AddSource("Blip.ogg", glm::vec3(150.0f, 0.0f, 0.0f));
    AudioSource* pAtListener = AddSource("Other.ogg", glm::vec3(150.0f, 0.0f, 0.0f));
    // It stands at the same place as the other source, so a difference in what is heard comes from
    // this switch alone.
    pAtListener->Set3DAudio(false);
    pPlaced->SetPlay(true);
    Frame(0.05f);
    auto [left, right] = Frame(0.1f);
    EXPECT_GT(right, 10.0f);
    EXPECT_EQ(left, 0.0f);
    // The placed sound is stopped so that the next levels belong to the second source only.
    pPlaced->SetPlay(false);

    pAtListener->SetPlay(true);
    Frame(0.05f);
    std::tie(left, right) = Frame(0.1f);
    EXPECT_GT(right, 10.0f);
    EXPECT_NEAR(left, right, right * 0.01f);
}

TEST_F(AudioTest, AutoPlayStartsOnlyWhileTheEditorPlaysTheWorld)
{
    // Builds its own entity instead of using AddSource, because automatic play must be set before
    // the PreTick that brings the source into the world.
    auto addAutoPlaying = [this] {
        auto* pEntity = new Entity(m_pWorld.get());
        m_pWorld->AddEntity(pEntity);
        auto* pSource = pEntity->AddComponent<AudioSource>();
        pSource->SetFile("Blip.ogg");
        pSource->SetAutoPlay(true);
        m_pWorld->PreTick();
        return pSource;
    };
    AudioSource* pEditing = addAutoPlaying();
    EXPECT_FALSE(pEditing->IsPlay());
    m_Application.PlayInEditor();
    AudioSource* pPlaying = addAutoPlaying();
    EXPECT_TRUE(pPlaying->IsPlay());
    EXPECT_EQ(LiveChannels(pPlaying), 1u);
}

// A source keeps a slot list for each sound it has had. Going back to Blip.ogg takes no second
// reference, so the count of 2 is one for the source and one for the test.
TEST_F(AudioTest, RemovedSourceGivesItsSoundsBack)
{
    AudioSource* pSource = AddSource("Blip.ogg");
    pSource->SetFile("Other.ogg");
    pSource->SetFile("Blip.ogg");
    FMODSoundReference* pBlip = m_Application.GetResourceManager().GetSound("Blip.ogg");
    EXPECT_EQ(pBlip->GetReferenceCount(), 2);
    EXPECT_EQ(pSource->GetChannelSlots().size(), 2u);
    pSource->SetPlay(true);
    m_pWorld->RemoveEntity(pSource->GetOwner());
    // The system forgets the source as soon as its entity is removed, even while it plays; the
    // references are counted after the next PreTick.
    EXPECT_EQ(System().GetRegisteredState(pSource), -1);
    m_pWorld->PreTick();
    EXPECT_EQ(pBlip->GetReferenceCount(), 1);
    // Only the source held Other.ogg, so its release empties that cache entry, while Blip.ogg
    // lives on through the test's reference.
    EXPECT_EQ(m_Application.GetResourceManager().GetSoundCache().Find("Other.ogg"), nullptr);
    pBlip->Release();
}
} // namespace

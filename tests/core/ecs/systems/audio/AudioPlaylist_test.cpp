/*
 * Exercises a playlist that chooses among several sounds and plays the chosen one through the
 * audio source of its own entity. The fixture builds source, playlist and clip list in its
 * constructor, and its destructor checks that the sounds' reference counts have fallen back once
 * the entity is gone. The tests then move the current index, switch the playlist off and on, and
 * reload clips, reading the results from the source. The null entry in the middle of the list is
 * there for the case of an index without a sound.
 */
#include <rttr/type>

#include "AudioFixture.h"
#include "core/ecs/components/AudioPlaylist.h"

namespace
{
// A playlist of Blip, nothing, Other beside its entity's audio source.
class AudioPlaylistTest : public AudioTest
{
protected:
    AudioPlaylistTest()
    {
        // The playlist goes on the source's own entity, and PreTick runs before any test looks for
        // the target.
        m_pSource = AddSource("Theme_BGM.ogg");
        m_pPlaylist = m_pSource->GetOwner()->AddComponent<AudioPlaylist>();
        m_pWorld->PreTick();
        ResourceManager& resources = m_Application.GetResourceManager();
        // The fixture keeps one reference to each clip, which its destructor gives back.
        m_pBlip = resources.GetSound("Blip.ogg");
        m_pOther = resources.GetSound("Other.ogg");
        m_pPlaylist->GetClips() = {m_pBlip, nullptr, m_pOther};
    }
    ~AudioPlaylistTest() override
    {
        m_pWorld->RemoveEntity(m_pSource->GetOwner());
        // The counts are read after PreTick, when the removed entity's references are back; the 1
        // left is the fixture's own.
        m_pWorld->PreTick();
        EXPECT_EQ(m_pBlip->GetReferenceCount(), 1);
        EXPECT_EQ(m_pOther->GetReferenceCount(), 1);
        m_pBlip->Release();
        m_pOther->Release();
    }

    AudioSource* m_pSource = nullptr;
    AudioPlaylist* m_pPlaylist = nullptr;
    FMODSoundReference* m_pBlip = nullptr;
    FMODSoundReference* m_pOther = nullptr;
};

TEST_F(AudioPlaylistTest, TargetIsTheEntitysSource)
{
    EXPECT_EQ(m_pPlaylist->GetTarget(), m_pSource);
    m_pPlaylist->SetEnabled(false);
    EXPECT_EQ(m_pPlaylist->GetTarget(), nullptr);
    // Without a target only the index moves.
    m_pPlaylist->SetCurrentAudio(2);
    EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 2u);
    EXPECT_EQ(m_pSource->GetFile(), "Theme_BGM.ogg");
    m_pPlaylist->SetEnabled(true);
    EXPECT_EQ(m_pPlaylist->GetTarget(), m_pSource);
}

TEST_F(AudioPlaylistTest, SelectingAClipPlaysItOnTheTarget)
{
    m_pPlaylist->SetCurrentAudio(2);
    EXPECT_EQ(m_pSource->GetFile(), "Other.ogg");
    EXPECT_EQ(m_pSource->GetCurrentSound(), m_pOther);
    EXPECT_TRUE(m_pSource->IsPlay());
    EXPECT_EQ(LiveChannels(m_pSource), 1u);

    // The current index again does not restart.
    Frame(0.5f);
    m_pPlaylist->SetCurrentAudio(2);
    Frame(0.1f);
    EXPECT_EQ(LiveChannels(m_pSource), 1u);
    // The position reads as it stood before the last frame's 0.1 s, so 0.5 s shows the sound ran
    // on; a restart would read near 0.
    EXPECT_NEAR(m_pSource->GetPlaybackPosition() * kToneSeconds, 0.5f, 0.01f);

    // A null clip and an index past the list move the index only.
    m_pPlaylist->SetCurrentAudio(1);
    EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 1u);
    EXPECT_EQ(m_pSource->GetCurrentSound(), m_pOther);
    m_pPlaylist->SetCurrentAudio(7);
    // An index past the end is clamped to the list's size, 3, not to the last clip's index, 2.
    EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 3u);
    EXPECT_EQ(m_pSource->GetCurrentSound(), m_pOther);
    EXPECT_EQ(m_pSource->GetFile(), "Other.ogg");
}

TEST_F(AudioPlaylistTest, EveryClipIsHeldOnceHoweverOftenItIsLoaded)
{
    for (int round = 0; round < 5; ++round)
    {
        m_pPlaylist->SetCurrentAudio(0);
        m_pPlaylist->SetCurrentAudio(2);
        m_pPlaylist->LoadClip(0);
    }
    // One reference is the fixture's and one the source's; fifteen loads add no more.
    EXPECT_EQ(m_pBlip->GetReferenceCount(), 2);
    EXPECT_EQ(m_pOther->GetReferenceCount(), 2);
    // The reflected index loads without playing.
    const rttr::property current = rttr::type::get<AudioPlaylist>().get_property("Current Audio");
    // The source is stopped first, so a play begun by the property setter would show.
    m_pSource->SetPlay(false);
    ASSERT_TRUE(current.set_value(*m_pPlaylist, 2u));
    EXPECT_EQ(m_pSource->GetCurrentSound(), m_pOther);
    EXPECT_FALSE(m_pSource->IsPlay());
    EXPECT_EQ(LiveChannels(m_pSource), 0u);
}

TEST_F(AudioPlaylistTest, ClearingEmptiesTheList)
{
    m_pPlaylist->ClearClips();
    EXPECT_TRUE(m_pPlaylist->GetClips().empty());
    m_pPlaylist->SetCurrentAudio(5);
    // The clamp to the size gives 0 for an empty list, the same rule that turns 7 into 3 above.
    EXPECT_EQ(m_pPlaylist->GetCurrentAudio(), 0u);
}
} // namespace

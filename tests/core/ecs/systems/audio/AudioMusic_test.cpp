#include "AudioFixture.h"

namespace
{
class AudioMusicTest : public AudioTest
{
protected:
    float MusicVolume() { return Context().GetVolume(Context().GetBGMChannel()); }
    FMODSoundReference* CurrentMusic() { return Context().GetCurrentBGM(); }
};

TEST_F(AudioMusicTest, CrossFadeLowersTheOldMusicLinearlyThenStartsTheNewOne)
{
    AudioSource* pFirst = AddSource("Theme_BGM.ogg");
    AudioSource* pSecond = AddSource("Battle_BGM.ogg");
    pFirst->SetVolume(0.8f);
    pSecond->SetVolume(0.6f);
    pFirst->PlayAsBGM(0.0f);
    EXPECT_TRUE(pFirst->GetIsBGM());
    EXPECT_FALSE(pFirst->Get3DAudio());
    EXPECT_EQ(CurrentMusic(), pFirst->GetCurrentSound());
    EXPECT_FLOAT_EQ(MusicVolume(), 0.8f);
    Frame(0.25f);

    pSecond->PlayAsBGM(2.0f);
    EXPECT_EQ(System().GetPendingMusic(), pSecond);
    // The old music falls from 1 to 0 whatever its own volume.
    for (float expected : {0.75f, 0.5f, 0.25f})
    {
        Frame(0.5f);
        EXPECT_FLOAT_EQ(MusicVolume(), expected);
        EXPECT_EQ(CurrentMusic(), pFirst->GetCurrentSound());
    }
    Frame(0.5f);
    EXPECT_EQ(CurrentMusic(), pSecond->GetCurrentSound());
    EXPECT_EQ(System().GetCurrentMusic(), pSecond);
    EXPECT_EQ(System().GetPendingMusic(), nullptr);
    EXPECT_FLOAT_EQ(MusicVolume(), 0.6f);
    EXPECT_TRUE(Context().IsBGMPlaying());
    // The fade's end changes no source's "Play"; the system no longer counts the first as playing.
    EXPECT_EQ(pFirst->GetPlayState(), AudioSource::PS_STOPPED);
    EXPECT_EQ(pSecond->GetPlayState(), AudioSource::PS_STOPPED);
    EXPECT_EQ(System().GetRegisteredState(pFirst), AudioSource::PS_PAUSED);
    // The first music stopped where it was when the fade ended: a quarter second and three half
    // seconds in, once round its loop.
    EXPECT_NEAR(pFirst->GetPlaybackPosition() * kToneSeconds, std::fmod(1.75f, kToneSeconds), 0.01f);
}

TEST_F(AudioMusicTest, FadeWithoutMusicIsSilentThenKeepsTheVolumeSetMeanwhile)
{
    AudioSource* pMusic = AddSource("Theme_BGM.ogg");
    pMusic->PlayAsBGM(2.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(Frame(0.5f).first, 0.0f);
        EXPECT_FALSE(Context().IsBGMPlaying());
    }
    // Between worlds the player's music volume is set while nothing plays; the next music starts at it.
    Context().SetBGMVolume(0.3f);
    Frame(0.5f);
    EXPECT_TRUE(Context().IsBGMPlaying());
    EXPECT_FLOAT_EQ(MusicVolume(), 0.3f);
    EXPECT_GT(Frame(0.1f).first, 0.0f);
}

TEST_F(AudioMusicTest, PlayingTheCurrentMusicAgainChangesNothing)
{
    AudioSource* pMusic = AddSource("Theme_BGM.ogg");
    pMusic->PlayAsBGM(0.0f);
    Frame(0.5f);
    const audio::Channel channel = Context().GetBGMChannel();
    pMusic->PlayAsBGM(0.0f);
    pMusic->PlayAsBGM(3.0f);
    EXPECT_EQ(Context().GetBGMChannel(), channel);
    EXPECT_EQ(System().GetPendingMusic(), nullptr);
    EXPECT_NEAR(Context().GetPosition(channel), 0.5f, 0.01f);
    // Music loops on its channel: it is not taken for a finished one-shot.
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.5f);
    EXPECT_EQ(Context().GetBGMChannel(), channel);
    EXPECT_TRUE(Context().IsBGMPlaying());
}

TEST_F(AudioMusicTest, ImmediateSwitchPausesTheOldMusicAtItsPosition)
{
    AudioSource* pFirst = AddSource("Theme_BGM.ogg");
    AudioSource* pSecond = AddSource("Battle_BGM.ogg");
    pFirst->PlayAsBGM(0.0f);
    Frame(0.5f);
    Frame(0.1f);
    pSecond->PlayAsBGM(0.0f);
    EXPECT_EQ(CurrentMusic(), pSecond->GetCurrentSound());
    EXPECT_EQ(pFirst->GetPlayState(), AudioSource::PS_STOPPED);
    EXPECT_NEAR(pFirst->GetPlaybackPosition() * kToneSeconds, 0.6f, 0.01f);
    // "Play" off stops a source's own channels: the music channel plays on.
    pSecond->SetPlay(false);
    EXPECT_TRUE(Context().IsBGMPlaying());
    EXPECT_EQ(System().GetCurrentMusic(), pSecond);

    // "Play" on a music source takes the music channel.
    pFirst->SetPlay(true);
    EXPECT_EQ(System().GetCurrentMusic(), pFirst);
    EXPECT_EQ(CurrentMusic(), pFirst->GetCurrentSound());

    // Switched away from, it does not take the channel back when its world is uncovered.
    pSecond->PlayAsBGM(0.0f);
    EXPECT_TRUE(pFirst->IsPlay());
    m_pWorld->Pause();
    m_pWorld->Resume();
    EXPECT_EQ(System().GetCurrentMusic(), pSecond);
    EXPECT_EQ(CurrentMusic(), pSecond->GetCurrentSound());
}

TEST_F(AudioMusicTest, MusicSourcesThatGoAwayAreForgotten)
{
    AudioSource* pFirst = AddSource("Theme_BGM.ogg");
    AudioSource* pSecond = AddSource("Battle_BGM.ogg");
    pFirst->PlayAsBGM(0.0f);
    pSecond->PlayAsBGM(2.0f);
    Frame(0.5f);
    m_pWorld->RemoveEntity(pSecond->GetOwner());
    EXPECT_EQ(System().GetPendingMusic(), nullptr);
    m_pWorld->RemoveEntity(pFirst->GetOwner());
    EXPECT_EQ(System().GetCurrentMusic(), nullptr);
    // The music plays on past its source, and the fade that was running is over.
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.5f);
    EXPECT_TRUE(Context().IsBGMPlaying());

    AudioSource* pNext = AddSource("Battle_BGM.ogg");
    pNext->PlayAsBGM(0.0f);
    EXPECT_EQ(System().GetCurrentMusic(), pNext);
    EXPECT_EQ(CurrentMusic(), pNext->GetCurrentSound());
}

TEST_F(AudioMusicTest, MusicPlaysOnWhileItsWorldIsCovered)
{
    AudioSource* pMusic = AddSource("Theme_BGM.ogg");
    AudioSource* pEffect = AddSource("Blip.ogg");
    pMusic->PlayAsBGM(0.0f);
    pEffect->SetPlay(true);
    Frame(0.2f);
    m_pWorld->Pause();
    EXPECT_EQ(LiveChannels(pEffect), 1u);
    EXPECT_GT(Pull(0.2f).first, 0.0f);
    const float effectPosition = Context().GetPosition(pEffect->GetChannelSlots().begin()->second[0].m_Channel);
    EXPECT_NEAR(effectPosition, 0.2f, 0.01f);
    EXPECT_NEAR(Context().GetPosition(Context().GetBGMChannel()), 0.4f, 0.01f);
    m_pWorld->Resume();
    EXPECT_TRUE(Context().IsBGMPlaying());
}
} // namespace

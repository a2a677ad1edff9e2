#pragma once
// Plays sounds from an entity: one-shot or looping effects placed in 3D at the entity, sounds heard at
// the listener, or the world's background music. Each sound the source has been given keeps a list of
// channel slots, so that one sound can play several times at once; the world's AudioSystem starts,
// places and stops the channels.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "standins/audio/Channel.h"
#include "core/ecs/Component.h"

class AudioSystem;
class FMODSoundReference;

class AudioSource : public Component
{
public:
    enum EPlayState : int32_t
    {
        PS_PLAYING = 0,
        PS_PAUSED = 1,
        PS_STOPPED = 2,
    };

    struct ChannelSlot
    {
        float m_fPosition = 0.0f;
        audio::Channel m_Channel;
    };
    // Each sound in the map holds one reference to its resource.
    using ChannelSlotMap = std::unordered_map<FMODSoundReference*, std::vector<ChannelSlot>>;

    static constexpr float kMaxVolume = 10.0f;
    static constexpr float kUnsetPosition = std::numeric_limits<float>::lowest();

    explicit AudioSource(Entity* pOwner);
    // Stops the channels before the sounds' references go, so that no sound is freed while it plays.
    ~AudioSource() override;

    void Awake() override;
    // Plays again when the state is playing: channels the disable paused continue where they were.
    void OnEnabled() override;
    // Pauses the channels; the play state stays.
    void OnDisabled() override;

    const std::string& GetFile() const { return m_sFile; }
    // The path only: the playlist names the clip it made current without requesting it again.
    void SetFileDirectly(const std::string& path) { m_sFile = path; }
    // An empty path changes nothing; sounds set earlier stay in the channel slots.
    void SetFile(const std::string& path);
    // The first free slot of the sound, or a new one; the sound and slot become the current ones. Null
    // for a null sound.
    ChannelSlot* AcquireChannelSlot(FMODSoundReference* pSound);
    bool HoldsSound(FMODSoundReference* pSound) const { return m_mChannelSlots.count(pSound) != 0; }
    // Ordered so that start <= end; an empty range covers the whole current sound.
    void SetLoopRange(uint32_t first, uint32_t second);

    bool IsPlay() const { return m_iPlayState == PS_PLAYING; }
    void SetPlay(bool bPlay);
    int32_t GetPlayState() const { return m_iPlayState; }
    void SetPlayState(int32_t state) { m_iPlayState = state; }

    int32_t GetLoopCount() const { return m_iLoopCount; }
    // Below -1 counts as endless (-1); running channels get the count only while Looping is set.
    void SetLoopCount(int32_t count);
    // The count a channel of this source is started with: a looping source whose count is left at 0
    // loops until it is stopped, since a looping sound that plays once would never be noticed ending.
    int32_t GetChannelLoopCount() const { return m_bLooping && m_iLoopCount == 0 ? -1 : m_iLoopCount; }
    float GetVolume() const { return m_fVolume; }
    // Clamped to [0, 10].
    void SetVolume(float volume);
    // A fraction of the current sound's length.
    float GetPlaybackPosition() const;
    // Stores the position of every slot of the current sound; no channel is moved.
    void SetPlaybackPosition(float fraction);
    void SetPlaybackPositionSeconds(float seconds);
    bool Get3DAudio() const { return m_b3DAudio; }
    // Switching it on makes a music source an effect again.
    void Set3DAudio(bool b3DAudio);
    bool GetIsBGM() const { return m_bIsBGM; }
    // A change stops the source; music is not positioned.
    void SetIsBGM(bool bIsBGM);
    // Makes the source the world's music, cross-faded over the given seconds (0 switches at once).
    void PlayAsBGM(float fadeSeconds);

    bool GetAutoPlay() const { return m_bAutoPlay; }
    void SetAutoPlay(bool bAutoPlay) { m_bAutoPlay = bAutoPlay; }
    bool GetLooping() const { return m_bLooping; }
    void SetLooping(bool bLooping) { m_bLooping = bLooping; }
    uint32_t GetLoopStart() const { return m_uiLoopStart; }
    uint32_t GetLoopEnd() const { return m_uiLoopEnd; }

    AudioSystem* GetAudioSystem() const { return m_pAudioSystem; }
    // The system drops itself from its sources when it goes before them.
    void DetachAudioSystem() { m_pAudioSystem = nullptr; }
    ChannelSlotMap& GetChannelSlots() { return m_mChannelSlots; }
    FMODSoundReference* GetCurrentSound() const { return m_pCurrentSound; }
    ChannelSlot* GetCurrentSlot();
    void ClearCurrentSound() { m_pCurrentSound = nullptr; }
    // The entity position at the previous post-tick; kUnsetPosition in every component while unset.
    glm::vec3& GetLastPosition() { return m_vLastPosition; }

    RTTR_ENABLE(Component)

private:
    void TakeAudioSystem();

    bool m_bAutoPlay = false;
    std::string m_sFile;
    int32_t m_iPlayState = PS_STOPPED;
    AudioSystem* m_pAudioSystem = nullptr;
    uint32_t m_uiLoopStart = 0;
    uint32_t m_uiLoopEnd = 0;
    float m_fVolume = 1.0f;
    bool m_b3DAudio = true;
    int32_t m_iLoopCount = 0;
    bool m_bLooping = false;
    bool m_bIsBGM = false;
    glm::vec3 m_vLastPosition{kUnsetPosition};
    ChannelSlotMap m_mChannelSlots;
    FMODSoundReference* m_pCurrentSound = nullptr;
    // An index, not a pointer: a slot list grows while the source plays.
    size_t m_uiCurrentSlot = 0;
};

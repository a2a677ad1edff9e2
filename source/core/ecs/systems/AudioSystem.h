#pragma once
// The world's audio: registers the audio sources, starts, pauses and stops their channels, places the
// 3D listener at the main camera and the channels at their entities, notices finished sounds,
// cross-fades the background music and gives the audio context its per-frame update.
#include <cstdint>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "core/ecs/ComponentSystem.h"
#include "core/ecs/components/AudioSource.h"

class AudioContext;

class AudioSystem : public ComponentSystem
{
public:
    explicit AudioSystem(World* pWorld);
    ~AudioSystem() override;

    void Initialize() override;
    bool CanProcess(Component* pComponent) override;
    // The music cross-fade.
    void Tick(float deltaSeconds) override;
    void PostTick(float deltaSeconds) override;
    void OnComponentAdded(Component* pComponent) override;
    void OnComponentRemoved(Component* pComponent) override;

    // Only an active source with a current sound starts; an effect gets a new channel, music goes to
    // the music channel.
    void Play(AudioSource* pSource);
    void Pause(AudioSource* pSource, bool bSetState);
    // Continues the channels that a pause left behind where they stopped; a source without any
    // channel plays anew.
    void Resume(AudioSource* pSource);
    // The effect channels only: the music channel plays on.
    void Stop(AudioSource* pSource);
    void ApplyLoopPoints(AudioSource* pSource);
    // Stops and clears every channel that reached its sound's end; true, and stopped, when none is left.
    bool UpdateFinished(AudioSource* pSource);
    // Makes the source the current music, at once or after a fade of the current music.
    void SwitchMusic(AudioSource* pSource, float fadeSeconds);
    // A source that goes away is no longer registered nor music.
    void Forget(AudioSource* pSource);

    void OnWorldPaused(World* pWorld);
    void OnWorldResumed(World* pWorld);

    AudioContext* GetAudioContext() const { return m_pAudioContext; }
    void SetAudioContext(AudioContext* pAudioContext) { m_pAudioContext = pAudioContext; }
    float GetMasterVolume() const { return m_fMasterVolume; }
    // -1 for a source that is not registered.
    int32_t GetRegisteredState(AudioSource* pSource) const;
    AudioSource* GetCurrentMusic() const { return m_pCurrentMusic; }
    AudioSource* GetPendingMusic() const { return m_pPendingMusic; }
    float GetFadeElapsed() const { return m_fFadeElapsed; }
    float GetFadeDuration() const { return m_fFadeDuration; }

private:
    static bool IsActive(const AudioSource& source);
    bool IsWorldPlayed() const;
    void AutoPlay(AudioSource* pSource);
    void SetRegisteredState(AudioSource* pSource, int32_t state);
    // Pauses the music channel and keeps its position in the source, so that it can be told where it was.
    void PauseMusic(AudioSource* pSource);
    void StartMusic(AudioSource* pSource);

    AudioContext* m_pAudioContext = nullptr;
    std::unordered_map<AudioSource*, int32_t> m_mSources;
    glm::vec3 m_vLastListenerPosition{AudioSource::kUnsetPosition};
    AudioSource* m_pCurrentMusic = nullptr;
    AudioSource* m_pPendingMusic = nullptr;
    float m_fMasterVolume = 1.0f;
    float m_fFadeElapsed = 0.0f;
    float m_fFadeDuration = 0.0f;
    // While the world is covered no channel of its sources may start.
    bool m_bWorldPaused = false;
};

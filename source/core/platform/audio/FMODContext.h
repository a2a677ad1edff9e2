#pragma once
// The audio context on the engine's own mixer: 512 voices and one music channel, output to the sound
// device (or, without one, to a silent sink that keeps real time). Every failure is logged at level 2
// in category "FMOD" with the mixer's description of the result.
#include "standins/audio/Result.h"
#include "core/platform/audio/AudioContext.h"

class Logger;
class Platform;
namespace audio
{
class Mixer;
class Sink;
}

class FMODContext : public AudioContext
{
public:
    static constexpr uint32_t VOICE_COUNT = 512;
    static constexpr uint32_t SAMPLE_RATE = 48000;

    // Sound paths are relative to the platform's working directory. A sink given here (tests pull
    // samples from one) is used instead of the sound device and stays the caller's.
    FMODContext(Platform* pPlatform, Logger* pLogger, audio::Sink* pSink = nullptr);
    // The current music's reference is not given back here: at shutdown the resource caches are
    // already empty. Sounds still created are freed with the mixer, so sound resources go first.
    ~FMODContext() override;
    FMODContext(const FMODContext&) = delete;
    FMODContext& operator=(const FMODContext&) = delete;

    void Initialize() override;
    void Update() override;
    bool CreateSound(const std::string& path, audio::Sound*& pOutSound, bool b3D) override;
    void PlaySound(FMODSoundReference* pSound, audio::Channel& channel, const glm::vec3& position, float volume,
                   bool bPaused) override;
    void PauseChannel(audio::Channel channel) override;
    void StopChannel(audio::Channel channel) override;
    // A volume set while no music played wins over the given one, so music starts where the player
    // left the music volume.
    void PlayBGM(FMODSoundReference* pSound, float volume, uint32_t loopStart, uint32_t loopEnd) override;
    void ResumeBGM() override;
    void PauseBGM() override;
    void StopBGM() override;
    void SetBGMVolume(float volume) override;
    bool IsBGMPlaying() override;
    audio::Channel GetBGMChannel() const override { return m_BGMChannel; }
    FMODSoundReference* GetCurrentBGM() const override { return m_pCurrentBGM; }
    bool IsPlaying(audio::Channel channel) override;
    float GetLength(FMODSoundReference* pSound) override;
    float GetPosition(audio::Channel channel) override;
    float GetVolume(audio::Channel channel) override;
    void SetVolume(audio::Channel channel, float volume) override;
    void SetPosition(audio::Channel channel, float seconds) override;
    void SetListener(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& forward,
                     const glm::vec3& up) override;
    void Set3DAttributes(audio::Channel channel, const glm::vec3& position, const glm::vec3& velocity) override;
    void GetLoopPoints(audio::Channel channel, uint32_t& outStart, uint32_t& outEnd) override;
    void SetLoopPoints(audio::Channel channel, uint32_t start, uint32_t end) override;
    void SetLoopCount(audio::Channel channel, int32_t count) override;
    uint32_t GetLastSample(FMODSoundReference* pSound) override;

    float GetBGMVolume() const override { return m_fBGMVolume; }

private:
    // Logs a failure; true on success.
    bool Check(audio::Result result);
    audio::Result ApplyLoopPoints(audio::Channel channel, uint32_t start, uint32_t end);

    Platform* m_pPlatform;
    Logger* m_pLogger;
    float m_fBGMVolume = 1.0f;
    FMODSoundReference* m_pCurrentBGM = nullptr;
    audio::Channel m_BGMChannel;
    audio::Mixer* m_pMixer = nullptr;
    audio::Sink* m_pSink;
    bool m_bOwnsSink;
    bool m_bBGMVolumePending = false;
};

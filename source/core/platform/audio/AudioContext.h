#pragma once
// The audio back end interface: sounds from files, channels with volume, 3D placement, loop points
// and loop counts, one music channel, and the 3D listener. Volumes are linear gains, positions and
// lengths are seconds, loop points are PCM samples (frames).
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "standins/audio/Channel.h"

class FMODSoundReference;
namespace audio
{
class Sound;
}

class AudioContext
{
public:
    virtual ~AudioContext() = default;

    virtual void Initialize() = 0;
    virtual void Update() = 0;
    virtual bool CreateSound(const std::string& path, audio::Sound*& pOutSound, bool b3D) = 0;
    // A set channel is only paused or resumed; an unset one gets a new play of the sound.
    virtual void PlaySound(FMODSoundReference* pSound, audio::Channel& channel, const glm::vec3& position,
                           float volume, bool bPaused) = 0;
    virtual void PauseChannel(audio::Channel channel) = 0;
    virtual void StopChannel(audio::Channel channel) = 0;
    virtual void PlayBGM(FMODSoundReference* pSound, float volume, uint32_t loopStart, uint32_t loopEnd) = 0;
    virtual void ResumeBGM() = 0;
    virtual void PauseBGM() = 0;
    virtual void StopBGM() = 0;
    virtual void SetBGMVolume(float volume) = 0;
    // The volume last set for the music.
    virtual float GetBGMVolume() const = 0;
    virtual bool IsBGMPlaying() = 0;
    virtual audio::Channel GetBGMChannel() const = 0;
    virtual FMODSoundReference* GetCurrentBGM() const { return nullptr; }
    virtual bool IsPlaying(audio::Channel) { return false; }
    virtual float GetLength(FMODSoundReference* pSound) = 0;
    // An ended channel reads as being at its sound's end.
    virtual float GetPosition(audio::Channel channel) = 0;
    virtual float GetVolume(audio::Channel channel) = 0;
    virtual void SetVolume(audio::Channel channel, float volume) = 0;
    virtual void SetPosition(audio::Channel channel, float seconds) = 0;
    virtual void SetListener(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& forward,
                             const glm::vec3& up) = 0;
    virtual void Set3DAttributes(audio::Channel channel, const glm::vec3& position, const glm::vec3& velocity) = 0;
    virtual void GetLoopPoints(audio::Channel channel, uint32_t& outStart, uint32_t& outEnd) = 0;
    // Equal start and end mean the whole sound.
    virtual void SetLoopPoints(audio::Channel channel, uint32_t start, uint32_t end) = 0;
    // -1 loops forever.
    virtual void SetLoopCount(audio::Channel channel, int32_t count) = 0;
    // The index of the sound's last PCM sample: the end of a loop range that covers the whole sound.
    // 0 for a resource without a sound.
    virtual uint32_t GetLastSample(FMODSoundReference* pSound) = 0;
};

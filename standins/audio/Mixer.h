#pragma once
// The software mixer: sounds decoded whole, a fixed set of voices plus one music voice, one 3D
// listener, and a Mix call that an output sink pulls interleaved stereo float frames from.
//
// Every call takes the mixer's lock, so the main thread may drive it while a sink mixes on its own
// thread. A channel whose play has ended (played out, stopped, or its sound released) is not an
// error: it reports itself not playing with its position at the sound's end, and setting anything on
// it does nothing. Queries of state it no longer has answer RESULT_CHANNEL_ENDED.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "standins/audio/Channel.h"
#include "standins/audio/Result.h"
#include "standins/audio/Voice.h"

namespace audio
{
class Sound;

class Mixer
{
public:
    static constexpr uint32_t MAX_VOICES = 1000;

    explicit Mixer(uint32_t voiceCount = 512, uint32_t sampleRate = 48000);
    // Frees the sounds that were never released.
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    uint32_t GetSampleRate() const { return m_uiSampleRate; }
    uint32_t GetVoiceCount() const { return static_cast<uint32_t>(m_vVoices.size()) - 1; }

    // Decodes an Ogg Vorbis file whole.
    Result CreateSound(const std::string& path, uint32_t mode, Sound*& pOutSound);
    // A sound from interleaved PCM already in memory (one or two channels).
    Result CreateSoundFromPcm(std::vector<int16_t> samples, uint32_t channelCount, uint32_t sampleRate,
                              uint32_t mode, Sound*& pOutSound);
    // Ends the sound's channels before its samples go, so no mix can read freed memory.
    Result ReleaseSound(Sound* pSound);

    Result PlaySound(Sound* pSound, bool bPaused, Channel& outChannel);
    // The one music channel: whatever played on it ends first.
    Result PlayMusic(Sound* pSound, bool bPaused, Channel& outChannel);

    Result Stop(Channel channel);
    Result IsPlaying(Channel channel, bool& bOutPlaying);
    Result SetPaused(Channel channel, bool bPaused);
    Result GetPaused(Channel channel, bool& bOutPaused);
    Result SetVolume(Channel channel, float volume);
    Result GetVolume(Channel channel, float& outVolume);
    Result SetPositionMs(Channel channel, uint32_t milliseconds);
    Result GetPositionMs(Channel channel, uint32_t& outMilliseconds);
    Result Set3D(Channel channel, bool b3D);
    Result Set3DAttributes(Channel channel, const glm::vec3& position, const glm::vec3& velocity);
    // PCM frames, end inclusive; an end past the sound is held at its last frame.
    Result SetLoopPoints(Channel channel, uint32_t start, uint32_t end);
    Result GetLoopPoints(Channel channel, uint32_t& outStart, uint32_t& outEnd);
    // 0 plays the loop range once, n repeats it n more times, -1 forever.
    Result SetLoopCount(Channel channel, int32_t count);

    void SetListener(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& forward,
                     const glm::vec3& up);
    // Velocities only matter for the Doppler shift, which this mixer does not render.
    void Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    // Listener changes reach the voices here, once per frame.
    void Update();

    // Interleaved stereo; voices that play out during the block end inside it.
    void Mix(float* pOut, uint32_t frames);

private:
    enum class Lookup
    {
        Live,
        Ended,
        Invalid,
    };
    Lookup Find(Channel channel, Voice*& pOutVoice);

    // Applies a change to the channel's voice under the lock. A channel that has ended takes every
    // change silently: callers clean up finished sounds without checking first.
    template <typename Change>
    Result ChangeLiveVoice(Channel channel, Change change)
    {
        std::lock_guard lock(m_Mutex);
        Voice* pVoice = nullptr;
        const Lookup lookup = Find(channel, pVoice);
        if (lookup == Lookup::Invalid)
            return RESULT_INVALID_HANDLE;
        return lookup == Lookup::Live ? change(*pVoice) : RESULT_OK;
    }

    // Reads the channel's voice under the lock; an ended channel has nothing left to read.
    template <typename Read>
    Result ReadLiveVoice(Channel channel, Read read)
    {
        std::lock_guard lock(m_Mutex);
        Voice* pVoice = nullptr;
        const Lookup lookup = Find(channel, pVoice);
        if (lookup != Lookup::Live)
            return lookup == Lookup::Invalid ? RESULT_INVALID_HANDLE : RESULT_CHANNEL_ENDED;
        read(*pVoice);
        return RESULT_OK;
    }
    Channel MakeHandle(uint32_t voiceIndex) const;
    Result StartVoice(uint32_t voiceIndex, Sound* pSound, bool bPaused, Channel& outChannel);
    void Spatialize(Voice& voice) const;
    void EndVoice(uint32_t voiceIndex);

    std::mutex m_Mutex;
    uint32_t m_uiSampleRate;
    std::vector<Voice> m_vVoices;  // the last one is the music voice
    std::deque<uint32_t> m_FreeVoices;  // oldest first, so an ended handle's voice is reused late
    std::unordered_set<Sound*> m_Sounds;

    glm::vec3 m_ListenerPosition{0.0f};
    glm::vec3 m_ListenerForward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_ListenerUp{0.0f, 1.0f, 0.0f};
    float m_fDistanceFactor = 1.0f;
    float m_fRolloffScale = 1.0f;
    bool m_bListenerChanged = false;
};
}

#pragma once
// A sound held whole in memory as interleaved 16-bit PCM, owned by the mixer that created it.
#include <cstdint>
#include <vector>

#include "standins/audio/Result.h"

namespace audio
{
class Mixer;

// Creation modes; a sound's channels start with its mode.
constexpr uint32_t MODE_LOOP_NORMAL = 0x2;  // channels loop forever until given a loop count
constexpr uint32_t MODE_3D = 0x10;          // channels are positioned against the listener
constexpr uint32_t MODE_CREATE_SAMPLE = 0x100;  // decoded whole at creation (the only way sounds are held)

class Sound
{
public:
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Stops every channel that plays the sound, then frees it: after this the pointer is gone.
    Result Release();

    uint32_t GetMode() const { return m_uiMode; }
    uint32_t GetChannelCount() const { return m_uiChannelCount; }
    uint32_t GetSampleRate() const { return m_uiSampleRate; }
    uint32_t GetLengthFrames() const { return m_uiLengthFrames; }
    // Whole milliseconds, truncated.
    uint32_t GetLengthMs() const { return static_cast<uint32_t>(uint64_t(m_uiLengthFrames) * 1000u / m_uiSampleRate); }
    const int16_t* GetSamples() const { return m_vSamples.data(); }

private:
    friend class Mixer;
    Sound(Mixer* pMixer, std::vector<int16_t> samples, uint32_t channelCount, uint32_t sampleRate, uint32_t mode);
    ~Sound() = default;

    Mixer* m_pMixer;
    std::vector<int16_t> m_vSamples;
    uint32_t m_uiChannelCount;
    uint32_t m_uiSampleRate;
    uint32_t m_uiLengthFrames;
    uint32_t m_uiMode;
};
}

/*
 * Ties a block of samples to the mixer that releases it.
 */
#include "standins/audio/Sound.h"

#include <utility>

#include "standins/audio/Mixer.h"

namespace audio
{
// The length reads m_vSamples, so that member must stay declared before it; channelCount must not
// be zero.
Sound::Sound(Mixer* pMixer, std::vector<int16_t> samples, uint32_t channelCount, uint32_t sampleRate, uint32_t mode)
    : m_pMixer(pMixer), m_vSamples(std::move(samples)), m_uiChannelCount(channelCount), m_uiSampleRate(sampleRate),
      m_uiLengthFrames(static_cast<uint32_t>(m_vSamples.size() / channelCount)), m_uiMode(mode)
{
}

Result Sound::Release()
{
    return m_pMixer->ReleaseSound(this);
}
}

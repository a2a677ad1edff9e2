/*
 * Runs the mixer on the calling thread, so each Pull advances playback by just the frames asked
 * for.
 */
#include "standins/audio/ManualSink.h"

#include "standins/audio/Mixer.h"

namespace audio
{
bool ManualSink::Start(Mixer& mixer)
{
    m_pMixer = &mixer;
    return true;
}

std::vector<float> ManualSink::Pull(uint32_t frames)
{
    std::vector<float> samples(size_t(frames) * 2, 0.0f);
    if (m_pMixer)
        m_pMixer->Mix(samples.data(), frames);
    return samples;
}
}

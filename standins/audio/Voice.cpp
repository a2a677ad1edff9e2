/*
 * Plays one sound into a stereo buffer, resampling by linear interpolation and applying volume,
 * side gains and loops. Start resets the play state, MixInto then advances the read position block
 * by block, and Clear frees the voice. MixInto needs a sound set.
 */
#include "standins/audio/Voice.h"

#include "standins/audio/Sound.h"

namespace audio
{
void Voice::Start(Sound* pSound, uint32_t outputRate, bool bPaused)
{
    m_pSound = pSound;
    m_uiFrame = 0;
    m_uiRemainder = 0;
    m_uiOutputRate = outputRate;
    m_uiLoopStart = 0;
    // The end is inclusive: a sound of 100 frames loops over 0 to 99, and it must have at least
    // one frame.
    m_uiLoopEnd = pSound->GetLengthFrames() - 1;
    m_iLoopCount = (pSound->GetMode() & MODE_LOOP_NORMAL) ? -1 : 0;
    m_fVolume = 1.0f;
    m_bPaused = bPaused;
    m_b3D = (pSound->GetMode() & MODE_3D) != 0;
    m_Position = glm::vec3(0.0f);
    m_Velocity = glm::vec3(0.0f);
    m_fGainLeft = 1.0f;
    m_fGainRight = 1.0f;
}

void Voice::Clear()
{
    m_pSound = nullptr;
    // A generation noted during this play no longer matches afterwards.
    ++m_uiGeneration;
}

bool Voice::MixInto(float* pOut, uint32_t frames)
{
    if (m_pSound->GetChannelCount() == 1)
        return MixFrames<1>(pOut, frames);
    return MixFrames<2>(pOut, frames);
}

template <uint32_t CHANNELS>
bool Voice::MixFrames(float* pOut, uint32_t frames)
{
    const int16_t* pSamples = m_pSound->GetSamples();
    const uint64_t lengthFrames = m_pSound->GetLengthFrames();
    const uint64_t loopLength = uint64_t(m_uiLoopEnd) - m_uiLoopStart + 1;
    const float scaleLeft = m_fVolume * m_fGainLeft * (1.0f / 32768.0f);
    const float scaleRight = m_fVolume * m_fGainRight * (1.0f / 32768.0f);
    const uint32_t soundRate = m_pSound->GetSampleRate();
    const float fractionScale = 1.0f / float(m_uiOutputRate);

    for (uint32_t frame = 0; frame < frames; ++frame)
    {
        const uint64_t index = m_uiFrame;
        uint64_t next = index + 1;
        // At a loop end with repeats left, interpolation runs towards the loop start, which keeps
        // the seam smooth; at the last frame it holds that frame.
        if (index == m_uiLoopEnd && m_iLoopCount != 0)
            next = m_uiLoopStart;
        else if (next >= lengthFrames)
            next = index;
        const float fraction = float(m_uiRemainder) * fractionScale;

        const int16_t* pA = pSamples + index * CHANNELS;
        const int16_t* pB = pSamples + next * CHANNELS;
        const float left = float(pA[0]) + float(pB[0] - pA[0]) * fraction;
        if constexpr (CHANNELS == 1)
        {
            pOut[2 * frame] += left * scaleLeft;
            pOut[2 * frame + 1] += left * scaleRight;
        }
        else
        {
            const float right = float(pA[1]) + float(pB[1] - pA[1]) * fraction;
            pOut[2 * frame] += left * scaleLeft;
            pOut[2 * frame + 1] += right * scaleRight;
        }

        // From 44100 to 48000 Hz the remainder goes 0, 44100, then 88200, which steps one frame
        // and leaves 40200.
        m_uiRemainder += soundRate;
        uint64_t newIndex = index;
        while (m_uiRemainder >= m_uiOutputRate)
        {
            m_uiRemainder -= m_uiOutputRate;
            ++newIndex;
        }
        // A position already past the loop end does not wrap but plays on to the end of the sound.
        if (newIndex > m_uiLoopEnd && index <= m_uiLoopEnd && m_iLoopCount != 0)
        {
            // A step may jump over more than one short loop at once.
            uint64_t wraps = (newIndex - m_uiLoopEnd - 1) / loopLength + 1;
            if (m_iLoopCount > 0 && wraps > uint64_t(m_iLoopCount))
                wraps = uint64_t(m_iLoopCount);
            // With a loop of 10 to 19 and a new index of 35, (35 - 19 - 1) / 10 + 1 gives 2 wraps
            // and index 15; with one repeat left, one wrap gives 25.
            newIndex -= wraps * loopLength;
            if (m_iLoopCount > 0)
                m_iLoopCount -= static_cast<int32_t>(wraps);
        }
        // The rest of the buffer is left as it was, since voices add to it.
        if (newIndex >= lengthFrames)
            return false;
        m_uiFrame = static_cast<uint32_t>(newIndex);
    }
    return true;
}
}

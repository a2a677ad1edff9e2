#pragma once
// One play of a sound: the read position, the loop range and count, gain and 3D placement. The mixer
// owns a fixed set of these and hands out handles to them.
#include <cstdint>

#include <glm/vec3.hpp>

namespace audio
{
class Sound;

class Voice
{
public:
    // Starts the sound from its first sample with the sound's own mode and a whole-sound loop range.
    void Start(Sound* pSound, uint32_t outputRate, bool bPaused);
    void Clear();

    // Adds the voice into interleaved stereo output; false once the sound has played out.
    bool MixInto(float* pOut, uint32_t frames);

    bool IsActive() const { return m_pSound != nullptr; }
    Sound* GetSound() const { return m_pSound; }
    uint32_t GetFrame() const { return m_uiFrame; }
    void SetFrame(uint32_t frame)
    {
        m_uiFrame = frame;
        m_uiRemainder = 0;
    }

    uint32_t m_uiGeneration = 0;
    uint32_t m_uiLoopStart = 0;
    uint32_t m_uiLoopEnd = 0;  // inclusive
    int32_t m_iLoopCount = 0;  // repeats left; -1 forever
    float m_fVolume = 1.0f;
    bool m_bPaused = false;
    bool m_b3D = false;
    glm::vec3 m_Position{0.0f};
    glm::vec3 m_Velocity{0.0f};
    float m_fGainLeft = 1.0f;
    float m_fGainRight = 1.0f;

private:
    template <uint32_t CHANNELS>
    bool MixFrames(float* pOut, uint32_t frames);

    Sound* m_pSound = nullptr;
    // The read position is the frame plus remainder / output rate: exact, so resampled sounds never
    // drift against their own clock.
    uint32_t m_uiFrame = 0;
    uint32_t m_uiRemainder = 0;
    uint32_t m_uiOutputRate = 1;
};
}

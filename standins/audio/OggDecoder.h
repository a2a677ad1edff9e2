#pragma once
// Decodes a whole Ogg Vorbis file into interleaved 16-bit PCM. Files are untrusted: sizes, channel
// counts, rates and the decoded length are all bounded before anything large is allocated.
#include <cstdint>
#include <string>
#include <vector>

#include "standins/audio/Result.h"

namespace audio
{
struct DecodedPcm
{
    std::vector<int16_t> m_vSamples;
    uint32_t m_uiChannelCount = 0;
    uint32_t m_uiSampleRate = 0;
};

class OggDecoder
{
public:
    static constexpr uint64_t MAX_FILE_BYTES = 64ull << 20;
    static constexpr uint32_t MAX_SECONDS = 30u * 60u;
    static constexpr uint32_t MIN_SAMPLE_RATE = 8000;
    static constexpr uint32_t MAX_SAMPLE_RATE = 192000;
    // Half an hour of 48 kHz stereo, whatever the rate a file declares: a small file of silent
    // packets that declares a high rate would otherwise decode to a gigabyte.
    static constexpr uint64_t MAX_DECODED_SAMPLES = 48000ull * 2 * MAX_SECONDS;

    // Samples of all channels together: half an hour at the file's rate, within the budget above.
    static uint64_t MaxDecodedSamples(uint32_t sampleRate, uint32_t channels);

    static Result DecodeFile(const std::string& path, DecodedPcm& out);
    static Result DecodeMemory(const uint8_t* pData, size_t size, DecodedPcm& out);
};
}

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

    static Result DecodeFile(const std::string& path, DecodedPcm& out);
    static Result DecodeMemory(const uint8_t* pData, size_t size, DecodedPcm& out);
};
}

/*
 * Loads a Vorbis file whole and decodes it in chunks to interleaved 16-bit samples. Limits apply
 * on the way to the file size, the stream's format and the number of decoded samples. The output
 * is written only at the very end, so a failed call leaves it as it was.
 */
#include "standins/audio/OggDecoder.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <new>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace audio
{
Result OggDecoder::DecodeFile(const std::string& path, DecodedPcm& out)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return RESULT_FILE_NOT_FOUND;
    const std::streamoff size = file.tellg();
    // Opening at the end makes tellg the file size; a failed tellg gives -1 and is refused along
    // with an empty file.
    if (size <= 0)
        return RESULT_FILE_BAD;
    if (static_cast<uint64_t>(size) > MAX_FILE_BYTES)
        return RESULT_TOO_LARGE;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return RESULT_FILE_BAD;
    return DecodeMemory(bytes.data(), bytes.size(), out);
}

uint64_t OggDecoder::MaxDecodedSamples(uint32_t sampleRate, uint32_t channels)
{
    // The lower of two ceilings applies: playing time at this rate, or the total number of
    // samples.
    return std::min(uint64_t(sampleRate) * MAX_SECONDS * channels, MAX_DECODED_SAMPLES);
}

Result OggDecoder::DecodeMemory(const uint8_t* pData, size_t size, DecodedPcm& out)
{
    // stb_vorbis takes the length as an int.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return RESULT_TOO_LARGE;
    int error = 0;
    stb_vorbis* pVorbis = stb_vorbis_open_memory(pData, static_cast<int>(size), &error, nullptr);
    if (!pVorbis)
        return RESULT_FILE_BAD;

    const stb_vorbis_info info = stb_vorbis_get_info(pVorbis);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate < MIN_SAMPLE_RATE ||
        info.sample_rate > MAX_SAMPLE_RATE)
    {
        stb_vorbis_close(pVorbis);
        return RESULT_FORMAT;
    }

    const uint32_t channels = static_cast<uint32_t>(info.channels);
    const uint64_t maxSamples = MaxDecodedSamples(info.sample_rate, channels);

    // The buffer grows with the samples actually decoded: the length the stream declares is only a
    // claim, and a few kilobytes of damaged file may claim half an hour.
    std::vector<int16_t> samples;
    constexpr int CHUNK_FRAMES = 4096;
    Result result = RESULT_OK;
    try
    {
        std::vector<int16_t> chunk(size_t(CHUNK_FRAMES) * channels);
        for (;;)
        {
            // Takes the buffer size in samples but returns frames per channel: in stereo, 8192
            // samples of room yield at most 4096 frames.
            const int frames = stb_vorbis_get_samples_short_interleaved(pVorbis, info.channels, chunk.data(),
                                                                         static_cast<int>(chunk.size()));
            if (frames <= 0)
                break;
            // Checked before appending, so the buffer never holds more than the limit.
            if (samples.size() + uint64_t(frames) * channels > maxSamples)
            {
                result = RESULT_TOO_LARGE;
                break;
            }
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + ptrdiff_t(frames) * channels);
        }
        // The sound keeps its buffer as long as it lives: without the room the growth left.
        samples.shrink_to_fit();
    }
    catch (const std::bad_alloc&)
    {
        // Caught here so that the decoder is still closed below.
        result = RESULT_OUT_OF_MEMORY;
    }
    stb_vorbis_close(pVorbis);
    if (result != RESULT_OK)
        return result;
    // The headers can be valid with no audio behind them.
    if (samples.empty())
        return RESULT_FILE_BAD;

    out.m_vSamples = std::move(samples);
    out.m_uiChannelCount = channels;
    out.m_uiSampleRate = info.sample_rate;
    return RESULT_OK;
}
}

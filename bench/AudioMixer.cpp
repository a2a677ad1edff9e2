// Mixing cost per voice: one 512-frame block (about 10.7 ms of output at 48 kHz) with N voices of
// looping mono and stereo sounds, 3D-placed, at the output rate and at a lower rate that needs
// resampling. The per-voice figure is the "per_voice" counter (seconds per voice per block).
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "standins/audio/Mixer.h"
#include "standins/audio/Sound.h"

namespace
{
constexpr uint32_t BLOCK_FRAMES = 512;

void MixVoices(benchmark::State& state)
{
    const uint32_t voices = static_cast<uint32_t>(state.range(0));
    const uint32_t channels = static_cast<uint32_t>(state.range(1));
    const uint32_t soundRate = static_cast<uint32_t>(state.range(2));
    audio::Mixer mixer(512, 48000);
    mixer.Set3DSettings(0.0f, 100.0f, 1.0f);

    std::vector<int16_t> samples(size_t(soundRate) * channels);
    for (size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<int16_t>(8000.0 * std::sin(double(index) * 0.05));
    audio::Sound* pSound = nullptr;
    mixer.CreateSoundFromPcm(samples, channels, soundRate, audio::MODE_LOOP_NORMAL | audio::MODE_3D, pSound);
    for (uint32_t voice = 0; voice < voices; ++voice)
    {
        audio::Channel channel;
        mixer.PlaySound(pSound, false, channel);
        mixer.Set3DAttributes(channel, glm::vec3(float(voice) * 10.0f, 0.0f, 200.0f), glm::vec3(0.0f));
        mixer.SetVolume(channel, 0.01f);
    }
    std::vector<float> out(size_t(BLOCK_FRAMES) * 2);
    for (auto _ : state)
    {
        mixer.Mix(out.data(), BLOCK_FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * voices * BLOCK_FRAMES);
    // Seconds per voice per block, printed with an SI prefix (n, u).
    state.counters["per_voice"] = benchmark::Counter(double(voices) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK(MixVoices)
    ->ArgNames({"voices", "channels", "rate"})
    ->ArgsProduct({{1, 32, 512}, {1, 2}, {48000, 22050}})
    ->Unit(benchmark::kMicrosecond);

#pragma once
// A sink that mixes only when asked, so tests can check output sample by sample.
#include <cstdint>
#include <vector>

#include "standins/audio/Sink.h"

namespace audio
{
class ManualSink final : public Sink
{
public:
    bool Start(Mixer& mixer) override;
    void Stop() override { m_pMixer = nullptr; }

    // Interleaved stereo frames; silence when not started.
    std::vector<float> Pull(uint32_t frames);

private:
    Mixer* m_pMixer = nullptr;
};
}

#pragma once
// The sink used when there is no sound device: mixes into nothing on its own thread, at the rate a
// device would, so that channels still start, play out and end in real time.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "standins/audio/Sink.h"

namespace audio
{
class SilentSink final : public Sink
{
public:
    ~SilentSink() override { Stop(); }

    bool Start(Mixer& mixer) override;
    void Stop() override;

private:
    void Run(Mixer* pMixer);

    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bStopping = false;
};
}

/*
 * Runs a thread that mixes in step with the steady clock and discards the samples. Stop sets a
 * flag under the mutex, wakes the thread and joins it, so no mixing happens after it returns.
 */
#include "standins/audio/SilentSink.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "standins/audio/Mixer.h"

namespace audio
{
bool SilentSink::Start(Mixer& mixer)
{
    Stop();
    m_bStopping = false;
    m_Thread = std::thread(&SilentSink::Run, this, &mixer);
    return true;
}

void SilentSink::Stop()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard lock(m_Mutex);
        m_bStopping = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void SilentSink::Run(Mixer* pMixer)
{
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t BLOCK_FRAMES = 1024;
    std::vector<float> scratch(size_t(BLOCK_FRAMES) * 2);
    const Clock::time_point start = Clock::now();
    uint64_t framesMixed = 0;

    std::unique_lock lock(m_Mutex);
    while (!m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_bStopping; }))
    {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Counted from the start rather than per wake, so late wakes and rounding do not add up:
        // 0.5 s at 48000 Hz makes 24000 frames due.
        const uint64_t due = static_cast<uint64_t>(elapsed * pMixer->GetSampleRate());
        while (framesMixed < due)
        {
            // Capped to the scratch size: 2500 due frames go out as 1024, 1024 and 452.
            const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - framesMixed, BLOCK_FRAMES));
            pMixer->Mix(scratch.data(), frames);
            framesMixed += frames;
        }
    }
}
}

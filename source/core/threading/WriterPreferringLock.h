#pragma once
// A shared/exclusive lock on which a waiting writer blocks new readers. The standard shared mutex on
// glibc prefers readers, so workers that re-take it shared pass after pass could keep a writer out
// forever.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class WriterPreferringLock
{
public:
    void LockShared();
    void UnlockShared();

    // Waits until no other writer holds the lock, then blocks new readers, then waits for the readers
    // inside to leave. While it waits for them it calls whileWaiting now and then, so that the caller
    // can ask long-running work inside a shared section to end.
    void LockExclusive(const std::function<void()>& whileWaiting = {});
    void UnlockExclusive();

    // Sleeps inside a shared section, waking early when a writer starts waiting.
    void SleepShared(std::chrono::milliseconds duration);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint32_t m_uiReaders = 0;
    uint32_t m_uiWritersWaiting = 0;
    bool m_bWriterActive = false;
};

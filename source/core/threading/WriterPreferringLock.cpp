/*
 * Builds a shared/exclusive lock from one mutex and one condition variable. Readers enter only
 * while no writer holds or awaits the lock; a writer claims it first, then waits for the readers
 * inside to leave.
 */
#include "core/threading/WriterPreferringLock.h"

void WriterPreferringLock::LockShared()
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this]() { return !m_bWriterActive && m_uiWritersWaiting == 0; });
    ++m_uiReaders;
}

void WriterPreferringLock::UnlockShared()
{
    std::lock_guard lock(m_Mutex);
    if (--m_uiReaders == 0)
        m_Changed.notify_all();
}

void WriterPreferringLock::LockExclusive(const std::function<void()>& whileWaiting)
{
    std::unique_lock lock(m_Mutex);
    ++m_uiWritersWaiting;
    m_Changed.notify_all();
    m_Changed.wait(lock, [this]() { return !m_bWriterActive; });
    m_bWriterActive = true;
    while (m_uiReaders > 0)
    {
        if (whileWaiting)
        {
            // The mutex is released for the callback because readers need it in UnlockShared to
            // leave.
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
        m_Changed.wait_for(lock, std::chrono::milliseconds(1), [this]() { return m_uiReaders == 0; });
    }
    // From here the active flag alone keeps new readers out.
    --m_uiWritersWaiting;
}

void WriterPreferringLock::UnlockExclusive()
{
    std::lock_guard lock(m_Mutex);
    m_bWriterActive = false;
    m_Changed.notify_all();
}

void WriterPreferringLock::SleepShared(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_Mutex);
    m_Changed.wait_for(lock, duration, [this]() { return m_uiWritersWaiting > 0; });
}

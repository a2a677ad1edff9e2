#pragma once
// One worker: its thread, the queue index it serves and the job it is running.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class Job;

class JobThread
{
public:
    explicit JobThread(int32_t queueIndex) : m_iQueueIndex(queueIndex) {}

    Job* GetCurrentJob();
    void SetCurrentJob(Job* pJob);
    // Hands the current job on (to the finished queue) and clears it in one step, so that whoever
    // sees no current job of a group also finds that group's job handed on.
    void FinishCurrentJob(const std::function<void(Job*)>& handOn);
    // Cancels the current job when it belongs to the group; the job cannot finish meanwhile. True
    // when the thread was running a job of that group.
    bool CancelCurrentJobOfGroup(int32_t groupId);
    void CancelCurrentJob();

    // Set by the worker as it leaves its loop.
    bool HasExited() const { return m_bExited.load(); }
    void MarkExited() { m_bExited.store(true); }

    int32_t GetQueueIndex() const { return m_iQueueIndex; }
    std::thread& GetThread() { return m_Thread; }

private:
    std::mutex m_Mutex;
    std::thread m_Thread;
    Job* m_pCurrentJob = nullptr;
    int32_t m_iQueueIndex;
    std::atomic<bool> m_bExited{false};
};

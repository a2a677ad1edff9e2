#pragma once
// One worker: its thread, the queue index it serves and the job it is running.
#include <cstdint>
#include <mutex>
#include <thread>

class Job;

class JobThread
{
public:
    explicit JobThread(int32_t queueIndex) : m_iQueueIndex(queueIndex) {}

    Job* GetCurrentJob();
    void SetCurrentJob(Job* pJob);
    // Cancels the current job when it belongs to the group; the job cannot finish meanwhile.
    void CancelCurrentJobOfGroup(int32_t groupId);
    void CancelCurrentJob();

    int32_t GetQueueIndex() const { return m_iQueueIndex; }
    std::thread& GetThread() { return m_Thread; }

private:
    std::mutex m_Mutex;
    std::thread m_Thread;
    Job* m_pCurrentJob = nullptr;
    int32_t m_iQueueIndex;
};

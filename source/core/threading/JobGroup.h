#pragma once
// One owner's background work: three lock-free queues, one per queue index. The group owns the jobs
// still in its queues.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include <concurrentqueue.h>

#include "core/threading/GenericJob.h"

class JobGroup
{
public:
    static constexpr int32_t kQueueCount = 3;

    JobGroup(JobManager* pManager, int32_t groupId);
    ~JobGroup();
    JobGroup(const JobGroup&) = delete;
    JobGroup& operator=(const JobGroup&) = delete;

    // Queues a generic job on queue 0. The pointer is only valid until the job's completion has run.
    template <typename T>
    GenericJob<T>* AddJob(std::function<T()> work, std::function<void(T)> completion)
    {
        auto* pJob = new GenericJob<T>(std::move(work), std::move(completion));
        pJob->m_iQueueIndex = 0;
        QueueJob(pJob);
        return pJob;
    }

    // Queues a job on the queue its index names, taking ownership; owner and group id are set here.
    void QueueJob(Job* pJob);
    bool TryTakeJob(int32_t queueIndex, Job*& outJob);

    int32_t GetGroupId() const { return m_iGroupId; }
    JobManager* GetManager() const { return m_pManager; }

    // A paused group keeps its queued jobs; workers take none of them until it is resumed.
    bool IsPaused() const { return m_bPaused.load(); }
    void SetPaused(bool bPaused) { m_bPaused.store(bPaused); }

private:
    std::array<moodycamel::ConcurrentQueue<Job*>, kQueueCount> m_Queues;
    JobManager* m_pManager;
    int32_t m_iGroupId;
    std::atomic<bool> m_bPaused{false};
};

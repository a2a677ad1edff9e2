#pragma once
// A fixed pool of worker threads serving per-owner job groups. Work runs on the workers; completions
// run on the main thread in ProcessFinishedJobs, once per frame.
#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <concurrentqueue.h>

#include "core/threading/JobGroup.h"
#include "core/threading/JobThread.h"
#include "core/threading/WriterPreferringLock.h"

class JobManager
{
public:
    // The wanted worker count is the hardware thread count minus one; 0 means unknown.
    explicit JobManager(uint32_t hardwareThreads = std::thread::hardware_concurrency());
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Queue indices served by the workers Start creates, in creation order: 1, 2, then 0 for the rest;
    // max(3, hardware threads - 1) workers in all.
    static std::vector<int32_t> GetWorkerQueueLayout(uint32_t hardwareThreads);

    void Start();
    void Stop();

    int32_t CreateJobGroup();
    // The active group with that id; null for paused, removed and unknown ids.
    JobGroup* GetJobGroup(int32_t groupId);
    void RemoveJobGroup(int32_t groupId);
    void PauseJobGroup(int32_t groupId);
    void ResumeJobGroup(int32_t groupId);
    bool IsJobGroupPaused(int32_t groupId);

    // Main thread only.
    void ProcessFinishedJobs();

    // Called by a worker when a job's work has returned.
    void PushFinishedJob(Job* pJob) { m_FinishedJobs.enqueue(pJob); }

    size_t GetWorkerCount() const { return m_uiWorkerCount; }
    const std::vector<JobThread*>& GetWorkers() const { return m_vThreads; }

private:
    friend class JobThread;
    void WorkerLoop(JobThread& thread);
    // Out of the active groups once no worker runs one of its jobs; null when it is not active.
    JobGroup* TakeActiveGroup(int32_t groupId);

    moodycamel::ConcurrentQueue<Job*> m_FinishedJobs;
    std::vector<JobThread*> m_vThreads;
    size_t m_uiWorkerCount = 0;
    int64_t m_iWantedWorkerCount;
    uint32_t m_uiIdleSleepMs = 10;
    std::atomic<bool> m_bStop{false};
    WriterPreferringLock m_Lock;
    int32_t m_iNextGroupId = 0;
    std::unordered_map<int32_t, JobGroup*> m_mActiveGroups;
    std::unordered_map<int32_t, JobGroup*> m_mPausedGroups;
};

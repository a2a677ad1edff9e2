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
    // Pausing returns at once: the group's running jobs are asked to end but not waited for (a world
    // covered by a menu must not wait for a file read). The completions of its jobs that finish while
    // it is paused wait for ResumeJobGroup, so that nothing the paused owner asked for acts on the
    // world stack above it.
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
    // Hands the held completions of the group (every group for -1) back to the finished queue.
    void ReleaseHeldJobs(int32_t groupId);

    moodycamel::ConcurrentQueue<Job*> m_FinishedJobs;
    std::vector<JobThread*> m_vThreads;
    size_t m_uiWorkerCount = 0;
    int64_t m_iWantedWorkerCount;
    uint32_t m_uiIdleSleepMs = 10;
    std::atomic<bool> m_bStop{false};
    WriterPreferringLock m_Lock;
    int32_t m_iNextGroupId = 0;
    // Paused groups stay in this map, marked paused: pausing and resuming never change it, so they
    // need no exclusive lock.
    std::unordered_map<int32_t, JobGroup*> m_mActiveGroups;
    // Finished jobs of paused groups, in the order they finished; main thread only.
    std::vector<Job*> m_vHeldJobs;
};

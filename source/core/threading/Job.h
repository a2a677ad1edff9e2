#pragma once
// A unit of background work: executed on a worker, finished on the main thread, then deleted by the
// job manager.
#include <atomic>
#include <cstdint>

class JobManager;

class Job
{
public:
    virtual ~Job() = default;
    virtual void Execute() = 0;
    virtual void OnFinished() = 0;
    // Asks a running job to end early; long-running jobs poll for it.
    virtual void Cancel() {}

    JobManager* m_pOwner = nullptr;
    int32_t m_iQueueIndex = 0;
    int32_t m_iGroupId = -1;
    std::atomic<bool> m_bPending{true};
};

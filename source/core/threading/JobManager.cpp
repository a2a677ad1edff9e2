#include "core/threading/JobManager.h"

#include <chrono>
#include <thread>

#include "standins/profiler/Profiler.h"

JobManager::JobManager(uint32_t hardwareThreads) : m_iWantedWorkerCount(static_cast<int64_t>(hardwareThreads) - 1) {}

JobManager::~JobManager()
{
    if (!m_vThreads.empty())
        Stop();
    for (auto& [groupId, pGroup] : m_mActiveGroups)
        delete pGroup;
    Job* pJob = nullptr;
    while (m_FinishedJobs.try_dequeue(pJob))
        delete pJob;
    for (Job* pHeld : m_vHeldJobs)
        delete pHeld;
}

std::vector<int32_t> JobManager::GetWorkerQueueLayout(uint32_t hardwareThreads)
{
    // The first worker holds the long-running jobs (queue 1), the second the file reads (queue 2), so
    // that neither starves the general queue.
    std::vector<int32_t> layout{1, 2, 0};
    const int64_t wanted = static_cast<int64_t>(hardwareThreads) - 1;
    for (int64_t extra = 0; extra < wanted - 3; ++extra)
        layout.push_back(0);
    return layout;
}

void JobManager::Start()
{
    m_bStop.exchange(false);
    for (int32_t queueIndex : GetWorkerQueueLayout(static_cast<uint32_t>(m_iWantedWorkerCount + 1)))
    {
        auto* pThread = new JobThread(queueIndex);
        m_vThreads.push_back(pThread);
        ++m_uiWorkerCount;
        pThread->GetThread() = std::thread([this, pThread]() { WorkerLoop(*pThread); });
    }
}

void JobManager::WorkerLoop(JobThread& thread)
{
    KM_PROFILE_THREAD("JobThread");
    while (!m_bStop.load())
    {
        // The lock covers only the look for a job: work runs outside it, so that creating, removing
        // or pausing a group never waits for a long job (a file read) of another group.
        Job* pJob = nullptr;
        m_Lock.LockShared();
        for (auto& [groupId, pGroup] : m_mActiveGroups)
        {
            if (pGroup->IsPaused() || !pGroup->TryTakeJob(thread.GetQueueIndex(), pJob))
                continue;
            thread.SetCurrentJob(pJob);
            pJob->m_bPending.store(false);
            break;
        }
        if (!pJob)
            m_Lock.SleepShared(std::chrono::milliseconds(m_uiIdleSleepMs));
        m_Lock.UnlockShared();
        if (!pJob)
            continue;
        pJob->Execute();
        thread.FinishCurrentJob([this](Job* pFinished) { m_FinishedJobs.enqueue(pFinished); });
    }
    thread.MarkExited();
}

void JobManager::Stop()
{
    m_bStop.exchange(true);
    // A worker ends its loop once its current job has returned; a long-running job returns only when
    // cancelled, and a worker may take one after the first cancellation.
    for (JobThread* pThread : m_vThreads)
    {
        while (!pThread->HasExited())
        {
            pThread->CancelCurrentJob();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pThread->GetThread().join();
        delete pThread;
        --m_uiWorkerCount;
    }
    m_vThreads.clear();

    m_Lock.LockExclusive();
    for (auto& [groupId, pGroup] : m_mActiveGroups)
        delete pGroup;
    m_mActiveGroups.clear();
    m_Lock.UnlockExclusive();
    ReleaseHeldJobs(-1);
    ProcessFinishedJobs();
}

int32_t JobManager::CreateJobGroup()
{
    m_Lock.LockExclusive();
    const int32_t groupId = m_iNextGroupId++;
    m_mActiveGroups.emplace(groupId, new JobGroup(this, groupId));
    m_Lock.UnlockExclusive();
    return groupId;
}

JobGroup* JobManager::GetJobGroup(int32_t groupId)
{
    // Only the main thread changes the map, inside the exclusive section; jobs read it from their
    // work, which runs outside the workers' shared sections.
    m_Lock.LockShared();
    auto found = m_mActiveGroups.find(groupId);
    JobGroup* pGroup = found == m_mActiveGroups.end() || found->second->IsPaused() ? nullptr : found->second;
    m_Lock.UnlockShared();
    return pGroup;
}

void JobManager::RemoveJobGroup(int32_t groupId)
{
    auto found = m_mActiveGroups.find(groupId);
    if (found == m_mActiveGroups.end())
        return;
    m_Lock.LockExclusive();
    JobGroup* pGroup = found->second;
    m_mActiveGroups.erase(found);
    m_Lock.UnlockExclusive();
    // No worker takes a job of the group now; those already taken may use the owner that is about to
    // go, so they are waited for, and cancelled for as long as they run (a long-running job returns
    // only when cancelled).
    for (JobThread* pThread : m_vThreads)
        while (pThread->CancelCurrentJobOfGroup(groupId))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delete pGroup;
    // Completions run outside the lock: they may create or remove groups themselves. Those held while
    // the group was paused run now, as they would have before its pause.
    ReleaseHeldJobs(groupId);
    ProcessFinishedJobs();
}

void JobManager::PauseJobGroup(int32_t groupId)
{
    auto found = m_mActiveGroups.find(groupId);
    if (found == m_mActiveGroups.end() || found->second->IsPaused())
        return;
    found->second->SetPaused(true);
    for (JobThread* pThread : m_vThreads)
        pThread->CancelCurrentJobOfGroup(groupId);
}

void JobManager::ResumeJobGroup(int32_t groupId)
{
    auto found = m_mActiveGroups.find(groupId);
    if (found == m_mActiveGroups.end() || !found->second->IsPaused())
        return;
    found->second->SetPaused(false);
    ReleaseHeldJobs(groupId);
}

bool JobManager::IsJobGroupPaused(int32_t groupId)
{
    auto found = m_mActiveGroups.find(groupId);
    return found != m_mActiveGroups.end() && found->second->IsPaused();
}

void JobManager::ReleaseHeldJobs(int32_t groupId)
{
    std::erase_if(m_vHeldJobs, [this, groupId](Job* pJob) {
        if (groupId != -1 && pJob->m_iGroupId != groupId)
            return false;
        m_FinishedJobs.enqueue(pJob);
        return true;
    });
}

void JobManager::ProcessFinishedJobs()
{
    Job* pJob = nullptr;
    while (m_FinishedJobs.try_dequeue(pJob))
    {
        if (IsJobGroupPaused(pJob->m_iGroupId))
        {
            m_vHeldJobs.push_back(pJob);
            continue;
        }
        pJob->OnFinished();
        delete pJob;
    }
}

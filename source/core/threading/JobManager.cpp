#include "core/threading/JobManager.h"

#include "standins/profiler/Profiler.h"

JobManager::JobManager(uint32_t hardwareThreads) : m_iWantedWorkerCount(static_cast<int64_t>(hardwareThreads) - 1) {}

JobManager::~JobManager()
{
    if (!m_vThreads.empty())
        Stop();
    for (auto& [groupId, pGroup] : m_mActiveGroups)
        delete pGroup;
    for (auto& [groupId, pGroup] : m_mPausedGroups)
        delete pGroup;
    Job* pJob = nullptr;
    while (m_FinishedJobs.try_dequeue(pJob))
        delete pJob;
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
        m_Lock.LockShared();
        bool bFoundJob = false;
        for (auto& [groupId, pGroup] : m_mActiveGroups)
        {
            Job* pJob = nullptr;
            if (!pGroup->TryTakeJob(thread.GetQueueIndex(), pJob))
                continue;
            thread.SetCurrentJob(pJob);
            pJob->m_bPending.store(false);
            pJob->Execute();
            thread.SetCurrentJob(nullptr);
            m_FinishedJobs.enqueue(pJob);
            bFoundJob = true;
            break;
        }
        if (!bFoundJob)
            m_Lock.SleepShared(std::chrono::milliseconds(m_uiIdleSleepMs));
        m_Lock.UnlockShared();
    }
}

void JobManager::Stop()
{
    m_bStop.exchange(true);
    m_Lock.LockExclusive([this]() {
        for (JobThread* pThread : m_vThreads)
            pThread->CancelCurrentJob();
    });
    for (auto& [groupId, pGroup] : m_mActiveGroups)
        delete pGroup;
    m_mActiveGroups.clear();
    m_Lock.UnlockExclusive();

    for (JobThread* pThread : m_vThreads)
    {
        pThread->GetThread().join();
        delete pThread;
        --m_uiWorkerCount;
    }
    m_vThreads.clear();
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
    // Workers only read the map inside their shared section and only the main thread changes it, so
    // the main thread and jobs (inside their section) read it without taking the lock again.
    auto found = m_mActiveGroups.find(groupId);
    return found == m_mActiveGroups.end() ? nullptr : found->second;
}

JobGroup* JobManager::TakeActiveGroup(int32_t groupId)
{
    auto found = m_mActiveGroups.find(groupId);
    if (found == m_mActiveGroups.end())
        return nullptr;
    // The group's jobs are cancelled again for as long as workers are inside their pass: a worker
    // may take one of them after the first cancellation, and a long-running job would otherwise keep
    // the lock from ever being granted.
    m_Lock.LockExclusive([this, groupId]() {
        for (JobThread* pThread : m_vThreads)
            pThread->CancelCurrentJobOfGroup(groupId);
    });
    JobGroup* pGroup = found->second;
    m_mActiveGroups.erase(found);
    m_Lock.UnlockExclusive();
    return pGroup;
}

void JobManager::RemoveJobGroup(int32_t groupId)
{
    JobGroup* pGroup = TakeActiveGroup(groupId);
    if (!pGroup)
        return;
    delete pGroup;
    // Completions run outside the lock: they may create or remove groups themselves.
    ProcessFinishedJobs();
}

void JobManager::PauseJobGroup(int32_t groupId)
{
    // Only the main thread reads or changes the paused groups, so they need no lock.
    JobGroup* pGroup = TakeActiveGroup(groupId);
    if (!pGroup)
        return;
    m_mPausedGroups.emplace(groupId, pGroup);
    ProcessFinishedJobs();
}

void JobManager::ResumeJobGroup(int32_t groupId)
{
    auto found = m_mPausedGroups.find(groupId);
    if (found == m_mPausedGroups.end())
        return;
    m_Lock.LockExclusive();
    m_mActiveGroups.emplace(groupId, found->second);
    m_mPausedGroups.erase(found);
    m_Lock.UnlockExclusive();
}

bool JobManager::IsJobGroupPaused(int32_t groupId) { return m_mPausedGroups.count(groupId) != 0; }

void JobManager::ProcessFinishedJobs()
{
    Job* pJob = nullptr;
    while (m_FinishedJobs.try_dequeue(pJob))
    {
        pJob->OnFinished();
        delete pJob;
    }
}

/*
 * Keeps one worker's current job behind a mutex: the worker sets and clears it while another
 * thread may cancel it.
 */
#include "core/threading/JobThread.h"

#include "core/threading/Job.h"

Job* JobThread::GetCurrentJob()
{
    std::lock_guard lock(m_Mutex);
    return m_pCurrentJob;
}

void JobThread::SetCurrentJob(Job* pJob)
{
    std::lock_guard lock(m_Mutex);
    m_pCurrentJob = pJob;
}

void JobThread::FinishCurrentJob(const std::function<void(Job*)>& handOn)
{
    std::lock_guard lock(m_Mutex);
    handOn(m_pCurrentJob);
    m_pCurrentJob = nullptr;
}

bool JobThread::CancelCurrentJobOfGroup(int32_t groupId)
{
    std::lock_guard lock(m_Mutex);
    if (!m_pCurrentJob || m_pCurrentJob->m_iGroupId != groupId)
        return false;
    // Cancelling under the mutex holds up the worker's clearing call, so the job cannot be handed
    // on and deleted meanwhile.
    m_pCurrentJob->Cancel();
    return true;
}

void JobThread::CancelCurrentJob()
{
    std::lock_guard lock(m_Mutex);
    if (m_pCurrentJob)
        m_pCurrentJob->Cancel();
}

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

void JobThread::CancelCurrentJobOfGroup(int32_t groupId)
{
    std::lock_guard lock(m_Mutex);
    if (m_pCurrentJob && m_pCurrentJob->m_iGroupId == groupId)
        m_pCurrentJob->Cancel();
}

void JobThread::CancelCurrentJob()
{
    std::lock_guard lock(m_Mutex);
    if (m_pCurrentJob)
        m_pCurrentJob->Cancel();
}

/*
 * Keeps raw job pointers in a fixed set of queues: a queued job belongs to the group until
 * TryTakeJob passes it to the caller, and the destructor deletes the rest.
 */
#include "core/threading/JobGroup.h"

JobGroup::JobGroup(JobManager* pManager, int32_t groupId) : m_pManager(pManager), m_iGroupId(groupId) {}

JobGroup::~JobGroup()
{
    // Jobs still queued are deleted unrun and without their completion.
    for (auto& queue : m_Queues)
    {
        Job* pJob = nullptr;
        while (queue.try_dequeue(pJob))
            delete pJob;
    }
}

void JobGroup::QueueJob(Job* pJob)
{
    // All fields are set before enqueue, since a consumer may take the job immediately.
    pJob->m_pOwner = m_pManager;
    pJob->m_iGroupId = m_iGroupId;
    if (pJob->m_iQueueIndex < 0 || pJob->m_iQueueIndex >= kQueueCount)
        pJob->m_iQueueIndex = 0;
    m_Queues[static_cast<size_t>(pJob->m_iQueueIndex)].enqueue(pJob);
}

bool JobGroup::TryTakeJob(int32_t queueIndex, Job*& outJob)
{
    if (queueIndex < 0 || queueIndex >= kQueueCount)
        return false;
    return m_Queues[static_cast<size_t>(queueIndex)].try_dequeue(outJob);
}

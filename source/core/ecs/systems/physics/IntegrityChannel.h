#pragma once
// What the physics system and its integrity jobs exchange. The channel belongs to the physics system
// and outlives each job, so that requests waiting when a world pauses are checked by the job its
// resume starts.
//
// Requests and results are single-producer single-consumer queues: the main thread alone produces
// requests and consumes results, the job's worker alone the reverse. Each list carries the grid
// origin its keys were taken at, so that a result is only applied to the cells it named even when
// the window has moved since.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <readerwriterqueue.h>

struct IntegrityKeyList
{
    glm::vec3 m_vOrigin{0.0f};
    std::vector<uint64_t> m_vKeys;
};

struct IntegrityChannel
{
    moodycamel::ReaderWriterQueue<IntegrityKeyList> m_Requests;
    moodycamel::ReaderWriterQueue<IntegrityKeyList> m_Results;
    // Keys of a request a stopped job had not reached yet. Only a job touches it; the job group
    // hands it from one job to the next (a paused group waits for its running job before a resumed
    // one can start the next).
    IntegrityKeyList m_Unfinished;
};

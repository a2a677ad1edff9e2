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

// The queue hands its elements over with standalone fences, which ThreadSanitizer cannot see. The
// queue offers annotations for that case but only switches them on for compilers with
// __has_feature; under g++ they are switched on here.
#if defined(__SANITIZE_THREAD__) && !defined(AE_TSAN_ANNOTATE_RELEASE)
namespace km_tsan
{
inline int g_iQueueHandOver;
}
extern "C" void AnnotateHappensBefore(const char*, int, void*);
extern "C" void AnnotateHappensAfter(const char*, int, void*);
#define AE_TSAN_ANNOTATE_RELEASE() AnnotateHappensBefore(__FILE__, __LINE__, &::km_tsan::g_iQueueHandOver)
#define AE_TSAN_ANNOTATE_ACQUIRE() AnnotateHappensAfter(__FILE__, __LINE__, &::km_tsan::g_iQueueHandOver)
#endif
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

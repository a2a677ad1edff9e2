/*
 * Answers counter and frequency queries through one atomic pointer to a source, which is the
 * monotonic clock until another is installed. Count and frequency come from separate calls, so
 * both must be read from the same source to give a meaningful time.
 */
#include "standins/win32/PerformanceCounter.h"

#include <atomic>
#include <ctime>

namespace win32
{
namespace
{
MonotonicCounterSource g_MonotonicSource;
std::atomic<PerformanceCounterSource*> g_pSource{&g_MonotonicSource};
} // namespace

bool MonotonicCounterSource::QueryCounter(int64_t& outCount)
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    // Seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2'000'000'005.
    outCount = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    return true;
}

bool MonotonicCounterSource::QueryFrequency(int64_t& outFrequency)
{
    outFrequency = 1'000'000'000;
    return true;
}

bool ManualCounterSource::QueryCounter(int64_t& outCount)
{
    // A failing query leaves the output untouched.
    if (m_bFailing)
        return false;
    outCount = m_iCount;
    return true;
}

bool ManualCounterSource::QueryFrequency(int64_t& outFrequency)
{
    if (m_bFailing)
        return false;
    outFrequency = m_iFrequency;
    return true;
}

void SetPerformanceCounterSource(PerformanceCounterSource* pSource)
{
    g_pSource.store(pSource ? pSource : &g_MonotonicSource);
}

bool QueryPerformanceCounter(int64_t& outCount) { return g_pSource.load()->QueryCounter(outCount); }

bool QueryPerformanceFrequency(int64_t& outFrequency) { return g_pSource.load()->QueryFrequency(outFrequency); }
} // namespace win32

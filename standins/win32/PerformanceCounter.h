#pragma once
// The performance counter: a monotonic count and its frequency in counts per second.
// Tests replace the source with a manual one so that timing code can be driven count by count.
#include <cstdint>

namespace win32
{
class PerformanceCounterSource
{
public:
    virtual ~PerformanceCounterSource() = default;
    virtual bool QueryCounter(int64_t& outCount) = 0;
    virtual bool QueryFrequency(int64_t& outFrequency) = 0;
};

// CLOCK_MONOTONIC in nanoseconds.
class MonotonicCounterSource final : public PerformanceCounterSource
{
public:
    bool QueryCounter(int64_t& outCount) override;
    bool QueryFrequency(int64_t& outFrequency) override;
};

// A counter that only moves when told to; its frequency is chosen at construction.
class ManualCounterSource final : public PerformanceCounterSource
{
public:
    explicit ManualCounterSource(int64_t frequency = 10'000'000) : m_iFrequency(frequency) {}

    bool QueryCounter(int64_t& outCount) override;
    bool QueryFrequency(int64_t& outFrequency) override;

    void Advance(int64_t counts) { m_iCount += counts; }
    void SetFailing(bool bFailing) { m_bFailing = bFailing; }

private:
    int64_t m_iFrequency;
    int64_t m_iCount = 0;
    bool m_bFailing = false;
};

// Null restores the monotonic clock. The source must outlive every reader.
void SetPerformanceCounterSource(PerformanceCounterSource* pSource);

bool QueryPerformanceCounter(int64_t& outCount);
bool QueryPerformanceFrequency(int64_t& outFrequency);
} // namespace win32

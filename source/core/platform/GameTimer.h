#pragma once
// Paces the program in one of two modes: variable (frames run once a minimum period has accumulated)
// and fixed (steps of a set length, all due steps consumed by a single callback).
#include <cstdint>
#include <functional>

struct TimeOfDay
{
    uint8_t m_uiHour = 0;
    uint8_t m_uiMinute = 0;
    uint8_t m_uiSecond = 0;
};

class GameTimer
{
public:
    virtual ~GameTimer() = default;
    virtual uint64_t GetTicksPerSecond() const { return 1'000'000'000; }
    virtual const TimeOfDay& GetLocalTime() = 0;
    // The wall clock's local time of day, read now.
    static TimeOfDay ReadWallClock();
    virtual void ResetElapsedTime();
    virtual void Tick(const std::function<void()>& callback) = 0;

    double GetElapsedSeconds() const { return TicksToSeconds(m_uiElapsedTicks); }
    double TicksToSeconds(uint64_t ticks) const
    {
        return static_cast<double>(ticks) / static_cast<double>(GetTicksPerSecond());
    }

    // The platform configures the timers from the settings; durations in seconds are truncated to ticks.
    void SetMinimumFrameTicks(uint64_t ticks) { m_uiMinimumFrameTicks = ticks; }
    void SetFixedTimeStep(bool bFixed, uint64_t targetStepTicks);

    uint64_t GetElapsedTicks() const { return m_uiElapsedTicks; }
    uint64_t GetTotalTicks() const { return m_uiTotalTicks; }
    uint64_t GetLeftOverTicks() const { return m_uiLeftOverTicks; }
    uint64_t GetMinimumFrameTicks() const { return m_uiMinimumFrameTicks; }
    uint64_t GetTargetStepTicks() const { return m_uiTargetStepTicks; }
    uint32_t GetFrameCount() const { return m_uiFrameCount; }
    uint32_t GetFramesPerSecond() const { return m_uiFramesPerSecond; }
    bool IsFixedTimeStep() const { return m_bFixedTimeStep; }

protected:
    uint64_t m_uiElapsedTicks = 0;
    uint64_t m_uiTotalTicks = 0;
    uint64_t m_uiLeftOverTicks = 0;
    uint64_t m_uiMinimumFrameTicks = 200'000'000'000ull;
    uint32_t m_uiFrameCount = 0;
    uint32_t m_uiFramesPerSecond = 0;
    uint32_t m_uiFramesThisSecond = 0;
    bool m_bFixedTimeStep = false;
    uint64_t m_uiTargetStepTicks = 60'000'000'000ull;
    TimeOfDay m_TimeOfDay;
    bool m_bTimeStale = true;
};

// Seconds from the settings to timer ticks. Values that are not positive and finite would make the
// timer run a frame on every call (0) or never (huge): they fall back to the given default.
uint64_t SecondsToTicks(double seconds, double fallbackSeconds, uint64_t ticksPerSecond);
// The minimum frame period from "FrameLimit": as above, except that 0 is a choice (frames as fast as
// the loop runs, no pacing wait) and gives 0 ticks.
uint64_t FrameLimitToTicks(double seconds, double fallbackSeconds, uint64_t ticksPerSecond);

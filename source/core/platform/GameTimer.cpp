/*
 * Holds the timer parts that do not depend on a platform counter: the wall clock, the pacing mode
 * and the conversion of settings to ticks. The converted values feed the periods that a derived
 * timer's Tick compares its gathered time with.
 */
#include "core/platform/GameTimer.h"

#include <cmath>
#include <ctime>

TimeOfDay GameTimer::ReadWallClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min), static_cast<uint8_t>(local.tm_sec)};
}

void GameTimer::ResetElapsedTime()
{
    // Time gathered towards the next frame is dropped; the total and the frame count go on.
    m_uiLeftOverTicks = 0;
    m_uiFramesPerSecond = 0;
    m_uiFramesThisSecond = 0;
}

void GameTimer::SetFixedTimeStep(bool bFixed, uint64_t targetStepTicks)
{
    m_bFixedTimeStep = bFixed;
    m_uiTargetStepTicks = targetStepTicks;
}

uint64_t SecondsToTicks(double seconds, double fallbackSeconds, uint64_t ticksPerSecond)
{
    // One hour bounds the wait for a frame: anything longer is a broken settings file, not a choice.
    constexpr double kLongestPeriodSeconds = 3600.0;
    if (!std::isfinite(seconds) || seconds <= 0.0 || seconds > kLongestPeriodSeconds)
        seconds = fallbackSeconds;
    const auto ticks = static_cast<uint64_t>(static_cast<double>(ticksPerSecond) * seconds);
    // A tiny period truncates to 0 ticks, and a fixed step of 0 would keep the timer's step loop
    // from ever ending.
    return ticks > 0 ? ticks : 1;
}

uint64_t FrameLimitToTicks(double seconds, double fallbackSeconds, uint64_t ticksPerSecond)
{
    return seconds == 0.0 ? 0 : SecondsToTicks(seconds, fallbackSeconds, ticksPerSecond);
}

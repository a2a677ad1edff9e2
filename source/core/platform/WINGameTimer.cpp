/*
 * Turns the differences of the performance counter into ticks and runs the callback at most once
 * per Tick. Time gathers in the left-over ticks until a step or a minimum period is full, and the
 * elapsed, total and frame values are updated before the callback so that it reads the current
 * ones. A separate count of raw counter units drives the frames per second.
 */
#include "core/platform/WINGameTimer.h"

#include <stdexcept>

#include "standins/win32/PerformanceCounter.h"

WINGameTimer::WINGameTimer()
{
    if (!win32::QueryPerformanceFrequency(m_iFrequency) || m_iFrequency <= 0)
        throw std::runtime_error("QueryPerformanceFrequency");
    if (!win32::QueryPerformanceCounter(m_iLastCounter))
        throw std::runtime_error("QueryPerformanceCounter");
    m_uiMaxDelta = static_cast<uint64_t>(m_iFrequency / 10);
}

const TimeOfDay& WINGameTimer::GetLocalTime()
{
    // The wall clock is read on the first request after a Tick; later requests get the same time.
    if (m_bTimeStale)
    {
        m_TimeOfDay = ReadWallClock();
        m_bTimeStale = false;
    }
    return m_TimeOfDay;
}

void WINGameTimer::Tick(const std::function<void()>& callback)
{
    m_bTimeStale = true;

    int64_t counter = 0;
    if (!win32::QueryPerformanceCounter(counter))
        throw std::runtime_error("QueryPerformanceCounter");

    uint64_t delta = static_cast<uint64_t>(counter - m_iLastCounter);
    // The uncut delta is added here, so the frame rate is measured in real time even across a
    // stall.
    m_uiSecondCounter += delta;
    m_iLastCounter = counter;

    const uint32_t lastFrameCount = m_uiFrameCount;

    // A stall (a dragged window, a debugger break, a long load) counts as 0.1 s: time is lost, not
    // caught up.
    if (delta > m_uiMaxDelta)
        delta = m_uiMaxDelta;

    const uint64_t ticksPerSecond = GetTicksPerSecond();
    // Multiplying first keeps the fraction of a second, and the cap on delta keeps the product
    // small: at 10 MHz it is at most 1000000000 * 1000000, well within 64 bits.
    uint64_t ticks = ticksPerSecond * delta / static_cast<uint64_t>(m_iFrequency);

    if (m_bFixedTimeStep)
    {
        // Within 0.25 ms of one step counts as exactly one step, so a steady display rate close to
        // the step yields one step per frame despite counter jitter.
        const uint64_t difference = ticks > m_uiTargetStepTicks ? ticks - m_uiTargetStepTicks : m_uiTargetStepTicks - ticks;
        if (difference < ticksPerSecond / 4000)
            ticks = m_uiTargetStepTicks;

        m_uiLeftOverTicks += ticks;
        if (m_uiLeftOverTicks >= m_uiTargetStepTicks)
        {
            // With a step of 16666666 ticks, 50000000 gathered ticks make three steps and leave 2.
            // The total and the frame count advance by all three, while the elapsed time stays one
            // step, so the callback has to take the number of due steps from the frame count.
            while (m_uiLeftOverTicks >= m_uiTargetStepTicks)
            {
                m_uiTotalTicks += m_uiTargetStepTicks;
                m_uiLeftOverTicks -= m_uiTargetStepTicks;
                ++m_uiFrameCount;
            }
            m_uiElapsedTicks = m_uiTargetStepTicks;
            callback();
        }
    }
    else
    {
        m_uiLeftOverTicks += ticks;
        if (m_uiLeftOverTicks >= m_uiMinimumFrameTicks)
        {
            m_uiTotalTicks += m_uiLeftOverTicks;
            // The frame receives all the gathered time, not just the minimum period, so nothing is
            // carried over.
            m_uiElapsedTicks = m_uiLeftOverTicks;
            m_uiFrameCount = lastFrameCount + 1;
            m_uiLeftOverTicks = 0;
            callback();
        }
    }

    // Counts calls that ran the callback, so three fixed steps in one call add one.
    if (m_uiFrameCount != lastFrameCount)
        ++m_uiFramesThisSecond;

    if (m_uiSecondCounter >= static_cast<uint64_t>(m_iFrequency))
    {
        m_uiFramesPerSecond = m_uiFramesThisSecond;
        // The part beyond the full second counts towards the next one: 10400000 units at 10 MHz
        // leave 400000.
        m_uiSecondCounter %= static_cast<uint64_t>(m_iFrequency);
        m_uiFramesThisSecond = 0;
    }
}

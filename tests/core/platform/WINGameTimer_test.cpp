/*
 * Drives the game timer with a counter moved by hand, so that each tick count can be predicted
 * exactly. TickAfter advances the counter, ticks once and reports whether the callback ran; tests
 * then read steps, elapsed time and leftover. Fixed steps, variable frames with a minimum length,
 * resets, counter failures and the conversion from seconds are covered.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/platform/WINGameTimer.h"
#include "standins/win32/PerformanceCounter.h"

namespace
{
// The counter runs at the timer's own rate, so counts and ticks are the same numbers.
class WINGameTimerTest : public ::testing::Test
{
protected:
    // The source has to be in place before a test builds its timer, because the constructor
    // already queries it. TearDown removes it so that no pointer to this fixture's counter
    // remains.
    void SetUp() override { win32::SetPerformanceCounterSource(&m_Counter); }
    void TearDown() override { win32::SetPerformanceCounterSource(nullptr); }

    // Advances the counter and ticks once; returns how often the callback ran.
    int TickAfter(WINGameTimer& timer, int64_t ticks)
    {
        m_Counter.Advance(ticks);
        int calls = 0;
        timer.Tick([&calls]() { ++calls; });
        return calls;
    }

    win32::ManualCounterSource m_Counter{10'000'000};
};

// A sixtieth of a second at ten million ticks per second, rounded down.
constexpr uint64_t kStep = 166'666;
} // namespace

// The snapping range of 0.25 ms is 2,500 ticks. 167,000 is only 334 over a step and leaves
// nothing; 170,000 is 3,334 over and keeps that rest. 433,332 minus two steps leaves 100,000, and
// 100,000 alone is less than a step and is saved.
TEST_F(WINGameTimerTest, FixedStepSnapsNearStepsAndKeepsTheRest)
{
    struct Case
    {
        int64_t delta;
        uint32_t steps;
        uint64_t leftOver;
    };
    // Within 0.25 ms of one step counts as exactly one; 2.6 steps consume two.
    for (const Case& testCase : {Case{167'000, 1, 0}, Case{170'000, 1, 3'334}, Case{433'332, 2, 100'000}, Case{100'000, 0, 100'000}})
    {
        // A new timer for each case keeps the rest of one case out of the next.
        WINGameTimer timer;
        timer.SetFixedTimeStep(true, kStep);
        const int calls = TickAfter(timer, testCase.delta);
        // The callback runs once per Tick however many steps were consumed, while the frame count
        // grows by the number of steps.
        EXPECT_EQ(calls, testCase.steps > 0 ? 1 : 0) << testCase.delta;
        EXPECT_EQ(timer.GetFrameCount(), testCase.steps) << testCase.delta;
        EXPECT_EQ(timer.GetLeftOverTicks(), testCase.leftOver) << testCase.delta;
        if (testCase.steps > 0)
        {
            EXPECT_EQ(timer.GetElapsedTicks(), kStep);
        }
    }
}

TEST_F(WINGameTimerTest, AStallCountsAsATenthOfASecond)
{
    WINGameTimer frameTimer;
    frameTimer.SetMinimumFrameTicks(50'000);
    // Two seconds of counter time are cut to 0.1 s.
    EXPECT_EQ(TickAfter(frameTimer, 20'000'000), 1);
    EXPECT_DOUBLE_EQ(frameTimer.GetElapsedSeconds(), 0.1);

    WINGameTimer fixedTimer;
    fixedTimer.SetFixedTimeStep(true, kStep);
    EXPECT_EQ(TickAfter(fixedTimer, 20'000'000), 1);
    // The capped 1,000,000 ticks hold six steps of 166,666, together 999,996. Uncapped, two
    // seconds would have given about 120 steps.
    EXPECT_EQ(fixedTimer.GetFrameCount(), 6u);
}

TEST_F(WINGameTimerTest, VariableModeWaitsForTheMinimumAndDropsTheExcess)
{
    WINGameTimer timer;
    timer.SetMinimumFrameTicks(50'000);
    // Short ticks add up: four make 40,000 and run nothing, and the fifth reaches the minimum of
    // 50,000 exactly, which is enough.
    for (int tick = 1; tick <= 4; ++tick)
        EXPECT_EQ(TickAfter(timer, 10'000), 0) << tick;
    EXPECT_EQ(TickAfter(timer, 10'000), 1);
    EXPECT_EQ(timer.GetElapsedTicks(), 50'000u);
    EXPECT_EQ(timer.GetLeftOverTicks(), 0u);
    EXPECT_EQ(timer.GetFrameCount(), 1u);
}

TEST_F(WINGameTimerTest, ResetKeepsTheLastCounterReading)
{
    WINGameTimer timer;
    timer.SetMinimumFrameTicks(50'000);
    EXPECT_EQ(TickAfter(timer, 30'000), 0);
    // The reset throws away the 30,000 ticks saved so far.
    timer.ResetElapsedTime();
    EXPECT_EQ(timer.GetLeftOverTicks(), 0u);
    // The time since the previous counter read still counts after the reset.
    m_Counter.Advance(40'000);
    timer.ResetElapsedTime();
    // The reset does not read the counter, so this tick measures 40,000 + 10,000 = 50,000 since
    // the last reading and just reaches the minimum.
    EXPECT_EQ(TickAfter(timer, 10'000), 1);
    EXPECT_EQ(timer.GetElapsedTicks(), 50'000u);
}

TEST_F(WINGameTimerTest, FramesPerSecondCountsTicksWithAFramePerSecondOfCounterTime)
{
    WINGameTimer timer;
    timer.SetMinimumFrameTicks(50'000);
    // 200 frames of 50,000 ticks fill exactly one second of counter time, which is when the rate
    // is updated.
    for (int frame = 0; frame < 200; ++frame)
        TickAfter(timer, 50'000);
    EXPECT_EQ(timer.GetFramesPerSecond(), 200u);
}

TEST_F(WINGameTimerTest, CounterFailuresThrowWithTheirNames)
{
    WINGameTimer timer;
    // The counter fails only after the timer exists, so the first error comes from Tick and the
    // second from a constructor.
    m_Counter.SetFailing(true);
    try
    {
        timer.Tick([]() {});
        FAIL() << "expected an exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "QueryPerformanceCounter");
    }
    try
    {
        WINGameTimer unbuilt;
        FAIL() << "expected an exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "QueryPerformanceFrequency");
    }
}

// The fallback of 0.005 s is 50,000 ticks. Negative, infinite, undefined and far too large values
// all give it, and so does zero for a step, while zero for a frame limit stays 0. Fractions are
// cut, so 1/60 s gives 166,666, but 1e-9 s, a hundredth of a tick, is raised to 1.
TEST(SecondsToTicks, BadSettingsFallBackAndOnlyAFrameLimitMayBeZero)
{
    struct Case
    {
        double seconds;
        uint64_t stepTicks;
        uint64_t frameTicks;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    for (const Case& testCase : {Case{0.005, 50'000, 50'000}, Case{1.0 / 60.0, 166'666, 166'666},
                                 Case{0.0, 50'000, 0}, Case{-0.0, 50'000, 0}, Case{-1.0, 50'000, 50'000},
                                 Case{nan, 50'000, 50'000}, Case{infinity, 50'000, 50'000}, Case{1e9, 50'000, 50'000},
                                 Case{1e-9, 1, 1}})
    {
        EXPECT_EQ(SecondsToTicks(testCase.seconds, 0.005, 10'000'000), testCase.stepTicks) << testCase.seconds;
        EXPECT_EQ(FrameLimitToTicks(testCase.seconds, 0.005, 10'000'000), testCase.frameTicks) << testCase.seconds;
    }
}

#pragma once
// A timer that reports one fixed step as the platform configures it: 166,666 ticks of 100 ns.
#include "core/platform/GameTimer.h"

class FixedStepTimer final : public GameTimer
{
public:
    FixedStepTimer() { m_uiElapsedTicks = 166'666; }
    uint64_t GetTicksPerSecond() const override { return 10'000'000; }
    const TimeOfDay& GetLocalTime() override { return m_TimeOfDay; }
    void Tick(const std::function<void()>& callback) override { callback(); }
};

#pragma once
// A game timer on the performance counter, at 10,000,000 ticks per second.
#include "core/platform/GameTimer.h"

class WINGameTimer final : public GameTimer
{
public:
    // Throws std::runtime_error("QueryPerformanceFrequency" / "QueryPerformanceCounter") when the
    // counter cannot be read.
    WINGameTimer();

    uint64_t GetTicksPerSecond() const override { return 10'000'000; }
    const TimeOfDay& GetLocalTime() override;
    void Tick(const std::function<void()>& callback) override;

private:
    int64_t m_iLastCounter = 0;
    int64_t m_iFrequency = 0;
    uint64_t m_uiMaxDelta = 0;
    uint64_t m_uiSecondCounter = 0;
};

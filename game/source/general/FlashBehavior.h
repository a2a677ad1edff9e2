#pragma once
// Makes its entity blink a few times: a sequence of "Times to flash" + 1 colour changes, one every
// "Flash Delay" seconds, run by a repeating timer named "Flash".
#include <cstdint>

#include "core/ecs/BehaviorScript.h"

class FlashBehavior : public BehaviorScript
{
public:
    explicit FlashBehavior(Entity* pOwner) : BehaviorScript(pOwner) {}

    // Starts a sequence unless one is running.
    void Flash();
    // The timer's callback: the wait until the next change, or -1 once the sequence has ended.
    double FlashStep();

    bool IsFlashing() const { return m_bRunning; }
    // True while the flashing colour is shown.
    bool IsShowingFlashColor() const { return m_bToggle; }

    RTTR_ENABLE(BehaviorScript)
    RTTR_REGISTRATION_FRIEND

private:
    double m_dFlashDelay = 0.025;
    int32_t m_iTimesToFlash = 3;
    bool m_bToggle = false;
    bool m_bRunning = false;
    int32_t m_iStep = 0;
};

#pragma once
// Makes its entity's voxel model blink: a sequence of "Times to flash" + 1 colour changes starting
// with "Flashing Color", one every "Flash Delay" seconds, run by a repeating timer named "Flash", and
// then the colour the renderer had when the script woke up.
#include <cstdint>

#include "core/VColor.h"
#include "core/ecs/BehaviorScript.h"

class VoxRenderer;

class FlashBehavior : public BehaviorScript
{
public:
    explicit FlashBehavior(Entity* pOwner) : BehaviorScript(pOwner) {}
    ~FlashBehavior() override;

    // Takes the renderer and remembers its colour override as the colour to restore.
    void Awake() override;
    // Starts a sequence unless one is running.
    void Flash();
    // The timer's callback: the wait until the next change, or -1 once the sequence has ended. Without
    // a renderer (none at Awake, or removed since) the sequence runs its course and colours nothing.
    double FlashStep();

    bool IsFlashing() const { return m_bRunning; }
    // True while the flashing colour is shown.
    bool IsShowingFlashColor() const { return m_bToggle; }
    const VColor& GetFlashingColor() const { return m_FlashingColor; }
    void SetFlashingColor(const VColor& color) { m_FlashingColor = color; }
    double GetFlashDelay() const { return m_dFlashDelay; }
    void SetFlashDelay(double dSeconds) { m_dFlashDelay = dSeconds; }
    int32_t GetTimesToFlash() const { return m_iTimesToFlash; }
    void SetTimesToFlash(int32_t iTimes) { m_iTimesToFlash = iTimes; }
    const VColor& GetCurrentColor() const { return m_CurrentColor; }

    RTTR_ENABLE(BehaviorScript)
    RTTR_REGISTRATION_FRIEND

private:
    // The cached renderer while it is still one of the entity's components.
    VoxRenderer* LiveRenderer();
    void ShowColor(const VColor& color);

    VColor m_FlashingColor{255, 255, 255, 255};
    double m_dFlashDelay = 0.025;
    int32_t m_iTimesToFlash = 3;
    VColor m_CurrentColor{0, 0, 0, 0};
    VoxRenderer* m_pRenderer = nullptr;
    bool m_bToggle = false;
    bool m_bRunning = false;
    int32_t m_iStep = 0;
};

#pragma once
// The bar that fills while a player's dash recharges: empty right after a dash, full once the next
// dash is allowed. It polls the player every frame and keeps no state of its own.
#include "core/ecs/BehaviorScript.h"

class Player;
class UISlider;

class DashCooldownComponent : public BehaviorScript
{
public:
    explicit DashCooldownComponent(Entity* pOwner) : BehaviorScript(pOwner) {}
    ~DashCooldownComponent() override = default;

    // 1 - remaining cooldown / "Dash Cooldown" when both are set; the slider clamps, and the 0 / 0 of
    // a cooldown of 0 is no number, which the slider ignores.
    void Tick(float deltaSeconds) override;

    Player* m_pPlayer = nullptr;
    UISlider* m_pCooldownSlider = nullptr;

    RTTR_ENABLE(BehaviorScript)
};

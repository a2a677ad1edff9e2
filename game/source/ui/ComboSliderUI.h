#pragma once
// The HUD bar of the progress towards the next combo level; the game manager sets it.
#include "core/ecs/Entity.h"

class UISlider;

class ComboSliderUI : public Entity
{
public:
    explicit ComboSliderUI(World* pWorld);
    ~ComboSliderUI() override = default;

    // Takes the entity's slider (a derived one counts) or adds one, and empties it.
    void Awake() override;
    // a / b; with b of 0 the bar is empty for an a of 0 and full otherwise.
    void SetValue(int iScore, int iThreshold);

    UISlider* GetSlider() const { return m_pSlider; }

    RTTR_ENABLE(Entity)

private:
    UISlider* m_pSlider = nullptr;
};

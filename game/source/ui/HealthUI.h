#pragma once
// The heart bar of the HUD: one screen sprite whose drawn width is the fraction of health left.
#include <string>

#include "core/ecs/Entity.h"

class SpriteRenderer;

class HealthUI : public Entity
{
public:
    static constexpr const char* kTexturePath = "Content/UI_Art/HUD_Sprites/Pixel_Heart.png";

    explicit HealthUI(World* pWorld);
    ~HealthUI() override = default;

    // Takes or adds the sprite and sets it up as a centred screen sprite that scales with the screen.
    void Awake() override;
    // Draws the sprite from its left edge to health / max health, clamped to 0..1. A max health of 0
    // or less, or a value that is no number, changes nothing.
    void ShowHealthFraction(float fHealth, float fMaxHealth);

    SpriteRenderer* GetSprite() const { return m_pSprite; }

    RTTR_ENABLE(Entity)

private:
    std::string m_sTexture = kTexturePath;
    SpriteRenderer* m_pSprite = nullptr;
};

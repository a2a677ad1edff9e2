#pragma once
// Shows the players' shared health as a row of five hearts: each change of the health empties at most
// the one heart that the new value names, so hearts only empty one by one as the health falls.
#include <array>
#include <string>

#include "core/ecs/BehaviorScript.h"

class SpriteRenderer;

class HealthComponent : public BehaviorScript
{
public:
    static constexpr size_t kHeartCount = 5;

    explicit HealthComponent(Entity* pOwner) : BehaviorScript(pOwner) {}
    ~HealthComponent() override = default;

    // Every heart shows full.
    void Start() override;
    // Shows the manager's health when it changed.
    void Tick(float deltaSeconds) override;

    // Empties heart h + 1 for a health h of 0 to 4; any other value changes no heart. Remembered
    // either way, so showing the same value again changes nothing.
    void ShowHealth(double dHealth);

    // The manager is read through its reflected "Health", so the display needs no more of it.
    Entity* m_pGameManager = nullptr;
    std::array<SpriteRenderer*, kHeartCount> m_HealthBars{};
    std::string m_sFullHeart = "Content/UI_Art/HUD_Sprites/Health_Full.png";
    std::string m_sHalfHeart = "Content/UI_Art/HUD_Sprites/Half Hearth.png";
    std::string m_sEmptyHeart = "Content/UI_Art/HUD_Sprites/Health_Empty.png";

    RTTR_ENABLE(BehaviorScript)

private:
    double m_dShownHealth = 5.0;
};

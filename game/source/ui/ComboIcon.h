#pragma once
// The HUD picture of the current combo level, one image per level 0 to 3.
#include <array>
#include <string>

#include "core/ecs/Entity.h"

class SpriteRenderer;

class ComboIcon : public Entity
{
public:
    static constexpr int kLevelCount = 4;

    explicit ComboIcon(World* pWorld);
    ~ComboIcon() override = default;

    // Takes or adds the sprite and sets it up as a centred screen sprite; no texture yet.
    void Awake() override;
    // Shows the level's image; a level without an image, or outside 0 to 3, keeps the icon shown.
    void ShowComboLevel(int iLevel);

    const std::string& GetComboImage(int iLevel) const;
    void SetComboImage(int iLevel, const std::string& sPath);
    SpriteRenderer* GetSprite() const { return m_pSprite; }

    RTTR_ENABLE(Entity)
    RTTR_REGISTRATION_FRIEND

private:
    // The image member of each level, in level order.
    static const std::array<std::string ComboIcon::*, kLevelCount> kImages;

    std::string m_sCombo0Image;
    std::string m_sCombo1Image;
    std::string m_sCombo2Image;
    std::string m_sCombo3Image;
    SpriteRenderer* m_pSprite = nullptr;
};

#pragma once
// The icon that floats over the player waiting for the weapon, turned toward the camera.
#include "core/ecs/Entity.h"

class SpriteRenderer;

class RecallPrefab : public Entity
{
public:
    static constexpr const char* kIconPath = "Content/UI_Art/Recall_Sprites/Recall_Icon.png";
    static constexpr uint32_t kIconColor = 0xff1a00ffu;

    explicit RecallPrefab(World* pWorld);

    void Start() override;

    SpriteRenderer* GetSprite() const { return m_pSprite; }

    RTTR_ENABLE(Entity)

private:
    SpriteRenderer* m_pSprite;
};

/*
 * Draws health as one sprite cut off at a fraction of its width; Awake supplies the sprite that
 * ShowHealthFraction then crops.
 */
#include "ui/HealthUI.h"

#include <algorithm>
#include <cmath>

#include <rttr/registration>

#include "core/ecs/World.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "ui/HudSprite.h"

HealthUI::HealthUI(World* pWorld) : Entity(pWorld)
{
    m_sName = "HealthUI";
}

void HealthUI::Awake()
{
    m_pSprite = TakeHudSprite(*this);
    if (m_pSprite)
        m_pSprite->SetFile(m_sTexture);
}

void HealthUI::ShowHealthFraction(float fHealth, float fMaxHealth)
{
    // The negated comparison also catches a maximum that is NaN.
    if (!m_pSprite || !(fMaxHealth > 0.0f) || std::isnan(fHealth))
        return;
    // 30 of 100 ends the drawing at 0.3 of the width; 150 of 100 is held at 1.
    m_pSprite->m_vCullingEnd = glm::vec2(std::clamp(fHealth / fMaxHealth, 0.0f, 1.0f), 1.0f);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<HealthUI>("HealthUI")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}

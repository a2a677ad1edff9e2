/*
 * Converts the player's remaining dash cooldown into a slider value on each Tick, once both
 * pointers are set.
 */
#include "ui/DashCooldownComponent.h"

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "humanoids/Player.h"
#include "ui/UISlider.h"

void DashCooldownComponent::Tick(float)
{
    if (!m_pPlayer || !m_pCooldownSlider)
        return;
    // Inverted so that the bar grows as the timer falls: 0.5 left of 2.0 gives 1 - 0.25 = 0.75.
    m_pCooldownSlider->SetValue(1.0f - m_pPlayer->m_fDashCooldownTimer / m_pPlayer->m_fDashCooldown);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<DashCooldownComponent>("Dash Cooldown UI")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Player", &DashCooldownComponent::m_pPlayer)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Cooldown Slider", &DashCooldownComponent::m_pCooldownSlider)(
            metadata("RttrAccessModifier", RAM_VISIBLE));
}

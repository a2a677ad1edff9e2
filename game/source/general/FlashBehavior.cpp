/*
 * Alternates a renderer's override colour from a timer callback. Awake stores the renderer and its
 * colour, Flash starts the timer, and each FlashStep shows one colour and returns the wait before
 * the next, so Awake must come before Flash for the right colour to be restored.
 */
#include "core/serialization/TypedAccess.h"
#include "general/FlashBehavior.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/components/VoxRenderer.h"

FlashBehavior::~FlashBehavior()
{
    m_pRenderer = nullptr;
}

void FlashBehavior::Awake()
{
    m_pRenderer = m_pOwner->GetComponent<VoxRenderer>();
    if (m_pRenderer)
        m_CurrentColor = VColor::FromWord(m_pRenderer->GetOverrideColor());
}

void FlashBehavior::Flash()
{
    if (m_bRunning)
        return;
    // Stays set until the last step, so calling Flash again meanwhile adds no second timer.
    m_bRunning = true;
    AddRepeatingTimer("Flash", [this]() { return FlashStep(); });
}

double FlashBehavior::FlashStep()
{
    // With 3 times to flash, steps 0 to 3 show flash, stored, flash, stored, and the fifth call
    // restores the colour and resets the state for the next Flash.
    if (m_iStep > m_iTimesToFlash)
    {
        ShowColor(m_CurrentColor);
        m_bToggle = false;
        m_bRunning = false;
        m_iStep = 0;
        return -1.0;
    }
    ShowColor(m_bToggle ? m_CurrentColor : m_FlashingColor);
    ++m_iStep;
    m_bToggle = !m_bToggle;
    return m_dFlashDelay;
}

VoxRenderer* FlashBehavior::LiveRenderer()
{
    const std::vector<Component*>& vComponents = m_pOwner->GetComponents();
    // Only the address is compared, so a pointer to a removed renderer is not followed.
    if (m_pRenderer && std::find(vComponents.begin(), vComponents.end(), m_pRenderer) == vComponents.end())
        m_pRenderer = nullptr;
    return m_pRenderer;
}

void FlashBehavior::ShowColor(const VColor& color)
{
    VoxRenderer* pRenderer = LiveRenderer();
    if (!pRenderer)
        return;
    pRenderer->SetOverrideColor(color.ToWord());
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<FlashBehavior>("FlashBehavior")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Flashing Color", (&FlashBehavior::m_FlashingColor), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Flash Delay", (&FlashBehavior::m_dFlashDelay), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Times to flash", (&FlashBehavior::m_iTimesToFlash), metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Current Color", &FlashBehavior::m_CurrentColor, registration::private_access)(
            metadata("RttrAccessModifier", RAM_HIDDEN));
}

#include "general/FlashBehavior.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"

void FlashBehavior::Flash()
{
    if (m_bRunning)
        return;
    m_bRunning = true;
    AddRepeatingTimer("Flash", [this]() { return FlashStep(); });
}

double FlashBehavior::FlashStep()
{
    if (m_iStep > m_iTimesToFlash)
    {
        m_bToggle = false;
        m_bRunning = false;
        m_iStep = 0;
        return -1.0;
    }
    ++m_iStep;
    m_bToggle = !m_bToggle;
    return m_dFlashDelay;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<FlashBehavior>("FlashBehavior")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Flash Delay", &FlashBehavior::m_dFlashDelay)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Times to flash", &FlashBehavior::m_iTimesToFlash)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

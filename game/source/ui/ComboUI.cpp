/*
 * Keeps the TextRenderer that Awake finds and lays out, and replaces its whole line on each
 * SetComboText; before Awake such a call has no effect.
 */
#include "ui/ComboUI.h"

#include <rttr/registration>

#include "core/ecs/World.h"
#include "core/ecs/components/TextRenderer.h"

ComboUI::ComboUI(World* pWorld) : Entity(pWorld)
{
    m_sName = "ComboUI";
}

void ComboUI::Awake()
{
    m_pText = FindOrAddComponent<TextRenderer>();
    if (!m_pText)
        return;
    m_pText->m_uiAlignment = RA_CENTERED;
    m_pText->m_uiScreenAlignment = RA_CENTERED;
    m_pText->m_bScaleWithScreen = true;
    // Has to follow the assignment of m_pText, because SetComboText skips a null text.
    SetComboText("0");
}

void ComboUI::SetComboText(const std::string& sValue)
{
    if (m_pText)
        m_pText->m_sText = "Combo: " + sValue;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<ComboUI>("ComboUI")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}

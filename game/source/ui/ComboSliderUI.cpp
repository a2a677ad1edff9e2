/*
 * Turns a score and its threshold into a fill fraction for a UISlider; until Awake has found the
 * slider, SetValue does nothing.
 */
#include "ui/ComboSliderUI.h"

#include <rttr/registration>

#include "core/ecs/World.h"
#include "ui/UISlider.h"

ComboSliderUI::ComboSliderUI(World* pWorld) : Entity(pWorld)
{
    m_sName = "ComboSliderUI";
}

void ComboSliderUI::Awake()
{
    m_pSlider = FindOrAddComponent<UISlider>();
    if (m_pSlider)
        m_pSlider->SetValue(0.0f);
}

void ComboSliderUI::SetValue(int iScore, int iThreshold)
{
    if (!m_pSlider)
        return;
    // Both are cast before the division: 5 of 20 gives 0.25, where integer division would give 0.
    if (iThreshold != 0)
        m_pSlider->SetValue(static_cast<float>(iScore) / static_cast<float>(iThreshold));
    else
        m_pSlider->SetValue(iScore == 0 ? 0.0f : 1.0f);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<ComboSliderUI>("ComboSliderUI")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr);
}

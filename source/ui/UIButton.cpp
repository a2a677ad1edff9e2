/*
 * Turns the focus and press calls a canvas makes into a change of the visible state entity, an
 * event and, for focus and press, a sound. Each handler switches the entity before it invokes the
 * event, so subscribers see the new state. While the button is not focusable the handlers fire
 * nothing, and the disabled entity stays shown.
 */
#include "ui/UIButton.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/systems/AudioSystem.h"

UIButton::UIButton(Entity* pOwner) : UIComponent(pOwner) {}

void UIButton::Start()
{
    UIComponent::Start();
    // An audio source already on the entity is reused; if none can be added either, the button
    // works silently, since PlaySound checks for null.
    m_pAudioSource = m_pOwner->FindComponent<AudioSource>();
    if (!m_pAudioSource)
        m_pAudioSource = m_pOwner->AddComponent<AudioSource>();
    if (!m_pAudioSource)
        return;
    m_pAudioSource->SetLooping(false);
    m_pAudioSource->Set3DAudio(false);
}

void UIButton::ShowOnly(Entity* pShown)
{
    // Passing null hides all the state entities that are set. An entity used for two states stays
    // visible in both, because the comparison is by pointer.
    for (Entity* pObject : {m_pNormalObject, m_pFocusedObject, m_pPressedObject, m_pDisabledObject})
        if (pObject)
            pObject->SetEnabled(pObject == pShown);
}

void UIButton::SetFocusable(bool bFocusable)
{
    // Setting the same value again must not reach ShowOnly, which would put a focused button back
    // to its normal look.
    if (bFocusable == m_bFocusable)
        return;
    ShowOnly(bFocusable ? m_pNormalObject : m_pDisabledObject);
    UIComponent::SetFocusable(bFocusable);
}

void UIButton::OnFocus()
{
    // Set before the focusable test, so that IsFocused stays right for a button the canvas focuses
    // while it is disabled.
    m_bFocused = true;
    if (!m_bFocusable)
        return;
    ShowOnly(m_pFocusedObject);
    m_OnFocused.Invoke(this);
    PlaySound(kNavigationSound);
}

void UIButton::OnFocusLost()
{
    m_bFocused = false;
    if (!m_bFocusable)
        return;
    ShowOnly(m_pNormalObject);
    m_OnFocusLost.Invoke(this);
}

void UIButton::OnPressed()
{
    if (!m_bFocusable)
        return;
    ShowOnly(m_pPressedObject);
    m_OnPressed.Invoke(this);
    PlaySound(kClickSound);
}

void UIButton::OnReleased()
{
    if (!m_bFocusable)
        return;
    // Canvas sends releases to its current focus, so the look to return to is the focused one, not
    // the normal one.
    ShowOnly(m_pFocusedObject);
    m_OnReleased.Invoke(this);
}

void UIButton::OnClick()
{
    if (m_bFocusable)
        m_OnClicked.Invoke(this);
}

void UIButton::PlaySound(const char* pPath)
{
    if (!m_pAudioSource)
        return;
    // The source may be one the entity already had, so looping is turned off again before each
    // sound.
    m_pAudioSource->SetLooping(false);
    m_pAudioSource->SetFile(pPath);
    m_pAudioSource->SetPlayState(AudioSource::PS_PLAYING);
    if (AudioSystem* pAudioSystem = m_pAudioSource->GetAudioSystem())
        pAudioSystem->Play(m_pAudioSource);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<UIButton>("UIButton")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Normal Object", &UIButton::m_pNormalObject)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Focused Object", &UIButton::m_pFocusedObject)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Pressed Object", &UIButton::m_pPressedObject)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Disabled Object", &UIButton::m_pDisabledObject)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

#pragma once
// A menu button: shows one of four state entities (normal, focused, pressed, disabled), plays a
// navigation sound when it takes the focus and a click sound when pressed, and fires an event for
// each state change that menus subscribe to.
#include "core/Event.h"
#include "ui/UIComponent.h"

class AudioSource;

class UIButton : public UIComponent
{
public:
    static constexpr const char* kNavigationSound = "Content/SFX/Menu/ButtonNavigation.ogg";
    static constexpr const char* kClickSound = "Content/SFX/Menu/ButtonClick.ogg";

    explicit UIButton(Entity* pOwner);

    // Finds or adds the entity's audio source and makes it a 2D one-shot.
    void Start() override;
    void SetFocusable(bool bFocusable) override;
    void OnFocus() override;
    void OnFocusLost() override;
    void OnPressed() override;
    void OnReleased() override;
    void OnClick() override;

    AudioSource* GetAudioSource() const { return m_pAudioSource; }

    Event<UIButton*> m_OnClicked;
    Event<UIButton*> m_OnPressed;
    Event<UIButton*> m_OnReleased;
    Event<UIButton*> m_OnFocused;
    Event<UIButton*> m_OnFocusLost;

    Entity* m_pNormalObject = nullptr;
    Entity* m_pFocusedObject = nullptr;
    Entity* m_pPressedObject = nullptr;
    Entity* m_pDisabledObject = nullptr;

    RTTR_ENABLE(UIComponent)

private:
    // Enables the one state entity and disables the other three; missing ones are skipped.
    void ShowOnly(Entity* pShown);
    void PlaySound(const char* pPath);

    AudioSource* m_pAudioSource = nullptr;
};

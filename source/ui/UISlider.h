#pragma once
// A horizontal or vertical bar showing a value from 0 to 1: it cuts its bar sprite to the value and
// moves its handle entities to the value's place. While focused, the held "UIInput" slider actions of
// its orientation step the value at most once per step interval. As a progress bar it only shows the
// value and never takes the focus.
#include <cstdint>
#include <vector>

#include "core/Event.h"
#include "ui/EOrientation.h"
#include "ui/UIComponent.h"

class Entity;
class InputContextNew;
class SpriteRenderer;

class UISlider : public UIComponent
{
public:
    static constexpr float kDefaultStepSize = 0.005f;
    static constexpr float kDefaultStepIntervalSeconds = 0.03f;

    explicit UISlider(Entity* pOwner);
    ~UISlider() override;

    // Binds the slider actions, lays the bar out and refreshes the handles.
    void Start() override;
    // Refreshes the handles also when the flag does not change.
    void SetFocusable(bool bFocusable) override;
    void OnFocus() override;
    void OnFocusLost() override;

    float GetValue() const { return m_fValue; }
    // Compared before clamping to 0 ... 1; a change fires m_OnValueChanged with the stored value. A value
    // that is not a number changes nothing.
    void SetValue(float fValue);
    float GetStepSize() const { return m_fStepSize; }
    void SetStepSize(float fStepSize);
    float GetStepIntervalMs() const { return m_fStepIntervalSeconds * 1000.0f; }
    void SetStepIntervalMs(float fMilliseconds) { m_fStepIntervalSeconds = fMilliseconds * 0.001f; }
    EOrientation GetOrientation() const { return m_Orientation; }
    // Horizontal sliders grow from the background's left centre, vertical ones from its bottom centre.
    void SetOrientation(EOrientation orientation);
    bool IsInverted() const { return m_bInverted; }
    void SetInverted(bool bInverted);
    bool IsProgressBar() const { return m_bIsProgressBar; }
    // A progress bar is made unfocusable; its input bindings stay as they were.
    void SetProgressBar(bool bIsProgressBar);

    // One step up or down when the held action calls it, at most once per step interval.
    void Step(bool bIncrement);
    // Cuts the bar to the value and places the handles; nothing before the slider has awoken.
    void UpdateLayout();

    const std::vector<int64_t>& GetCallbackHandles() const { return m_vCallbackHandles; }

    Event<UISlider*, float> m_OnValueChanged;
    Event<UISlider*> m_OnFocused;
    Event<UISlider*> m_OnFocusLost;

    SpriteRenderer* m_pBackground = nullptr;
    SpriteRenderer* m_pBar = nullptr;
    Entity* m_pHandle = nullptr;
    Entity* m_pHandleFocused = nullptr;
    Entity* m_pHandleDisabled = nullptr;

    RTTR_ENABLE(UIComponent)

private:
    InputContextNew* FindInputContext() const;
    void BindInput();
    void UnbindInput();
    // Which of the three handles shows: the plain or the focused one while focusable, else the
    // disabled one; a progress bar shows none.
    void ShowHandles(bool bFocusable, bool bFocused);

    float m_fLastStepSeconds = 0.0f;
    float m_fStepIntervalSeconds = kDefaultStepIntervalSeconds;
    bool m_bIsProgressBar = false;
    float m_fValue = 0.0f;
    float m_fStepSize = kDefaultStepSize;
    EOrientation m_Orientation = EO_HORIZONTAL;
    bool m_bInverted = false;
    std::vector<int64_t> m_vCallbackHandles;
    InputContextNew* m_pInputContext = nullptr;
};

/*
 * Turns a value from 0 to 1 into a cut bar sprite and placed handles, and lets held keys change
 * that value. Start binds the input callbacks; while a key is held they call Step, which checks
 * focus and timing and passes the new value to SetValue, where direct callers arrive too. SetValue
 * stores it, fires the event and calls UpdateLayout, the one place that writes to the bar and
 * positions the handles. Which handle is visible is decided separately, by ShowHandles, whenever
 * the focus, the focusable flag or the progress bar mode is set.
 */
#include "core/serialization/TypedAccess.h"
#include "ui/UISlider.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/platform/GameTimer.h"
#include "core/platform/input/InputContextNew.h"
#include "resources/TextureReference.h"
#include "ui/Canvas.h"

namespace
{
struct SliderAction
{
    const char* m_pName;
    int32_t m_aKeys[3];
};

constexpr SliderAction kHorizontalIncrement{"Slider_Horizontal_Increment_UI", {KC_RIGHT, KC_D, KC_PAD_RIGHT}};
constexpr SliderAction kHorizontalDecrement{"Slider_Horizontal_Decrement_UI", {KC_LEFT, KC_A, KC_PAD_LEFT}};
constexpr SliderAction kVerticalIncrement{"Slider_Vertical_Increment_UI", {KC_UP, KC_W, KC_PAD_UP}};
constexpr SliderAction kVerticalDecrement{"Slider_Vertical_Decrement_UI", {KC_DOWN, KC_S, KC_PAD_DOWN}};

// Null at any link of the chain gives null, so callers test a single pointer.
WorldServices* ServicesOf(const Entity* pEntity)
{
    World* pWorld = pEntity ? pEntity->GetWorld() : nullptr;
    return pWorld ? pWorld->GetServices() : nullptr;
}
} // namespace

UISlider::UISlider(Entity* pOwner) : UIComponent(pOwner) {}

UISlider::~UISlider()
{
    // The bound callbacks capture this, so they must be gone before the object is.
    UnbindInput();
}

void UISlider::Start()
{
    UIComponent::Start();
    BindInput();
    UpdateLayout();
    // Passes the flag its own current value, just to get the right handle shown.
    SetFocusable(m_bFocusable);
}

InputContextNew* UISlider::FindInputContext() const
{
    WorldServices* pServices = ServicesOf(m_pOwner);
    return pServices ? pServices->GetInputContext() : nullptr;
}

void UISlider::UnbindInput()
{
    // Runs while m_pInputContext still points to the context that issued the handles; BindInput
    // looks up a new one only afterwards.
    if (!m_vCallbackHandles.empty() && m_pInputContext)
        m_pInputContext->UnbindCallbacks(m_vCallbackHandles);
    m_vCallbackHandles.clear();
}

void UISlider::BindInput()
{
    if (m_bIsProgressBar)
        return;
    // Without this, a change of orientation would leave the callbacks of the old axis active
    // beside the new ones.
    UnbindInput();
    m_pInputContext = FindInputContext();
    if (!m_pInputContext)
        return;
    for (const auto& pPlayer : m_pInputContext->GetPlayers())
        pPlayer->GetBindingMaps().AddMap(Canvas::kInputMap, false);
    // All four actions get their keys whatever the orientation is; the callbacks bound further
    // down decide which pair has an effect.
    for (const SliderAction& action : {kHorizontalIncrement, kHorizontalDecrement, kVerticalIncrement, kVerticalDecrement})
        for (int32_t key : action.m_aKeys)
            m_pInputContext->AddActionBinding(Canvas::kInputMap, action.m_pName, KS_HELD, key,
                                              InputContextNew::kEveryPlayer);

    const SliderAction* pIncrement = nullptr;
    const SliderAction* pDecrement = nullptr;
    if (m_Orientation == EO_HORIZONTAL)
    {
        pIncrement = &kHorizontalIncrement;
        pDecrement = &kHorizontalDecrement;
    }
    else if (m_Orientation == EO_VERTICAL)
    {
        pIncrement = &kVerticalIncrement;
        pDecrement = &kVerticalDecrement;
    }
    // Both pointers are set together, so testing one covers an orientation that is neither of the
    // two.
    if (!pIncrement)
        return;
    // The services cannot be null here: FindInputContext has just reached the input context
    // through them.
    WorldManager* pOwner = &ServicesOf(m_pOwner)->GetWorldManager();
    for (const auto& pPlayer : m_pInputContext->GetPlayers())
    {
        // Each player adds two handles, so two players give four, and UnbindInput needs them all.
        m_vCallbackHandles.push_back(pPlayer->BindActionCallback(Canvas::kInputMap, pIncrement->m_pName, KS_HELD,
                                                                 [this] { Step(true); }, pOwner));
        m_vCallbackHandles.push_back(pPlayer->BindActionCallback(Canvas::kInputMap, pDecrement->m_pName, KS_HELD,
                                                                 [this] { Step(false); }, pOwner));
    }
}

void UISlider::ShowHandles(bool bFocusable, bool bFocused)
{
    // Not being focusable outranks the focus: a focused slider that is not focusable shows the
    // disabled handle.
    Entity* pShown = !bFocusable ? m_pHandleDisabled : (bFocused ? m_pHandleFocused : m_pHandle);
    // Handles are compared by address, so one entity used in two slots stays enabled if it is the
    // chosen one. If the chosen slot is empty, the others are hidden all the same.
    for (Entity* pHandle : {m_pHandle, m_pHandleFocused, m_pHandleDisabled})
        if (pHandle)
            pHandle->SetEnabled(pHandle == pShown && !m_bIsProgressBar);
}

void UISlider::SetFocusable(bool bFocusable)
{
    UIComponent::SetFocusable(bFocusable);
    // A slider that has the focus keeps showing the focused handle: the canvas's focus is not changed
    // by this.
    ShowHandles(bFocusable, m_bFocused);
}

void UISlider::OnFocus()
{
    // Recorded even when the slider is not focusable, so that a later SetFocusable(true) picks the
    // focused handle. The event and the handle change are skipped in that case.
    m_bFocused = true;
    if (!m_bFocusable)
        return;
    m_OnFocused.Invoke(this);
    ShowHandles(true, true);
}

void UISlider::OnFocusLost()
{
    m_bFocused = false;
    if (!m_bFocusable)
        return;
    m_OnFocusLost.Invoke(this);
    ShowHandles(true, false);
}

void UISlider::SetValue(float fValue)
{
    // A NaN would compare unequal every time and then survive the clamp: it is no value at all.
    if (std::isnan(fValue) || fValue == m_fValue)
        return;
    m_fValue = std::clamp(fValue, 0.0f, 1.0f);
    // The value is stored first, so a listener reading GetValue sees the new one. With 1 stored,
    // setting 1.2 passes the comparison, clamps to 1 and fires again. If a listener sets another
    // value, the layout below still ends on the latest, as it reads the field.
    m_OnValueChanged.Invoke(this, m_fValue);
    UpdateLayout();
}

void UISlider::SetStepSize(float fStepSize)
{
    // With a step of 0, Step calls SetValue with the value already stored, which returns without
    // an event.
    m_fStepSize = std::clamp(fStepSize, 0.0f, 1.0f);
}

void UISlider::SetOrientation(EOrientation orientation)
{
    if (orientation == m_Orientation)
        return;
    m_Orientation = orientation;
    if (m_pBackground)
        m_pBackground->m_uiAlignment = orientation == EO_HORIZONTAL ? RA_LEFT_CENTER : RA_BOTTOM_CENTER;
    // Must follow the assignment of m_Orientation, which BindInput and UpdateLayout both read.
    BindInput();
    UpdateLayout();
}

void UISlider::SetInverted(bool bInverted)
{
    if (bInverted == m_bInverted)
        return;
    // The callbacks need no rebinding, because Step reads this flag on each call.
    m_bInverted = bInverted;
    UpdateLayout();
}

void UISlider::SetProgressBar(bool bIsProgressBar)
{
    // Set before SetFocusable, because ShowHandles reads it to hide every handle of a progress
    // bar.
    m_bIsProgressBar = bIsProgressBar;
    SetFocusable(m_bFocusable);
    if (bIsProgressBar)
        SetFocusable(false);
}

void UISlider::Step(bool bIncrement)
{
    if (!m_bFocused || !m_bFocusable || m_bIsProgressBar)
        return;
    WorldServices* pServices = ServicesOf(m_pOwner);
    const GameTimer* pTimer = pServices ? pServices->GetFrameTimer() : nullptr;
    if (!pTimer)
        return;
    const auto now = static_cast<float>(pTimer->TicksToSeconds(pTimer->GetTotalTicks()));
    // More than the interval must have passed: after a step at 2.00 s with 0.03 s, a call at 2.02
    // s is dropped and one at 2.05 s steps.
    if (now - m_fLastStepSeconds <= m_fStepIntervalSeconds)
        return;
    // Inverted, a lower value lies further along the axis, so the increment action subtracts and
    // the handle still moves the way of the key: 0.5 with a step of 0.005 becomes 0.495. SetValue
    // clamps at both ends.
    SetValue(bIncrement != m_bInverted ? m_fValue + m_fStepSize : m_fValue - m_fStepSize);
    m_fLastStepSeconds = now;
}

void UISlider::UpdateLayout()
{
    if (!m_bAwoken || !m_pBackground)
        return;
    const glm::vec3& scale = m_pBackground->GetTransform()->GetWorldScale();
    const glm::vec2 screenScale = m_pBackground->GetScreenScale();
    const float fitScale = std::min(screenScale.x, screenScale.y);
    // A background whose texture is not loaded has no size: the bar is still cut and the handles stay
    // at the start.
    const TextureReference* pTexture = m_pBackground->GetTexture();
    const glm::vec2 pixels = pTexture ? glm::vec2(pTexture->GetWidth(), pTexture->GetHeight()) : glm::vec2(0.0f);
    // Rounded down to whole pixels before the world scale applies: 101 pixels at a fit scale of
    // 1.5 give 151, not 151.5.
    const glm::vec2 size = glm::trunc(pixels * fitScale) * glm::vec2(scale.x, scale.y);
    glm::vec2 fill = size * m_fValue;
    if (m_bInverted)
        fill = size - fill;

    glm::vec2 cullingStart(0.0f, 0.0f);
    glm::vec2 cullingEnd(1.0f, 1.0f);
    glm::vec3 offset(0.0f);
    if (m_Orientation == EO_HORIZONTAL)
    {
        // The size was scaled by the smaller screen scale, but the offset is divided by that of
        // its own axis. A 200 pixel background at screen scale (2, 1), world scale 1 and value 0.5
        // gives a fill of 100 and an offset of 50.
        offset.x = fill.x / screenScale.x;
        (m_bInverted ? cullingStart : cullingEnd).x = m_fValue;
    }
    else if (m_Orientation == EO_VERTICAL)
    {
        offset.y = fill.y / screenScale.y;
        (m_bInverted ? cullingStart : cullingEnd).y = m_fValue;
    }
    if (m_pBar)
    {
        m_pBar->m_vCullingStart = cullingStart;
        m_pBar->m_vCullingEnd = cullingEnd;
    }
    if (m_bIsProgressBar)
        return;
    // Hidden handles are moved as well, so ShowHandles can switch between them without a new
    // layout.
    for (Entity* pHandle : {m_pHandle, m_pHandleFocused, m_pHandleDisabled})
        if (pHandle)
            pHandle->GetTransform()->SetPosition(offset, true);
}

// The value properties go through their setters, so reflected writes are clamped and laid out like
// any other. The sprite and handle pointers are written straight to the fields and take effect at
// the next layout or handle refresh. Reflection finds properties by the quoted names, so renaming
// one cuts off whatever uses the old name.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<EOrientation>("Orientation")(value("Horizontal", EO_HORIZONTAL),
                                                           value("Vertical", EO_VERTICAL));
    registration::class_<UISlider>("UISlider")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Is ProgressBar", (&UISlider::IsProgressBar, &UISlider::SetProgressBar),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Value", (&UISlider::GetValue, &UISlider::SetValue), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("StepSize", (&UISlider::GetStepSize, &UISlider::SetStepSize),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Step Interval MS", (&UISlider::GetStepIntervalMs, &UISlider::SetStepIntervalMs),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Orientation", &UISlider::GetOrientation,
                  &UISlider::SetOrientation)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Inverted", (&UISlider::IsInverted, &UISlider::SetInverted),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Slider Background", &UISlider::m_pBackground)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Slider Bar", &UISlider::m_pBar)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Slider Handle", &UISlider::m_pHandle)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Slider Handle Focused", &UISlider::m_pHandleFocused)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Slider Handle Disabled",
                  &UISlider::m_pHandleDisabled)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

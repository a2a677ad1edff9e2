/*
 * Ties a component to its canvas, which lists it while the component keeps a pointer back. Awake
 * makes the first registration, and SetFocusable adds or removes it once Start has run.
 */
#include "core/serialization/TypedAccess.h"
#include "ui/UIComponent.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "ui/Canvas.h"

UIComponent::UIComponent(Entity* pOwner) : Component(pOwner) {}

UIComponent::~UIComponent()
{
    // Null when no canvas was found or when the canvas went first and called ForgetCanvas.
    if (m_pCanvas)
        m_pCanvas->Forget(this);
}

void UIComponent::Awake()
{
    // An unfocusable component stays out of the list and so cannot become the initial focus, but
    // navigation links can still pass through it.
    if (m_bFocusable)
        RegisterWithCanvas();
    m_bAwoken = true;
}

void UIComponent::Start()
{
    m_bStarted = true;
}

void UIComponent::RegisterWithCanvas()
{
    // The walk starts at the owner itself, so a component on the canvas entity finds that canvas;
    // with nested canvases the nearest wins.
    for (Entity* pWalk = m_pOwner; pWalk; pWalk = pWalk->GetParent())
    {
        if (auto* pCanvas = dynamic_cast<Canvas*>(pWalk))
        {
            pCanvas->Register(this);
            m_pCanvas = pCanvas;
            return;
        }
    }
}

void UIComponent::SetFocusable(bool bFocusable)
{
    if (bFocusable == m_bFocusable)
        return;
    m_bFocusable = bFocusable;
    if (!m_bStarted)
        return;
    // Registering again appends at the end: with A, B, C listed, switching B off and on gives A,
    // C, B, which can change the initial focus.
    if (bFocusable)
        RegisterWithCanvas();
    else if (m_pCanvas)
        m_pCanvas->Unregister(this);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<UIComponent>("UIComponent")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Is Focusable", (&UIComponent::IsFocusable, &UIComponent::SetFocusable),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Default Focus", (&UIComponent::m_bDefaultFocus), metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Navigation Next", &UIComponent::m_pNavigationNext)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Navigation Previous",
                  &UIComponent::m_pNavigationPrevious)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Navigation Up", &UIComponent::m_pNavigationUp)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Navigation Down", &UIComponent::m_pNavigationDown)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Navigation Left", &UIComponent::m_pNavigationLeft)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Navigation Right", &UIComponent::m_pNavigationRight)(metadata("RttrAccessModifier", RAM_VISIBLE));
}

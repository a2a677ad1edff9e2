#pragma once
// A part of a menu that a Canvas navigates: it registers with the nearest canvas above its entity,
// takes and loses the focus, and hears presses. Its navigation links name the component the focus
// moves to for each direction; buttons, sliders and the game's own widgets derive from it.
#include "core/ecs/Component.h"

class Canvas;

class UIComponent : public Component
{
public:
    explicit UIComponent(Entity* pOwner);
    // A component that goes leaves its canvas, which then neither lists nor focuses nor presses it.
    ~UIComponent() override;

    // Registers with the canvas when focusable.
    void Awake() override;
    void Start() override;

    // Registration follows the flag only once the component has started; the canvas's focus is kept.
    virtual void SetFocusable(bool bFocusable);
    virtual void OnFocus() { m_bFocused = true; }
    virtual void OnFocusLost() { m_bFocused = false; }
    virtual void OnPressed() {}
    virtual void OnPressRepeat() {}
    virtual void OnReleased() {}
    virtual void OnClick() {}

    // The first Canvas on the way up from the owning entity; nothing without one.
    void RegisterWithCanvas();

    bool IsFocusable() const { return m_bFocusable; }
    bool IsFocused() const { return m_bFocused; }
    bool IsAwoken() const { return m_bAwoken; }
    Canvas* GetCanvas() const { return m_pCanvas; }
    // Called by a canvas that goes first, so that the component does not reach back into it.
    void ForgetCanvas() { m_pCanvas = nullptr; }

    bool m_bDefaultFocus = false;
    UIComponent* m_pNavigationPrevious = nullptr;
    UIComponent* m_pNavigationNext = nullptr;
    UIComponent* m_pNavigationUp = nullptr;
    UIComponent* m_pNavigationDown = nullptr;
    UIComponent* m_pNavigationLeft = nullptr;
    UIComponent* m_pNavigationRight = nullptr;

    RTTR_ENABLE(Component)

protected:
    bool m_bFocusable = true;
    bool m_bFocused = false;
    bool m_bAwoken = false;

private:
    Canvas* m_pCanvas = nullptr;
};

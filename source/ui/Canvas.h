#pragma once
// The root of one menu. The UIComponents below it register with it; it keeps one of them focused,
// moves the focus along their navigation links with the "UIInput" actions and the sticks, and turns
// the press keys into press, repeat, release and click. While it is enabled and navigable every
// player's active map is "UIInput"; disabling or destroying it gives the players their map back.
// Game menus derive from it to change how the navigation operations behave.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/ecs/Entity.h"

class InputContextNew;
class UIComponent;

class Canvas : public Entity
{
public:
    static constexpr const char* kInputMap = "UIInput";

    explicit Canvas(World* pWorld);
    ~Canvas() override;

    // Adds the "UIInput" map and its bindings to every player and binds the canvas's callbacks.
    void Awake() override;
    void Start() override;
    // Picks the focus, remembers the players' map and switches them to "UIInput".
    void OnEnabled() override;
    void OnDisabled() override;
    // Moves the focus once for each stick push out of the neutral zone.
    void Tick(float deltaSeconds) override;

    virtual void SetNavigatable(bool bNavigatable);
    virtual void NavigatePrevious();
    virtual void NavigateNext();
    virtual void NavigateUp();
    virtual void NavigateDown();
    virtual void NavigateLeft();
    virtual void NavigateRight();
    virtual void Press();
    virtual void PressRepeat();
    virtual void Release();

    // A held press is passed on to the new focus; none only drops the press.
    void SetFocus(UIComponent* pTarget);
    // Once each; in registration order.
    void Register(UIComponent* pComponent);
    void Unregister(UIComponent* pComponent);
    // A component that is going: unregistered, and no longer the focus or the pressed one.
    void Forget(UIComponent* pComponent);

    bool IsNavigatable() const { return m_bNavigatable; }
    UIComponent* GetFocus() const { return m_pFocus; }
    UIComponent* GetPressed() const { return m_pPressed; }
    const std::vector<UIComponent*>& GetUIComponents() const { return m_vComponents; }
    const std::string& GetSavedMapName() const { return m_sSavedMapName; }

    RTTR_ENABLE(Entity)

private:
    void AddInputMap();
    void BindCallbacks();
    // The first component with "Default Focus", else the first one; null without components.
    UIComponent* FindInitialFocus() const;
    // Follows the link past components that are not focusable.
    void NavigateAlong(UIComponent* UIComponent::*pLink);
    bool AcceptsInput() const;
    void RestoreSavedMap();
    float ReadAxis(const char* pAxisName) const;

    std::vector<int64_t> m_vCallbackHandles;
    std::vector<UIComponent*> m_vComponents;
    bool m_bNavigatable = true;
    UIComponent* m_pFocus = nullptr;
    UIComponent* m_pPressed = nullptr;
    std::string m_sSavedMapName = "Default";
    InputContextNew* m_pInputContext = nullptr;
    glm::vec2 m_vPreviousAxes{0.0f, 0.0f};
};

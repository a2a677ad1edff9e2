/*
 * Drives menu focus and presses from the input context. Awake takes the context from the world's
 * services, adds the input map and binds one callback for each row of the action table; OnEnabled
 * then picks a focus and switches maps, which needs the context Awake stored. From there the
 * callbacks and the stick readings in Tick call the same navigation methods, which follow the
 * links and end in SetFocus. Press, SetFocus and Release share m_pPressed to decide whether a
 * release counts as a click.
 */
#include "core/serialization/TypedAccess.h"
#include "ui/Canvas.h"

#include <algorithm>

#include <rttr/registration>

#include "core/LogEvent.h"
#include "core/Logger.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/platform/input/InputContextNew.h"
#include "ui/UIComponent.h"

namespace
{
constexpr int32_t kEveryPlayer = InputContextNew::kEveryPlayer;
constexpr float kStickThreshold = 0.5f;

// Each action of the map with the key state it is bound for, its keys and the operation it calls.
struct UIAction
{
    const char* m_pName;
    E_KeyState m_State;
    std::vector<int32_t> m_vKeys;
    void (Canvas::*m_pOperation)();
};

const std::vector<UIAction>& UIActions()
{
    // One list serves the press, repeat and release rows, so a key that starts a press also ends
    // it.
    static const std::vector<int32_t> pressKeys{KC_ENTER, KC_SPACE, KC_PAD_BACK, KC_PAD_A};
    static const std::vector<UIAction> actions{
        {"Previous_UI", KS_RELEASED, {KC_BACKSPACE}, &Canvas::NavigatePrevious},
        {"Next_UI", KS_RELEASED, {KC_TAB}, &Canvas::NavigateNext},
        {"Up_UI", KS_RELEASED, {KC_UP, KC_W, KC_PAD_UP}, &Canvas::NavigateUp},
        {"Down_UI", KS_RELEASED, {KC_DOWN, KC_S, KC_PAD_DOWN}, &Canvas::NavigateDown},
        {"Left_UI", KS_RELEASED, {KC_LEFT, KC_A, KC_PAD_LEFT}, &Canvas::NavigateLeft},
        {"Right_UI", KS_RELEASED, {KC_RIGHT, KC_D, KC_PAD_RIGHT}, &Canvas::NavigateRight},
        {"Pressed_UI", KS_PRESSED, pressKeys, &Canvas::Press},
        {"Pressed_Repeat_UI", KS_HELD, pressKeys, &Canvas::PressRepeat},
        {"Released_UI", KS_RELEASED, pressKeys, &Canvas::Release},
    };
    return actions;
}

bool IsNeutral(float value)
{
    // Both bounds are exclusive: 0.49 is neutral, 0.6 and -0.6 are not.
    return value > -kStickThreshold && value < kStickThreshold;
}
} // namespace

Canvas::Canvas(World* pWorld) : Entity(pWorld)
{
    m_sName = "Canvas";
}

Canvas::~Canvas()
{
    // Registered components point back at this canvas; clearing that pointer keeps their
    // destructors from calling Forget on a destroyed object.
    for (UIComponent* pComponent : m_vComponents)
        pComponent->ForgetCanvas();
    if (m_bNavigatable && !m_sSavedMapName.empty())
        RestoreSavedMap();
    // The callbacks capture this, so they must be gone from the context before the canvas is.
    if (m_pInputContext)
        m_pInputContext->UnbindCallbacks(m_vCallbackHandles);
}

void Canvas::Awake()
{
    WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    // Without a world or its services the context stays null: the canvas can still hold a focus,
    // but no keys, sticks or map switches reach it.
    m_pInputContext = pServices ? pServices->GetInputContext() : nullptr;
    if (!m_pInputContext)
        return;
    AddInputMap();
    BindCallbacks();
}

void Canvas::AddInputMap()
{
    for (const auto& pPlayer : m_pInputContext->GetPlayers())
        pPlayer->GetBindingMaps().AddMap(kInputMap, false);
    for (const UIAction& action : UIActions())
        for (int32_t key : action.m_vKeys)
            m_pInputContext->AddActionBinding(kInputMap, action.m_pName, action.m_State, key, kEveryPlayer);
    // Both sticks feed one axis name, so Tick reads a single value whichever stick is used.
    for (int32_t key : {KC_PAD_RIGHT_STICK_Y, KC_PAD_LEFT_STICK_Y})
        m_pInputContext->AddAxisBinding(kInputMap, "Up_Down_UI", key, 1.0f, kEveryPlayer);
    for (int32_t key : {KC_PAD_RIGHT_STICK_X, KC_PAD_LEFT_STICK_X})
        m_pInputContext->AddAxisBinding(kInputMap, "Left_Right_UI", key, 1.0f, kEveryPlayer);
}

void Canvas::BindCallbacks()
{
    for (const UIAction& action : UIActions())
    {
        void (Canvas::*pOperation)() = action.m_pOperation;
        // The call goes through a pointer to a virtual method, so a derived menu's override runs
        // although the table names the Canvas method. The handles collected here are what the
        // destructor unbinds.
        m_pInputContext->BindActionCallback(kInputMap, action.m_pName, action.m_State, m_vCallbackHandles,
                                            kEveryPlayer, [this, pOperation] { (this->*pOperation)(); });
    }
}

void Canvas::Start()
{
    Entity::Start();
    if (IsEnabled(true) && m_bNavigatable)
        OnEnabled();
}

void Canvas::OnEnabled()
{
    if (!m_bNavigatable)
        return;
    // Dropped before SetFocus, which would otherwise hand an old press on to the new focus.
    m_pPressed = nullptr;
    SetFocus(FindInitialFocus());
    if (!m_pInputContext)
        return;
    const auto& vPlayers = m_pInputContext->GetPlayers();
    // The first player's map stands for everyone's; without players the context's own maps are
    // asked.
    InputBindingMap* pActive = vPlayers.empty() ? m_pInputContext->GetBindingMaps().GetActiveMap()
                                                : vPlayers.front()->GetBindingMaps().GetActiveMap();
    // Read before the switch below, or the name saved would be the menu's own map. An empty name
    // means there is nothing to restore.
    m_sSavedMapName = pActive ? pActive->GetName() : std::string();
    m_pInputContext->SetActiveMap(kInputMap);
}

void Canvas::OnDisabled()
{
    if (m_bNavigatable && !m_sSavedMapName.empty())
        RestoreSavedMap();
}

void Canvas::RestoreSavedMap()
{
    if (m_pInputContext)
        m_pInputContext->SetActiveMap(m_sSavedMapName);
    // The empty name marks the map as restored, so destroying a canvas after it was disabled does
    // not switch maps a second time.
    m_sSavedMapName.clear();
}

void Canvas::SetNavigatable(bool bNavigatable)
{
    m_bNavigatable = bNavigatable;
    // An existing focus is focused again, which sends it OnFocusLost and then OnFocus. Turning
    // navigation off keeps the focus but drops the press, so no later release can click.
    if (bNavigatable)
        SetFocus(m_pFocus ? m_pFocus : FindInitialFocus());
    else
        m_pPressed = nullptr;
}

UIComponent* Canvas::FindInitialFocus() const
{
    const auto found = std::find_if(m_vComponents.begin(), m_vComponents.end(),
                                    [](const UIComponent* pComponent) { return pComponent->m_bDefaultFocus; });
    if (found != m_vComponents.end())
        return *found;
    return m_vComponents.empty() ? nullptr : m_vComponents.front();
}

void Canvas::SetFocus(UIComponent* pTarget)
{
    // This is how a navigation chain without a target ends: the focus stays where it was, but a
    // held press no longer becomes a click on release.
    if (!pTarget)
    {
        m_pPressed = nullptr;
        return;
    }
    if (m_pFocus)
        m_pFocus->OnFocusLost();
    m_pFocus = pTarget;
    pTarget->OnFocus();
    // m_pPressed keeps naming the component first pressed. Press on A and move to B: B gets
    // OnPressed and later OnReleased, but Release finds A differs from B and sends no click.
    if (m_pPressed)
        m_pFocus->OnPressed();
}

void Canvas::Register(UIComponent* pComponent)
{
    if (std::find(m_vComponents.begin(), m_vComponents.end(), pComponent) == m_vComponents.end())
        m_vComponents.push_back(pComponent);
}

void Canvas::Unregister(UIComponent* pComponent)
{
    const auto found = std::find(m_vComponents.begin(), m_vComponents.end(), pComponent);
    if (found != m_vComponents.end())
        m_vComponents.erase(found);
}

void Canvas::Forget(UIComponent* pComponent)
{
    Unregister(pComponent);
    if (m_pFocus == pComponent)
        m_pFocus = nullptr;
    if (m_pPressed == pComponent)
        m_pPressed = nullptr;
}

bool Canvas::AcceptsInput() const
{
    return IsEnabled(true) && m_bNavigatable;
}

// The member pointer picks the direction. With the focus on A, A's right link to an unfocusable B
// and B's to a focusable C, NavigateRight focuses C.
void Canvas::NavigateAlong(UIComponent* UIComponent::*pLink)
{
    if (!AcceptsInput() || !m_pFocus)
        return;
    // Links come from files: a loop of unfocusable components would otherwise never end.
    std::vector<const UIComponent*> vPassed;
    UIComponent* pTarget = m_pFocus->*pLink;
    while (pTarget && !pTarget->IsFocusable())
    {
        if (std::find(vPassed.begin(), vPassed.end(), pTarget) != vPassed.end())
        {
            if (WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr)
                pServices->GetLogger().Log(kLogError, "UI",
                                           "Canvas \"" + GetName() + "\": navigation links loop through unfocusable components");
            // A loop leaves both focus and press untouched, unlike a chain that ends in null,
            // which goes through SetFocus and drops the press.
            return;
        }
        vPassed.push_back(pTarget);
        pTarget = pTarget->*pLink;
    }
    SetFocus(pTarget);
}

void Canvas::NavigatePrevious() { NavigateAlong(&UIComponent::m_pNavigationPrevious); }
void Canvas::NavigateNext() { NavigateAlong(&UIComponent::m_pNavigationNext); }
void Canvas::NavigateUp() { NavigateAlong(&UIComponent::m_pNavigationUp); }
void Canvas::NavigateDown() { NavigateAlong(&UIComponent::m_pNavigationDown); }
void Canvas::NavigateLeft() { NavigateAlong(&UIComponent::m_pNavigationLeft); }
void Canvas::NavigateRight() { NavigateAlong(&UIComponent::m_pNavigationRight); }

void Canvas::Press()
{
    if (!AcceptsInput() || !m_pFocus)
        return;
    m_pFocus->OnPressed();
    // The focus is read again after the handler, so if OnPressed moved it, the new focus is the
    // one recorded as pressed.
    m_pPressed = m_pFocus;
}

void Canvas::PressRepeat()
{
    if (AcceptsInput() && m_pFocus)
        m_pFocus->OnPressRepeat();
}

void Canvas::Release()
{
    if (!AcceptsInput() || !m_pFocus)
        return;
    m_pFocus->OnReleased();
    // A click needs press and release on the same component. The test follows OnReleased, so a
    // handler that moves the focus or forgets the component prevents the click.
    if (m_pPressed && m_pPressed == m_pFocus)
        m_pPressed->OnClick();
    m_pPressed = nullptr;
}

// Needs a non-null input context; Tick checks that first.
float Canvas::ReadAxis(const char* pAxisName) const
{
    return m_pInputContext->GetAxis(kInputMap, pAxisName, kEveryPlayer).m_fValue;
}

void Canvas::Tick(float deltaSeconds)
{
    Entity::Tick(deltaSeconds);
    if (!m_pInputContext)
        return;
    const glm::vec2 axes(ReadAxis("Left_Right_UI"), ReadAxis("Up_Down_UI"));
    // Only leaving the neutral zone moves the focus. For x values 0.0, 0.6, 0.9, 0.2, 0.7 the
    // focus moves right at 0.6 and 0.7; 0.9 is skipped because the previous value was already
    // outside.
    if (IsNeutral(m_vPreviousAxes.x))
    {
        if (axes.x < -kStickThreshold)
            NavigateLeft();
        else if (axes.x > kStickThreshold)
            NavigateRight();
    }
    if (IsNeutral(m_vPreviousAxes.y))
    {
        if (axes.y < -kStickThreshold)
            NavigateDown();
        else if (axes.y > kStickThreshold)
            NavigateUp();
    }
    // Stored even when the navigation calls were refused, so a stick held over from then must
    // return to neutral before it moves the focus.
    m_vPreviousAxes = axes;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Canvas>("Canvas")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Is Navigatable", (&Canvas::IsNavigatable, &Canvas::SetNavigatable),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

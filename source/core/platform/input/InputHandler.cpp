/*
 * Lets an entity bind callbacks and read axes for one chosen player. Each binding is remembered in
 * m_vBindings even when no player is there, so that a change of the player handle can take it off
 * the old player and put it on the new one. The input context comes from the services of the
 * entity's world, and the player is looked up in it by handle. Without a player, binding only
 * remembers, axes read 0 and vibration requests are dropped.
 */
#include "core/platform/input/InputHandler.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/platform/input/InputContextNew.h"
#include "core/serialization/TypedAccess.h"

namespace
{
constexpr int32_t kLocalPlayerCount = 2;

WorldServices* ServicesOf(const Entity* pEntity)
{
    World* pWorld = pEntity ? pEntity->GetWorld() : nullptr;
    return pWorld ? pWorld->GetServices() : nullptr;
}
} // namespace

InputHandler::InputHandler(Entity* pOwner) : Component(pOwner)
{
    TakeInputContext();
}

InputHandler::~InputHandler()
{
    // The wrappers held in the player's maps capture this, so they have to be removed before the
    // component is gone.
    UnbindAll();
    m_vBindings.clear();
}

void InputHandler::TakeInputContext()
{
    if (WorldServices* pServices = ServicesOf(m_pOwner))
        m_pInputContext = pServices->GetInputContext();
}

void InputHandler::Awake()
{
    // A second try for a component that was constructed while its entity had no world or services
    // to ask.
    if (!m_pInputContext)
        TakeInputContext();
    ResolvePlayer();
}

void InputHandler::ResolvePlayer()
{
    m_pPlayer = nullptr;
    if (m_iPlayerHandle != kNoPlayer && m_pInputContext)
        m_pPlayer = m_pInputContext->FindPlayer(m_iPlayerHandle);
}

int32_t InputHandler::GetMaxPlayerHandle() const
{
    // Player ids count up from 1, so the number of players is also the highest valid handle.
    return m_pInputContext ? m_pInputContext->GetPlayerCount() : kLocalPlayerCount;
}

void InputHandler::BindAction(const std::string& actionName, std::function<void()> callback)
{
    BindMapAction("Default", actionName, std::move(callback));
}

void InputHandler::BindMapAction(const std::string& mapName, const std::string& actionName,
                                 std::function<void()> callback)
{
    RememberedBinding binding{-1, mapName, actionName, KS_PRESSED, std::move(callback)};
    // Binding comes before storing, so that the remembered entry carries the handle UnbindAll
    // needs.
    RebindAction(binding);
    m_vBindings.push_back(std::move(binding));
}

void InputHandler::RebindAction(RememberedBinding& binding)
{
    // Cleared first, so that the early return below leaves the entry marked as not bound.
    binding.m_iCallbackHandle = -1;
    if (m_iPlayerHandle == kNoPlayer || !m_pPlayer)
        return;
    WorldServices* pServices = ServicesOf(m_pOwner);
    WorldManager* pWorldManager = pServices ? &pServices->GetWorldManager() : nullptr;
    // The callback is copied into the wrapper: the remembered list may grow (and move) while bound.
    std::function<void()> callback = binding.m_Callback;
    auto wrapper = [this, callback]() {
        // Tested at each call and not at binding: while the component or its entity is disabled
        // the binding stays in place but does nothing.
        if (m_bEnabled && m_pOwner && m_pOwner->IsEnabled(true) && callback)
            callback();
    };
    binding.m_iCallbackHandle = m_pPlayer->BindActionCallback(binding.m_sMapName, binding.m_sActionName,
                                                              binding.m_iKeyState, wrapper, pWorldManager);
}

void InputHandler::UnbindAll()
{
    if (!m_pPlayer)
        return;
    for (RememberedBinding& binding : m_vBindings)
    {
        if (binding.m_iCallbackHandle != -1)
            m_pPlayer->GetBindingMaps().RemoveActionCallback(binding.m_iCallbackHandle);
        binding.m_iCallbackHandle = -1;
    }
}

void InputHandler::SetPlayerHandle(int32_t handle)
{
    // The order matters: unbinding needs the old m_pPlayer, which ResolvePlayer then replaces, and
    // rebinding needs the new one.
    UnbindAll();
    // With two players a handle of 5 becomes 2, and one below kNoPlayer becomes kNoPlayer.
    m_iPlayerHandle = std::clamp(handle, kNoPlayer, GetMaxPlayerHandle());
    ResolvePlayer();
    for (RememberedBinding& binding : m_vBindings)
        RebindAction(binding);
}

float InputHandler::GetAxis(const std::string& axisName)
{
    if (m_iPlayerHandle == kNoPlayer || !m_pPlayer)
        return 0.0f;
    InputBindingMapCollection& maps = m_pPlayer->GetBindingMaps();
    InputBindingMap* pMap = maps.FindMap(m_pPlayer->GetMapName());
    if (!pMap || pMap != maps.GetActiveMap())
        return 0.0f;
    const InputBindingAxis* pAxis = pMap->FindAxis(axisName);
    if (!pAxis)
        return 0.0f;
    // Not clamped, unlike the player values of InputContextNew::GetAxis: two keys at 1 with scale
    // 1 give 2.
    return m_pPlayer->EvaluateAxis(*pAxis).m_fValue;
}

void InputHandler::SetVibration(float leftMotor, float rightMotor)
{
    if (m_iPlayerHandle == kNoPlayer || !m_pPlayer)
        return;
    if (GamePadController* pGamePad = m_pPlayer->GetGamePadController())
        pGamePad->RequestVibration(leftMotor, rightMotor);
}

MouseController* InputHandler::GetMouse()
{
    return m_pPlayer ? m_pPlayer->GetMouseController() : nullptr;
}

KeyboardController* InputHandler::GetKeyboard()
{
    return m_pPlayer ? m_pPlayer->GetKeyboardController() : nullptr;
}

// The property is registered with SetPlayerHandle as its setter, so a handle written through
// reflection is clamped and moves the bindings like a direct call.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<InputHandler>("InputHandler")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Player Handle", (&InputHandler::GetPlayerHandle, &InputHandler::SetPlayerHandle),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

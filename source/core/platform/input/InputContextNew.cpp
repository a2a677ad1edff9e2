/*
 * Owns the devices, the local players and the context's own binding maps, and drives them from
 * Update: poll, dispatch, then hand the state to ImGui. Initialize has to come first, since it
 * creates the pads and players; before it, a player selector other than the context's reaches no
 * collection. The binding calls turn the selector into a list of collections and repeat the same
 * edit on each, while GetAxis reads the maps back against the devices of whichever handler they
 * belong to.
 */
#include "core/platform/input/InputContextNew.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>


namespace
{
constexpr int32_t kLocalPlayerCount = 2;
constexpr float kImGuiWheelStep = 0.2f;
} // namespace

InputContextNew::InputContextNew(WorldManager* pWorldManager) : m_pWorldManager(pWorldManager) {}

InputContextNew::~InputContextNew() = default;

// To be called once per context: pads and players are appended, so another call would add a
// further set with the same ids.
void InputContextNew::Initialize(WindowContext* pWindow)
{
    m_pWindow = pWindow;
    m_sDefaultMapName = "Default";
    m_iPlayerCount = kLocalPlayerCount;
    m_sMapName = m_sDefaultMapName;
    m_BindingMaps.AddMap(m_sMapName, true);

    m_MouseController.Initialize(pWindow);
    m_KeyboardController.Initialize(pWindow);
    // The pads must exist before the players, which are given raw pointers to them. Each pad is a
    // heap object of its own, so its address holds while the vector grows.
    for (int32_t pad = 0; pad < kLocalPlayerCount; ++pad)
    {
        m_vGamePads.push_back(std::make_unique<GamePadController>());
        m_vGamePads.back()->Initialize(pWindow);
    }

    // The first player plays with the keyboard, the mouse and the last pad; every further player i
    // (from 0) with pad i - 1 alone, so that two players on one machine each have a pad of their own.
    // Ids are numbered per context from 1, which is what the input handler's "Player Handle" names.
    for (int32_t index = 0; index < m_iPlayerCount; ++index)
    {
        // With two pads, player 1 gets pad 1 and player 2 gets pad 0.
        GamePadController* pGamePad =
            index == 0 ? m_vGamePads.back().get() : m_vGamePads[static_cast<size_t>(index - 1)].get();
        auto pPlayer = index == 0 ? std::make_unique<PlayerController>(1, &m_MouseController, &m_KeyboardController,
                                                                       pGamePad)
                                  : std::make_unique<PlayerController>(index + 1, nullptr, nullptr, pGamePad);
        // The player's map name and its active map start out the same, because
        // InputHandler::GetAxis answers only while the map of that name is the active one.
        pPlayer->SetMapName(m_sDefaultMapName);
        pPlayer->GetBindingMaps().AddMap(m_sDefaultMapName, true);
        m_vPlayers.push_back(std::move(pPlayer));
    }
}

void InputContextNew::ShutdownControllers()
{
    m_MouseController.Shutdown();
    m_KeyboardController.Shutdown();
    for (const auto& pGamePad : m_vGamePads)
        pGamePad->Shutdown();
}

GamePadController* InputContextNew::GetGamePadController()
{
    // The context works with the first pad, which is also the pad of player 2; before Initialize
    // there is none.
    return m_vGamePads.empty() ? nullptr : m_vGamePads.front().get();
}

PlayerController* InputContextNew::FindPlayer(int32_t playerId) const
{
    for (const auto& pPlayer : m_vPlayers)
        if (pPlayer->GetPlayerId() == playerId)
            return pPlayer.get();
    return nullptr;
}

void InputContextNew::Update()
{
    // Every device is polled once and before any dispatch, so the context and all players see the
    // same step of a key. A second poll in between could turn KS_PRESSED into KS_HELD before its
    // callbacks had run.
    m_MouseController.Update();
    m_KeyboardController.Update();
    for (const auto& pGamePad : m_vGamePads)
        pGamePad->Update();

    // The context's callbacks run before those of the players, and neither consumes the input: a
    // key bound in both fires in both.
    if (InputBindingMap* pMap = m_BindingMaps.GetActiveMap())
        ProcessActions(*pMap);
    for (const auto& pPlayer : m_vPlayers)
        if (InputBindingMap* pMap = pPlayer->GetBindingMaps().GetActiveMap())
            pPlayer->ProcessActions(*pMap);

    UpdateImGuiInput();
}

void InputContextNew::UpdateImGuiInput()
{
    // ImGui::GetIO may only be called while a context exists, so without one there is nothing to
    // fill.
    if (!ImGui::GetCurrentContext())
        return;
    ImGuiIO& io = ImGui::GetIO();
    const KeyboardController& keyboard = m_KeyboardController;
    // Only KS_HELD counts as down, so a key that has just become KS_PRESSED still reads as up for
    // ImGui until the next poll.
    auto held = [](const InputController& device, int32_t code) { return device.GetButtonState(code) == KS_HELD; };

    // KeysDown is indexed with the engine's key codes below, so ImGui has to be told which of them
    // means Enter.
    io.KeyMap[ImGuiKey_Enter] = KC_ENTER;
    for (int32_t code = 0; code <= KC_KEYBOARD_LAST; ++code)
        io.KeysDown[code] = held(keyboard, code);
    io.KeyCtrl = held(keyboard, KC_LEFTCTRL) || held(keyboard, KC_RIGHTCTRL);
    io.KeyShift = held(keyboard, KC_LEFTSHIFT) || held(keyboard, KC_RIGHTSHIFT);
    io.KeyAlt = held(keyboard, KC_LEFTALT) || held(keyboard, KC_RIGHTALT);
    io.KeySuper = held(keyboard, KC_LEFTWINDOWS) || held(keyboard, KC_RIGHTWINDOWS);

    const MouseController& mouse = m_MouseController;
    io.MousePos = ImVec2(mouse.GetAxis(KC_MOUSE_X).m_fValue, mouse.GetAxis(KC_MOUSE_Y).m_fValue);
    io.MouseDown[0] = held(mouse, KC_MOUSE_LEFT);
    io.MouseDown[1] = held(mouse, KC_MOUSE_RIGHT);
    io.MouseDown[2] = held(mouse, KC_MOUSE_MIDDLE);
    const float wheelChange = mouse.GetAxis(KC_MOUSE_DELTA_WHEEL).m_fValue;
    // Only the sign of the wheel change matters: a change of 3 gives 0.2, one of -3 gives -0.2,
    // and 0 clears the step of the previous update.
    io.MouseWheel = wheelChange > 0.0f ? kImGuiWheelStep : (wheelChange < 0.0f ? -kImGuiWheelStep : 0.0f);
}

std::vector<InputBindingMapCollection*> InputContextNew::SelectCollections(int32_t player)
{
    // An id that no player has leaves the list empty, so the binding calls then do nothing. The
    // selector for every player does not include the context's own maps.
    std::vector<InputBindingMapCollection*> collections;
    if (player == kContextPlayer)
        collections.push_back(&m_BindingMaps);
    else if (player == kEveryPlayer)
        for (const auto& pPlayer : m_vPlayers)
            collections.push_back(&pPlayer->GetBindingMaps());
    else if (PlayerController* pPlayer = FindPlayer(player))
        collections.push_back(&pPlayer->GetBindingMaps());
    return collections;
}

void InputContextNew::AddActionBinding(const std::string& mapName, const std::string& actionName, int32_t keyState,
                                       int32_t keyCode, int32_t player)
{
    AddActionBindingWithModifiers(mapName, actionName, keyState, keyCode, {}, player);
}

void InputContextNew::AddActionBindingWithModifiers(const std::string& mapName, const std::string& actionName,
                                                    int32_t keyState, int32_t keyCode,
                                                    const std::vector<int32_t>& modifiers, int32_t player)
{
    for (InputBindingMapCollection* pCollection : SelectCollections(player))
        pCollection->AddActionBinding(mapName, actionName, keyState, keyCode, modifiers);
}

void InputContextNew::BindActionCallback(const std::string& mapName, const std::string& actionName, int32_t keyState,
                                         std::vector<int64_t>& outHandles, int32_t player,
                                         const std::function<void()>& callback)
{
    // Each collection stores its own copy of the callback under its own handle: with two players,
    // selector 9 appends two handles. Earlier contents of outHandles are kept.
    for (InputBindingMapCollection* pCollection : SelectCollections(player))
        outHandles.push_back(pCollection->BindActionCallback(mapName, actionName, keyState, callback, m_pWorldManager));
}

bool InputContextNew::UnbindCallback(int64_t handle)
{
    if (handle == kNoCallbackHandle)
        return false;
    if (m_BindingMaps.RemoveActionCallback(handle))
        return true;
    for (const auto& pPlayer : m_vPlayers)
        if (pPlayer->GetBindingMaps().RemoveActionCallback(handle))
            return true;
    return false;
}

bool InputContextNew::UnbindCallbacks(const std::vector<int64_t>& handles)
{
    bool bAllFound = true;
    // The call stands before the && so that it runs for every handle; the other way round, the
    // first handle not found would stop the unbinding of the rest.
    for (int64_t handle : handles)
        bAllFound = UnbindCallback(handle) && bAllFound;
    return bAllFound;
}

void InputContextNew::AddAxisBinding(const std::string& mapName, const std::string& axisName, int32_t keyCode,
                                     float scale, int32_t player)
{
    for (InputBindingMapCollection* pCollection : SelectCollections(player))
        pCollection->AddAxisBinding(mapName, axisName, keyCode, scale);
}

void InputContextNew::AddDefaultAxisBinding(const std::string& axisName, int32_t keyCode, float scale)
{
    // Reaches the players only; the context's own map of the same name gets no key from here.
    AddAxisBinding(m_sDefaultMapName, axisName, keyCode, scale, kEveryPlayer);
}

AxisValue InputContextNew::GetAxis(const std::string& mapName, const std::string& axisName, int32_t player)
{
    if (player == kContextPlayer)
    {
        InputBindingMap* pMap = m_BindingMaps.FindMap(mapName);
        // A map that exists but is not active gives a not-found value, which callers can tell
        // apart from an axis that is found and rests at 0.
        if (!pMap || pMap != m_BindingMaps.GetActiveMap())
            return AxisValue{};
        const InputBindingAxis* pAxis = pMap->FindAxis(axisName);
        return pAxis ? EvaluateAxis(*pAxis) : AxisValue{};
    }

    AxisValue sum;
    for (const auto& pPlayer : m_vPlayers)
    {
        if (player != kEveryPlayer && pPlayer->GetPlayerId() != player)
            continue;
        // Each player is judged by its own active map, so one that has switched to another map
        // adds nothing to the sum.
        InputBindingMap* pMap = pPlayer->GetBindingMaps().GetActiveMap();
        if (!pMap || pMap->GetName() != mapName)
            continue;
        const InputBindingAxis* pAxis = pMap->FindAxis(axisName);
        if (!pAxis)
            continue;
        const AxisValue value = pPlayer->EvaluateAxis(*pAxis);
        if (!value.m_bFound)
            continue;
        sum.m_bFound = true;
        sum.m_fValue += value.m_fValue;
    }
    if (!sum.m_bFound)
        return AxisValue{};
    // Players at 0.75 and 0.5 add up to 1.25, which is returned as 1; a single player's value is
    // clamped too. NaN needs its own case, because std::clamp would let it through.
    sum.m_fValue = std::isnan(sum.m_fValue) ? -1.0f : std::clamp(sum.m_fValue, -1.0f, 1.0f);
    return sum;
}

bool InputContextNew::SetActiveMap(const std::string& mapName)
{
    bool bAllSwitched = true;
    // A player already on the map reports false, so repeating a successful call returns false
    // although nobody is on another map. The call stands before the && so that every player is
    // switched.
    for (const auto& pPlayer : m_vPlayers)
        bAllSwitched = pPlayer->GetBindingMaps().SetActiveMap(mapName) && bAllSwitched;
    return bAllSwitched;
}

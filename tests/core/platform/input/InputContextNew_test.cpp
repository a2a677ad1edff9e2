/*
 * Checks how scripted device input turns into key states, axis values and callback calls, poll by
 * poll. Most tests add a binding, bind a callback to it, change the scripted devices, poll the
 * context and then compare counters or values. The order matters: a callback can only be bound to
 * an action that already exists, and a device change shows only after the next poll. In the player
 * argument 0 addresses the context's own bindings, 2 the second player and 9 both players.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ecs/World.h"
#include "InputFixture.h"
#include "standins/win32/VirtualKeys.h"

namespace
{
using namespace win32;

// The raw stick value that reads as the given value once past the dead zone.
float RawFor(float value) { return input::GamePad::kStickDeadZone + value * (1.0f - input::GamePad::kStickDeadZone); }

// Tallies callback runs by key state. The callbacks hold it by reference, so it has to stay alive
// for as long as polls can still fire them.
struct FireCounts
{
    int m_iPressed = 0;
    int m_iHeld = 0;
    int m_iReleased = 0;
};

// A state comes from comparing the key's down flag at this poll with the one before: up to down is
// pressed, down to down held, down to up released, up to up none.
TEST_F(InputContextTest, KeyStatesFollowTheDownFlagOnePollAtATime)
{
    KeyboardController& keyboard = *m_pContext->GetKeyboardController();
    struct Step
    {
        std::function<void(input::ScriptedInput&)> m_Action;
        E_KeyState m_Expected;
    };
    // The second press of a key that is already down counts as held, and so does a poll with no
    // new event, because the key stays down until it is released. The last three steps alternate
    // at every poll, so no held or none state comes between them.
    const std::vector<Step> steps = {
        {[](input::ScriptedInput& script) { script.PressKey(VK_SPACE); }, KS_PRESSED},
        {[](input::ScriptedInput& script) { script.PressKey(VK_SPACE); }, KS_HELD},
        {[](input::ScriptedInput&) {}, KS_HELD},
        {[](input::ScriptedInput& script) { script.ReleaseKey(VK_SPACE); }, KS_RELEASED},
        {[](input::ScriptedInput&) {}, KS_NONE},
        {[](input::ScriptedInput& script) { script.PressKey(VK_SPACE); }, KS_PRESSED},
        {[](input::ScriptedInput& script) { script.ReleaseKey(VK_SPACE); }, KS_RELEASED},
        {[](input::ScriptedInput& script) { script.PressKey(VK_SPACE); }, KS_PRESSED},
    };
    for (const Step& step : steps)
        m_Script.QueueFrame(step.m_Action);
    // Each played frame is followed by exactly one poll, which keeps the index in step with the
    // expected table; the loop ends when no queued frame is left.
    for (size_t index = 0; m_Script.PlayFrame(); ++index)
    {
        m_pContext->Update();
        EXPECT_EQ(keyboard.GetButtonState(KC_SPACE), steps[index].m_Expected) << "poll " << index;
    }
}

TEST_F(InputContextTest, LeftAndRightModifiersAreKeptApart)
{
    // The right-hand virtual key must reach the right-hand key code alone; a shared control state
    // would make the left one read as pressed too.
    PressAndPoll(VK_RCONTROL);
    KeyboardController& keyboard = *m_pContext->GetKeyboardController();
    EXPECT_EQ(keyboard.GetButtonState(KC_RIGHTCTRL), KS_PRESSED);
    EXPECT_EQ(keyboard.GetButtonState(KC_LEFTCTRL), KS_NONE);
}

// Held callbacks run again on each poll that finds the key held, while released ones run once per
// release. The poll that first sees the key down is neither.
TEST_F(InputContextTest, HeldAndReleasedBindingsFireOnTheirPolls)
{
    m_pContext->AddActionBinding("Default", "Jump", KS_HELD, KC_SPACE, 9);
    m_pContext->AddActionBinding("Default", "Jump", KS_RELEASED, KC_SPACE, 9);
    FireCounts counts;
    std::vector<int64_t> handles;
    m_pContext->BindActionCallback("Default", "Jump", KS_HELD, handles, 9, [&counts] { ++counts.m_iHeld; });
    m_pContext->BindActionCallback("Default", "Jump", KS_RELEASED, handles, 9, [&counts] { ++counts.m_iReleased; });
    // Two bind calls for two players give one handle per player and call.
    ASSERT_EQ(handles.size(), 4u);

    // Only the first player reads the keyboard.
    PressAndPoll(VK_SPACE);
    EXPECT_EQ(counts.m_iHeld, 0);
    PressAndPoll(VK_SPACE);
    // Three polls with the key down are one pressed and two held, hence a count of 2.
    PressAndPoll(VK_SPACE);
    EXPECT_EQ(counts.m_iHeld, 2);
    ReleaseAndPoll(VK_SPACE);
    EXPECT_EQ(counts.m_iReleased, 1);

    // A tap shorter than two polls gives the released state only.
    PressAndPoll(VK_SPACE);
    ReleaseAndPoll(VK_SPACE);
    EXPECT_EQ(counts.m_iHeld, 2);
    EXPECT_EQ(counts.m_iReleased, 2);
}

// Binding to an unknown action or map adds a handle of -1 instead of leaving the list short, so
// the caller still gets one entry per call.
TEST_F(InputContextTest, CallbackOnAnActionWithoutBindingIsRefused)
{
    std::vector<int64_t> handles;
    int fired = 0;
    m_pContext->BindActionCallback("Default", "Jump", KS_PRESSED, handles, 0, [&fired] { ++fired; });
    m_pContext->BindActionCallback("Missing", "Jump", KS_PRESSED, handles, 0, [&fired] { ++fired; });
    EXPECT_EQ(handles, (std::vector<int64_t>{-1, -1}));
    // Creating the action afterwards does not revive the refused callback, and unbinding a list
    // that holds only -1 reports false.
    m_pContext->AddActionBinding("Default", "Jump", KS_PRESSED, KC_SPACE, 0);
    PressAndPoll(VK_SPACE);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(m_pContext->UnbindCallbacks(handles));
}

// A new combo is refused when an earlier one with the same key already has all of its modifiers.
// An empty modifier list is contained in any other, so a plain key after a modified one is
// dropped, while the reverse order keeps both. The order of adding therefore decides what is kept.
TEST(InputBindingMapCollection, ComboRefusalRules)
{
    struct Case
    {
        const char* m_sName;
        std::vector<InputKeyCombo> m_vAdded;
        size_t m_uiKept;
    };
    const std::vector<Case> cases = {
        {"same key twice", {{KC_SPACE, {}}, {KC_SPACE, {}}}, 1},
        {"modifier after plain", {{KC_LEFTCTRL, {}}, {KC_LEFTCTRL, {KC_Z}}}, 2},
        {"plain after modifier", {{KC_LEFTCTRL, {KC_Z}}, {KC_LEFTCTRL, {}}}, 1},
        {"subset of modifiers", {{KC_LEFTCTRL, {KC_Z, KC_Y}}, {KC_LEFTCTRL, {KC_Y}}}, 1},
        {"superset of modifiers", {{KC_LEFTCTRL, {KC_Z}}, {KC_LEFTCTRL, {KC_Z, KC_Y}}}, 2},
        {"other key", {{KC_SPACE, {}}, {KC_ENTER, {}}}, 2},
    };
    for (const Case& testCase : cases)
    {
        InputBindingMapCollection collection;
        collection.AddMap("Editor", true);
        for (const InputKeyCombo& combo : testCase.m_vAdded)
            collection.AddActionBinding("Editor", "Undo", KS_HELD, combo.m_iKeyCode, combo.m_vModifiers);
        const InputBindingAction* pAction = collection.FindMap("Editor")->FindAction("Undo");
        ASSERT_NE(pAction, nullptr);
        EXPECT_EQ(pAction->m_States[KS_HELD].m_vCombos.size(), testCase.m_uiKept) << testCase.m_sName;
        // Combos are stored per key state, so adding for held must leave the pressed list empty.
        EXPECT_TRUE(pAction->m_States[KS_PRESSED].m_vCombos.empty()) << testCase.m_sName;
    }
}

// Adding a binding to an unknown map is ignored and does not create the map. SetActiveMap returns
// true only when the active map really changes, so both a repeat and an unknown name give false.
TEST(InputBindingMapCollection, MissingMapAndRepeatedActiveMap)
{
    InputBindingMapCollection collection;
    collection.AddActionBinding("Nowhere", "Jump", KS_PRESSED, KC_SPACE, {});
    collection.AddAxisBinding("Nowhere", "MoveRight", KC_D, 1.0f);
    EXPECT_EQ(collection.FindMap("Nowhere"), nullptr);
    collection.AddMap("UIInput", false);
    EXPECT_EQ(collection.GetActiveMap(), nullptr);
    EXPECT_TRUE(collection.SetActiveMap("UIInput"));
    EXPECT_FALSE(collection.SetActiveMap("UIInput"));
    EXPECT_FALSE(collection.SetActiveMap("Nowhere"));
}

// Left control is the main key here and Z its modifier. The combo fires on the poll where control
// is held and Z has just been released, not while both are down.
TEST_F(InputContextTest, ControlWithModifierZFiresOnceWhenZGoesUp)
{
    m_pContext->GetBindingMaps().AddMap("Editor", true);
    m_pContext->AddActionBindingWithModifiers("Editor", "Undo", KS_HELD, KC_LEFTCTRL, {KC_Z}, 0);
    int undone = 0;
    std::vector<int64_t> handles;
    m_pContext->BindActionCallback("Editor", "Undo", KS_HELD, handles, 0, [&undone] { ++undone; });

    PressAndPoll(VK_LCONTROL);
    PressAndPoll(VK_LCONTROL);
    PressAndPoll('Z');
    PressAndPoll('Z');
    EXPECT_EQ(undone, 0);
    ReleaseAndPoll('Z');
    EXPECT_EQ(undone, 1);
    // Control is still held on this poll but Z is no longer in its released state, so the count
    // must stay at 1.
    m_pContext->Update();
    ReleaseAndPoll(VK_LCONTROL);
    EXPECT_EQ(undone, 1);
}

// The context sums its scaled bindings as they are, while a player's sum is limited to the range
// -1 to 1.
TEST_F(InputContextTest, AxesOfTheContextAreRawAndOfThePlayersClamped)
{
    // Player 1 reads pad 1; a raw 0.848 leaves the dead zone as 0.8.
    const float rawForEight = RawFor(0.8f);
    input::GamePadState pad;
    pad.m_fLeftStickX = rawForEight;
    m_Script.SetPad(1, pad);

    m_pContext->AddDefaultAxisBinding("MoveRight", KC_D, 1.0f);
    m_pContext->AddDefaultAxisBinding("MoveRight", KC_PAD_LEFT_STICK_X, 1.0f);
    m_pContext->AddAxisBinding("Default", "MoveRight", KC_D, 2.0f, 0);
    m_pContext->AddAxisBinding("Default", "MoveRight", KC_MOUSE_X, 0.0f, 0);
    m_Script.MoveMouse(130, 40);
    // This single poll picks up the stick, the mouse and the key together.
    PressAndPoll('D');

    const AxisValue players = m_pContext->GetAxis("Default", "MoveRight", 9);
    EXPECT_TRUE(players.m_bFound);
    // For player 1, D gives 1.0 and the stick 0.8; the sum of 1.8 is cut to 1.0.
    EXPECT_FLOAT_EQ(players.m_fValue, 1.0f);
    const AxisValue secondOnly = m_pContext->GetAxis("Default", "MoveRight", 2);
    // The second player has the binding but an idle pad, so the axis is found with value 0. That
    // differs from an unknown axis or map, which is reported as not found.
    EXPECT_TRUE(secondOnly.m_bFound);
    EXPECT_FLOAT_EQ(secondOnly.m_fValue, 0.0f);

    // D scaled by 2 plus the mouse's x unscaled (scale 0), not clamped.
    const AxisValue own = m_pContext->GetAxis("Default", "MoveRight", 0);
    EXPECT_TRUE(own.m_bFound);
    EXPECT_FLOAT_EQ(own.m_fValue, 132.0f);

    EXPECT_FALSE(m_pContext->GetAxis("Default", "Nothing", 9).m_bFound);
    EXPECT_FALSE(m_pContext->GetAxis("Editor", "MoveRight", 0).m_bFound);

    pad.m_fLeftStickX = -1.0f;
    m_Script.SetPad(1, pad);
    // With D up only the stick counts, and full deflection to the left passes the dead zone as
    // exactly -1.
    ReleaseAndPoll('D');
    EXPECT_FLOAT_EQ(m_pContext->GetAxis("Default", "MoveRight", 9).m_fValue, -1.0f);
}

// Pads are handed out crosswise: the first player gets pad 1 along with the keyboard and mouse,
// the second gets pad 0 and neither of those. The context itself reads pad 0.
TEST_F(InputContextTest, PlayersReadTheirOwnDevices)
{
    const auto& players = m_pContext->GetPlayers();
    const auto& pads = m_pContext->GetGamePads();
    ASSERT_EQ(players.size(), 2u);
    ASSERT_EQ(pads.size(), 2u);
    EXPECT_EQ(pads[0]->GetPadIndex(), 0);
    EXPECT_EQ(pads[1]->GetPadIndex(), 1);
    EXPECT_EQ(players[0]->GetPlayerId(), 1);
    EXPECT_EQ(players[0]->GetGamePadController(), pads[1].get());
    EXPECT_EQ(players[0]->GetKeyboardController(), m_pContext->GetKeyboardController());
    EXPECT_EQ(players[0]->GetMouseController(), m_pContext->GetMouseController());
    EXPECT_EQ(players[1]->GetPlayerId(), 2);
    EXPECT_EQ(players[1]->GetGamePadController(), pads[0].get());
    EXPECT_EQ(players[1]->GetKeyboardController(), nullptr);
    EXPECT_EQ(players[1]->GetMouseController(), nullptr);
    EXPECT_EQ(m_pContext->GetGamePadController(), pads[0].get());

    // Gamepad A on pad 0 fires for the second player only, on both actions bound to it.
    m_pContext->AddActionBinding("Default", "Fire", KS_PRESSED, KC_PAD_A, 9);
    m_pContext->AddActionBinding("Default", "Reset", KS_PRESSED, KC_PAD_A, 9);
    // Slots 0 and 1 count Fire and Reset for the first player, slots 2 and 3 for the second. The
    // callbacks take the player index by value because the loop variable changes and then goes
    // away.
    std::vector<int> fired(4, 0);
    for (int playerIndex = 0; playerIndex < 2; ++playerIndex)
    {
        PlayerController& player = *players[static_cast<size_t>(playerIndex)];
        player.BindActionCallback("Default", "Fire", KS_PRESSED, [&fired, playerIndex] { ++fired[playerIndex * 2]; }, nullptr);
        player.BindActionCallback("Default", "Reset", KS_PRESSED, [&fired, playerIndex] { ++fired[playerIndex * 2 + 1]; }, nullptr);
    }
    input::GamePadState pad;
    pad.m_bA = true;
    m_Script.SetPad(0, pad);
    m_pContext->Update();
    EXPECT_EQ(fired, (std::vector<int>{0, 0, 1, 1}));
}

// The threshold is exclusive: 0.5 is still up, 0.51 is down. The analogue axis reports the travel
// either way.
TEST_F(InputContextTest, TriggerIsAButtonAboveHalfTravel)
{
    GamePadController& pad = *m_pContext->GetGamePads()[0];
    input::GamePadState state;
    state.m_fRightTrigger = 0.5f;
    m_Script.SetPad(0, state);
    m_pContext->Update();
    EXPECT_EQ(pad.GetButtonState(KC_PAD_RIGHT_TRIGGER_BUTTON), KS_NONE);
    EXPECT_FLOAT_EQ(pad.GetAxis(KC_PAD_RIGHT_TRIGGER).m_fValue, 0.5f);
    state.m_fRightTrigger = 0.51f;
    m_Script.SetPad(0, state);
    m_pContext->Update();
    EXPECT_EQ(pad.GetButtonState(KC_PAD_RIGHT_TRIGGER_BUTTON), KS_PRESSED);
    m_pContext->Update();
    EXPECT_EQ(pad.GetButtonState(KC_PAD_RIGHT_TRIGGER_BUTTON), KS_HELD);
    EXPECT_NEAR(pad.GetAxis(KC_PAD_RIGHT_TRIGGER + 6).m_fValue, 0.0f, 1e-6f);
}

// A callback bound while the first world is on top is muted while a second one covers it, and
// works again without being bound anew once that world is popped.
TEST_F(InputContextTest, CallbacksStaySilentWhileAnotherWorldIsPushed)
{
    WorldManager& worlds = m_Application.GetWorldManager();
    worlds.ReplaceWorld(new World(&m_Application));
    worlds.SwapWorlds();
    m_pContext->AddActionBinding("Default", "Escape", KS_PRESSED, KC_ESCAPE, 0);
    int fired = 0;
    std::vector<int64_t> handles;
    m_pContext->BindActionCallback("Default", "Escape", KS_PRESSED, handles, 0, [&fired] { ++fired; });

    // The release belongs to the tap: without it the next press would read as held and a pressed
    // callback would not run.
    auto tap = [this] {
        PressAndPoll(VK_ESCAPE);
        ReleaseAndPoll(VK_ESCAPE);
    };
    tap();
    EXPECT_EQ(fired, 1);
    worlds.PushWorld(new World(&m_Application));
    // Each change to the world stack is followed by a swap before the next tap, so that the tap
    // runs against the new top world.
    worlds.SwapWorlds();
    tap();
    EXPECT_EQ(fired, 1);
    worlds.PopWorld();
    worlds.SwapWorlds();
    tap();
    EXPECT_EQ(fired, 2);
    worlds.ClearWorlds();
}

// Dispatch has to survive callbacks that remove themselves, remove callbacks still waiting their
// turn, and grow the containers being walked.
TEST_F(InputContextTest, CallbacksMayUnbindAndBindWhileTheyAreDispatched)
{
    m_pContext->AddActionBinding("Default", "Fire", KS_PRESSED, KC_P, 0);
    std::vector<int64_t> first;
    std::vector<int64_t> second;
    std::vector<std::string> calls;
    auto unbindAll = [&] {
        calls.push_back("unbind");
        m_pContext->UnbindCallbacks(first);
        m_pContext->UnbindCallbacks(second);
        // Adding actions moves the map's actions in memory while their dispatch is under way.
        for (int index = 0; index < 64; ++index)
            m_pContext->AddActionBinding("Default", "Added" + std::to_string(index), KS_PRESSED, KC_P, 0);
        std::vector<int64_t> late;
        // The handle list is dropped on return, but the callback stays bound. It captures only the
        // call log, which outlives this lambda's locals.
        m_pContext->BindActionCallback("Default", "Fire", KS_PRESSED, late, 0, [&calls] { calls.push_back("late"); });
    };
    m_pContext->BindActionCallback("Default", "Fire", KS_PRESSED, first, 0, unbindAll);
    m_pContext->BindActionCallback("Default", "Fire", KS_PRESSED, second, 0, unbindAll);

    PressAndPoll('P');
    // Whichever of the two ran first removed the other, and the callback bound meanwhile waits for the
    // next press.
    EXPECT_EQ(calls, (std::vector<std::string>{"unbind"}));
    ReleaseAndPoll('P');
    PressAndPoll('P');
    EXPECT_EQ(calls, (std::vector<std::string>{"unbind", "late"}));
}

// Every player needs the map before the switch. The context's own active map stays as it was, and
// a second switch to the same map changes nothing and returns false.
TEST_F(InputContextTest, SetActiveMapSwitchesThePlayersOnly)
{
    for (const auto& pPlayer : m_pContext->GetPlayers())
        pPlayer->GetBindingMaps().AddMap("UIInput", false);
    EXPECT_TRUE(m_pContext->SetActiveMap("UIInput"));
    EXPECT_FALSE(m_pContext->SetActiveMap("UIInput"));
    EXPECT_EQ(m_pContext->GetBindingMaps().GetActiveMap()->GetName(), "Default");
    EXPECT_EQ(m_pContext->GetPlayers()[0]->GetBindingMaps().GetActiveMap()->GetName(), "UIInput");
}

TEST_F(InputContextTest, ImGuiSeesHeldKeysModifiersAndTheMouse)
{
    // The ImGui context must exist before the first poll, as the input state is written into its
    // IO object; the reference below is valid only until DestroyContext.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    m_Script.MoveMouse(40, 50);
    m_Script.SetMouseButton(input::MouseButton::Right, true);
    m_Script.ScrollWheel(-2);
    PressAndPoll(VK_RSHIFT);
    // A key reaches ImGui only once it is held, so the first poll, which reads as pressed, leaves
    // both the key and the shift flag off.
    EXPECT_FALSE(io.KeysDown[KC_RIGHTSHIFT]);
    EXPECT_FALSE(io.KeyShift);
    // Each wheel notch counts as a tenth, so two notches back give -0.2. The value covers one poll
    // and returns to 0 on the next.
    EXPECT_FLOAT_EQ(io.MouseWheel, -0.2f);
    PressAndPoll(VK_RSHIFT);
    EXPECT_TRUE(io.KeysDown[KC_RIGHTSHIFT]);
    EXPECT_TRUE(io.KeyShift);
    EXPECT_FALSE(io.KeyCtrl);
    EXPECT_EQ(io.KeyMap[ImGuiKey_Enter], KC_ENTER);
    EXPECT_FLOAT_EQ(io.MousePos.x, 40.0f);
    EXPECT_FLOAT_EQ(io.MousePos.y, 50.0f);
    EXPECT_TRUE(io.MouseDown[1]);
    EXPECT_FALSE(io.MouseDown[0]);
    EXPECT_FLOAT_EQ(io.MouseWheel, 0.0f);
    ImGui::DestroyContext();
}
} // namespace

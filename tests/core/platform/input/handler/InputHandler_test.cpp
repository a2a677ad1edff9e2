/*
 * Checks how an input handler component ties callbacks, axis reads and vibration to the player its
 * handle selects. The scripted device changes state, Input().Update() polls it, and the bound
 * callbacks or the handler's getters show the result. Handle 0 means no player, 1 the player with
 * the keyboard and pad 1, and 2 the player with pad 0. The keys are bound in SetUp before the
 * handler is added, because a callback can be bound just to an action that already exists in the
 * player's map.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <rttr/type>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/input/InputHandler.h"
#include "standins/input/ScriptedInput.h"
#include "standins/win32/VirtualKeys.h"

namespace
{
// An application whose input context is initialised without a window, as the platform part would.
class InputApplication final : public Application
{
public:
    InputApplication()
    {
        m_pInputContext = new InputContextNew(&GetWorldManager());
        m_pInputContext->Initialize(nullptr);
    }
    ~InputApplication() override
    {
        // The controllers go first, then the context; the pointer is cleared so that the base
        // destructor, which runs afterwards, finds null and not a dangling address.
        m_pInputContext->ShutdownControllers();
        delete m_pInputContext;
        m_pInputContext = nullptr;
    }
};

// The handler's entity lives in a world of its own application; bindings of "Dash" exist for both
// players (O on the keyboard, X on the pads).
class InputHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Input().AddActionBinding("Default", "Dash", KS_PRESSED, KC_O, InputContextNew::kEveryPlayer);
        Input().AddActionBinding("Default", "Dash", KS_PRESSED, KC_PAD_X, InputContextNew::kEveryPlayer);
        Input().AddDefaultAxisBinding("MoveRight", KC_D, 1.0f);
        Input().AddDefaultAxisBinding("MoveRight", KC_A, -1.0f);
        m_pEntity = new Entity(m_pWorld.get());
        m_pWorld->AddEntity(m_pEntity);
        m_pHandler = m_pEntity->AddComponent<InputHandler>();
        m_pWorld->PreTick();
    }

    // Destroys the world while the application and the scripted device still exist, so the handler
    // goes away with its players' binding maps still in place.
    void TearDown() override { m_pWorld.reset(); }

    InputContextNew& Input() { return *m_Application.GetInputContext(); }

    // One poll with X of the pad down, then one with it up.
    void TapDash(int32_t padIndex)
    {
        // One state object is sent twice, so the pad stays connected while X alone changes. The
        // poll between the two makes the press visible; without it the release would overwrite the
        // press unseen.
        input::GamePadState pad;
        pad.m_bConnected = true;
        pad.m_bX = true;
        m_Script.SetPad(padIndex, pad);
        Input().Update();
        pad.m_bX = false;
        m_Script.SetPad(padIndex, pad);
        Input().Update();
    }
    void TapDashKey()
    {
        // The device takes virtual-key codes, in which a letter key is its capital ASCII
        // character; the binding calls the same key KC_O.
        m_Script.PressKey('O');
        Input().Update();
        m_Script.ReleaseKey('O');
        Input().Update();
    }

    // Callbacks bound on "Dash" pressed in the player's "Default" map.
    size_t BoundOn(int32_t playerId)
    {
        // Counts in the player's map and not in the handler's own list, so a callback left behind
        // there is noticed. Nothing is checked for null: the player, the map and the action must
        // exist, as they do for players 1 and 2 after SetUp.
        InputBindingMap* pMap = Input().FindPlayer(playerId)->GetBindingMaps().FindMap("Default");
        return pMap->FindAction("Dash")->m_States[KS_PRESSED].m_mCallbacks.size();
    }

    InputApplication m_Application;
    input::ScriptedInput m_Script;
    std::unique_ptr<World> m_pWorld = std::make_unique<World>(&m_Application);
    Entity* m_pEntity = nullptr;
    InputHandler* m_pHandler = nullptr;
};

TEST_F(InputHandlerTest, PlayerHandleIsClampedToThePlayers)
{
    const rttr::property handle = rttr::type::get<InputHandler>().get_property("Player Handle");
    ASSERT_TRUE(handle.is_valid());
    struct Case
    {
        int32_t m_iSet;
        int32_t m_iStored;
        int32_t m_iPlayerId;
    };
    // Handle 5 is cut to 2 and -1 is raised to 0, while 0, 1 and 2 are stored as given. A null
    // player is compared as id 0.
    for (const Case& testCase : {Case{5, 2, 2}, Case{-1, 0, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{0, 0, 0}})
    {
        ASSERT_TRUE(handle.set_value(*m_pHandler, testCase.m_iSet));
        EXPECT_EQ(handle.get_value(*m_pHandler).get_value<int32_t>(), testCase.m_iStored) << testCase.m_iSet;
        PlayerController* pPlayer = m_pHandler->GetPlayer();
        EXPECT_EQ(pPlayer ? pPlayer->GetPlayerId() : 0, testCase.m_iPlayerId) << testCase.m_iSet;
    }
}

TEST_F(InputHandlerTest, ReflectedConstructorTakesTheOwner)
{
    // The created handler is not added to the entity as a component, even though the entity is its
    // owner, so the test has to delete it itself.
    rttr::variant created = rttr::type::get_by_name("InputHandler").create({m_pEntity});
    ASSERT_TRUE(created.is_valid());
    auto* pCreated = created.get_value<InputHandler*>();
    EXPECT_EQ(pCreated->GetOwner(), m_pEntity);
    EXPECT_EQ(pCreated->GetPlayerHandle(), 0);
    delete pCreated;
}

TEST_F(InputHandlerTest, BindingMadeWithoutPlayerIsBoundOnceAHandleIsSet)
{
    int dashes = 0;
    // With handle 0 there is no map to bind in. The handler remembers the request with callback
    // handle -1 and binds it when SetPlayerHandle brings a player.
    m_pHandler->BindAction("Dash", [&dashes] { ++dashes; });
    ASSERT_EQ(m_pHandler->GetBindings().size(), 1u);
    EXPECT_EQ(m_pHandler->GetBindings()[0].m_iCallbackHandle, -1);
    TapDash(1);
    EXPECT_EQ(dashes, 0);

    m_pHandler->SetPlayerHandle(1);
    EXPECT_NE(m_pHandler->GetBindings()[0].m_iCallbackHandle, -1);
    TapDash(1);
    EXPECT_EQ(dashes, 1);

    // An action nobody bound keys to stays remembered without a handle.
    m_pHandler->BindAction("Nothing", [] {});
    // Player 1 is set by now, so this -1 comes from the missing action and not from a missing
    // player.
    EXPECT_EQ(m_pHandler->GetBindings()[1].m_iCallbackHandle, -1);
}

TEST_F(InputHandlerTest, ChangingTheHandleMovesEveryBindingInOrder)
{
    std::vector<std::string> calls;
    m_pHandler->SetPlayerHandle(1);
    m_pHandler->BindAction("Dash", [&calls] { calls.push_back("first"); });
    m_pHandler->BindMapAction("Default", "Dash", [&calls] { calls.push_back("second"); });
    // BindAction and BindMapAction reach the same action here, so both callbacks are counted in
    // one list.
    EXPECT_EQ(BoundOn(1), 2u);

    m_pHandler->SetPlayerHandle(2);
    EXPECT_EQ(BoundOn(1), 0u);
    EXPECT_EQ(BoundOn(2), 2u);
    // Player 1 reads the keyboard and pad 1; player 2 only pad 0.
    TapDash(1);
    TapDashKey();
    EXPECT_TRUE(calls.empty());
    TapDash(0);
    EXPECT_EQ(calls.size(), 2u);

    // The same handle again re-binds with new handles, keeping the order.
    const int64_t firstBefore = m_pHandler->GetBindings()[0].m_iCallbackHandle;
    m_pHandler->SetPlayerHandle(2);
    // The old callbacks are taken off before the new ones are added, so the count stays 2 and does
    // not grow to 4.
    EXPECT_EQ(BoundOn(2), 2u);
    EXPECT_GT(m_pHandler->GetBindings()[0].m_iCallbackHandle, firstBefore);
    EXPECT_GT(m_pHandler->GetBindings()[1].m_iCallbackHandle, m_pHandler->GetBindings()[0].m_iCallbackHandle);

    // Handle 0 unbinds without binding anew, and without a player the device getters return null.
    m_pHandler->SetPlayerHandle(0);
    EXPECT_EQ(BoundOn(2), 0u);
    EXPECT_EQ(m_pHandler->GetMouse(), nullptr);
    EXPECT_EQ(m_pHandler->GetKeyboard(), nullptr);
}

TEST_F(InputHandlerTest, CallbacksRunOnlyWhileEntityAndComponentAreEnabled)
{
    auto* pParent = new Entity(m_pWorld.get());
    m_pWorld->AddEntity(pParent);
    // The handler's own entity stays enabled; switching just the parent shows that the state is
    // taken through the hierarchy.
    m_pEntity->SetParent(pParent);
    int dashes = 0;
    m_pHandler->SetPlayerHandle(1);
    m_pHandler->BindAction("Dash", [&dashes] { ++dashes; });

    // A tap made while disabled is lost, not kept for later: after enabling and one more tap the
    // count is 1, not 2.
    pParent->SetEnabled(false);
    TapDashKey();
    EXPECT_EQ(dashes, 0);
    pParent->SetEnabled(true);
    TapDashKey();
    EXPECT_EQ(dashes, 1);
    m_pHandler->SetEnabled(false);
    TapDashKey();
    EXPECT_EQ(dashes, 1);
}

TEST_F(InputHandlerTest, AxesReadThePlayersOwnActiveMap)
{
    // D stays down for the whole test, so the changes in value below come from the player handle
    // or the active map, not from the key.
    m_Script.PressKey('D');
    Input().Update();
    EXPECT_EQ(m_pHandler->GetAxis("MoveRight"), 0.0f);

    m_pHandler->SetPlayerHandle(1);
    EXPECT_FLOAT_EQ(m_pHandler->GetAxis("MoveRight"), 1.0f);
    EXPECT_EQ(m_pHandler->GetAxis("Missing"), 0.0f);
    EXPECT_EQ(m_pHandler->GetKeyboard(), Input().GetKeyboardController());

    // A canvas switching the players to its map silences the game's axes.
    for (const auto& pPlayer : Input().GetPlayers())
        pPlayer->GetBindingMaps().AddMap("UIInput", false);
    ASSERT_TRUE(Input().SetActiveMap("UIInput"));
    EXPECT_EQ(m_pHandler->GetAxis("MoveRight"), 0.0f);
}

TEST_F(InputHandlerTest, VibrationReachesTheGamepadOfThePlayer)
{
    input::GamePadState connected;
    connected.m_bConnected = true;
    m_Script.SetPad(0, connected);
    m_Script.SetPad(1, connected);
    // Without a player there is no gamepad to address, so neither pad's count moves even after a
    // poll.
    m_pHandler->SetVibration(1.0f, 1.0f);
    Input().Update();
    EXPECT_EQ(m_Script.GetVibrationCount(0) + m_Script.GetVibrationCount(1), 0);

    // Player 2 uses pad 0, so index 0 gets the call. The motor values differ so that a swap of
    // left and right would show.
    m_pHandler->SetPlayerHandle(2);
    m_pHandler->SetVibration(0.25f, 0.75f);
    Input().Update();
    EXPECT_EQ(m_Script.GetVibrationCount(0), 1);
    EXPECT_EQ(m_Script.GetVibrationCount(1), 0);
    EXPECT_FLOAT_EQ(m_Script.GetVibration(0).m_fLeftMotor, 0.25f);
    EXPECT_FLOAT_EQ(m_Script.GetVibration(0).m_fRightMotor, 0.75f);
}

TEST_F(InputHandlerTest, RemovedHandlerLeavesNoCallbackBehind)
{
    int dashes = 0;
    m_pHandler->SetPlayerHandle(1);
    m_pHandler->BindAction("Dash", [&dashes] { ++dashes; });
    m_pEntity->RemoveComponent(m_pHandler);
    // From here on the test looks at the player's map and no longer touches m_pHandler, which may
    // be gone after the tick.
    m_pWorld->PreTick();
    EXPECT_EQ(BoundOn(1), 0u);
    TapDash(1);
    EXPECT_EQ(dashes, 0);
}
} // namespace

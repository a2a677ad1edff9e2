/*
 * Starts the whole game without a window and compares the input bindings it sets up with tables
 * written out by hand. The fixture starts the application before each test and shuts it down
 * afterwards. Axis keys are flattened into rows and compared in order, while action combos are
 * counted and then searched for, so their order within a state is free. The last test looks for
 * the preferences file that start-up leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "KestamorApp.h"
#include "core/platform/input/InputContextNew.h"
#include "support/HeadlessRendering.h"
#include "support/TempDirectory.h"

namespace
{
// Starts the game headless in a folder of its own, so that its settings and preferences are fresh.
class KestamorAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The headless context must be chosen before StartUp, because start-up is what creates the
        // render context from the settings.
        SelectHeadlessRenderContext(m_Application.GetSettings());
        m_Application.StartUp();
    }
    void TearDown() override { m_Application.ShutDown(); }

    // Declared before the application so that it is constructed first and destroyed last. The
    // application therefore lives entirely inside the folder's lifetime.
    TempDirectory m_Directory;
    KestamorApp m_Application;
};

// One row per key, not per axis, so an axis with three keys takes three rows.
struct ExpectedAxisKey
{
    const char* m_szAxis;
    int32_t m_iKeyCode;
    float m_fScale;
};

struct ExpectedAction
{
    const char* m_szAction;
    // Used as an index into the action's m_States.
    int32_t m_iKeyState;
    int32_t m_iKeyCode;
};

TEST_F(KestamorAppTest, EveryPlayerHasTheDefaultBindings)
{
    const std::vector<ExpectedAxisKey> axes = {
        {"MoveRight", 33, -1.0f},  {"MoveRight", 36, 1.0f},   {"MoveRight", 141, 1.0f},
        {"MoveForward", 51, -1.0f}, {"MoveForward", 55, 1.0f}, {"MoveForward", 142, 1.0f},
        {"RotateRight", 14, 1.0f}, {"RotateRight", 12, -1.0f}, {"RotateRight", 139, 1.0f},
        {"RotateUp", 13, 1.0f},    {"RotateUp", 15, -1.0f},    {"RotateUp", 140, 1.0f},
    };
    // A key may serve several actions: 123 is listed under both Fire and Reset, and 6 under both
    // Escape and Pause_Game. The checks therefore look up the action first and the key within it.
    const std::vector<ExpectedAction> actions = {
        {"Jump", 1, 7},         {"Jump", 1, 122},       {"Jump", 2, 7},          {"Jump", 2, 122},
        {"Dash", 0, 47},        {"Dash", 0, 124},       {"Dash", 0, 134},        {"Fire", 0, 48},
        {"Fire", 0, 123},       {"Fire", 0, 131},       {"Special", 0, 41},      {"Special", 0, 121},
        {"Special", 0, 133},    {"Reset", 0, 53},       {"Reset", 0, 123},       {"Reset", 0, 130},
        {"Escape", 0, 6},       {"Escape", 0, 135},     {"Pause_Game", 0, 4},    {"Pause_Game", 0, 6},
        {"Pause_Game", 0, 135}, {"Pause_Game", 0, 137}, {"Sprint", 0, 45},       {"Sprint", 2, 45},
    };
    const std::vector<std::string> actionOrder = {"Jump", "Dash", "Fire", "Special", "Reset", "Escape",
                                                  "Pause_Game", "Sprint"};
    const std::vector<std::string> axisOrder = {"MoveRight", "MoveForward", "RotateRight", "RotateUp"};

    InputContextNew* pInput = m_Application.GetInputContext();
    ASSERT_NE(pInput, nullptr);
    ASSERT_EQ(pInput->GetPlayers().size(), 2u);
    // Every player is held to the same tables, so both start with identical bindings.
    for (const auto& pPlayer : pInput->GetPlayers())
    {
        SCOPED_TRACE("player " + std::to_string(pPlayer->GetPlayerId()));
        InputBindingMap* pMap = pPlayer->GetBindingMaps().FindMap("Default");
        ASSERT_NE(pMap, nullptr);

        std::vector<std::string> axisNames;
        for (const InputBindingAxis& axis : pMap->m_vAxes)
            axisNames.push_back(axis.GetName());
        // Comparing whole lists catches a missing, an extra and a misplaced axis in one check.
        EXPECT_EQ(axisNames, axisOrder);
        std::vector<ExpectedAxisKey> foundAxes;
        for (const InputBindingAxis& axis : pMap->m_vAxes)
            for (const InputAxisKey& key : axis.m_vKeys)
                foundAxes.push_back({axis.GetName().c_str(), key.m_iKeyCode, key.m_fScale});
        // Must stop the test on a mismatch, since the loop below indexes both lists by the table's
        // size.
        ASSERT_EQ(foundAxes.size(), axes.size());
        // Keys of one axis keep the table's order; the axes are compared in the table's order too.
        for (size_t index = 0; index < axes.size(); ++index)
        {
            EXPECT_STREQ(foundAxes[index].m_szAxis, axes[index].m_szAxis) << index;
            EXPECT_EQ(foundAxes[index].m_iKeyCode, axes[index].m_iKeyCode) << index;
            EXPECT_EQ(foundAxes[index].m_fScale, axes[index].m_fScale) << index;
        }

        std::vector<std::string> actionNames;
        for (const InputBindingAction& action : pMap->m_vActions)
            actionNames.push_back(action.GetName());
        EXPECT_EQ(actionNames, actionOrder);
        // Adds up the combos over all states of all actions. The table has 24 distinct rows, so a
        // total of 24 together with every row being found leaves no room for a binding the table
        // does not list.
        size_t comboCount = 0;
        for (const InputBindingAction& action : pMap->m_vActions)
            for (const InputActionStateSet& state : action.m_States)
                comboCount += state.m_vCombos.size();
        EXPECT_EQ(comboCount, actions.size());
        for (const ExpectedAction& expected : actions)
        {
            const InputBindingAction* pAction = pMap->FindAction(expected.m_szAction);
            // Ends the test here on a missing action, because the next line follows the pointer.
            ASSERT_NE(pAction, nullptr) << expected.m_szAction;
            const auto& combos = pAction->m_States[static_cast<size_t>(expected.m_iKeyState)].m_vCombos;
            // A combo with the right key but with a modifier does not count as a match.
            const bool bFound = std::any_of(combos.begin(), combos.end(), [&expected](const InputKeyCombo& combo) {
                return combo.m_iKeyCode == expected.m_iKeyCode && combo.m_vModifiers.empty();
            });
            EXPECT_TRUE(bFound) << expected.m_szAction << " state " << expected.m_iKeyState << " key "
                                << expected.m_iKeyCode;
        }
        // Jump has no pressed state, Sprint no held one.
        EXPECT_TRUE(pMap->FindAction("Jump")->m_States[KS_PRESSED].m_vCombos.empty());
        EXPECT_TRUE(pMap->FindAction("Sprint")->m_States[KS_HELD].m_vCombos.empty());
    }
    // The context's own maps are the editor's: the game's bindings are the players'.
    EXPECT_TRUE(pInput->GetBindingMaps().FindMap("Default")->m_vActions.empty());
}

TEST_F(KestamorAppTest, MissingPreferencesFileExistsAfterStartUp)
{
    // The path is relative, so it is looked up in the current directory. SetUp has already run
    // StartUp by now, and the test does nothing further to create the file.
    EXPECT_TRUE(std::filesystem::exists("PlayerPrefs.kmprefs"));
}
} // namespace

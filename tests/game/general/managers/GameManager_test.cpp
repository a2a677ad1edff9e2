/*
 * Covers the game manager: the combo and its display, the pairing of two players, the end
 * positions, health, game states and timers. Most tests add entities to a BareLevel, which steps a
 * world by hand through Frame, and then read the manager's fields; only the gizmo test needs the
 * full harness. Awake pairs the players and Start finds the HUD, so tests run one frame for the
 * former and two for the latter. Values such as 123 are picked to differ from the defaults, which
 * shows who wrote them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/TextRenderer.h"
#include "core/platform/input/InputHandler.h"
#include "core/serialization/JsonSerializer.h"
#include "core/platform/rendering/RenderContext.h"
#include "game/BareLevel.h"
#include "game/harness/GameHarness.h"
#include "general/managers/ComboLevels.h"
#include "general/managers/GameManager.h"
#include "humanoids/Player.h"
#include "ui/ComboIcon.h"
#include "ui/ComboSliderUI.h"
#include "ui/ComboUI.h"
#include "ui/HealthUI.h"
#include "ui/LoadOut.h"
#include "ui/UISlider.h"

namespace
{
// Joins the level to the test's lifetime, so each TEST_F begins with a new world and application.
class GameManagerTest : public ::testing::Test, public BareLevel
{
};

TEST(ComboLevels, EachCountShowsTheLevelItLiesStrictlyInside)
{
    struct Case
    {
        int32_t m_iCount;
        // Each entry is a threshold and its level. Count 3 lies between 2 and 4 and gives {4, 1};
        // count 7 is past the last threshold, so it gives level 3 with the threshold 6. A negative
        // count gives nothing.
        std::vector<ComboLevel> m_vExpected;
    };
    // Thresholds 2, 4 and 6: a count equal to one of them shows nothing.
    const std::vector<Case> cases = {
        {0, {{2, 0}}}, {1, {{2, 0}}}, {2, {}}, {3, {{4, 1}}}, {5, {{6, 2}}}, {7, {{6, 3}}},
        {4, {}},       {6, {}},       {-1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.m_iCount));
        EXPECT_EQ(SelectComboLevels(c.m_iCount, 2, 4, 6), c.m_vExpected);
    }
}

TEST(ComboLevels, ThresholdsOutOfOrderAndHugeCountsStayDefined)
{
    // Each test runs on its own, so thresholds given out of order can pass two of them.
    EXPECT_EQ(SelectComboLevels(3, 4, 2, 1), (std::vector<ComboLevel>{{4, 0}, {2, 1}, {1, 3}}));
    // The count is the largest int32_t and the thresholds lie just below it, so arithmetic on them
    // could easily overflow. The result must still be the top level alone.
    const int32_t iMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(SelectComboLevels(iMax, iMax - 4, iMax - 2, iMax - 1), (std::vector<ComboLevel>{{iMax - 1, 3}}));
}

// The HUD of the combo: count, bar and icon, each image named after its level.
class ComboHud : public BareLevel
{
public:
    ComboHud()
    {
        m_pText = Add<ComboUI>("ComboUI");
        m_pBar = Add<ComboSliderUI>("ComboSliderUI");
        m_pIcon = Add<ComboIcon>("ComboIcon");
        for (int iLevel = 0; iLevel < ComboIcon::kLevelCount; ++iLevel)
            m_pIcon->SetComboImage(iLevel, "Level" + std::to_string(iLevel) + ".png");
        // The display entities are added first and two frames run after the manager, so it has
        // found them by the time a test calls it.
        m_pManager = Add<GameManager>("GameManager");
        Frame();
        Frame();
    }

    // Neither getter checks for null: the frames in the constructor must already have created the
    // sprite and the slider.
    std::string Icon() const { return m_pIcon->GetSprite()->GetFile(); }
    float Bar() const { return m_pBar->GetSlider()->GetValue(); }

    ComboUI* m_pText = nullptr;
    ComboSliderUI* m_pBar = nullptr;
    ComboIcon* m_pIcon = nullptr;
    GameManager* m_pManager = nullptr;
};

TEST(GameManagerCombo, AddComboScoreShowsTheLevelTheCountLiesStrictlyInside)
{
    struct Case
    {
        int32_t m_iCount;
        // Score divided by the threshold shown, at most 1. With a score of 3, count 0 gives 3 / 2,
        // which is cut to 1; count 3 gives 3 / 4 = 0.75; count 5 gives 3 / 6 = 0.5.
        float m_fBar;
        std::string m_sIcon;
    };
    // Thresholds 2, 4 and 6 and a throw score of 1 + 2: the bar shows 3 of the level's threshold; at
    // a threshold the bar and icon stay as they were (empty, no image).
    const std::vector<Case> cases = {
        {0, 1.0f, "Level0.png"}, {1, 1.0f, "Level0.png"}, {2, 0.0f, ""},
        {3, 0.75f, "Level1.png"}, {5, 0.5f, "Level2.png"}, {7, 0.5f, "Level3.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("count " + std::to_string(c.m_iCount));
        ComboHud hud;
        // Written directly instead of through AddCombo, so that only the two score calls touch the
        // display.
        hud.m_pManager->m_iComboCount = c.m_iCount;
        hud.m_pManager->AddComboScore(1);
        hud.m_pManager->AddComboScore(2);
        EXPECT_EQ(hud.m_pManager->m_iThrowScore, 3);
        EXPECT_FLOAT_EQ(hud.Bar(), c.m_fBar);
        EXPECT_EQ(hud.Icon(), c.m_sIcon);
    }
}

TEST(GameManagerCombo, AddComboShowsTheCountAndResetEmptiesTheBarAndShowsLevelZero)
{
    ComboHud hud;
    hud.m_pManager->AddCombo(3);
    hud.m_pManager->AddCombo(2);
    EXPECT_EQ(hud.m_pText->GetText()->m_sText, "Combo: 5");
    // The count of 5 lies between 4 and 6, hence level 2. Both assertions below make sure the bar
    // and icon have something to lose before the reset is tried.
    hud.m_pManager->AddComboScore(4);
    ASSERT_EQ(hud.Icon(), "Level2.png");
    ASSERT_GT(hud.Bar(), 0.0f);

    hud.m_pManager->ResetCombo();
    EXPECT_EQ(hud.m_pManager->m_iComboCount, 0);
    EXPECT_EQ(hud.m_pText->GetText()->m_sText, "Combo: 0");
    EXPECT_EQ(hud.Bar(), 0.0f);
    EXPECT_EQ(hud.Icon(), "Level0.png");
    EXPECT_EQ(hud.m_pManager->m_iThrowScore, 4) << "a reset keeps the throw scores";
}

TEST(GameManagerCombo, WithoutAHudTheComboStillCounts)
{
    // A level with only the manager in it: there is no display to find, so each call has to do its
    // counting without one.
    BareLevel level;
    auto* pManager = level.Add<GameManager>("GameManager");
    level.Frame();
    pManager->AddCombo(3);
    pManager->AddComboScore(2);
    pManager->ResetCombo();
    EXPECT_EQ(pManager->m_iComboCount, 0);
    EXPECT_EQ(pManager->m_iThrowScore, 2);
}

TEST_F(GameManagerTest, AwakePairsExactlyTwoPlayers)
{
    for (int iPlayers : {0, 1, 2, 3})
    {
        SCOPED_TRACE(std::to_string(iPlayers) + " players");
        // A world for each player count, separate from the fixture's own, so that players from one
        // round are not found in the next.
        World world(&m_Application);
        std::vector<Player*> vPlayers;
        for (int i = 0; i < iPlayers; ++i)
        {
            vPlayers.push_back(new Player(&world));
            world.AddEntity(vPlayers.back());
        }
        auto* pManager = new GameManager(&world);
        pManager->m_fBulletReturnSpeed = 123.0f;
        world.AddEntity(pManager);
        world.PreTick();

        // A lone player gets slot 0 but no partner. With three players both slots stay empty, as
        // there is no telling which two belong together.
        const Player* pExpected0 = iPlayers == 1 || iPlayers == 2 ? vPlayers[0] : nullptr;
        const Player* pExpected1 = iPlayers == 2 ? vPlayers[1] : nullptr;
        EXPECT_EQ(pManager->m_aPlayers[0], pExpected0);
        EXPECT_EQ(pManager->m_aPlayers[1], pExpected1);
        for (Player* pPlayer : vPlayers)
        {
            EXPECT_EQ(pPlayer->m_pPartner != nullptr, iPlayers == 2);
            // 300 is the player's own default. Only pairing copies the manager's 123 over it, so
            // the value tells whether pairing took place.
            EXPECT_EQ(pPlayer->m_fBulletReturnSpeed, iPlayers == 2 ? 123.0f : 300.0f);
        }
        if (iPlayers == 2)
        {
            EXPECT_EQ(vPlayers[0]->m_pPartner, vPlayers[1]);
            EXPECT_EQ(vPlayers[1]->m_pPartner, vPlayers[0]);
        }
        // Unloads the world before the local variable goes out of scope at the end of the round.
        world.Unload();
    }
}

TEST_F(GameManagerTest, AwakeKeepsPlayersAlreadyInTheSlots)
{
    auto* pFirst = Add<Player>("Player");
    auto* pSecond = Add<Player>("Player1");
    auto* pManager = Add<GameManager>("GameManager");
    // The slot gets the second player, which Awake would not have put there itself. One filled
    // slot is enough to skip the pairing altogether: the other slot, the partners and the speeds
    // stay untouched.
    pManager->m_aPlayers[0] = pSecond;
    Frame();
    EXPECT_EQ(pManager->m_aPlayers[0], pSecond);
    EXPECT_EQ(pManager->m_aPlayers[1], nullptr);
    EXPECT_EQ(pFirst->m_pPartner, nullptr);
    EXPECT_EQ(pFirst->m_fBulletReturnSpeed, 300.0f);
}

// The pairing runs at Awake, before the file's references are connected: it pairs the players it
// finds, and the file's slots then replace what it put there.
TEST_F(GameManagerTest, AFileThatFillsPlayersKeepsItsSlotsAndThePlayersArePairedAsFound)
{
    auto* pFirst = Add<Player>("Player");
    auto* pSecond = Add<Player>("Player1");
    auto* pManager = Add<GameManager>("GameManager");
    pManager->m_fBulletReturnSpeed = 123.0f;
    Frame();
    // Swapped so that the order in the file differs from the order in which Awake finds the
    // players. Otherwise the two sources could not be told apart.
    std::swap(pManager->m_aPlayers[0], pManager->m_aPlayers[1]);
    // Wipes the results of the first pairing, so partners and speeds seen in the reopened world
    // must come from a new one.
    pFirst->m_pPartner = pSecond->m_pPartner = nullptr;
    pFirst->m_fBulletReturnSpeed = pSecond->m_fBulletReturnSpeed = 1.0f;
    JsonSerializer& serializer = m_Application.GetJsonSerializer();
    rapidjson::Document document;
    // The world goes through text and back in memory, without a file on disk.
    ASSERT_TRUE(serializer.ParseDocument(serializer.WriteWorldText(&m_World), "written world", document));

    World reopened(&m_Application);
    ASSERT_TRUE(serializer.ReadWorld(&reopened, document));
    // Awake and the connecting of references both happen in this step, in that order.
    reopened.PreTick();
    auto* pManagerRead = static_cast<GameManager*>(reopened.FindEntity("GameManager"));
    auto* pFirstRead = static_cast<Player*>(reopened.FindEntity("Player"));
    auto* pSecondRead = static_cast<Player*>(reopened.FindEntity("Player1"));
    ASSERT_TRUE(pManagerRead && pFirstRead && pSecondRead);
    // The slots show the swapped order from the file, although the pairing had filled them the
    // other way round a moment earlier.
    EXPECT_EQ(pManagerRead->m_aPlayers[0], pSecondRead);
    EXPECT_EQ(pManagerRead->m_aPlayers[1], pFirstRead);
    EXPECT_EQ(pFirstRead->m_pPartner, pSecondRead);
    EXPECT_EQ(pSecondRead->m_pPartner, pFirstRead);
    // The manager's speed had to be read before Awake for the pairing to pass it on. Plain values
    // are thus available there, while references are not.
    EXPECT_EQ(pFirstRead->m_fBulletReturnSpeed, 123.0f);
    reopened.Unload();
}

TEST_F(GameManagerTest, AManagerWithoutChildrenMakesTwoNamedEndEntities)
{
    auto* pManager = Add<GameManager>("GameManager");
    // Moved and scaled before the first frame, because the end entities take their place from the
    // manager when they are made.
    pManager->GetTransform()->SetPosition({10.0f, 20.0f, 30.0f}, false);
    pManager->GetTransform()->SetScale({2.0f, 2.0f, 2.0f}, false);
    Frame();
    for (int iSlot = 0; iSlot < 2; ++iSlot)
    {
        SCOPED_TRACE("slot " + std::to_string(iSlot));
        Entity* pEnd = pManager->m_aPlayerEndPositions[iSlot];
        ASSERT_NE(pEnd, nullptr);
        EXPECT_EQ(pEnd->GetName(), "EndEntity " + std::to_string(iSlot));
        EXPECT_TRUE(pEnd->HasTag("End"));
        EXPECT_EQ(pEnd->GetParent(), pManager);
        EXPECT_EQ(pEnd->GetTransform()->GetWorldPosition(), glm::vec3(10.0f, 20.0f, 30.0f));
        // The manager's scale of 2 must not carry over: the end entity has a world scale of 1 in
        // spite of its parent.
        EXPECT_EQ(pEnd->GetTransform()->GetWorldScale(), glm::vec3(1.0f));
    }
    // The end entities were made during the frame before, so it takes another one until a lookup
    // in the world finds them.
    Frame();
    EXPECT_EQ(m_World.FindEntity("EndEntity 1"), pManager->m_aPlayerEndPositions[1]) << "added to the world";
}

TEST_F(GameManagerTest, ChildrenTaggedEndFillTheFirstSlotsAndTheRestAreMade)
{
    auto* pManager = Add<GameManager>("GameManager");
    auto* pOther = Add<Entity>("Decoration");
    // A child without the tag, attached first, so taking simply the first child would pick the
    // wrong entity.
    pOther->SetParent(pManager);
    auto* pEnd = Add<Entity>("Finish");
    pEnd->AddTag("End");
    pEnd->SetParent(pManager);
    Frame();
    EXPECT_EQ(pManager->m_aPlayerEndPositions[0], pEnd);
    Entity* pMade = pManager->m_aPlayerEndPositions[1];
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(pMade, pOther);
    // rfind with position 0 tests for a prefix. An entity made to fill up the slots keeps its
    // default name, unlike the "EndEntity" pair made when there are no children.
    EXPECT_EQ(pMade->GetName().rfind("Entity", 0), 0u) << "the default entity name, got " << pMade->GetName();
    EXPECT_TRUE(pMade->HasTag("End"));
}

TEST_F(GameManagerTest, HealthIsHeldAsAnIntegerWhateverIsWritten)
{
    auto* pManager = Add<GameManager>("GameManager");
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInfinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        float m_fWritten;
        float m_fRead;
    };
    // The rows share one manager and depend on their order: NaN is ignored, so it reads back the
    // -2 of the row before. Values beyond the range of int32_t stop at its limits.
    const std::vector<Case> cases = {{2.7f, 2.0f},        {-2.7f, -2.0f}, {fNaN, -2.0f},
                                     {fInfinity, 2147483647.0f}, {-1e30f, -2147483648.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("written " + std::to_string(c.m_fWritten));
        // Goes through the registered property by name, so the conversion is checked on that path
        // and not only in the setter.
        rttr::type::get(*pManager).get_property("Health").set_value(*pManager, c.m_fWritten);
        EXPECT_EQ(pManager->GetHealth(), c.m_fRead);
    }
}

TEST_F(GameManagerTest, DamageIsTruncatedAndNeverOverflowsTheHealth)
{
    auto* pManager = Add<GameManager>("GameManager");
    struct Case
    {
        float m_fHealth;
        float m_fDamage;
        float m_fLeft;
    };
    // The damage loses its fraction before it is subtracted: 1.9 removes 1 and 0.5 removes
    // nothing, as does NaN. Huge damage in either direction leaves the health at the limit of
    // int32_t instead of wrapping round.
    const std::vector<Case> cases = {
        {3.0f, 1.9f, 2.0f},
        {3.0f, 0.5f, 3.0f},
        {3.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f},
        {-2147483000.0f, 1e30f, -2147483648.0f},
        {2147483000.0f, -1e30f, 2147483647.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("damage " + std::to_string(c.m_fDamage));
        pManager->SetHealth(c.m_fHealth);
        pManager->RemoveHealth(c.m_fDamage);
        EXPECT_EQ(pManager->GetHealth(), c.m_fLeft);
    }
}

TEST_F(GameManagerTest, TheFirstStateIsCurrentUnenteredUntilStartEntersTheStateOfState)
{
    auto* pManager = Add<GameManager>("GameManager");
    // Holds before any frame has run: registering the first state already makes it current.
    EXPECT_TRUE(pManager->IsInState("LoadOutCustomization"));

    rttr::type::get(*pManager).get_property("State").set_value(*pManager, GS_PLAY);
    EXPECT_TRUE(pManager->IsInState("Playing"));
    // From here on the two notions differ: the game state reads GS_END while the state machine
    // stays in "Playing".
    pManager->SetGameState(GS_END);
    EXPECT_TRUE(pManager->IsInState("Playing")) << "End changes no state";
    EXPECT_EQ(pManager->GetGameState(), GS_END);
    pManager->SetGameState(GS_START);
    EXPECT_TRUE(pManager->IsInState("LoadOutCustomization"));
}

TEST_F(GameManagerTest, StartFindsTheHudAddsItsComponentsAndMarksThePlayersPersistent)
{
    auto* pFirst = Add<Player>("Player");
    auto* pSecond = Add<Player>("Player1");
    auto* pHealth = Add<HealthUI>("HealthUI");
    // Has the name the manager looks for but is a plain Entity, so a lookup by name alone would
    // accept the wrong class.
    Add<Entity>("ComboUI");
    auto* pManager = Add<GameManager>("GameManager");
    EXPECT_FALSE(pManager->m_bIsPlaying);
    Frame();
    Frame();

    EXPECT_TRUE(pManager->m_bIsPlaying);
    EXPECT_TRUE(pManager->IsPersistent());
    EXPECT_TRUE(pFirst->IsPersistent());
    EXPECT_TRUE(pSecond->IsPersistent());
    EXPECT_EQ(pManager->m_pHealthUI, pHealth);
    EXPECT_EQ(pManager->m_pComboUI, nullptr) << "an entity of another class";
    EXPECT_NE(pManager->GetComponent<AudioSource>(), nullptr);
    EXPECT_NE(pManager->GetComponent<LoadOut>(), nullptr);
    ASSERT_NE(pManager->m_pInputHandler, nullptr);
    EXPECT_EQ(pManager->GetComponent<InputHandler>(), pManager->m_pInputHandler);
}

TEST_F(GameManagerTest, AnInputHandlerAlreadyOnTheManagerIsTaken)
{
    auto* pManager = Add<GameManager>("GameManager");
    // Added before the first frame, so the manager meets it on waking and must use it instead of
    // adding another.
    auto* pHandler = pManager->AddComponent<InputHandler>();
    Frame();
    EXPECT_EQ(pManager->m_pInputHandler, pHandler);
}

TEST(GameManagerGizmos, ASphereOfRadiusHalfTheSizeMarksEachEndPosition)
{
    GameHarness harness;
    GameManager* pManager = nullptr;
    harness.StartLevel([&](World& world) {
        pManager = harness.Add<GameManager>(world, "GameManager", {40.0f, 5.0f, 60.0f});
    });
    // Moves the second end position 60 units away, so a sphere drawn around the wrong centre gives
    // a plainly wrong radius.
    pManager->m_aPlayerEndPositions[1]->GetTransform()->SetPosition({100.0f, 5.0f, 60.0f}, false);
    // A reference to the context's own list, so its size grows as the gizmos are drawn. Lines that
    // were there before are skipped by means of uiBefore.
    const std::vector<DebugLineVertex>& vVertices = harness.GetApplication().GetRenderContext()->GetDebugLineVertices();
    const size_t uiBefore = vVertices.size();
    pManager->OnDrawGizmos(0.0f);
    ASSERT_EQ((vVertices.size() - uiBefore) % 2, 0u);
    // Both spheres use the same number of vertices and are drawn one after the other, slot 0
    // first, so half of the new vertices belong to each.
    const size_t uiPerSphere = (vVertices.size() - uiBefore) / 2;
    ASSERT_GT(uiPerSphere, 0u);
    const glm::vec3 centers[2] = {{40.0f, 5.0f, 60.0f}, {100.0f, 5.0f, 60.0f}};
    for (size_t uiSphere = 0; uiSphere < 2; ++uiSphere)
    {
        float fRadius = 0.0f;
        for (size_t i = 0; i < uiPerSphere; ++i)
        {
            const DebugLineVertex& vertex = vVertices[uiBefore + uiSphere * uiPerSphere + i];
            const glm::vec3 position(vertex.m_Position[0], vertex.m_Position[1], vertex.m_Position[2]);
            // The vertex farthest from the centre gives the radius.
            fRadius = std::max(fRadius, glm::length(position - centers[uiSphere]));
            EXPECT_FLOAT_EQ(vertex.m_Color[0], 154.0f / 255.0f);
            EXPECT_FLOAT_EQ(vertex.m_Color[1], 205.0f / 255.0f);
        }
        // The size is the length of a vector with 15 on each axis, the square root of 675 or about
        // 25.98, so the radius is about 12.99.
        EXPECT_NEAR(fRadius, std::sqrt(3.0f * 225.0f) / 2.0f, 1e-3f) << "sphere " << uiSphere;
    }
}

TEST_F(GameManagerTest, TickRunsBothTimersDownPastZero)
{
    auto* pManager = Add<GameManager>("GameManager");
    Frame();
    pManager->m_fHitTimer = 0.01f;
    pManager->m_fComboTimer = 1.0f;
    // Subtracts the whole frame from both timers: 0.01 - 0.25 gives -0.24, which is not raised to
    // zero, and 1 - 0.25 gives 0.75.
    Frame(0.25f);
    EXPECT_FLOAT_EQ(pManager->m_fHitTimer, -0.24f);
    EXPECT_FLOAT_EQ(pManager->m_fComboTimer, 0.75f);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(pManager->m_fHitTimer, -0.24f) << "a timer at or below zero stays";
}
} // namespace

/*
 * Runs the HUD classes inside a headless game harness and checks what they leave in their sprites,
 * sliders and texts. Each test builds its entities in the callback given to StartLevel, changes an
 * input and then reads the visible result. The health hearts and the dash bar pick up their input
 * while a frame runs, so those tests call RunFrames between the change and the check. The heart
 * bar, combo slider, combo text and combo icon are driven by direct calls and are checked without
 * running a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/TextRenderer.h"
#include "game/harness/GameHarness.h"
#include "humanoids/Player.h"
#include "ui/ComboIcon.h"
#include "ui/ComboSliderUI.h"
#include "ui/ComboUI.h"
#include "ui/DashCooldownComponent.h"
#include "ui/HealthComponent.h"
#include "ui/HealthUI.h"
#include "ui/UISlider.h"

// Stands in for the game manager: the display reads nothing of it but its reflected "Health".
class HealthKeeper : public Entity
{
public:
    explicit HealthKeeper(World* pWorld) : Entity(pWorld) {}
    int m_iHealth = 5;
    // Makes the dynamic type visible to rttr, so the "Health" property can be found through a
    // pointer to the Entity base.
    RTTR_ENABLE(Entity)
};

// A keeper whose health is a float, to show that no number never reaches an integer conversion.
class FloatHealthKeeper : public Entity
{
public:
    explicit FloatHealthKeeper(World* pWorld) : Entity(pWorld) {}
    float m_fHealth = 5.0f;
    RTTR_ENABLE(Entity)
};

// Both keepers publish their member under the same name, "Health", but with different types. This
// lets one display component be tested against an int and a float source without knowing either
// class.
RTTR_REGISTRATION
{
    rttr::registration::class_<HealthKeeper>("HealthKeeper")
        .constructor<World*>()(rttr::policy::ctor::as_raw_ptr)
        .property("Health", &HealthKeeper::m_iHealth);
    rttr::registration::class_<FloatHealthKeeper>("FloatHealthKeeper")
        .constructor<World*>()(rttr::policy::ctor::as_raw_ptr)
        .property("Health", &FloatHealthKeeper::m_fHealth);
}

namespace
{
// Five hearts and the health display reading a keeper, started in a level.
template <typename Keeper>
struct HeartRow
{
    // The callback writes the new pointers into this row, and the tests dereference them as soon
    // as the constructor returns. The row therefore relies on StartLevel having run the callback
    // by then.
    explicit HeartRow(GameHarness& harness)
    {
        harness.StartLevel([this, &harness](World& world) {
            m_pKeeper = harness.Add<Keeper>(world, "GameManager");
            Entity* pHud = harness.Add<Entity>(world, "Hearts");
            m_pHealth = pHud->AddComponent<HealthComponent>();
            // The keeper has to be assigned before frames run, because the component takes the
            // health from this entity.
            m_pHealth->m_pGameManager = m_pKeeper;
            for (size_t heart = 0; heart < HealthComponent::kHeartCount; ++heart)
            {
                auto* pSprite = harness.Add<Entity>(world, "Heart")->AddComponent<SpriteRenderer>();
                m_pHealth->m_HealthBars[heart] = pSprite;
            }
        });
    }

    // 'F' for a full heart, 'E' for an empty one, heart 1 first.
    std::string Shown() const
    {
        // The full texture is compared first, then the empty one. A heart with some other file
        // becomes '?', so a wrong texture fails the string comparison instead of passing as full
        // or empty.
        std::string sShown;
        for (SpriteRenderer* pHeart : m_pHealth->m_HealthBars)
            sShown += pHeart->GetFile() == m_pHealth->m_sFullHeart    ? 'F'
                      : pHeart->GetFile() == m_pHealth->m_sEmptyHeart ? 'E'
                                                                       : '?';
        return sShown;
    }

    Keeper* m_pKeeper = nullptr;
    HealthComponent* m_pHealth = nullptr;
};

struct HeartCase
{
    const char* m_szLabel;
    std::vector<int> m_vHealths;
    const char* m_szExpected;
};

// A health of N empties the heart at index N, which is heart N + 1, and leaves the others as they
// were. With {3, 4}, the 3 gives FFFEF and the 4 then empties index 4, giving FFFEE. Nothing is
// ever refilled, so a drop from 5 straight to 3 leaves heart 5 full.
TEST(HudTest, EachChangeOfTheHealthEmptiesOnlyTheHeartItNames)
{
    const std::vector<HeartCase> cases = {
        {"5 from the start changes nothing", {5}, "FFFFF"},
        {"5 -> 3 empties only heart 4", {5, 3}, "FFFEF"},
        {"a level starting at 3", {3}, "FFFEF"},
        {"a rise from 3 to 4 empties heart 5, refills nothing", {3, 4}, "FFFEE"},
        {"one at a time down to 0", {4, 3, 2, 1, 0}, "EEEEE"},
        {"6 and negative values change no heart", {6, -1}, "FFFFF"},
        {"a value seen before changes nothing", {6, 3, 3}, "FFFEF"},
    };
    for (const HeartCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_szLabel);
        // A new harness and row for each case brings back five full hearts; emptied hearts would
        // otherwise carry over into the next case.
        GameHarness harness;
        HeartRow<HealthKeeper> row(harness);
        for (int iHealth : testCase.m_vHealths)
        {
            // The value is set before the frame runs, so each listed health gets one frame of its
            // own in which to be noticed.
            row.m_pKeeper->m_iHealth = iHealth;
            harness.RunFrames(1);
        }
        EXPECT_EQ(row.Shown(), testCase.m_szExpected);
    }
}

TEST(HudTest, AHealthThatIsNoNumberOrOutOfRangeChangesNoHeart)
{
    GameHarness harness;
    HeartRow<FloatHealthKeeper> row(harness);
    // Converting NaN, an infinity or 1e20 to int is undefined in C++, so these values have to be
    // rejected while they are still floats.
    for (float fHealth : {std::numeric_limits<float>::quiet_NaN(), 1e20f, -1e20f, std::numeric_limits<float>::infinity()})
    {
        row.m_pKeeper->m_fHealth = fHealth;
        harness.RunFrames(1);
        EXPECT_EQ(row.Shown(), "FFFFF") << fHealth;
    }
    // An ordinary value after the rejected ones shows that the display still reacts: 2 empties
    // index 2, the third heart.
    row.m_pKeeper->m_fHealth = 2.0f;
    harness.RunFrames(1);
    EXPECT_EQ(row.Shown(), "FFEFF");
}

// A level holding one HUD entity of the class, which names itself.
template <typename T>
T* StartLevelWith(GameHarness& harness)
{
    // Filled in by the callback and returned afterwards, so the caller gets a usable pointer only
    // once the level has been built. T needs a constructor that takes just the world.
    T* pEntity = nullptr;
    harness.StartLevel([&pEntity](World& world) {
        pEntity = new T(&world);
        world.AddEntity(pEntity);
    });
    return pEntity;
}

struct FractionCase
{
    float m_fHealth;
    float m_fMaxHealth;
    float m_fExpected;
};

// The bar shows health / maximum by moving the right edge of the sprite's culling range. 3 / 5
// gives 0.6, 7 / 5 is cut to 1 and -2 / 5 is raised to 0. A maximum of zero or less, or a NaN on
// either side, leaves the edge where it was.
TEST(HudTest, TheHeartBarShowsTheClampedFractionOfHealth)
{
    GameHarness harness;
    HealthUI* pBar = StartLevelWith<HealthUI>(harness);
    ASSERT_EQ(pBar->GetName(), "HealthUI");
    SpriteRenderer* pSprite = pBar->GetSprite();
    ASSERT_NE(pSprite, nullptr);
    EXPECT_EQ(pSprite->GetFile(), HealthUI::kTexturePath);
    EXPECT_TRUE(pSprite->m_bUseScreenSpace && pSprite->m_bScaleWithScreen);
    EXPECT_EQ(pSprite->m_uiAlignment, RA_CENTERED);
    EXPECT_EQ(pSprite->m_uiScreenAlignment, RA_CENTERED);

    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    // Each case starts from 0.25; the ones that change nothing keep it.
    const std::vector<FractionCase> cases = {
        {3.0f, 5.0f, 0.6f}, {7.0f, 5.0f, 1.0f},  {-2.0f, 5.0f, 0.0f},
        {3.0f, 0.0f, 0.25f}, {3.0f, -5.0f, 0.25f}, {fNaN, 5.0f, 0.25f}, {3.0f, fNaN, 0.25f},
    };
    for (const FractionCase& testCase : cases)
    {
        // None of the cases that write a fraction expects 0.25, so an untouched bar can be told
        // from an updated one.
        pSprite->m_vCullingEnd = glm::vec2(0.25f, 1.0f);
        pBar->ShowHealthFraction(testCase.m_fHealth, testCase.m_fMaxHealth);
        EXPECT_FLOAT_EQ(pSprite->m_vCullingEnd.x, testCase.m_fExpected) << testCase.m_fHealth << " / " << testCase.m_fMaxHealth;
        // The fraction may move the horizontal edge alone; a changed y would also crop the heart
        // vertically.
        EXPECT_EQ(pSprite->m_vCullingEnd.y, 1.0f);
    }
}

struct SliderCase
{
    int m_iScore;
    int m_iThreshold;
    float m_fExpected;
};

// A threshold of 0 is not divided by: a score of 3 then counts as full and a score of 0 as empty.
// Otherwise the quotient is clamped, so 5 / 2 gives 1 and -1 / 4 gives 0. The expected values are
// exact in binary, which is why plain equality is enough.
TEST(HudTest, TheComboSliderShowsScoreOverThreshold)
{
    GameHarness harness;
    ComboSliderUI* pCombo = StartLevelWith<ComboSliderUI>(harness);
    ASSERT_EQ(pCombo->GetName(), "ComboSliderUI");
    UISlider* pSlider = pCombo->GetSlider();
    ASSERT_NE(pSlider, nullptr);
    EXPECT_EQ(pSlider->GetValue(), 0.0f);
    for (const SliderCase& testCase : {SliderCase{3, 0, 1.0f}, SliderCase{0, 0, 0.0f}, SliderCase{1, 4, 0.25f},
                                       SliderCase{5, 2, 1.0f}, SliderCase{-1, 4, 0.0f}})
    {
        pCombo->SetValue(testCase.m_iScore, testCase.m_iThreshold);
        EXPECT_EQ(pSlider->GetValue(), testCase.m_fExpected) << testCase.m_iScore << " / " << testCase.m_iThreshold;
    }
}

TEST(HudTest, TheComboTextAndIconFollowTheGameManager)
{
    GameHarness harness;
    ComboUI* pText = nullptr;
    ComboIcon* pIcon = nullptr;
    harness.StartLevel([&](World& world) {
        pText = new ComboUI(&world);
        world.AddEntity(pText);
        pIcon = new ComboIcon(&world);
        world.AddEntity(pIcon);
    });
    ASSERT_NE(pText->GetText(), nullptr);
    EXPECT_EQ(pText->GetName(), "ComboUI");
    EXPECT_EQ(pText->GetText()->m_sText, "Combo: 0");
    EXPECT_TRUE(pText->GetText()->m_bScaleWithScreen);
    // The caller passes just the value; the "Combo: " prefix is put in front by the component.
    pText->SetComboText("12");
    EXPECT_EQ(pText->GetText()->m_sText, "Combo: 12");

    ASSERT_NE(pIcon->GetSprite(), nullptr);
    EXPECT_EQ(pIcon->GetName(), "ComboIcon");
    EXPECT_TRUE(pIcon->GetSprite()->GetFile().empty()) << "no texture until a level is shown";
    pIcon->SetComboImage(1, "Content/UI_Art/Combo1.png");
    pIcon->ShowComboLevel(1);
    EXPECT_EQ(pIcon->GetSprite()->GetFile(), "Content/UI_Art/Combo1.png");
    // Level 2 is in range but was given no image, while 4 and -1 lie outside the levels 0 to 3. In
    // each case the icon keeps the last texture it showed.
    for (int iLevel : {2, 4, -1})
    {
        pIcon->ShowComboLevel(iLevel);
        EXPECT_EQ(pIcon->GetSprite()->GetFile(), "Content/UI_Art/Combo1.png") << "level " << iLevel;
    }
    // The property list also holds what the base classes registered, so it is filtered by
    // declaring type. The comparison fixes both the labels and their order.
    const rttr::type icon = rttr::type::get<ComboIcon>();
    std::vector<std::string> vLabels;
    for (const rttr::property& property : icon.get_properties())
        if (property.get_declaring_type() == icon)
            vLabels.push_back(property.get_name().to_string());
    EXPECT_EQ(vLabels, (std::vector<std::string>{"Combo 0 Image", "Combo 1 Image", "Combo 2 Image", "Combo 3 Image"}));
}
} // namespace

// The bar reads the player's remaining cooldown every frame. The player is kept out of the level so
// that its own tick does not count the cooldown down under the test.
TEST(HudTest, TheDashBarFillsAsTheCooldownRunsOut)
{
    struct CooldownCase
    {
        float m_fCooldown;
        float m_fRemaining;
        float m_fExpected;
    };
    GameHarness harness;
    DashCooldownComponent* pBar = nullptr;
    UISlider* pSlider = nullptr;
    harness.StartLevel([&](World& world) {
        Entity* pHud = harness.Add<Entity>(world, "Dash Cooldown");
        pSlider = pHud->AddComponent<UISlider>();
        pBar = pHud->AddComponent<DashCooldownComponent>();
    });
    // Checked before the slider is attached, since the next line dereferences the bar.
    ASSERT_NE(pBar, nullptr);
    pBar->m_pCooldownSlider = pSlider;
    // Runs one frame with a slider but no player before the slider is given its marker value, so
    // the following frame alone decides whether 0.25 survives.
    harness.RunFrames(1);
    pSlider->SetValue(0.25f);
    harness.RunFrames(1);
    EXPECT_EQ(pSlider->GetValue(), 0.25f) << "without a player nothing changes";

    // Built on the stack with the level's world but never added to it, so the test stays the sole
    // owner.
    Player player(harness.GetTopWorld());
    pBar->m_pPlayer = &player;
    // Each case starts from 0.25; 0 / 0 is no number and keeps it.
    for (const CooldownCase& testCase : {CooldownCase{0.7f, 0.7f, 0.0f}, CooldownCase{0.8f, 0.2f, 0.75f},
                                         CooldownCase{0.7f, 0.0f, 1.0f}, CooldownCase{0.7f, -0.01f, 1.0f},
                                         CooldownCase{0.0f, 0.0f, 0.25f}})
    {
        pSlider->SetValue(0.25f);
        player.m_fDashCooldown = testCase.m_fCooldown;
        player.m_fDashCooldownTimer = testCase.m_fRemaining;
        harness.RunFrames(1);
        EXPECT_FLOAT_EQ(pSlider->GetValue(), testCase.m_fExpected)
            << testCase.m_fRemaining << " of " << testCase.m_fCooldown;
    }
    // The player is declared after the harness and so is destroyed first. Clearing the pointer
    // keeps the bar from holding a dangling player while the harness is torn down.
    pBar->m_pPlayer = nullptr;
}

/*
 * Checks what a player sets up for itself when it wakes: the models chosen by its entity name, its
 * fixed tuning values and its two marker children. Each test builds a bare level, puts the stored
 * state in place first and only then runs frames, because the set-up happens inside them and
 * either overrides or keeps what it finds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ecs/Transform.h"
#include "core/ecs/components/VoxAnimator.h"
#include "game/BareLevel.h"
#include "general/prefabs/RecallPrefab.h"
#include "humanoids/Player.h"
#include "weapons/AimPrefab.h"

namespace
{
TEST(PlayerSetup, TheEntityNameChoosesTheModelsAndAnyOtherNameKeepsTheAnimatorsOwn)
{
    struct Case
    {
        std::string m_sName;
        bool m_bMale;
        std::vector<std::string> m_vAnimations;
    };
    const std::string sFolder = "Content/Character_Models/Player/";
    const std::vector<Case> cases = {
        {"Player",
         false,
         {sFolder + "Main_Char_Female_Idle.anim.vox", sFolder + "Main_Char_Female_Walk_FastPaced.anim.vox",
          sFolder + "Main_Char_Female_Dash.anim.vox", sFolder + "Main_Char_Female_Throw_w_Effect.anim.vox"}},
        {"Player1",
         true,
         {sFolder + "Main_Char_Male_Idle.anim.vox", sFolder + "Main_Char_Male_Walk_FastPaced.anim.vox",
          sFolder + "Main_Char_Male_Dash.anim.vox", sFolder + "Main_Char_Male_Throw.anim.vox"}},
        {"Hero", false, {"Content/Own.anim.vox"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_sName);
        BareLevel level;
        auto* pPlayer = level.Add<Player>(c.m_sName);
        // Stored before the player wakes, so that the row with an unknown name has animations of
        // its own to keep.
        pPlayer->AddComponent<VoxAnimator>()->SetAnimations({"Content/Own.anim.vox"});
        level.Frame();
        EXPECT_EQ(pPlayer->m_bMale, c.m_bMale);
        EXPECT_EQ(pPlayer->GetVoxAnimator()->GetAnimations(), c.m_vAnimations);
        // An unknown name leaves the player's own animation names empty, so there is nothing to
        // replace the animator's list with.
        EXPECT_EQ(pPlayer->m_sIdleAnimation.empty(), c.m_sName == "Hero");
    }
}

TEST(PlayerSetup, AwakeForcesTheTunedValuesOverWhatTheLevelStored)
{
    BareLevel level;
    auto* pPlayer = level.Add<Player>("Player");
    const rttr::type type = rttr::type::get(*pPlayer);
    // The labels must be spelled exactly as they were registered, or the property is not found and
    // nothing is set.
    type.get_property("Movement Speed").set_value(*pPlayer, 999.0f);
    type.get_property("Throw Animaton FPS").set_value(*pPlayer, 1);
    type.get_property("Throw Animaton Time").set_value(*pPlayer, 9.0f);
    level.Frame();
    EXPECT_FLOAT_EQ(pPlayer->GetMovementSpeed(), 200.0f);
    EXPECT_EQ(pPlayer->m_iThrowAnimationFps, 33);
    EXPECT_FLOAT_EQ(pPlayer->m_fThrowAnimationTime, 0.12f);
    EXPECT_TRUE(pPlayer->HasTag("Player"));
    EXPECT_TRUE(pPlayer->IsInState("Idle"));
}

TEST(PlayerSetup, MarkersAreTheChildrenSoNamedOrMadeAsChildren)
{
    BareLevel level;
    auto* pKept = level.Add<Player>("Player");
    auto* pAim = level.Add<AimPrefab>("Aim");
    // Made a child before the first frame, so that the player finds this marker and does not make
    // another. It has no recall marker, so that one is made.
    pAim->SetParent(pKept);
    auto* pBare = level.Add<Player>("Player1");
    pBare->GetTransform()->SetPosition({10.0f, 0.0f, 5.0f}, false);
    level.Frame();
    // A marker made while the player wakes gets its own start only later, and that start sets the
    // offset checked below.
    level.Frame();

    EXPECT_EQ(pKept->m_pAimMarker, pAim);
    ASSERT_NE(pKept->m_pRecallMarker, nullptr);
    EXPECT_EQ(pKept->m_pRecallMarker->GetParent(), pKept);
    ASSERT_NE(pBare->m_pAimMarker, nullptr);
    EXPECT_EQ(pBare->m_pAimMarker->GetParent(), pBare);
    EXPECT_EQ(pBare->m_pAimMarker->GetName(), "Aim");
    // Placed by its own Start: 20 units ahead of the player.
    EXPECT_EQ(pBare->m_pAimMarker->GetTransform()->GetLocalPosition(), glm::vec3(0.0f, 0.0f, 20.0f));
    EXPECT_EQ(pBare->m_pRecallMarker->GetName(), "Recall");
    // Exactly the two markers, so the second frame has added no further ones.
    EXPECT_EQ(pBare->GetChildren().size(), 2u);
}
} // namespace

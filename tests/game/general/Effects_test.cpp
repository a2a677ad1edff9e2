/*
 * Checks the timed visual effects: the colour flash, the particle corpse and the test dummy. Each
 * test builds its entity in a headless level, advances time in chosen steps, and reads the
 * renderer's colour or the number of live particles. Model files are written as solid blocks, so
 * the expected particle count is simply the product of the block's sides. The margins around each
 * deadline are small, so a change to an effect's timing or to the harness's frame length shows up
 * here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "game/harness/GameHarness.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"
#include "general/TestDummy.h"

namespace
{
// The entity's own colour differs from the flash colour, so a restore cannot be confused with a
// flash.
constexpr uint32_t kOwnColor = 0x80402010u;
constexpr uint32_t kFlashColor = 0xFFFFFFFFu;

struct FlashCase
{
    const char* m_szLabel;
    int32_t m_iTimes;
    double m_dDelay;
    bool m_bSecondFlash;
    // The renderer's colour after each frame of the delay's length; the last entry is the restore.
    std::vector<uint32_t> m_vExpected;
};

TEST(EffectsTest, AFlashShowsTimesPlusOneChangesOneDelayApartThenRestores)
{
    const uint32_t F = kFlashColor;
    const uint32_t C = kOwnColor;
    // Three times gives four changes, F C F C, and then the restore to C, five entries in all.
    // Zero times still gives one change, F, followed by the restore.
    const std::vector<FlashCase> cases = {
        {"3 at 0.025 s", 3, 0.025, false, {F, C, F, C, C}},
        {"5 at 0.1 s", 5, 0.1, false, {F, C, F, C, F, C, C}},
        {"0: one change", 0, 0.025, false, {F, C}},
        {"a second Flash is ignored", 3, 0.025, true, {F, C, F, C, C}},
    };
    for (const FlashCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.m_szLabel);
        GameHarness harness;
        VoxRenderer* pRenderer = nullptr;
        FlashBehavior* pFlash = nullptr;
        harness.StartLevel([&](World& world) {
            Entity* pEntity = harness.Add<Entity>(world, "Hit");
            pRenderer = pEntity->AddComponent<VoxRenderer>();
            // Set before the flash component is added, because the component must pick this up as
            // the colour to go back to.
            pRenderer->SetOverrideColor(kOwnColor);
            pFlash = pEntity->AddComponent<FlashBehavior>();
        });
        EXPECT_EQ(pFlash->GetCurrentColor().ToWord(), kOwnColor);
        pFlash->SetTimesToFlash(testCase.m_iTimes);
        pFlash->SetFlashDelay(testCase.m_dDelay);
        pFlash->Flash();

        std::vector<uint32_t> vShown;
        for (size_t frame = 0; frame < testCase.m_vExpected.size(); ++frame)
        {
            EXPECT_TRUE(pFlash->IsFlashing()) << "before frame " << frame;
            // A frame as long as the delay makes one step of the flash per frame, so each frame
            // gives one entry of the list.
            harness.RunFrames(1, testCase.m_dDelay);
            vShown.push_back(pRenderer->GetOverrideColor());
            // Asks again in the middle of a running flash. The expected list is the same as
            // without it, so the request neither restarts nor lengthens the flash.
            if (testCase.m_bSecondFlash && frame == 1)
                pFlash->Flash();
        }
        EXPECT_EQ(vShown, testCase.m_vExpected);
        EXPECT_FALSE(pFlash->IsFlashing());
        harness.RunFrames(3, testCase.m_dDelay);
        EXPECT_EQ(pRenderer->GetOverrideColor(), kOwnColor) << "nothing after the restore";
    }
}

TEST(EffectsTest, AFlashWithoutARendererOrWhoseRendererIsGoneRunsItsCourse)
{
    GameHarness harness;
    FlashBehavior* pBare = nullptr;
    FlashBehavior* pOrphan = nullptr;
    VoxRenderer* pRenderer = nullptr;
    harness.StartLevel([&](World& world) {
        pBare = harness.Add<Entity>(world, "Bare")->AddComponent<FlashBehavior>();
        Entity* pEntity = harness.Add<Entity>(world, "Orphan");
        pRenderer = pEntity->AddComponent<VoxRenderer>();
        pOrphan = pEntity->AddComponent<FlashBehavior>();
    });
    pBare->Flash();
    pOrphan->Flash();
    harness.RunFrames(1, 0.025);
    EXPECT_EQ(pRenderer->GetOverrideColor(), kFlashColor);
    // The renderer is taken away after the first colour change, while the flash still has steps to
    // run. The remaining steps must finish without touching it.
    pRenderer->GetOwner()->RemoveComponent(pRenderer);
    harness.RunFrames(6, 0.025);
    EXPECT_FALSE(pBare->IsFlashing());
    EXPECT_FALSE(pOrphan->IsFlashing());
}

// A corpse of a block model, added the way a dying character adds one.
ParticleCorpse* AddCorpse(GameHarness& harness, World& world, const glm::vec3& minVelocity,
                          const glm::vec3& maxVelocity, const glm::vec3& direction)
{
    auto* pCorpse = harness.Add<ParticleCorpse>(world, "Particle Corpse", glm::vec3(64.0f, 8.0f, 64.0f));
    // The model and the burst settings are given before the next frame runs, so the corpse has
    // them when it first ticks.
    pCorpse->SetVoxModelFile("Content/Models/Block.vox");
    pCorpse->SetBurst(minVelocity, maxVelocity, direction, 45.0f);
    return pCorpse;
}

size_t LiveParticles(const ParticleCorpse& corpse)
{
    const auto* pSystem = corpse.GetComponent<ParticleSystem>();
    // Returns 0 while the corpse has no particle system, so callers need no check of their own.
    return pSystem ? pSystem->GetData().GetAliveCount() : 0;
}

TEST(EffectsTest, ACorpseBurstsItsModelVolumeOnceAndIsGoneFiveSecondsAfterItsFirstTick)
{
    GameHarness harness;
    // 10 x 20 x 5 gives the 1000 particles expected below, one per voxel.
    harness.WriteVoxBlock("Content/Models/Block.vox", glm::uvec3(10, 20, 5));
    World* pLevel = harness.StartLevel({});
    ParticleCorpse* pCorpse =
        AddCorpse(harness, *pLevel, glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(-15.0f, 0.0f, 0.0f), glm::vec3(-1, 0, 0));
    // The id is kept because the pointer may no longer be followed once the corpse is gone.
    const uint64_t uiId = pCorpse->GetId();
    harness.RunFrames(1);
    const double dFirstTick = harness.GetElapsedSeconds();
    // Waits for the burst for at most ten more frames, so a corpse that never emits fails the
    // assertion below instead of hanging the test.
    for (int frame = 0; frame < 10 && !pCorpse->HasEmitted(); ++frame)
        harness.RunFrames(1);
    ASSERT_TRUE(pCorpse->HasEmitted());
    EXPECT_EQ(LiveParticles(*pCorpse), 1000u);
    EXPECT_FALSE(pCorpse->GetComponent<VoxRenderer>()->GetEnabled()) << "the model disappears";

    // Runs up to 4.9 s after the first tick, however many frames the wait above took. The later
    // 0.2 s goes to 5.1 s, so the removal must fall between the two.
    harness.RunSeconds(dFirstTick + 4.9 - harness.GetElapsedSeconds());
    ASSERT_EQ(pLevel->FindEntity(uiId), pCorpse);
    EXPECT_EQ(LiveParticles(*pCorpse), 1000u) << "one burst only";
    harness.RunSeconds(0.2);
    EXPECT_EQ(pLevel->FindEntity(uiId), nullptr);
}

TEST(EffectsTest, AZeroForceBurstStaysFinite)
{
    GameHarness harness;
    harness.WriteVoxBlock("Content/Models/Block.vox", glm::uvec3(4, 4, 4));
    World* pLevel = harness.StartLevel({});
    // Velocity range and direction are all zero, the case where normalizing the direction would
    // divide by zero and fill the particles with NaN.
    ParticleCorpse* pCorpse = AddCorpse(harness, *pLevel, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f));
    harness.RunFrames(12);
    ASSERT_TRUE(pCorpse->HasEmitted());
    const ParticleData& data = pCorpse->GetComponent<ParticleSystem>()->GetData();
    // 4 x 4 x 4 voxels. The exact count also ensures that the loop below really has particles to
    // check.
    ASSERT_EQ(data.GetAliveCount(), 64u);
    for (uint32_t i = 0; i < data.GetAliveCount(); ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            ASSERT_TRUE(std::isfinite(data.m_vVelocity[i][axis])) << i;
            ASSERT_TRUE(std::isfinite(data.m_vPosition[i][axis])) << i;
        }
}

TEST(EffectsTest, TheTestDummyBurstsEveryFiveSecondsAndStaysVisible)
{
    GameHarness harness;
    harness.WriteVoxBlock(TestDummy::kModelPath, glm::uvec3(15, 15, 15));
    TestDummy* pDummy = nullptr;
    harness.StartLevel([&](World& world) { pDummy = harness.Add<TestDummy>(world, "Dummy", glm::vec3(64, 8, 64)); });
    const auto* pSystem = pDummy->FindComponent<ParticleSystem>();
    ASSERT_NE(pSystem, nullptr);
    // The system's own emission rate adds a few particles a second besides the bursts.
    harness.RunSeconds(4.9);
    // Taken just before the five-second mark, so the difference measured 0.2 s later holds the
    // burst and little else.
    const uint32_t uiBefore = pSystem->GetData().GetAliveCount();
    EXPECT_LT(uiBefore, 100u);
    harness.RunSeconds(0.2);
    const uint32_t uiBurst = pSystem->GetData().GetAliveCount() - uiBefore;
    // 15 x 15 x 15 is 3375. The allowance of three is for the particles the system emits by itself
    // in between.
    EXPECT_GE(uiBurst, 3375u);
    EXPECT_LE(uiBurst, 3375u + 3u);
    EXPECT_TRUE(pDummy->GetComponent<VoxRenderer>()->GetEnabled());
}
} // namespace

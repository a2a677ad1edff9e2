/*
 * Checks how an animator controls the voxel renderer of its own entity. The fixture writes a
 * four-frame walk and a one-frame idle model and puts both components on one entity; tests then
 * assign animation names, run fixed ticks of the render system and ask the renderer which frame it
 * shows. The animator also brings a playlist along and keeps other models off the renderer.
 */
#include "RenderTestSupport.h"
#include "core/ecs/components/AudioPlaylist.h"
#include "core/ecs/components/VoxAnimator.h"

namespace
{
// Four frames, each one voxel at a different height, so that the frame shown can be told apart.
const std::vector<std::vector<VoxVoxel>> kWalk = {{{0, 0, 0, 1}}, {{0, 0, 1, 1}}, {{0, 0, 2, 1}}, {{0, 0, 3, 1}}};

class VoxAnimatorTest : public RenderTest
{
protected:
    // The base SetUp must build the world first. The renderer is added and passed through a
    // PreTick before the animator arrives, so the animator meets a renderer that is already in
    // place.
    void SetUp() override
    {
        RenderTest::SetUp();
        WriteModel("Walk.anim.vox", kWalk, {1, 1, 4});
        WriteModel("Idle.anim.vox", {{{0, 0, 0, 1}}}, {1, 1, 1});
        m_pEntity = new Entity(&m_World);
        m_pRenderer = m_pEntity->AddComponent<VoxRenderer>();
        m_World.AddEntity(m_pEntity);
        m_World.PreTick();
        m_pAnimator = m_pEntity->AddComponent<VoxAnimator>();
        m_World.PreTick();
    }

    // The index of the shown frame in the current animation's model.
    int ShownFrame() const
    {
        const VoxModelFrame* pFrame = m_pRenderer->GetModelFrame();
        if (!pFrame)
            return -1;
        // Frames lie in one array of the owning model, so the distance from its start is the frame
        // index. No frame at all reads as -1.
        return static_cast<int>(pFrame - pFrame->m_pOwner->GetFrames().data());
    }

    Entity* m_pEntity = nullptr;
    VoxRenderer* m_pRenderer = nullptr;
    VoxAnimator* m_pAnimator = nullptr;
};

TEST_F(VoxAnimatorTest, TenFramesPerSecondChangeEverySixthFixedStep)
{
    m_pAnimator->SetAnimations({"Walk.anim.vox"});
    ASSERT_EQ(ShownFrame(), 0);
    std::vector<int> vChanges;
    std::vector<int> vFrames;
    int previous = ShownFrame();
    // Twenty-five steps are just enough to see the walk pass its fourth frame and start over.
    for (int step = 1; step <= 25; ++step)
    {
        System().FixedTick(m_Timer);
        if (ShownFrame() != previous)
        {
            vChanges.push_back(step);
            vFrames.push_back(ShownFrame());
            previous = ShownFrame();
        }
    }
    // A frame lasts six steps, yet the first change comes on step 7 rather than 6; the others
    // follow at 13, 19 and 25. The last one wraps from frame 3 to frame 0.
    EXPECT_EQ(vChanges, (std::vector<int>{7, 13, 19, 25}));
    EXPECT_EQ(vFrames, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(VoxAnimatorTest, SlotsAndIndicesThatNameNoModelShowNothing)
{
    m_pAnimator->SetAnimations({"Idle.anim.vox", "Walk.anim.vox", "", "Idle.anim.vox", "Walk.anim.vox"});
    // The empty name and the repeated names keep their slots, so indices match the list as given.
    // The next call replaces this list instead of adding to it.
    EXPECT_EQ(m_pAnimator->GetAnimations().size(), 5u);
    m_pAnimator->SetAnimations({"Idle.anim.vox", "Walk.anim.vox"});
    EXPECT_EQ(m_pAnimator->GetAnimations().size(), 2u);
    EXPECT_EQ(m_pAnimator->GetAnimationModels().size(), 2u);

    m_pAnimator->PlayAnimation("Walk.anim.vox");
    EXPECT_EQ(m_pAnimator->GetAnimationIndex(), 1u);
    EXPECT_EQ(ShownFrame(), 0);
    m_pAnimator->PlayAnimation("Run.anim.vox");
    // A name outside the list does not leave the walk running: the index becomes kNoAnimation and
    // the renderer loses its frame.
    EXPECT_EQ(m_pAnimator->GetAnimationIndex(), VoxAnimator::kNoAnimation);
    EXPECT_EQ(m_pRenderer->GetModelFrame(), nullptr);
    for (int step = 0; step < 10; ++step)
        System().FixedTick(m_Timer);
    EXPECT_EQ(m_pRenderer->GetModelFrame(), nullptr) << "the clock does nothing without an animation";
}

TEST_F(VoxAnimatorTest, TheFirstApplyOnlyFindsThePlaylist)
{
    m_pAnimator->SetAnimations({"Walk.anim.vox"});
    AudioPlaylist* pPlaylist = m_pAnimator->GetPlaylist();
    ASSERT_NE(pPlaylist, nullptr) << "added by the first apply";
    EXPECT_EQ(pPlaylist, m_pEntity->FindComponent<AudioPlaylist>());
    // Assigning the animations creates the playlist on the same entity but puts no clips in it
    // yet.
    EXPECT_TRUE(pPlaylist->GetClips().empty());
}

TEST_F(VoxAnimatorTest, ARendererDrivenByAnAnimatorRefusesModelsAndGivesTheirReferenceBack)
{
    WriteModel("Rock.vox", {{{0, 0, 0, 1}}}, {1, 1, 1});
    // No animation has been assigned here, so the mere presence of the animator is enough for the
    // refusal.
    m_pRenderer->SetFile("Rock.vox");
    EXPECT_EQ(m_pRenderer->GetModelFrame(), nullptr);
    const auto& entries = m_Application.GetLogger().GetEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back()->m_Level, 1);
    EXPECT_EQ(entries.back()->m_sCategory, "VoxRenderer");
    EXPECT_EQ(entries.back()->m_sMessage, "Model not set because the entity has an animator component");
    EXPECT_EQ(m_Application.GetResourceManager().GetModelCache().Find("Rock.vox"), nullptr)
        << "the last reference went back to the cache";
}
} // namespace

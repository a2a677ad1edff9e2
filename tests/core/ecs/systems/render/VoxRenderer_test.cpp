/*
 * Checks what a voxel renderer reports and how it reacts to changes of its owner. Models are
 * written to memory, added through the fixture and observed through world bounds, collider size,
 * grid voxels and colour cells. Changes to the static flag and a resumed world take effect in the
 * next RenderStep.
 */
#include "RenderTestSupport.h"
#include "core/ecs/systems/physics/BoxCollider.h"

namespace
{
class VoxRendererTest : public RenderTest
{
};

TEST_F(VoxRendererTest, BoundsComeFromTheEightTransformedCornersAndSizeTheColliderOnRequest)
{
    // Two corner voxels make a tight box of 2 x 4 x 6 (x, height, depth).
    WriteModel("Box.vox", {{{0, 0, 0, 1}, {1, 5, 3, 1}}}, {2, 6, 4});
    VoxRenderer* pRenderer = AddRenderer("Box.vox", {-10.0f, -10.0f, -10.0f});
    const auto [lower, upper] = pRenderer->GetWorldBounds();
    // Half the box, 1 x 2 x 3, lies on either side of -10. With all coordinates negative, an upper
    // bound that started from zero would show up here.
    EXPECT_EQ(lower, glm::vec3(-11.0f, -12.0f, -13.0f));
    EXPECT_EQ(upper, glm::vec3(-9.0f, -8.0f, -7.0f));

    auto* pCollider = pRenderer->GetOwner()->AddComponent<BoxCollider>();
    pCollider->SetAutoFit(false);
    EXPECT_EQ(pCollider->GetBoxSize(), glm::vec3(0.0f));
    // Auto fit is a request, not a lasting mode: it copies the size from the renderer at once and
    // the flag reads false afterwards.
    pCollider->SetAutoFit(true);
    EXPECT_EQ(pCollider->GetBoxSize(), glm::vec3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(pCollider->GetHalfSize(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(pCollider->GetAutoFit());
}

TEST_F(VoxRendererTest, TheRotationLimitIsStoredWithinOneTurn)
{
    WriteModel("One.vox", {{{0, 0, 0, 1}}}, {1, 1, 1});
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    // Angles are taken modulo 360: 450 becomes 90, and a full turn becomes 0.
    for (const auto& [given, stored] : {std::pair{450u, 90u}, {360u, 0u}, {45u, 45u}})
    {
        pRenderer->SetLimitRotationAngle(given);
        EXPECT_EQ(pRenderer->GetLimitRotationAngle(), stored);
    }
}

TEST_F(VoxRendererTest, ChangingTheStaticFlagMovesTheModelIntoTheGridAndOut)
{
    WriteModel("One.vox", {{{0, 0, 0, 1}}}, {1, 1, 1});
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    RenderStep();
    // The pointer is kept across all three states, so the same grid voxel is seen being claimed
    // and given back.
    const Voxel* pVoxel = Grid().GetVoxel(glm::ivec3(7, 3, 7));
    EXPECT_FALSE(pVoxel->IsActive());
    pRenderer->GetOwner()->SetStatic(true);
    RenderStep();
    EXPECT_TRUE(pVoxel->IsActive());
    EXPECT_EQ(pVoxel->m_uiOwner, pRenderer->GetOwner()->GetId());
    EXPECT_EQ(System().GetVoxRenderers().size(), 1u) << "registered once";
    pRenderer->GetOwner()->SetStatic(false);
    RenderStep();
    EXPECT_FALSE(pVoxel->IsActive());
    // Leaving the grid does not hide the model: it is baked again as a moving one, which fills
    // only the colour cell.
    EXPECT_NE(Cell(7, 3, 7), 0u);
}

TEST_F(VoxRendererTest, AResumedWorldGetsItsFloorAndModelsBackInTheSharedVolume)
{
    WriteModel("One.vox", {{{0, 0, 0, 1}}}, {1, 1, 1});
    AddRenderer("One.vox", {8.0f, 4.0f, 8.0f}, true);
    AddRenderer("One.vox", {4.0f, 4.0f, 4.0f});
    RenderStep();
    // The copy takes the raw cells, so the floor layer that NonEmptyCells skips is compared too.
    const std::vector<uint32_t> vBefore(Cells(), Cells() + m_Size.x * m_Size.y * m_Size.z);
    // Another world used the volume meanwhile.
    std::fill(Cells(), Cells() + vBefore.size(), 0xFF123456u);
    // Neither model has moved, so without this event the step would have no cause to bake them
    // again. Cells that were empty must be cleared as well, since the fill touched the whole
    // volume.
    m_World.OnResume.Invoke(&m_World);
    RenderStep();
    EXPECT_TRUE(std::equal(vBefore.begin(), vBefore.end(), Cells()));
}
} // namespace

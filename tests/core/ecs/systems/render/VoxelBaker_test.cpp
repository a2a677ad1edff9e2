/*
 * Checks how models become words in the colour volume and, for static ones, voxels in the physics
 * grid, and how both are taken back. Most tests place a tiny model, run RenderStep, change one
 * property and run it again, then compare the occupied cells with indices worked out by hand. The
 * cell list in a renderer's bake state links the two halves: baking fills it and unbaking relies
 * on it, with the model's bounds as the fallback.
 */
#include <algorithm>

#include "RenderTestSupport.h"
#include "core/ecs/systems/physics/Voxel.h"

namespace
{
const std::vector<std::vector<VoxVoxel>> kOneVoxel = {{{0, 0, 0, 1}}};
// Two voxels along x, and two along the depth axis (the file's y).
const std::vector<std::vector<VoxVoxel>> kRowX = {{{0, 0, 0, 1}, {1, 0, 0, 1}}};
const std::vector<std::vector<VoxVoxel>> kRowZ = {{{0, 0, 0, 1}, {0, 1, 0, 1}}};

class VoxelBakerTest : public RenderTest
{
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        WriteModel("One.vox", kOneVoxel, {1, 1, 1});
        WriteModel("RowX.vox", kRowX, {2, 1, 1});
        WriteModel("RowZ.vox", kRowZ, {1, 2, 1});
    }

    // Sorts a copy, so the bake state keeps its own order while the result can be compared with
    // ascending index lists.
    std::vector<uint32_t> SortedCells(const VoxRenderer* pRenderer)
    {
        std::vector<uint32_t> vCells = pRenderer->m_BakeState.m_vCells;
        std::sort(vCells.begin(), vCells.end());
        return vCells;
    }
};

TEST_F(VoxelBakerTest, TheWordCarriesTheHighlightAboveTheOverrideColor)
{
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    RenderStep();
    // A one-voxel model centred on (8, 4, 8) fills the cell below and left of it.
    const uint32_t palette = Cell(7, 3, 7);
    EXPECT_EQ(palette >> 24, 0xFFu) << "an opaque palette colour keeps its alpha";
    pRenderer->SetOverrideColor(0x80FF0000u);
    pRenderer->m_bRebake = true;
    RenderStep();
    // The colour bits pass through unchanged, while the top byte comes out with its two lowest
    // bits set: 0x80 becomes 0x83. An opaque 0xFF already has them and stays as it is.
    EXPECT_EQ(Cell(7, 3, 7), 0x83FF0000u);
    // Baking again replaces the old word in place and leaves no other cell behind.
    EXPECT_EQ(NonEmptyCells(), std::vector<uint32_t>{Index(7, 3, 7)});
}

TEST_F(VoxelBakerTest, AChangedOverrideColorIsBakedAgainWithoutBeingAsked)
{
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    RenderStep();
    const uint32_t palette = Cell(7, 3, 7);
    struct Case
    {
        const char* m_szLabel;
        uint32_t m_uiOverride;
        uint32_t m_uiExpected;
    };
    // The cases run in order on one renderer, so each starts from the colour of the case before.
    // An alpha of zero means no override, whatever the other bits say, which is why 0x00FFFFFF
    // gives the palette colour.
    const Case cases[] = {
        {"tinted", 0xFF00FF00u, 0xFF00FF00u},
        {"tinted again", 0x800000FFu, 0x830000FFu},
        {"a transparent override shows the palette", 0x00FFFFFFu, palette},
        {"cleared", 0u, palette},
    };
    for (const Case& test : cases)
    {
        // The rebake flag is left untouched here; the changed colour alone must trigger the bake.
        pRenderer->SetOverrideColor(test.m_uiOverride);
        RenderStep();
        EXPECT_EQ(Cell(7, 3, 7), test.m_uiExpected) << test.m_szLabel;
    }
}

TEST_F(VoxelBakerTest, ScaleCopiesEveryVoxelPerWholeUnit)
{
    VoxRenderer* pRenderer = AddRenderer("RowX.vox", {8.0f, 4.0f, 8.0f});
    pRenderer->GetTransform()->SetScale({2.0f, 1.0f, 1.0f}, false);
    RenderStep();
    // Two voxels at scale 2 make four cells along x. Centred on 8 they reach from 6 to 9, while y
    // and z stay at 3 and 7.
    const std::vector<uint32_t> expected = {Index(6, 3, 7), Index(7, 3, 7), Index(8, 3, 7), Index(9, 3, 7)};
    EXPECT_EQ(NonEmptyCells(), expected);
    // The renderer's own list has to name the same cells as the volume, or unbaking would miss
    // some.
    EXPECT_EQ(SortedCells(pRenderer), expected);
}

TEST_F(VoxelBakerTest, SnappedHalfTurnsAboutXKeepTheFootprintAlongZ)
{
    struct Case
    {
        bool m_bRoundOnAxis;
        uint32_t m_uiLimit;
        int m_iShiftZ;
    };
    // Against the exact rotation, a snapped half turn moves the model back by one cell along z.
    const Case cases[] = {{true, 0, -1}, {false, 90, -1}, {true, 90, -1}, {false, 0, 0}};
    std::vector<uint32_t> vExact;
    {
        VoxRenderer* pExact = AddRenderer("RowZ.vox", {8.0f, 4.0f, 8.0f});
        // A limit of 0 without rounding on the axis keeps the exact rotation, so these cells serve
        // as the reference. The last case repeats the setting and expects no shift.
        pExact->SetLimitRotationAngle(0);
        pExact->GetTransform()->SetRotation(glm::vec3(180.0f, 0.0f, 0.0f), false);
        RenderStep();
        vExact = SortedCells(pExact);
        // The reference model is switched off and unbaked before the cases put their own models on
        // the same spot.
        pExact->GetOwner()->SetEnabled(false);
        RenderStep();
    }
    ASSERT_EQ(vExact.size(), 2u);
    // Either setting alone is enough to snap the turn, and both together still shift the model by
    // one cell, not two.
    for (const Case& test : cases)
    {
        VoxRenderer* pRenderer = AddRenderer("RowZ.vox", {8.0f, 4.0f, 8.0f});
        pRenderer->SetRoundOnAxis(test.m_bRoundOnAxis);
        pRenderer->SetLimitRotationAngle(test.m_uiLimit);
        pRenderer->GetTransform()->SetRotation(glm::vec3(180.0f, 0.0f, 0.0f), false);
        RenderStep();
        std::vector<uint32_t> vShifted;
        // One cell along z is 16 * 8 = 128 indices, so a shift of -1 subtracts 128. The sum is
        // done in signed 64 bits because the shift is negative. A common offset keeps the list
        // sorted.
        for (uint32_t index : vExact)
            vShifted.push_back(static_cast<uint32_t>(static_cast<int64_t>(index) + test.m_iShiftZ * int64_t(m_Size.x * m_Size.y)));
        EXPECT_EQ(SortedCells(pRenderer), vShifted) << test.m_bRoundOnAxis << " " << test.m_uiLimit;
        pRenderer->GetOwner()->SetEnabled(false);
        RenderStep();
        EXPECT_TRUE(NonEmptyCells().empty()) << "an inactive renderer is unbaked";
    }
}

TEST_F(VoxelBakerTest, OnlyAMoveIntoAnotherCellBakesAgain)
{
    VoxRenderer* pRenderer = AddRenderer("One.vox", {3.2f, 4.0f, 8.0f});
    RenderStep();
    // The cell is one below the floor of the position: 3.2 gives 3 and therefore cell 2.
    ASSERT_EQ(NonEmptyCells(), std::vector<uint32_t>{Index(2, 3, 7)});
    RenderContext& context = m_Application.Context();
    // The first bake has set the flag, so it is lowered by hand to let the next step show whether
    // it bakes.
    context.SetColorVolumeChanged(false);
    pRenderer->GetTransform()->SetPosition({3.9f, 4.0f, 8.0f}, false);
    RenderStep();
    EXPECT_FALSE(context.IsColorVolumeChanged()) << "the floor of the position is still 3";
    pRenderer->GetTransform()->SetPosition({4.0f, 4.0f, 8.0f}, false);
    RenderStep();
    EXPECT_TRUE(context.IsColorVolumeChanged());
    // At exactly 4.0 the floor changes, so the model moves from cell 2 to cell 3 and the old cell
    // is emptied.
    EXPECT_EQ(NonEmptyCells(), std::vector<uint32_t>{Index(3, 3, 7)});
}

TEST_F(VoxelBakerTest, StaticModelsClaimGridVoxelsAndMovingOnesLeaveTerrainAlone)
{
    constexpr uint32_t kTerrain = 0xFF00AA00u;
    Voxel* pTerrain = Grid().GetVoxel(glm::ivec3(7, 3, 7));
    // Terrain is set up in both places by hand: the active voxel marks the grid cell as taken, and
    // the colour cell holds what is drawn.
    pTerrain->SetActive(true);
    pTerrain->SetColor(kTerrain);
    Cells()[Index(7, 3, 7)] = kTerrain;

    VoxRenderer* pStatic = AddRenderer("One.vox", {4.0f, 4.0f, 4.0f}, true);
    RenderStep();
    const Voxel* pClaimed = Grid().GetVoxel(glm::ivec3(3, 3, 3));
    EXPECT_TRUE(pClaimed->IsActive());
    EXPECT_EQ(pClaimed->m_uiOwner, pStatic->GetOwner()->GetId());
    // A static model writes the same word to the grid voxel and to the colour volume.
    EXPECT_EQ(pClaimed->GetColor(), Cell(3, 3, 3));
    EXPECT_NE(Cell(3, 3, 3), 0u);

    // The row covers (7, 3, 7), which is terrain, and (8, 3, 7), which is empty.
    VoxRenderer* pMoving = AddRenderer("RowX.vox", {8.0f, 4.0f, 8.0f});
    RenderStep();
    EXPECT_EQ(Cell(7, 3, 7), kTerrain);
    EXPECT_NE(Cell(8, 3, 7), 0u);
    // The list holds only cells the model really wrote. Terrain at (7, 3, 7) is left out, so a
    // later unbake cannot erase it.
    EXPECT_EQ(pMoving->m_BakeState.m_vCells, std::vector<uint32_t>{Index(8, 3, 7)});
    EXPECT_EQ(Grid().GetVoxel(glm::ivec3(8, 3, 7))->IsActive(), false) << "a moving model is not collided against";

    // Moving away takes back the old cells first; only (8, 3, 7) was in the list, so only that one
    // is emptied.
    pMoving->GetTransform()->SetPosition({12.0f, 4.0f, 12.0f}, false);
    RenderStep();
    EXPECT_EQ(Cell(7, 3, 7), kTerrain);
    EXPECT_EQ(Cell(8, 3, 7), 0u);
    EXPECT_TRUE(pTerrain->IsActive());
    EXPECT_EQ(pTerrain->GetColor(), kTerrain);

    pStatic->GetOwner()->SetEnabled(false);
    RenderStep();
    EXPECT_FALSE(pClaimed->IsActive()) << "unbaking a static model gives its cells back";
    // An owner of 0 marks the voxel as claimed by nobody.
    EXPECT_EQ(pClaimed->m_uiOwner, 0u);
    EXPECT_EQ(Cell(3, 3, 3), 0u);
}

TEST_F(VoxelBakerTest, AStaticModelReadBackWithItsChunkIsClearedByItsBounds)
{
    VoxRenderer* pRenderer = AddRenderer("RowX.vox", {8.0f, 4.0f, 8.0f}, true);
    RenderStep();
    ASSERT_EQ(pRenderer->m_BakeState.m_vCells.size(), 2u);
    // As the chunk storage leaves a renderer whose voxels came back with the chunk: no cell list.
    pRenderer->m_BakeState.m_vCells.clear();
    pRenderer->m_BakeState.m_bHasCells = false;
    // Without a cell list, the baker has to find the cells from the model's bounds, here (7, 3, 7)
    // and (8, 3, 7), and clear both the volume and the grid.
    System().GetBaker().Unbake(pRenderer, nullptr);
    EXPECT_TRUE(NonEmptyCells().empty());
    EXPECT_FALSE(Grid().GetVoxel(glm::ivec3(7, 3, 7))->IsActive());
    EXPECT_FALSE(Grid().GetVoxel(glm::ivec3(8, 3, 7))->IsActive());
}

TEST_F(VoxelBakerTest, NothingIsBakedOrUnbakedOnceTheProgramQuits)
{
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    RenderStep();
    m_Application.RequestQuit();
    // The move would normally empty cell 7 and fill another. After the quit request neither half
    // happens, so the old cell stays.
    pRenderer->GetTransform()->SetPosition({12.0f, 4.0f, 12.0f}, false);
    RenderStep();
    EXPECT_EQ(NonEmptyCells(), std::vector<uint32_t>{Index(7, 3, 7)});
}

TEST_F(VoxelBakerTest, UnbakingFollowsTheGridWhenItsWindowMoved)
{
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    RenderStep();
    // The window moved 2 cells along +x and its content with it: what was cell 7 is cell 5 now.
    Grid().m_vOrigin = glm::vec3(2.0f, 0.0f, 0.0f);
    Cells()[Index(7, 3, 7)] = 0;
    Cells()[Index(5, 3, 7)] = 0xFF0000FFu;
    // The bake recorded cell 7 while the origin was at 0. With the origin at 2 the unbake has to
    // subtract the shift, 7 - 2 = 5, or it would clear the wrong cell.
    System().GetBaker().Unbake(pRenderer, nullptr);
    EXPECT_EQ(Cell(5, 3, 7), 0u);
}
} // namespace

TEST_F(VoxelBakerTest, AScaleCopyingVoxelsIntoMoreCellsThanTheGridHasLeavesTheModelUnbaked)
{
    // The grid has 16 x 8 x 16 = 2048 cells.
    const glm::vec3 refused[] = {{1.0e6f, 1.0f, 1.0f}, {13.0f, 13.0f, 13.0f}, {1.0e30f, 1.0e30f, 1.0e30f}};
    // The number of copies decides: 13 * 13 * 13 = 2197 is just over the limit, and 1.0e6 exceeds
    // it along one axis alone. The product of three times 1.0e30 does not even fit a float, so the
    // check must also hold for an overflowing count.
    for (const glm::vec3& scale : refused)
    {
        VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
        pRenderer->GetTransform()->SetScale(scale, false);
        // Counted before the step so that the entry found afterwards belongs to this scale and not
        // to an earlier one.
        const size_t uiEntries = m_Application.GetLogger().GetEntries().size();
        RenderStep();
        EXPECT_TRUE(NonEmptyCells().empty()) << scale.x;
        EXPECT_TRUE(pRenderer->m_BakeState.m_vCells.empty()) << scale.x;
        const auto& vEntries = m_Application.GetLogger().GetEntries();
        ASSERT_GT(vEntries.size(), uiEntries) << scale.x;
        EXPECT_EQ(vEntries.back()->m_sCategory, "Render");
        // Moving at the same scale rebakes, and is refused again without another entry.
        const size_t uiLogged = vEntries.size();
        // A whole cell along x is needed here, since a smaller move might not cause a rebake.
        pRenderer->GetTransform()->SetPosition({9.0f, 4.0f, 8.0f}, false);
        RenderStep();
        EXPECT_EQ(m_Application.GetLogger().GetEntries().size(), uiLogged) << scale.x;
        // The refused model is removed before the next scale gets its own renderer.
        pRenderer->GetOwner()->Destroy();
        RenderStep();
    }
    VoxRenderer* pRenderer = AddRenderer("One.vox", {8.0f, 4.0f, 8.0f});
    // 12 * 12 * 12 = 1728 is below 2048. The scale is still larger than the grid height of 8, so
    // reaching past the edge is no ground for refusal.
    pRenderer->GetTransform()->SetScale({12.0f, 12.0f, 12.0f}, false);
    RenderStep();
    EXPECT_FALSE(NonEmptyCells().empty()) << "1728 copies fit the grid";
}

#include <functional>
#include <string>

#include "RenderTestSupport.h"
#include "core/ecs/systems/physics/VoxelParticlePool.h"
#include "support/KeptOccupancy.h"

namespace
{
// Bricks of 8 cells: a 40 x 24 x 40 grid has 5 x 3 x 5 of them, enough for writes to cross brick
// borders and leave other bricks alone.
class ColorVolumeWritersTest : public RenderTest
{
protected:
    ColorVolumeWritersTest() : RenderTest(glm::uvec3(40, 24, 40)) {}

    void SetUp() override
    {
        RenderTest::SetUp();
        std::vector<VoxVoxel> vCube;
        for (uint8_t z = 0; z < 3; ++z)
            for (uint8_t y = 0; y < 3; ++y)
                for (uint8_t x = 0; x < 3; ++x)
                    vCube.push_back({x, y, z, 1});
        WriteModel("Cube.vox", {vCube}, {3, 3, 3});
        m_Application.Context().m_mImages["Ground.png"] = {{2, 1}, {0xFF0000FFu, 0xFF00FF00u}};
    }

    RenderContext& Context() { return m_Application.Context(); }

    // Physics steps until every voxel thrown has landed or gone.
    void StepUntilTheVoxelsLand()
    {
        PhysicsSystem& physics = *m_World.GetPhysicsSystem();
        for (int step = 0; step < 600 && physics.GetParticlePool().GetActiveHead(); ++step)
            physics.Step(1.0f / 60.0f);
    }

    VoxRenderer* m_pMoving = nullptr;
    VoxRenderer* m_pStatic = nullptr;
};

// Each writer of the colour volume reports what it wrote: the occupancy updated from those reports
// alone matches one rebuilt from the whole volume. The writes run one after another on one world, so
// that each lands on what the earlier ones left.
TEST_F(ColorVolumeWritersTest, TheOccupancyKeptFromEachWritersReportMatchesARebuild)
{
    struct Case
    {
        std::string m_sWriter;
        // A writer of a few cells reports bricks; one that rewrites the volume reports all of it.
        bool m_bWhole;
        std::function<void()> m_Write;
        // What happened before, reported and taken.
        std::function<void()> m_Prepare = [] {};
    };
    const std::vector<Case> vCases = {
        {"a moving model baked", false, [&] { m_pMoving = AddRenderer("Cube.vox", {8.0f, 9.0f, 8.0f}); RenderStep(); }},
        {"the moving model moved across bricks", false,
         [&] {
             m_pMoving->GetTransform()->SetPosition({13.0f, 7.0f, 17.0f}, false);
             RenderStep();
         }},
        {"a static model baked into the grid", false,
         [&] { m_pStatic = AddRenderer("Cube.vox", {24.0f, 2.0f, 24.0f}, true); RenderStep(); }},
        {"an explosion in the static model", false,
         [&] {
             m_pStatic->GetOwner()->SetDestructible(true);
             m_World.Explode(glm::vec3(23.5f, 2.5f, 23.5f), 1.0f, 1.0f, 2.0f);
         }},
        {"the thrown voxels landing", false, [&] { StepUntilTheVoxelsLand(); }},
        {"the static model unbaked by its bounds", false,
         [&] {
             m_pStatic->m_BakeState.m_vCells.clear();
             m_pStatic->m_BakeState.m_bHasCells = false;
             System().GetBaker().Unbake(m_pStatic, nullptr);
         }},
        {"the moving model disabled", false, [&] { m_pMoving->GetOwner()->SetEnabled(false); RenderStep(); }},
        {"a new ground image", false, [&] { System().UpdateFloor("Ground.png"); }},
        {"the world resumed under another", true, [&] { m_World.OnResume.Invoke(&m_World); },
         [&] {
             std::fill(Cells(), Cells() + m_Size.x * m_Size.y * m_Size.z, 0xFF123456u);
             Context().MarkColorVolumeRewritten();
         }},
    };
    KeptOccupancy occupancy;
    occupancy.Take(Context());
    for (const Case& entry : vCases)
    {
        SCOPED_TRACE(entry.m_sWriter);
        entry.m_Prepare();
        occupancy.Take(Context());
        const std::vector<uint32_t> vBefore(Cells(), Cells() + m_Size.x * m_Size.y * m_Size.z);
        entry.m_Write();
        ASSERT_FALSE(std::equal(vBefore.begin(), vBefore.end(), Cells())) << "the case writes no cell";
        EXPECT_EQ(Context().GetColorVolumeChanges().IsAll(), entry.m_bWhole);
        EXPECT_TRUE(Context().IsColorVolumeChanged());
        EXPECT_TRUE(occupancy.TakeAndCompare(Context()));
        Context().SetColorVolumeChanged(false);
    }
}

// A volume made another size, or the same number of cells in another shape, is rebuilt whole.
TEST_F(ColorVolumeWritersTest, AResizedOrReshapedVolumeIsRebuiltWhole)
{
    AddRenderer("Cube.vox", {8.0f, 9.0f, 8.0f});
    RenderStep();
    KeptOccupancy occupancy;
    occupancy.Take(Context());
    for (const glm::uvec3& size : {glm::uvec3(24, 24, 24), glm::uvec3(48, 12, 24), glm::uvec3(48, 12, 24)})
    {
        const bool bSameShape = size == Context().GetVolumeSize();
        Context().ResizeWorldVolume(size);
        EXPECT_EQ(Context().GetColorVolumeChanges().IsAll(), !bSameShape);
        Cells()[size.x * size.y * size.z - 1] = 0xFF00FF00u;
        Context().MarkColorCellChanged(size - 1u);
        EXPECT_TRUE(occupancy.TakeAndCompare(Context())) << size.x << " x " << size.y << " x " << size.z;
    }
}
} // namespace

/*
 * Follows debris from the voxel grid to the screen. Voxels are switched on in the physics grid, an
 * explosion turns some into particles, and the physics steps hand their records to the render
 * context that the same application owns. The test compares the first record with the particle
 * pool, then the rendered image with a reference.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestScene.h"
#include "core/ecs/systems/physics/PhysicsTestSupport.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"
#include "support/GridChunks.h"

namespace
{
constexpr uint32_t kMaxParticles = 4096;

// An explosion in the top of the blue box: its debris reaches the screen through the physics step
// alone, which sizes the particle buffer and writes the records.
TEST(ExplosionDebris, ThePhysicsStepFillsTheParticleBufferThePassDraws)
{
    scene::SceneApplication application;
    DX12RenderContext& context = application.GetContext();
    scene::BuildScenery(context);
    PhysicsWorld world(&application);
    const glm::uvec3 size = context.GetVolumeSize();
    PhysicsSystem* pPhysics = world.Install(new PhysicsSystem(&world, glm::vec3(size), 1, kMaxParticles, size));
    InstallGridChunks(world, pPhysics->GetGrid());
    VoxelGrid& grid = pPhysics->GetGrid();
    for (int32_t z = 24; z < 30; ++z)
        for (int32_t y = 2; y < 6; ++y)
            for (int32_t x = 26; x < 34; ++x)
            {
                // The physics grid is filled separately from the drawn volume: 8 x 4 x 6 = 192
                // voxels take their colours from the same cells of the context, so the debris
                // matches the box.
                Voxel* pVoxel = grid.GetVoxel(glm::ivec3(x, y, z));
                pVoxel->SetActive(true);
                pVoxel->SetColor(context.GetColorCells()[grid.GetCellIndex({x, y, z})]);
            }

    pPhysics->Explode(glm::vec3(30.0f, 6.0f, 27.0f), 4.0f, 40.0f, 60.0f);
    for (int step = 0; step < 6; ++step)
        pPhysics->Step(kStep);

    const uint32_t uiCount = pPhysics->GetParticleRenderCount();
    ASSERT_GT(uiCount, 0u);
    EXPECT_EQ(context.GetParticleCount(), uiCount);
    DXStructuredBuffer* pBuffer = context.GetParticleBuffer();
    // The buffer is sized for the pool's capacity, not for the particles alive now.
    ASSERT_EQ(pBuffer->GetElementCount(), kMaxParticles);
    const VoxelParticle* pFirst = pPhysics->GetParticlePool().GetActiveHead();
    ASSERT_NE(pFirst, nullptr);
    // Records follow the pool's active list, so record 0 belongs to its head.
    const auto* pRecords = static_cast<const ParticleRecord*>(pBuffer->GetCopy(0));
    EXPECT_EQ(glm::vec3(pRecords[0].m_fX, pRecords[0].m_fY, pRecords[0].m_fZ), pFirst->m_vPosition);
    EXPECT_EQ(pRecords[0].m_uiColor, pFirst->m_uiColor);
    const scene::Image image = scene::RenderFrames(context);
    EXPECT_EQ(scene::MatchReference(image, "explosion.png"), "");
    // Rendering again with no particles isolates their share of the image.
    context.SetParticleCount(0);
    EXPECT_GT(scene::DifferingShare(image, scene::RenderFrames(context), 12), 0.001) << "the debris is drawn";
}
} // namespace

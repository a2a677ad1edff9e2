/*
 * Checks the emitter that turns a baked voxel model into particles, one slot per entry of the
 * renderer's baked cell list. The fixture points the physics render link at a colour volume of its
 * own, and Bake fills both that volume and the cell list by hand, so no real model is loaded. Emit
 * then pairs slot i with entry i, taking the position from the cell index and the colour from the
 * volume.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ParticleTestSupport.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/particles/VoxFrameEmitter.h"

namespace
{
class VoxFrameEmitterTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        const VoxelGrid& grid = m_pPhysics->GetGrid();
        m_vColors.assign(grid.GetCellCount(), 0u);
        // The link gets a raw pointer into m_vColors, so the vector must keep its size from here
        // on; Bake only overwrites elements.
        m_pPhysics->GetRenderLink().SetColorVolume(m_vColors.data(), m_vColors.size());
        auto* pModel = new Entity(&m_World);
        m_pRenderer = pModel->AddComponent<VoxRenderer>();
        m_World.AddEntity(pModel);
        m_World.PreTick();
    }

    // Marks the cells as the renderer's last bake, each with a colour of its own in the volume.
    void Bake(const std::vector<glm::ivec3>& vCells)
    {
        for (const glm::ivec3& cell : vCells)
        {
            const uint32_t uiIndex = m_pPhysics->GetGrid().GetCellIndex(cell);
            // The size is read before the push, so the first cell gets 0xFF000001 and the second
            // 0xFF000002. This lets a test tell which cell a particle took its colour from.
            m_vColors[uiIndex] = 0xFF000000u | static_cast<uint32_t>(m_pRenderer->m_BakeState.m_vCells.size() + 1);
            m_pRenderer->m_BakeState.m_vCells.push_back(uiIndex);
        }
        m_pRenderer->m_BakeState.m_bHasCells = true;
    }

    std::vector<uint32_t> m_vColors;
    VoxRenderer* m_pRenderer = nullptr;
};

TEST_F(VoxFrameEmitterTest, ABakedModelBurstsIntoOneParticlePerCellWithinTheUpperCone)
{
    const std::vector<glm::ivec3> vCells{{4, 2, 5}, {5, 2, 5}, {4, 3, 6}};
    Bake(vCells);
    ParticleSystem* pSystem = AddBareSystem();
    // Both forces point along +z and have no x part, so the positive x velocities checked below
    // can only come from turning them towards the direction argument.
    pSystem->SetEmitter(new VoxFrameEmitter(pSystem, m_pRenderer, glm::vec3(0.0f, 0.0f, 2.0f), glm::vec3(0.0f, 0.0f, 4.0f),
                                            glm::vec3(1.0f, 0.0f, 0.0f), 0.6f));
    pSystem->Emit(static_cast<uint32_t>(vCells.size()));

    const ParticleData& data = pSystem->GetData();
    ASSERT_EQ(data.GetAliveCount(), vCells.size());
    for (uint32_t i = 0; i < vCells.size(); ++i)
    {
        EXPECT_EQ(data.m_vPosition[i], glm::vec3(vCells[i]));
        EXPECT_EQ(data.m_vLastCell[i], glm::vec3(vCells[i]));
        EXPECT_EQ(data.m_vColor[i], 0xFF000000u | (i + 1));
        EXPECT_EQ(data.m_vLifetime[i], pSystem->GetParticleLifeTime());
        // The cone opens around +x (the direction's yaw) and only upwards.
        EXPECT_GE(data.m_vVelocity[i].y, 0.0f);
        EXPECT_GT(data.m_vVelocity[i].x, 0.0f);
    }
}

TEST_F(VoxFrameEmitterTest, SlotsWithoutABakedCellStayFarAwayButAlive)
{
    Bake({{4, 2, 5}});
    // The list is now an invalid index followed by the real cell. Of four slots, 0 has no usable
    // cell, 1 gets (4, 2, 5), and 2 and 3 lie past the end of the list.
    m_pRenderer->m_BakeState.m_vCells.insert(m_pRenderer->m_BakeState.m_vCells.begin(), 0xFFFFFFFFu);
    ParticleSystem* pSystem = AddBareSystem();
    pSystem->SetEmitter(new VoxFrameEmitter(pSystem, m_pRenderer, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.0f, 2.0f, 0.0f),
                                            glm::vec3(0.0f, 0.0f, 1.0f), 0.3f));
    pSystem->Emit(4);

    const ParticleData& data = pSystem->GetData();
    ASSERT_EQ(data.GetAliveCount(), 4u);
    const glm::vec3 far(VoxFrameEmitter::kUnusedPosition);
    EXPECT_EQ(data.m_vPosition[0], far) << "a baked entry of -1 keeps its slot";
    EXPECT_EQ(data.m_vPosition[1], glm::vec3(4.0f, 2.0f, 5.0f));
    for (uint32_t i : {0u, 2u, 3u})
    {
        EXPECT_EQ(data.m_vPosition[i], far);
        EXPECT_EQ(data.m_vColor[i], 0u);
    }
}

// With no cells at all, whether the renderer is unbaked or null, the burst activates no slots,
// unlike a partly filled list, whose spare slots stay alive far away.
TEST_F(VoxFrameEmitterTest, NothingIsEmittedWithoutBakedCells)
{
    ParticleSystem* pSystem = AddBareSystem();
    pSystem->SetEmitter(new VoxFrameEmitter(pSystem, m_pRenderer, glm::vec3(1.0f), glm::vec3(2.0f), glm::vec3(1.0f), 0.3f));
    pSystem->Emit(10);
    EXPECT_EQ(pSystem->GetData().GetAliveCount(), 0u);
    pSystem->SetEmitter(new VoxFrameEmitter(pSystem, nullptr, glm::vec3(1.0f), glm::vec3(2.0f), glm::vec3(1.0f), 0.3f));
    pSystem->Emit(10);
    EXPECT_EQ(pSystem->GetData().GetAliveCount(), 0u);
}

// Zero forces have no direction: the particles start at rest instead of with undefined velocities.
TEST_F(VoxFrameEmitterTest, ZeroForcesGiveParticlesAtRest)
{
    Bake({{4, 2, 5}, {5, 2, 5}});
    ParticleSystem* pSystem = AddBareSystem();
    pSystem->SetEmitter(new VoxFrameEmitter(pSystem, m_pRenderer, glm::vec3(0.0f), glm::vec3(0.0f), glm::vec3(0.0f), 0.0f));
    pSystem->Emit(2);
    // Normalising a zero vector would give NaN, which compares unequal to everything, so this
    // equality also rules that out.
    for (uint32_t i = 0; i < 2; ++i)
        EXPECT_EQ(pSystem->GetData().m_vVelocity[i], glm::vec3(0.0f));
}
} // namespace

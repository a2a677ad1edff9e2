/*
 * Checks which voxels an explosion removes, which of them fly off as particles and how those
 * settle again. The fixture fills solid terrain and mirrors its colours into a volume; each test
 * then sets off a blast and compares the cells now empty with a sphere computed independently.
 * Particles are linked to the grid through the owner field of the cell they occupy, so the tests
 * look at pool and grid together.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include "core/ecs/systems/physics/PhysicsTestSupport.h"

namespace
{
using CellSet = std::set<std::tuple<int, int, int>>;

class ExplosionTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // Solid terrain from y = 1 to 12, mirrored into a colour volume of the grid's size.
        Fill(glm::ivec3(0, 1, 0), glm::ivec3(31, 12, 31), 0xFF00FF00u);
        const VoxelGrid& grid = m_pPhysics->GetGrid();
        // The render link writes through the raw pointer it is given below, so the vector gets its
        // full size here and must not be resized afterwards.
        m_vVolume.assign(grid.GetCellCount(), 0);
        for (int32_t z = 0; z < 32; ++z)
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    m_vVolume[grid.GetCellIndex({x, y, z})] = grid.GetVoxel(glm::ivec3(x, y, z))->GetColor();
        m_pPhysics->GetRenderLink().SetColorVolume(m_vVolume.data(), m_vVolume.size());
    }

    // The scan stops at y = 12, the top of the terrain, because the air above would otherwise
    // count as removed. It includes y = 0, so damage to the ground layer shows up as an extra
    // cell.
    CellSet Removed() const
    {
        CellSet removed;
        for (int32_t z = 0; z < 32; ++z)
            for (int32_t y = 0; y < 13; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    if (!IsSolid({x, y, z}))
                        removed.emplace(x, y, z);
        return removed;
    }

    static CellSet Sphere(const glm::ivec3& centre, int radius)
    {
        CellSet cells;
        for (int z = -radius; z <= radius; ++z)
            for (int y = -radius; y <= radius; ++y)
                for (int x = -radius; x <= radius; ++x)
                {
                    const glm::ivec3 cell = centre + glm::ivec3(x, y, z);
                    // Only the ground and the low x and z faces are clipped. A centre whose sphere
                    // passes the far faces or the terrain's top would yield cells that Removed()
                    // never reports.
                    if (x * x + y * y + z * z <= radius * radius && cell.y >= 1 && cell.x >= 0 && cell.z >= 0)
                        cells.emplace(cell.x, cell.y, cell.z);
                }
        return cells;
    }

    void ReleaseParticles()
    {
        VoxelParticlePool& pool = m_pPhysics->GetParticlePool();
        // Release unlinks the head, so asking for the head again walks the whole list without
        // keeping a next pointer.
        while (VoxelParticle* pParticle = pool.GetActiveHead())
            pool.Release(pParticle);
    }

    std::vector<uint32_t> m_vVolume;
};

TEST_F(ExplosionTest, RemovesExactlyTheCellsWithinTheRadiusAndEveryFourthFlies)
{
    m_pPhysics->Explode(glm::vec3(16.5f, 6.5f, 16.5f), 4.0f, 10.0f, 20.0f);
    const CellSet expected = Sphere({16, 6, 16}, 4);
    const CellSet removed = Removed();
    EXPECT_EQ(removed, expected);
    // The blast is centred in the middle of cell (16, 6, 16), so each removed cell needs its
    // opposite: x = 20 pairs with 12, y = 10 with 2.
    for (const auto& [x, y, z] : removed)
        EXPECT_EQ(removed.count({32 - x, 12 - y, 32 - z}), 1u) << "mirror of " << x << "," << y << "," << z;

    // Rounded up, since the first of every four cells flies: 257 cells within radius 4 give 260 /
    // 4 = 65 particles.
    const uint32_t uiParticles = static_cast<uint32_t>((expected.size() + 3) / 4);
    EXPECT_EQ(m_pPhysics->GetParticlePool().GetActiveCount(), uiParticles);
    for (const VoxelParticle* p = m_pPhysics->GetParticlePool().GetActiveHead(); p; p = p->m_pNext)
    {
        EXPECT_EQ(p->m_uiColor, 0xFF00FF00u);
        const float fSpeed = glm::length(p->m_vVelocity);
        EXPECT_GE(fSpeed, 9.99f);
        EXPECT_LE(fSpeed, 20.01f);
        const Voxel* pCell = m_pPhysics->GetGrid().GetVoxel(glm::ivec3(p->m_vCell));
        EXPECT_EQ(pCell->m_uiOwner, reinterpret_cast<uintptr_t>(p));
    }
    const VoxelGrid& grid = m_pPhysics->GetGrid();
    for (const auto& [x, y, z] : removed)
    {
        EXPECT_EQ(grid.GetVoxel(glm::ivec3(x, y, z))->GetColor(), 0u);
        EXPECT_EQ(m_vVolume[grid.GetCellIndex({x, y, z})], 0u);
    }
    // Five cells above the centre, just beyond the radius of 4, the mirrored colour must be
    // untouched.
    EXPECT_EQ(m_vVolume[grid.GetCellIndex({16, 11, 16})], 0xFF00FF00u);
    EXPECT_TRUE(m_pPhysics->GetRenderLink().IsColorChanged());
}

TEST_F(ExplosionTest, TheGroundStaysAndTheLowFaceIsInsideButOutsideIsNothing)
{
    // The sphere would reach x = 2, but its centre lies outside the grid, so nothing may be
    // removed.
    m_pPhysics->Explode(glm::vec3(-4.0f, 6.5f, 16.5f), 6.0f, 1.0f, 2.0f);
    EXPECT_TRUE(Removed().empty());

    m_pPhysics->Explode(glm::vec3(0.5f, 1.5f, 16.5f), 2.0f, 1.0f, 2.0f);
    EXPECT_EQ(Removed(), Sphere({0, 1, 16}, 2));
    // Cells (0, 0, 16) and (1, 0, 16) are within the radius of 2, at distances 1 and about 1.41,
    // and stay only because they belong to the ground layer.
    for (int32_t x = 0; x < 3; ++x)
        EXPECT_TRUE(IsSolid({x, 0, 16}));
}

TEST_F(ExplosionTest, VoxelsOfIndestructibleEntitiesSurvive)
{
    auto* pSturdy = new Entity(&m_World);
    auto* pFragile = new Entity(&m_World);
    pFragile->SetDestructible(true);
    m_World.AddEntity(pSturdy);
    m_World.AddEntity(pFragile);
    m_World.PreTick();
    VoxelGrid& grid = m_pPhysics->GetGrid();
    grid.GetVoxel(glm::ivec3(10, 5, 10))->m_uiOwner = pSturdy->GetId();
    grid.GetVoxel(glm::ivec3(11, 5, 10))->m_uiOwner = pFragile->GetId();
    // This id is beyond the next one to be given out, so no entity here has it; an owner that
    // cannot be found does not protect its voxel.
    grid.GetVoxel(glm::ivec3(9, 5, 10))->m_uiOwner = Entity::PeekNextId() + 100;

    m_World.Explode(glm::vec3(10.5f, 5.5f, 10.5f), 1.0f, 1.0f, 2.0f);
    EXPECT_TRUE(IsSolid({10, 5, 10}));
    EXPECT_FALSE(IsSolid({11, 5, 10}));
    EXPECT_FALSE(IsSolid({9, 5, 10}));
    EXPECT_FALSE(IsSolid({10, 6, 10}));
}

// Radii far beyond the grid reach every cell of it, and only the grid's cells are gathered.
TEST_F(ExplosionTest, ARadiusBeyondTheGridTakesEverythingAboveTheGround)
{
    CellSet everything;
    for (int32_t z = 0; z < 32; ++z)
        for (int32_t y = 1; y < 13; ++y)
            for (int32_t x = 0; x < 32; ++x)
                everything.emplace(x, y, z);
    for (float fRadius : {3000.0f, 1.0e30f, std::numeric_limits<float>::infinity()})
    {
        // Each blast empties the terrain, so it is refilled for the next radius.
        Fill(glm::ivec3(0, 1, 0), glm::ivec3(31, 12, 31));
        m_pPhysics->Explode(glm::vec3(16.5f, 6.5f, 16.5f), fRadius, 1.0f, 2.0f);
        EXPECT_EQ(Removed(), everything) << fRadius;
        ReleaseParticles();
    }
}

class ExhaustedPoolTest : public ExplosionTest
{
protected:
    // Gtest runs the constructor before SetUp, so the small pool size is in place when the fixture
    // is set up.
    ExhaustedPoolTest() { m_uiParticles = 2; }
};

TEST_F(ExhaustedPoolTest, WithThePoolExhaustedVoxelsStillDisappear)
{
    m_pPhysics->Explode(glm::vec3(16.5f, 6.5f, 16.5f), 3.0f, 1.0f, 2.0f);
    EXPECT_EQ(Removed(), Sphere({16, 6, 16}, 3));
    // By the one-in-four rule the 123 cells would throw 31 particles; the pool caps that at 2, yet
    // all the cells go.
    EXPECT_EQ(m_pPhysics->GetParticlePool().GetActiveCount(), 2u);
}

TEST_F(ExplosionTest, FlyingVoxelsSettleBackIntoTheTerrain)
{
    m_pPhysics->Explode(glm::vec3(16.5f, 12.5f, 16.5f), 3.0f, 5.0f, 10.0f);
    const size_t uiHole = Removed().size();
    const size_t uiFlying = m_pPhysics->GetParticlePool().GetActiveCount();
    // The step limit makes a particle that never settles fail the check below instead of hanging
    // the test.
    for (int step = 0; step < 600 && m_pPhysics->GetParticlePool().GetActiveCount() > 0; ++step)
        m_pPhysics->Step(kStep);
    EXPECT_EQ(m_pPhysics->GetParticlePool().GetActiveCount(), 0u);
    // Counts only holes filled up to y = 12. Particles that come to rest higher are missed, so the
    // result may be less than the number that flew.
    const size_t uiRefilled = uiHole - Removed().size();
    EXPECT_GT(uiRefilled, 0u);
    EXPECT_LE(uiRefilled, uiFlying);
    for (const auto& [x, y, z] : Removed())
        EXPECT_EQ(m_pPhysics->GetGrid().GetVoxel(glm::ivec3(x, y, z))->m_uiOwner, 0u) << "a released particle's cell";
}
} // namespace

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "core/ecs/systems/physics/PhysicsTestSupport.h"
#include "core/ecs/systems/physics/VoxelKey.h"
#include "core/threading/JobManager.h"

namespace
{
// The world runs its integrity job on real worker threads.
class IntegrityTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_World.CreateJobGroup();
        m_Application.GetJobManager().Start();
        m_pPhysics->Initialize();
    }

    void TearDown() override { m_Application.GetJobManager().RemoveJobGroup(m_World.GetJobGroup()); }

    // Steps until the condition holds (true) or about ten seconds have passed (false).
    bool StepUntil(const std::function<bool()>& condition)
    {
        for (int attempt = 0; attempt < 2000; ++attempt)
        {
            m_pPhysics->Step(kStep);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // A pillar from y = 1 to 5 under a 5 x 3 x 5 block from y = 6 to 8, centred on column (x, z).
    void BuildPillarAndBlock(int x, int z)
    {
        Fill(glm::ivec3(x, 1, z), glm::ivec3(x, 5, z));
        Fill(glm::ivec3(x - 2, 6, z - 2), glm::ivec3(x + 2, 8, z + 2));
    }

    // Nothing left in the block's top layer (what falls piles up no higher than y = 7).
    bool BlockGone(int x, int z) const
    {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dz = -2; dz <= 2; ++dz)
                if (IsSolid({x + dx, 8, z + dz}))
                    return false;
        return true;
    }

    size_t ActiveParticles() { return m_pPhysics->GetParticlePool().GetActiveCount(); }
};

TEST_F(IntegrityTest, ABlockFallsOnceItsPillarsBaseIsBlownAndSettlesOnTheGround)
{
    BuildPillarAndBlock(10, 10);
    m_World.Explode(glm::vec3(10.5f, 1.5f, 10.5f), 1.0f, 1.0f, 2.0f);
    EXPECT_FALSE(IsSolid({10, 1, 10}));
    EXPECT_FALSE(IsSolid({10, 2, 10}));

    ASSERT_TRUE(StepUntil([this]() { return BlockGone(10, 10) && ActiveParticles() == 0; }));
    // 3 pillar voxels, 75 block voxels and the one the explosion threw come to rest in their own
    // columns, one on another: the centre column holds 7.
    const std::vector<glm::ivec3> vSettled = SolidCells();
    EXPECT_EQ(vSettled.size(), 79u);
    for (const glm::ivec3& cell : vSettled)
    {
        EXPECT_GE(cell.y, 1);
        EXPECT_LE(cell.y, cell.x == 10 && cell.z == 10 ? 7 : 3);
    }
    for (int x = 0; x < 32; ++x)
        EXPECT_TRUE(IsSolid({x, 0, 10})) << "the ground layer is untouched";
}

TEST_F(IntegrityTest, ABlockStillTouchingTheFirstLayerStays)
{
    // Two pillars under one wide block; the first loses its base.
    Fill(glm::ivec3(6, 1, 10), glm::ivec3(6, 5, 10));
    Fill(glm::ivec3(14, 1, 10), glm::ivec3(14, 5, 10));
    Fill(glm::ivec3(5, 6, 9), glm::ivec3(15, 7, 11));
    const size_t uiBefore = SolidCells().size();
    m_World.Explode(glm::vec3(6.5f, 1.5f, 10.5f), 1.0f, 1.0f, 2.0f);
    // A later request on a separate pillar: once its block has fallen, the first request (handled
    // before it on the same worker) has been answered too.
    BuildPillarAndBlock(26, 26);
    m_World.Explode(glm::vec3(26.5f, 1.5f, 26.5f), 1.0f, 1.0f, 2.0f);
    ASSERT_TRUE(StepUntil([this]() { return BlockGone(26, 26); }));

    for (int x = 5; x <= 15; ++x)
        for (int y = 6; y <= 7; ++y)
            for (int z = 9; z <= 11; ++z)
                EXPECT_TRUE(IsSolid({x, y, z}));
    EXPECT_TRUE(IsSolid({6, 3, 10}));
    EXPECT_GE(SolidCells().size(), uiBefore - 2);
}

TEST_F(IntegrityTest, ARequestMadeWhileThePausedWorldWaitsIsCheckedAfterItsResume)
{
    BuildPillarAndBlock(10, 10);
    m_World.Pause();
    m_World.Explode(glm::vec3(10.5f, 1.5f, 10.5f), 1.0f, 1.0f, 2.0f);
    for (int step = 0; step < 5; ++step)
        m_pPhysics->Step(kStep);
    EXPECT_FALSE(BlockGone(10, 10));
    m_World.Resume();
    EXPECT_TRUE(StepUntil([this]() { return BlockGone(10, 10); }));
}

using IntegrityResultTest = PhysicsTest;

TEST_F(IntegrityResultTest, OneRequestFloodsEachClusterOnce)
{
    auto pChannel = std::make_shared<IntegrityChannel>();
    IntegrityJob job(&m_pPhysics->GetGrid(), pChannel);
    Fill(glm::ivec3(4, 5, 4), glm::ivec3(6, 7, 6));
    Fill(glm::ivec3(20, 1, 20), glm::ivec3(22, 3, 22));
    IntegrityKeyList request;
    for (int x = 4; x <= 6; ++x)
        for (int y = 5; y <= 7; ++y)
            for (int z = 4; z <= 6; ++z)
                request.m_vKeys.push_back(MakeVoxelKey({x, y, z}));
    request.m_vKeys.push_back(MakeVoxelKey({21, 3, 21}));
    request.m_vKeys.push_back(MakeVoxelKey({21, 9, 21}));
    job.CheckRequest(request, 0);

    IntegrityKeyList result;
    ASSERT_TRUE(pChannel->m_Results.try_dequeue(result));
    EXPECT_EQ(result.m_vKeys.size(), 27u);
    EXPECT_TRUE(std::is_sorted(result.m_vKeys.begin(), result.m_vKeys.end()));
    EXPECT_EQ(result.m_vKeys.front(), MakeVoxelKey({4, 5, 4}));
    EXPECT_FALSE(pChannel->m_Results.try_dequeue(result)) << "the supported cluster and the empty cell give nothing";
}

TEST_F(IntegrityResultTest, ARequestFromAnOlderWindowIsFilledWhereItsCellsAreNow)
{
    // Asked while the window began one chunk further along x; the fill reads today's window, and its
    // result names that window's cells.
    Fill(glm::ivec3(20, 5, 5), glm::ivec3(21, 6, 5));
    auto pChannel = std::make_shared<IntegrityChannel>();
    IntegrityJob job(&m_pPhysics->GetGrid(), pChannel);
    IntegrityKeyList request;
    request.m_vOrigin = glm::vec3(16.0f, 0.0f, 0.0f);
    request.m_vKeys = {MakeVoxelKey({4, 5, 5})};
    job.CheckRequest(request, 0);

    IntegrityKeyList result;
    ASSERT_TRUE(pChannel->m_Results.try_dequeue(result));
    EXPECT_EQ(result.m_vOrigin, glm::vec3(0.0f));
    EXPECT_EQ(result.m_vKeys, (std::vector<uint64_t>{MakeVoxelKey({20, 5, 5}), MakeVoxelKey({20, 6, 5}),
                                                     MakeVoxelKey({21, 5, 5}), MakeVoxelKey({21, 6, 5})}));
}

TEST_F(IntegrityResultTest, AResultFromAnOlderWindowOnlyReachesTheCellsItNamed)
{
    // The job looked while the window began at x = 0; it has since moved one chunk along x.
    Fill(glm::ivec3(4, 5, 5), glm::ivec3(4, 5, 5));
    Fill(glm::ivec3(20, 5, 5), glm::ivec3(20, 5, 5));
    m_pPhysics->GetGrid().m_vOrigin = glm::vec3(16.0f, 0.0f, 0.0f);
    IntegrityKeyList result;
    result.m_vOrigin = glm::vec3(0.0f);
    result.m_vKeys = {MakeVoxelKey({20, 5, 5})};
    m_pPhysics->GetIntegrityChannel().m_Results.enqueue(std::move(result));
    m_pPhysics->Step(kStep);
    EXPECT_FALSE(IsSolid({4, 5, 5}));
    EXPECT_TRUE(IsSolid({20, 5, 5}));
    EXPECT_EQ(m_pPhysics->GetParticlePool().GetActiveCount(), 1u);
}
} // namespace

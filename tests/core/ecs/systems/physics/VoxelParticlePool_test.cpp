/*
 * Follows a pool of three records through exhaustion, release and reuse. Released records come
 * back last in, first out and cleared, while the records in use form a linked list that starts at
 * the active head.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/ecs/systems/physics/VoxelParticlePool.h"

TEST(VoxelParticlePool, HandsOutEachRecordOnceThenReusesReleasedOnesCleared)
{
    VoxelParticlePool pool(3);
    std::vector<VoxelParticle*> vParticles;
    for (int i = 0; i < 3; ++i)
    {
        VoxelParticle* pParticle = pool.Allocate();
        ASSERT_NE(pParticle, nullptr);
        EXPECT_EQ(pParticle->m_uiColor, 0u) << "a record never used is handed out cleared too";
        EXPECT_EQ(pParticle->m_vPosition, glm::vec3(0.0f));
        pParticle->m_uiColor = 0xFF00FF00u;
        pParticle->m_vVelocity = glm::vec3(1.0f, 2.0f, 3.0f);
        vParticles.push_back(pParticle);
    }
    EXPECT_EQ(std::set<VoxelParticle*>(vParticles.begin(), vParticles.end()).size(), 3u);
    EXPECT_EQ(pool.Allocate(), nullptr) << "exhausted";
    EXPECT_EQ(pool.GetActiveCount(), 3u);

    // Releasing 1 and then 0 makes 0 the next to be handed out, and leaves record 2 alone in the
    // active list.
    pool.Release(vParticles[1]);
    pool.Release(vParticles[0]);
    EXPECT_EQ(pool.GetActiveHead(), vParticles[2]);
    VoxelParticle* pReused = pool.Allocate();
    EXPECT_EQ(pReused, vParticles[0]) << "the last released comes first";
    EXPECT_EQ(pReused->m_uiColor, 0u);
    EXPECT_EQ(pReused->m_vVelocity, glm::vec3(0.0f));
    EXPECT_EQ(pReused->m_pNext, nullptr);
    // A reused record joins behind the one still active, so the head stays where it was.
    EXPECT_EQ(pReused->m_pPrevious, vParticles[2]);
    EXPECT_EQ(pool.Allocate(), vParticles[1]);
    EXPECT_EQ(pool.Allocate(), nullptr);
    EXPECT_EQ(pool.GetActiveCount(), 3u);
}

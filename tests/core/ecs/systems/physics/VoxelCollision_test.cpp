/*
 * Exercises how boxes meet voxels and how fast or distant hits are found. It covers stepping up
 * columns and losing footing, the sweep that stops fast bullets before thin walls, rays against a
 * list of boxes, and voxel hits that an entity or a delegate can take over. Terrain comes from
 * Fill, where cell y covers y .. y + 1, so the floor's surface lies at y = 1. Most expected values
 * follow from box faces, which are the centre plus or minus half the size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsTestSupport.h"

namespace
{
using VoxelCollisionTest = PhysicsTest;

TEST_F(VoxelCollisionTest, ABodyStepsUpColumnsNoHigherThanItsStepHeight)
{
    struct Case
    {
        uint32_t stepHeight;
        int column;
        float expectedY;
    };
    // A 2 x 2 x 2 body resting on the floor (centre y = 2) beside a column of voxels from y = 1.
    const Case cases[] = {{1, 1, 3.0f}, {2, 2, 4.0f}, {2, 1, 3.0f}, {2, 3, 2.0f}, {1, 2, 2.0f}};
    for (const Case& c : cases)
    {
        Entity* pBody = AddBox(glm::vec3(10.0f, 2.0f, 10.0f), glm::vec3(2.0f), true);
        Fill(glm::ivec3(10, 1, 10), glm::ivec3(10, c.column, 10));
        m_World.PreTick();
        // Step height is set after the pre-tick and before the only step of the case.
        BodyOf(pBody)->SetStepHeight(c.stepHeight);
        m_pPhysics->Step(kStep);
        EXPECT_FLOAT_EQ(PositionOf(pBody).y, c.expectedY) << c.stepHeight << " over " << c.column;
        EXPECT_EQ(BodyOf(pBody)->GetVelocity().y, 0.0f);
        // The body is grounded whether it climbed the column or stayed on the floor.
        EXPECT_TRUE(BodyOf(pBody)->IsGrounded());
        // The body and its column are both removed so that the next case starts on a bare floor at
        // the same place.
        m_World.RemoveEntity(pBody);
        for (int y = 1; y <= c.column; ++y)
            m_pPhysics->GetGrid().GetVoxel(glm::ivec3(10, y, 10))->SetActive(false);
    }
}

TEST_F(VoxelCollisionTest, AGroundedBodyOffALedgeLosesItsFooting)
{
    // One layer at y = 1 has its top at 2, exactly where the body's lower face rests with its
    // centre at 3.
    Fill(glm::ivec3(4, 1, 4), glm::ivec3(8, 1, 8));
    Entity* pBody = AddBox(glm::vec3(6.0f, 3.0f, 6.0f), glm::vec3(2.0f), true);
    // Two pre-ticks: a transform that moved in this frame ungrounds its body on its own.
    m_World.PreTick();
    m_World.PreTick();
    PhysicsBody* pPhysicsBody = BodyOf(pBody);
    pPhysicsBody->SetStepHeight(1);
    // With gravity off the body cannot fall, so losing its footing can only come from the check
    // for ground beneath it.
    pPhysicsBody->SetGravityEnabled(false);
    pPhysicsBody->SetGrounded(true);
    m_pPhysics->Step(kStep);
    EXPECT_TRUE(pPhysicsBody->IsGrounded());
    // The ledge ends at x = 9 and the body now covers 13 .. 15, one unit above the floor.
    pBody->GetTransform()->SetPosition(glm::vec3(14.0f, 3.0f, 6.0f), false);
    m_World.PreTick();
    m_World.PreTick();
    // Shows that the pre-ticks left the body grounded, so the step below is what clears the flag.
    ASSERT_TRUE(pPhysicsBody->IsGrounded());
    m_pPhysics->Step(kStep);
    EXPECT_FALSE(pPhysicsBody->IsGrounded());
}

class SweepTest : public PhysicsTest
{
protected:
    // A 1-unit bullet at x = 4 and a static wall one unit thick whose near face is at x = 7.5.
    void Build(bool bContinuous)
    {
        m_pBullet = AddBox(glm::vec3(4.0f, 5.0f, 10.0f), glm::vec3(1.0f), true);
        // This flag is the only difference between the tunnelling test and the stopping test.
        BoxOf(m_pBullet)->SetContinuousCollision(bContinuous);
        m_pWall = AddBox(glm::vec3(8.0f, 5.0f, 10.0f), glm::vec3(1.0f, 8.0f, 8.0f), false);
        m_World.PreTick();
        BodyOf(m_pBullet)->SetGravityEnabled(false);
    }

    // The bullet's own script sets its speed every step.
    void Fly(int steps)
    {
        // The speed has to be set again each time because the step halves it. 320 / 60 is 5.33
        // units before damping, and the actual move is 2.67.
        for (int index = 0; index < steps; ++index)
        {
            BodyOf(m_pBullet)->SetVelocity(glm::vec3(320.0f, 0.0f, 0.0f));
            m_pPhysics->Step(kStep);
        }
    }

    Entity* m_pBullet = nullptr;
    Entity* m_pWall = nullptr;
};

TEST_F(SweepTest, WithoutASweepAFastBulletTunnelsThroughAThinWall)
{
    Build(false);
    Fly(2);
    // Two moves of 2.67 take the centre from 4 to 9.33 and its rear face to 8.83, past the wall's
    // far face at 8.5. After the first move the front face was at 7.17, so no step ended in an
    // overlap.
    EXPECT_GT(BoxOf(m_pBullet)->GetMin().x, BoxOf(m_pWall)->GetMax().x);
}

TEST_F(SweepTest, ASweptBulletStopsItsStandOffBeforeTheWall)
{
    Build(true);
    Fly(1);
    // The front face starts at 4.5, which leaves 3 units to the wall; the sweep lets the bullet
    // travel that far less the stand-off of 0.1, to 6.9.
    EXPECT_FLOAT_EQ(PositionOf(m_pBullet).x, 4.0f + 3.0f - 0.1f);
    EXPECT_EQ(BodyOf(m_pBullet)->GetVelocity().x, 0.0f);
    // More attempts at full speed must neither creep into the wall nor throw the bullet back.
    Fly(5);
    EXPECT_LE(BoxOf(m_pBullet)->GetMax().x, BoxOf(m_pWall)->GetMin().x);
    EXPECT_GT(PositionOf(m_pBullet).x, 6.8f);
}

TEST_F(SweepTest, OnlyMotionOfFiveUnitsAStepIsSweptAndTheWallIsReported)
{
    Build(true);
    struct Case
    {
        glm::vec3 perStep;
        glm::vec3 size;
        bool swept;
    };
    // The threshold adds up the axes instead of taking the length: (3, 1) gives 4 and is not
    // swept, while (3, 2) gives 5 and is, though its length is only 3.6.
    const Case cases[] = {
        {{3.0f, 1.0f, 0.0f}, glm::vec3(1.0f), false},
        {{3.0f, 2.0f, 0.0f}, glm::vec3(1.0f), true},
        {{6.0f, 0.0f, 0.0f}, glm::vec3(1.0f, 0.0f, 1.0f), true}, // flat on y: one corner offset there
        {{6.0f, 0.0f, 0.0f}, glm::vec3(0.0f), true},
    };
    for (const Case& c : cases)
    {
        // No case calls Step, so the bullet stays at x = 4 and only its size and velocity change.
        BoxOf(m_pBullet)->SetBoxSize(c.size);
        BodyOf(m_pBullet)->SetVelocity(c.perStep / kStep);
        Manifold manifold;
        EXPECT_EQ(m_pPhysics->SweepCollider(BoxOf(m_pBullet), manifold, kStep), c.swept) << c.perStep.y;
        if (!c.swept)
            continue;
        EXPECT_EQ(manifold.m_pColliderB, BoxOf(m_pWall));
        EXPECT_EQ(manifold.m_pColliderA, BoxOf(m_pBullet));
        EXPECT_TRUE(manifold.m_bResolve);
        // In a sweep the penetration holds the free travel along the motion. For (3, 2, 0) the gap
        // of 3 is divided by 3 / 3.606, giving 3.606, and the stand-off leaves 3.506. A box of
        // size 0 starts from its centre, so its gap is 3.5 and the result 3.4.
        const float fTravel = (7.5f - (4.0f + c.size.x * 0.5f)) / manifold.m_vNormal.x;
        EXPECT_NEAR(manifold.m_fPenetration, fTravel - 0.1f, 1e-4f);
    }
}

TEST_F(VoxelCollisionTest, ARayReportsTheNearestBoxItEntersWithinItsDistance)
{
    Entity* pNear = AddBox(glm::vec3(5.0f), glm::vec3(2.0f), false);
    Entity* pFar = AddBox(glm::vec3(9.0f, 5.0f, 5.0f), glm::vec3(2.0f), false);
    Entity* pMasked = AddBox(glm::vec3(2.0f, 5.0f, 5.0f), glm::vec3(2.0f), false);
    m_World.PreTick();
    // With a layer mask of 0 the ray passes through this box, although at x = 1 .. 3 it is the
    // first one in its way.
    BoxOf(pMasked)->SetLayerMask(0);
    const std::vector<BoxCollider*> vNearFirst{BoxOf(pMasked), BoxOf(pNear), BoxOf(pFar)};
    // The same boxes in another order, so the result has to come from distance and not from the
    // place in the list.
    const std::vector<BoxCollider*> vFarFirst{BoxOf(pFar), BoxOf(pMasked), BoxOf(pNear)};

    struct Case
    {
        const std::vector<BoxCollider*>* candidates;
        const Collider* ignore;
        glm::vec3 origin;
        glm::vec3 direction;
        float distance;
        Entity* entity;
        glm::vec3 point;
    };
    // The near box covers 4 .. 6 and the far one 8 .. 10 on x. A direction of length 2 gives the
    // same point as one of length 1, and a limit of 3 from x = 0 ends before the near face at 4.
    const Case cases[] = {
        {&vNearFirst, nullptr, {0, 5, 5}, {1, 0, 0}, 100.0f, pNear, {4, 5, 5}},
        {&vFarFirst, nullptr, {0, 5, 5}, {2, 0, 0}, 100.0f, pNear, {4, 5, 5}},
        {&vFarFirst, BoxOf(pNear), {0, 5, 5}, {1, 0, 0}, 100.0f, pFar, {8, 5, 5}},
        {&vNearFirst, nullptr, {5, 5, 5}, {1, 0, 0}, 100.0f, pNear, {6, 5, 5}}, // starts inside: leaves
        {&vNearFirst, nullptr, {0, 5, 5}, {1, 0, 0}, 3.0f, nullptr, {}},        // too short
        {&vNearFirst, nullptr, {0, 5, 5}, {-1, 0, 0}, 100.0f, nullptr, {}},     // all behind
        {&vNearFirst, nullptr, {0, 5, 5}, {0, 0, 0}, 100.0f, nullptr, {}},      // no direction
        {&vNearFirst, nullptr, {5, 0, 5}, {0, 1, 0}, 100.0f, pNear, {5, 4, 5}},
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        const bool bHit = m_pPhysics->Raycast(c.ignore, *c.candidates, c.origin, c.direction, hit, c.distance);
        EXPECT_EQ(bHit, c.entity != nullptr) << c.origin.x << " " << c.direction.x;
        // On a miss the hit's entity must be null as well as the return value false.
        EXPECT_EQ(hit.m_pEntity, c.entity);
        // The point is compared only on a hit, as the cases without one give no expected point.
        if (c.entity)
        {
            EXPECT_EQ(hit.m_vPoint, c.point);
        }
    }
}

// Takes voxel hits over, as a bullet that blows a hole instead of bouncing.
class HitTaker : public Entity
{
public:
    using Entity::Entity;
    void OnVoxelCollision(Voxel** ppVoxels, uint32_t uiCount, bool& bHandled) override
    {
        // Reset on every call, so the count describes the latest hit and is not a sum.
        m_uiSeen = 0;
        // The array may hold null entries, which are skipped; inactive voxels do not count either.
        for (uint32_t index = 0; index < uiCount; ++index)
            m_uiSeen += ppVoxels[index] && ppVoxels[index]->IsActive() ? 1 : 0;
        bHandled = m_bHandle;
    }
    bool m_bHandle = false;
    uint32_t m_uiSeen = 0;
};

TEST_F(VoxelCollisionTest, VoxelPreciseEntitiesPushOutOnlyWhenTheHitIsNotTakenOver)
{
    // A static, voxel-precise terrain box over a slab of voxels at y = 1 .. 3.
    Fill(glm::ivec3(0, 1, 0), glm::ivec3(31, 3, 31));
    Entity* pTerrain = AddBox(glm::vec3(16.0f, 2.5f, 16.0f), glm::vec3(32.0f, 3.0f, 32.0f), false);
    pTerrain->SetStatic(true);
    BoxOf(pTerrain)->SetVoxelPreciseCollision(true);
    // The mover has no body, and its m_bHandle stays false, so the delegate alone decides whether
    // the hit is taken over.
    auto* pMover = new HitTaker(&m_World);
    pMover->GetTransform()->SetPosition(glm::vec3(10.0f, 4.0f, 10.0f), false);
    pMover->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(2.0f));
    m_World.AddEntity(pMover);
    bool bDelegateHandles = true;
    pMover->FindComponent<BoxCollider>()->m_OnVoxelHit.Subscribe(
        Delegate<Voxel**, uint32_t, bool&>([&bDelegateHandles](Voxel**, uint32_t, bool& bHandled) {
            bHandled = bDelegateHandles;
        }, this));

    Steps(1);
    // The terrain box reaches y = 4 and the mover's lower face is at 3, so one layer of 2 x 2
    // cells lies in the overlap.
    EXPECT_EQ(pMover->m_uiSeen, 2u * 2u * 1u) << "the overlap box is the layer y = 3 under the mover";
    EXPECT_EQ(PositionOf(pMover), glm::vec3(10.0f, 4.0f, 10.0f)) << "the delegate took the hit over";

    bDelegateHandles = false;
    // The slab's top is at 4; with a half size of 1 the mover has to rest at 5, a rise of one
    // whole cell.
    Steps(1);
    EXPECT_EQ(PositionOf(pMover), glm::vec3(10.0f, 5.0f, 10.0f)) << "pushed up onto whole cells";
}
} // namespace

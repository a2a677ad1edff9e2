/*
 * Follows the fixed step from integration to contact events. The early tests pin down gravity,
 * damping, static entities and the world bounds; the AABB test checks the overlap routine alone;
 * the later ones check triggers, push-out and entities destroyed inside their own collision hooks.
 * A typical test adds boxes, calls PreTick to activate them, changes the bodies, and then calls
 * Step directly so that it controls the number of steps. Boxes are given by centre and full size,
 * so a size of 2 reaches 1 unit each way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "core/ecs/systems/physics/AABB.h"

namespace
{
using PhysicsStepTest = PhysicsTest;

TEST_F(PhysicsStepTest, BodiesGainGravityPerStepAndLoseHalfTheirHorizontalVelocity)
{
    Entity* pFalling = AddBox(glm::vec3(8.0f, 8.0f, 8.0f), glm::vec3(2.0f), true);
    Entity* pSliding = AddBox(glm::vec3(20.0f, 8.0f, 20.0f), glm::vec3(2.0f), true);
    Steps(0);
    // Activates the boxes; Step is called by hand below, without another pre-tick between the two
    // steps.
    m_World.PreTick();
    BodyOf(pSliding)->SetGravityEnabled(false);
    BodyOf(pSliding)->SetVelocity(glm::vec3(10.0f, 0.0f, -4.0f));
    m_pPhysics->Step(kStep);

    // Gravity adds 294.3 / 60 = 4.905 downwards per step. The position then moves with the new
    // velocity, 4.905 / 60 = 0.08175, so the order of velocity before position is part of what is
    // checked.
    EXPECT_FLOAT_EQ(BodyOf(pFalling)->GetVelocity().y, -294.3f * kStep);
    EXPECT_FLOAT_EQ(PositionOf(pFalling).y, 8.0f - 294.3f * kStep * kStep);
    // Horizontal velocity is halved before the move: 10 becomes 5, and x advances by 5 / 60 rather
    // than 10 / 60.
    EXPECT_EQ(BodyOf(pSliding)->GetVelocity(), glm::vec3(5.0f, 0.0f, -2.0f));
    EXPECT_FLOAT_EQ(PositionOf(pSliding).x, 20.0f + 5.0f * kStep);

    m_pPhysics->Step(kStep);
    EXPECT_FLOAT_EQ(BodyOf(pFalling)->GetVelocity().y, -2.0f * 294.3f * kStep);
    EXPECT_EQ(BodyOf(pSliding)->GetVelocity(), glm::vec3(2.5f, 0.0f, -1.0f));
}

TEST_F(PhysicsStepTest, ABodyOfAStaticEntityIsNeverIntegrated)
{
    Entity* pStatic = AddBox(glm::vec3(8.0f, 8.0f, 8.0f), glm::vec3(2.0f), true);
    // Set before the first pre-tick, so the body is never listed among the system's bodies and
    // gravity does not reach it.
    pStatic->SetStatic(true);
    Steps(3);
    EXPECT_TRUE(m_pPhysics->GetBodies().empty());
    EXPECT_EQ(PositionOf(pStatic), glm::vec3(8.0f, 8.0f, 8.0f));
    EXPECT_EQ(BodyOf(pStatic)->GetVelocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsStepTest, WorldBoundsKeepBoxesOutOfTheOutermostCells)
{
    Entity* pBox = AddBox(glm::vec3(8.0f), glm::vec3(2.0f), true);
    Steps(0);
    m_World.PreTick();
    struct Case
    {
        glm::vec3 position;
        glm::vec3 expected;
        bool grounded;
    };
    // Half size 1 in a 32 x 16 x 32 world: centres stay within 2 .. 30 (x, z) and 2 .. 14 (y).
    const Case cases[] = {
        {{1.5f, 8.0f, 8.0f}, {2.0f, 8.0f, 8.0f}, false},
        {{8.0f, 1.5f, 8.0f}, {8.0f, 2.0f, 8.0f}, true},
        {{30.5f, 8.0f, 8.0f}, {30.0f, 8.0f, 8.0f}, false},
        {{8.0f, 14.5f, 31.0f}, {8.0f, 14.0f, 30.0f}, false},
    };
    for (const Case& c : cases)
    {
        PhysicsBody* pBody = BodyOf(pBox);
        // The clamp changes the body's velocity and footing, so both are reset for each case. The
        // position is a local copy, and the box itself stays at 8.
        pBody->SetGrounded(false);
        pBody->SetVelocity(glm::vec3(3.0f));
        glm::vec3 position = c.position;
        EXPECT_TRUE(m_pPhysics->ClampToWorldBounds(position, BoxOf(pBox)));
        EXPECT_EQ(position, c.expected);
        // Only a clamped axis loses its velocity. In the last case y and z are stopped while x
        // keeps its 3.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(pBody->GetVelocity()[axis], c.position[axis] == c.expected[axis] ? 3.0f : 0.0f);
        // Only the lower y bound counts as ground; being held under the top bound does not ground
        // a body.
        EXPECT_EQ(pBody->IsGrounded(), c.grounded);
    }
    // Returns false when nothing had to be moved.
    glm::vec3 inside(8.0f);
    EXPECT_FALSE(m_pPhysics->ClampToWorldBounds(inside, BoxOf(pBox)));
}

TEST(AABBTest, OverlapTakesTheShallowestAxisWithXThenYWinningTies)
{
    const AABB a{glm::vec3(0.0f), glm::vec3(2.0f)};
    struct Case
    {
        AABB b;
        bool hit;
        glm::vec3 normal;
        float penetration;
    };
    // The normal points the way a has to move to get clear of b. In the first case the overlaps
    // are 1, 1 and 2, so x wins the tie; in the third b covers x = -1.5 .. 0.5, which overlaps a
    // by 0.5 and pushes it towards +x. Faces that only touch are no hit.
    const Case cases[] = {
        {{{1, 1, 0}, {3, 3, 2}}, true, {-1, 0, 0}, 1.0f},          // x and y tie: x
        {{{0.5f, 1, 1}, {2.5f, 3, 3}}, true, {0, -1, 0}, 1.0f},    // y and z tie: y
        {{{-1.5f, 0, 0}, {0.5f, 2, 2}}, true, {1, 0, 0}, 0.5f},    // b on the low side pushes a up x
        {{{0, 0, 1.75f}, {2, 2, 4}}, true, {0, 0, -1}, 0.25f},
        {{{2, 0, 0}, {4, 2, 2}}, false, {0, 0, 0}, 0.0f},          // touching faces
        {{{0, 2, 0}, {2, 4, 2}}, false, {0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases)
    {
        Manifold manifold;
        // Filled with a value no case expects, so a miss has to write the zero normal itself.
        manifold.m_vNormal = glm::vec3(7.0f);
        EXPECT_EQ(AABB::Intersects(a, c.b, manifold), c.hit);
        EXPECT_EQ(manifold.m_vNormal, c.normal);
        EXPECT_FLOAT_EQ(manifold.m_fPenetration, c.penetration);
    }
}

// Counts contact events and keeps their sequence, which counts alone could not show.
struct ContactLog
{
    int enter = 0;
    int stay = 0;
    int exit = 0;
    std::vector<std::string> order;
};

// The subscribed lambdas hold a reference to the log, so the log must outlive the last event the
// collider sends.
void Listen(Collider* pCollider, ContactLog& log)
{
    pCollider->m_OnCollisionEnter.Subscribe(Delegate<Collider*, const Manifold&>(
        [&log](Collider*, const Manifold&) { ++log.enter; log.order.push_back("enter"); }, &log));
    pCollider->m_OnCollisionStay.Subscribe(Delegate<Collider*, const Manifold&>(
        [&log](Collider*, const Manifold&) { ++log.stay; log.order.push_back("stay"); }, &log));
    pCollider->m_OnCollisionExit.Subscribe(Delegate<Collider*, const Manifold&>(
        [&log](Collider*, const Manifold&) { ++log.exit; log.order.push_back("exit"); }, &log));
}

TEST_F(PhysicsStepTest, ATriggerReportsEnterStayAndExitOnceEachWithoutPushing)
{
    // The trigger covers x = 8 .. 12 and the body 10 .. 12, so they overlap from the first step.
    Entity* pTrigger = AddBox(glm::vec3(10.0f, 5.0f, 10.0f), glm::vec3(4.0f), false);
    BoxOf(pTrigger)->SetTrigger(true);
    Entity* pBody = AddBox(glm::vec3(11.0f, 5.0f, 10.0f), glm::vec3(2.0f), true);
    ContactLog bodyLog, triggerLog;
    Listen(BoxOf(pBody), bodyLog);
    Listen(BoxOf(pTrigger), triggerLog);
    m_World.PreTick();
    BodyOf(pBody)->SetGravityEnabled(false);
    m_pPhysics->Step(kStep);
    m_pPhysics->Step(kStep);
    m_pPhysics->Step(kStep);
    // Overlapping a trigger leaves position and velocity untouched; gravity is off, so any change
    // would come from the contact.
    EXPECT_EQ(PositionOf(pBody), glm::vec3(11.0f, 5.0f, 10.0f));
    EXPECT_EQ(BodyOf(pBody)->GetVelocity(), glm::vec3(0.0f));

    // At x = 20 the body covers 19 .. 21, clear of the trigger. The next step reports the exit,
    // and the one after it must add nothing.
    pBody->GetTransform()->SetPosition(glm::vec3(20.0f, 5.0f, 10.0f), false);
    m_pPhysics->Step(kStep);
    m_pPhysics->Step(kStep);
    EXPECT_EQ(bodyLog.order, (std::vector<std::string>{"enter", "stay", "stay", "exit"}));
    EXPECT_EQ(triggerLog.order, (std::vector<std::string>{"enter", "stay", "stay", "exit"}));
    EXPECT_TRUE(BoxOf(pBody)->GetContacts().empty());
}

TEST_F(PhysicsStepTest, OverlappingBodiesApproachingAlongXStopEachOther)
{
    // The left box covers x = 9 .. 11 and the right one 10.5 .. 12.5, so they already overlap by
    // 0.5 while moving towards each other.
    Entity* pLeft = AddBox(glm::vec3(10.0f, 5.0f, 10.0f), glm::vec3(2.0f), true);
    Entity* pRight = AddBox(glm::vec3(11.5f, 5.0f, 10.0f), glm::vec3(2.0f), true);
    m_World.PreTick();
    for (Entity* pEntity : {pLeft, pRight})
        BodyOf(pEntity)->SetGravityEnabled(false);
    BodyOf(pLeft)->SetVelocity(glm::vec3(2.0f, 0.0f, 0.0f));
    BodyOf(pRight)->SetVelocity(glm::vec3(-2.0f, 0.0f, 0.0f));
    m_pPhysics->Step(kStep);
    // Equal masses with opposite velocities end at exactly zero, without any bounce.
    EXPECT_EQ(BodyOf(pLeft)->GetVelocity().x, 0.0f);
    EXPECT_EQ(BodyOf(pRight)->GetVelocity().x, 0.0f);
    // The first manifold pushes its collider A out; the second finds no approach left.
    EXPECT_LE(BoxOf(pLeft)->GetMax().x, BoxOf(pRight)->GetMin().x);
}

// A second box on an entity that already has one: the entity's body keeps the first as its own.
class SecondBoxCollider : public BoxCollider
{
public:
    using BoxCollider::BoxCollider;
    // Gives the subclass a runtime type of its own, with BoxCollider as its base.
    RTTR_ENABLE(BoxCollider)
};

// The push out of an overlap is kept inside the world by the half size of the collider that
// overlapped, not by that of the body's own collider.
TEST_F(PhysicsStepTest, ThePushOutIsClampedWithTheOverlappingCollider)
{
    // The body's own box covers x = 3 .. 5 and misses the obstacle at 6.5 .. 8.5, while the wide
    // box covers 1 .. 7 and overlaps it by 0.5. The clamp starts at x = 1, so a half size of 3
    // keeps the centre at 4 or more, whereas the own half size of 1 would have let 3.5 stand.
    Entity* pBody = AddBox(glm::vec3(4.0f, 5.0f, 10.0f), glm::vec3(2.0f), true);
    pBody->AddComponent<SecondBoxCollider>()->SetBoxSize(glm::vec3(6.0f));
    AddBox(glm::vec3(7.5f, 5.0f, 10.0f), glm::vec3(2.0f), false);
    m_World.PreTick();
    BodyOf(pBody)->SetGravityEnabled(false);
    BodyOf(pBody)->SetVelocity(glm::vec3(1.0f, 0.0f, 0.0f));
    m_pPhysics->Step(kStep);
    // Pushed 0.5 towards x = 3.5, where the wide box's half size of 3 would reach the outermost cells.
    EXPECT_EQ(PositionOf(pBody).x, 4.0f);
    EXPECT_EQ(BodyOf(pBody)->GetVelocity().x, 0.0f);
}

TEST_F(PhysicsStepTest, ASlowApproachBelowTheThresholdIsNotResolved)
{
    // The obstacle starts at x = 11 and the body reaches 11.5, so there is a real overlap and only
    // the approach speed decides whether it is resolved.
    AddBox(glm::vec3(12.0f, 5.0f, 10.0f), glm::vec3(2.0f), false);
    Entity* pBody = AddBox(glm::vec3(10.5f, 5.0f, 10.0f), glm::vec3(2.0f), true);
    m_World.PreTick();
    BodyOf(pBody)->SetGravityEnabled(false);
    // Damped to 0.0005 before the overlap search: relative normal velocity -0.0005.
    BodyOf(pBody)->SetVelocity(glm::vec3(0.001f, 0.0f, 0.0f));
    m_pPhysics->Step(kStep);
    EXPECT_FLOAT_EQ(BodyOf(pBody)->GetVelocity().x, 0.0005f);
    EXPECT_FLOAT_EQ(PositionOf(pBody).x, 10.5f + 0.0005f * kStep);

    // Damped to 0.005, this approach is fast enough: the body is stopped and pushed back below its
    // starting x. The threshold therefore lies between 0.0005 and 0.005.
    BodyOf(pBody)->SetVelocity(glm::vec3(0.01f, 0.0f, 0.0f));
    m_pPhysics->Step(kStep);
    EXPECT_EQ(BodyOf(pBody)->GetVelocity().x, 0.0f);
    EXPECT_LT(PositionOf(pBody).x, 10.5f);
}

// Destroys itself on its first contact, as a bullet does.
class SelfDestroyingEntity : public Entity
{
public:
    using Entity::Entity;
    // Removes the entity while the physics step is still delivering contacts, which is the
    // situation the test below needs.
    void OnCollisionEnter(Collider*, const Manifold&) override { m_pWorld->RemoveEntity(this); }
};

// Records every collider its hooks receive, and whether it was already destroyed.
class WitnessEntity : public Entity
{
public:
    using Entity::Entity;
    void OnCollisionEnter(Collider* pOther, const Manifold& m) override { Witness(pOther, m); }
    void OnCollisionStay(Collider* pOther, const Manifold& m) override { Witness(pOther, m); }
    void OnCollisionExit(Collider* pOther, const Manifold& m) override { Witness(pOther, m); }
    void Witness(Collider* pOther, const Manifold& manifold)
    {
        ++m_iCalls;
        // Looks at both the collider handed in and the manifold's B, since either could lead a
        // hook to a destroyed entity.
        if (pOther->GetOwner()->IsDestroyed() || manifold.m_pColliderB->GetOwner()->IsDestroyed())
            ++m_iDestroyedSeen;
    }
    int m_iCalls = 0;
    int m_iDestroyedSeen = 0;
};

TEST_F(PhysicsStepTest, ACollisionHookMayDestroyItsOwnEntity)
{
    // The bullet registers first, so its manifold (and its self-destruction) comes before the
    // witness's manifold with it.
    auto* pBullet = new SelfDestroyingEntity(&m_World);
    pBullet->GetTransform()->SetPosition(glm::vec3(10.0f, 5.0f, 10.0f), false);
    pBullet->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(1.0f));
    pBullet->AddComponent<PhysicsBody>()->SetGravityEnabled(false);
    m_World.AddEntity(pBullet);
    // The witness has no body. It covers x = 9.5 .. 11.5 and the bullet 9.5 .. 10.5, so they meet
    // in the first step.
    auto* pWitness = new WitnessEntity(&m_World);
    pWitness->GetTransform()->SetPosition(glm::vec3(10.5f, 5.0f, 10.0f), false);
    pWitness->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(2.0f));
    m_World.AddEntity(pWitness);
    ContactLog witnessLog;
    Listen(pWitness->FindComponent<BoxCollider>(), witnessLog);

    Steps(1);
    EXPECT_TRUE(pBullet->IsDestroyed());
    // The bullet is destroyed before the witness's side of the contact is delivered, so neither
    // the hook nor the delegates of the witness run.
    EXPECT_EQ(pWitness->m_iCalls, 0);
    EXPECT_EQ(witnessLog.order, std::vector<std::string>{});
    // The destroyed entity has left both lists by the end of the same step; only the witness's box
    // remains.
    EXPECT_EQ(m_pPhysics->GetColliders().size(), 1u);
    EXPECT_TRUE(m_pPhysics->GetBodies().empty());

    // The bullet is freed at this pre-tick; nothing in physics may still reach it.
    Steps(3);
    // Further steps must neither hand the witness a destroyed collider nor leave the old contact
    // in its list.
    EXPECT_EQ(pWitness->m_iDestroyedSeen, 0);
    EXPECT_TRUE(pWitness->GetComponent<BoxCollider>()->GetContacts().empty());
}

TEST_F(PhysicsStepTest, AColliderRemovedMidContactEndsItWithoutAnExitToTheDestroyedOne)
{
    auto* pWitness = new WitnessEntity(&m_World);
    pWitness->GetTransform()->SetPosition(glm::vec3(10.5f, 5.0f, 10.0f), false);
    pWitness->AddComponent<BoxCollider>()->SetBoxSize(glm::vec3(2.0f));
    m_World.AddEntity(pWitness);
    Entity* pOther = AddBox(glm::vec3(10.0f, 5.0f, 10.0f), glm::vec3(1.0f), false);
    BoxOf(pOther)->SetTrigger(true);
    // Neither entity has a body, yet the contact is reported: the first step gives an enter and
    // the second a stay, which makes two calls.
    Steps(2);
    EXPECT_EQ(pWitness->m_iCalls, 2);
    m_World.RemoveEntity(pOther);
    Steps(2);
    // The count stays at 2, so removal ends the contact silently: the witness gets no exit hook
    // for an entity that is already destroyed.
    EXPECT_EQ(pWitness->m_iCalls, 2);
    EXPECT_EQ(pWitness->m_iDestroyedSeen, 0);
    EXPECT_TRUE(pWitness->GetComponent<BoxCollider>()->GetContacts().empty());
}
} // namespace

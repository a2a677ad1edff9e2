// The physics system's life, its component lists and the step: integration, the overlap search,
// its resolution and the collision callbacks; the start and stop of the integrity job.
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <algorithm>
#include <thread>

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/ParticleRecordSink.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"
#include "core/platform/GameTimer.h"
#include "core/threading/JobManager.h"
#include "standins/profiler/Profiler.h"

namespace
{
constexpr uint32_t kColliderBoxColor = 0xFF0000FFu;
constexpr int32_t kIntegrityQueue = 1;

AABB BoxOf(const BoxCollider* pCollider)
{
    return AABB{pCollider->GetMin(), pCollider->GetMax()};
}
} // namespace

// Builds an internal entity whose body has inverse mass 0. ResolveManifolds uses that body as the
// partner of colliders that have none, so ApplyImpulse needs no special case. The pause and resume
// listeners are registered under this, the key by which the destructor takes them off again.
PhysicsSystem::PhysicsSystem(World* pWorld, const glm::vec3& gridSize, uint32_t uiVoxelSize, uint32_t uiMaxParticles,
                             const glm::uvec3& chunkSize)
    : ComponentSystem(pWorld), m_Grid(gridSize, uiVoxelSize, chunkSize),
      m_pIntegrityChannel(std::make_shared<IntegrityChannel>()), m_pAlive(std::make_shared<bool>(true)),
      m_uiMaxParticles(uiMaxParticles), m_RenderLink(pWorld, uiMaxParticles), m_ParticlePool(uiMaxParticles)
{
    m_pInternalEntity = new Entity(pWorld);
    m_pInternalEntity->SetName("Physics Static Body");
    m_pStaticBody = m_pInternalEntity->AddComponent<PhysicsBody>();
    m_pInternalEntity->UpdateComponents();
    m_pStaticBody->SetInverseMass(0.0f);
    if (pWorld)
    {
        pWorld->OnPause.Subscribe(Delegate<World*>([this](World* pPaused) { OnWorldPaused(pPaused); }, this));
        pWorld->OnResume.Subscribe(Delegate<World*>([this](World* pResumed) { OnWorldResumed(pResumed); }, this));
    }
}

// The order matters: the cleared flag keeps a late job finish from calling into this object, and
// StopIntegrityJob waits for a job still in its loop, because jobs hold the address of m_Grid,
// which dies with this object.
PhysicsSystem::~PhysicsSystem()
{
    *m_pAlive = false;
    StopIntegrityJob();
    if (m_pWorld)
    {
        m_pWorld->OnPause.Unsubscribe(this);
        m_pWorld->OnResume.Unsubscribe(this);
    }
    delete m_pInternalEntity;
}

// ---------------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------------

bool PhysicsSystem::CanProcess(Component* pComponent)
{
    return dynamic_cast<PhysicsBody*>(pComponent) || dynamic_cast<BoxCollider*>(pComponent) ||
           dynamic_cast<ParticleSystem*>(pComponent);
}

// Bodies of static entities stay out of m_vBodies and so are not integrated, but FindBody still
// reaches them through their entity. Additions take effect at once, even during a step, so the
// loops in HandleCallbacks that run hooks must go by index.
void PhysicsSystem::OnComponentAdded(Component* pComponent)
{
    if (auto* pBody = dynamic_cast<PhysicsBody*>(pComponent))
    {
        if (!pBody->GetOwner()->IsStatic())
            m_vBodies.push_back(pBody);
    }
    else if (auto* pCollider = dynamic_cast<BoxCollider*>(pComponent))
    {
        m_vColliders.push_back(pCollider);
    }
    else if (auto* pSystem = dynamic_cast<ParticleSystem*>(pComponent))
    {
        m_vParticleSystems.push_back(pSystem);
    }
}

// During a step the component is only noted, so nothing is erased from the lists under a running
// loop; Step applies the removals at its end. A second removal of a noted component is ignored.
void PhysicsSystem::OnComponentRemoved(Component* pComponent)
{
    if (IsRemoved(pComponent))
        return;
    if (m_bInStep)
    {
        m_vRemoved.push_back(pComponent);
        return;
    }
    ApplyRemoval(pComponent);
}

bool PhysicsSystem::IsRemoved(const Component* pComponent) const
{
    return !m_vRemoved.empty() && std::find(m_vRemoved.begin(), m_vRemoved.end(), pComponent) != m_vRemoved.end();
}

bool PhysicsSystem::IsActive(const Component* pComponent) const
{
    return pComponent->GetEnabled() && pComponent->GetOwner()->IsEnabled(true) && !IsRemoved(pComponent);
}

// Clears out what points at the component. A removed body leaves contacts standing, since their
// colliders may still overlap; only its pointers in them become null. A removed collider takes the
// contacts on both sides along, so HandleCallbacks finds nothing to end and sends no exit. The
// component must still be alive here, because its type is found by dynamic_cast.
void PhysicsSystem::ApplyRemoval(Component* pComponent)
{
    if (auto* pBody = dynamic_cast<PhysicsBody*>(pComponent))
    {
        std::erase(m_vBodies, pBody);
        for (BoxCollider* pCollider : m_vColliders)
        {
            for (Contact& contact : pCollider->GetContacts())
            {
                if (contact.m_Manifold.m_pBodyA == pBody)
                    contact.m_Manifold.m_pBodyA = nullptr;
                if (contact.m_Manifold.m_pBodyB == pBody)
                    contact.m_Manifold.m_pBodyB = nullptr;
            }
        }
        std::erase_if(m_vManifolds, [pBody](const Manifold& m) { return m.m_pBodyA == pBody || m.m_pBodyB == pBody; });
        return;
    }
    if (auto* pSystem = dynamic_cast<ParticleSystem*>(pComponent))
    {
        std::erase(m_vParticleSystems, pSystem);
        return;
    }
    auto* pRemoved = dynamic_cast<BoxCollider*>(pComponent);
    if (!pRemoved)
        return;
    std::erase(m_vColliders, pRemoved);
    pRemoved->GetContacts().clear();
    for (BoxCollider* pCollider : m_vColliders)
    {
        std::erase_if(pCollider->GetContacts(),
                      [pRemoved](const Contact& contact) { return contact.m_Manifold.m_pColliderB == pRemoved; });
    }
    std::erase_if(m_vManifolds, [pRemoved](const Manifold& m) {
        return m.m_pColliderA == pRemoved || m.m_pColliderB == pRemoved;
    });
    for (PhysicsBody* pBody : m_vBodies)
    {
        if (pBody->GetCollider() == pRemoved)
            pBody->ForgetCollider();
    }
}

PhysicsBody* PhysicsSystem::FindBody(const Entity* pEntity) const
{
    PhysicsBody* pBody = pEntity ? pEntity->GetComponent<PhysicsBody>() : nullptr;
    return pBody && !IsRemoved(pBody) ? pBody : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------------------------------

void PhysicsSystem::FixedTick(const GameTimer& timer)
{
    Step(static_cast<float>(timer.GetElapsedSeconds()));
}

void PhysicsSystem::Step(float dt)
{
    KM_PROFILE_EVENT("Physics");
    m_bInStep = true;
    SyncIntegrityJob();
    // Particle systems and falling voxels share this sink, the systems first. With a capacity of
    // 1000 and 300 records from the systems, up to 700 are left for the voxels, and GetCount gives
    // the sum of both.
    ParticleRecordSink records(m_RenderLink.GetParticles(), m_uiMaxParticles);
    TickParticleSystems(dt, records);
    SimulateParticles(dt, records);
    m_uiParticleRenderCount = records.GetCount();
    if (m_uiParticleRenderCount > 0)
        m_RenderLink.MarkColorChanged();
    m_RenderLink.SetParticleCount(m_uiParticleRenderCount);
    SolveContinuousCollisions(dt);
    TickBodies(dt);
    // The search needs the positions TickBodies has just written, and the two calls after it read
    // the list it fills.
    AccumulateManifolds();
    ResolveManifolds();
    HandleCallbacks();
    for (BoxCollider* pCollider : m_vColliders)
    {
        if (!IsRemoved(pCollider))
            pCollider->SetGridCell(glm::round(pCollider->GetTransform()->GetWorldPosition()));
    }
    m_bInStep = false;
    // The swap empties m_vRemoved first, so IsRemoved no longer reports these components. With
    // m_bInStep already false, a removal set off from here is applied directly instead of growing
    // a list that is being walked.
    std::vector<Component*> vRemoved;
    vRemoved.swap(m_vRemoved);
    for (Component* pComponent : vRemoved)
        ApplyRemoval(pComponent);
}

void PhysicsSystem::TickParticleSystems(float dt, ParticleRecordSink& records)
{
    KM_PROFILE_FUNCTION();
    for (ParticleSystem* pSystem : m_vParticleSystems)
    {
        if (IsActive(pSystem))
            pSystem->Tick(dt, records);
    }
}

// Position follows the velocity computed in this same step, not the previous one. The clamp to the
// world comes before the voxel collision, which therefore starts from a position inside the
// bounds.
void PhysicsSystem::TickBodies(float dt)
{
    KM_PROFILE_FUNCTION();
    for (size_t index = 0; index < m_vBodies.size(); ++index)
    {
        PhysicsBody* pBody = m_vBodies[index];
        if (!IsActive(pBody))
            continue;
        Transform* pTransform = pBody->GetTransform();
        if (!pBody->GetOwner()->IsStatic())
        {
            // Already multiplied by dt, so this holds a change of velocity. Gravity is not scaled
            // by mass: with dt = 0.02 it adds -294.3 * 0.02 = -5.886 to y.
            glm::vec3 acceleration = pBody->GetForce() * pBody->GetInverseMass() * dt;
            if (pBody->IsGravityEnabled() && !pBody->IsGrounded())
                acceleration += glm::vec3(0.0f, kGravity, 0.0f) * dt;
            glm::vec3 velocity = pBody->GetVelocity() + acceleration;
            // Damping works per step, not per second: without force, a horizontal speed of 8
            // becomes 4, then 2, whatever dt is. The vertical speed is left undamped.
            velocity.x *= kHorizontalDamping;
            velocity.z *= kHorizontalDamping;
            pBody->SetVelocity(velocity);
            if (glm::dot(velocity, velocity) > 0.0f)
                pTransform->Translate(velocity * dt);
            // A moved body has to earn its grounding again, from the clamp or the voxel collision
            // below.
            if (pTransform->IsChanged())
                pBody->SetGrounded(false);
            pBody->SetForce(glm::vec3(0.0f));
        }
        glm::vec3 position = pTransform->GetWorldPosition();
        if (ClampToWorldBounds(position, pBody->GetCollider()))
            pTransform->SetPosition(position, false);
        // Without a step height the body leaves this loop ungrounded, even when the clamp has just
        // put it on the floor. Gravity then acts again in the next step unless a later clamp
        // grounds it.
        if (pBody->GetStepHeight() > 0)
            SolveBodyVoxelCollision(pBody);
        else
            pBody->SetGrounded(false);
    }
}

// Tests the faces of the box, not its centre, against a margin of one unit. With half size 2 in a
// world 128 wide, x = 126 reaches 128 > 127 and becomes 125; y = 2.5 starts at 0.5 < 1 and becomes
// 3, which also grounds the body. Without a collider the position is clamped as a point and no
// velocity changes.
bool PhysicsSystem::ClampToWorldBounds(glm::vec3& position, BoxCollider* pCollider)
{
    const glm::vec3 half = pCollider ? pCollider->GetHalfSize() : glm::vec3(0.0f);
    PhysicsBody* pBody = pCollider ? FindBody(pCollider->GetOwner()) : nullptr;
    glm::vec3 velocity = pBody ? pBody->GetVelocity() : glm::vec3(0.0f);
    glm::vec2 worldSize(static_cast<float>(m_Grid.GetSizeX()), static_cast<float>(m_Grid.GetSizeZ()));
    // The grid is only a window onto the world, so with a chunk system the x and z limits come
    // from the full world size. Its second component is the extent along z, and the height still
    // comes from the grid.
    if (const ChunkSystem* pChunks = m_pWorld ? m_pWorld->GetChunkSystem() : nullptr)
        worldSize = glm::vec2(pChunks->GetWorldSize());
    const glm::vec3 far(worldSize.x, static_cast<float>(m_Grid.GetSizeY()), worldSize.y);

    bool bChanged = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (position[axis] - half[axis] < 1.0f)
        {
            position[axis] = half[axis] + 1.0f;
            velocity[axis] = 0.0f;
            bChanged = true;
            if (axis == 1 && pBody)
                pBody->SetGrounded(true);
        }
        else if (position[axis] + half[axis] > far[axis] - 1.0f)
        {
            position[axis] = far[axis] - half[axis] - 1.0f;
            velocity[axis] = 0.0f;
            bChanged = true;
        }
    }
    if (pBody)
        pBody->SetVelocity(velocity);
    return bChanged;
}

// Each active collider on a non-static entity takes the role of A against all others, so two
// movable ones give two mirrored manifolds, while a movable and a static one give a single
// manifold. Two movable crates and a static floor that all overlap give four. Triggers are listed
// too, for the callbacks, but with m_bResolve false.
void PhysicsSystem::AccumulateManifolds()
{
    KM_PROFILE_FUNCTION();
    m_vManifolds.clear();
    // Boxes once per step rather than once per pair.
    std::vector<AABB> vBoxes(m_vColliders.size());
    std::vector<char> vActive(m_vColliders.size());
    for (size_t index = 0; index < m_vColliders.size(); ++index)
    {
        vActive[index] = IsActive(m_vColliders[index]);
        if (vActive[index])
            vBoxes[index] = BoxOf(m_vColliders[index]);
    }
    for (size_t a = 0; a < m_vColliders.size(); ++a)
    {
        BoxCollider* pA = m_vColliders[a];
        if (!vActive[a] || pA->GetOwner()->IsStatic())
            continue;
        PhysicsBody* pBodyA = nullptr;
        bool bBodyLooked = false;
        for (size_t b = 0; b < m_vColliders.size(); ++b)
        {
            if (b == a || !vActive[b])
                continue;
            Manifold manifold;
            if (!AABB::Intersects(vBoxes[a], vBoxes[b], manifold))
                continue;
            // Looked up at the first overlap only. The flag also remembers a null result, so a
            // collider without a body is not searched again for each partner.
            if (!bBodyLooked)
            {
                pBodyA = FindBody(pA->GetOwner());
                bBodyLooked = true;
            }
            BoxCollider* pB = m_vColliders[b];
            manifold.m_pBodyA = pBodyA;
            manifold.m_pColliderA = pA;
            manifold.m_pColliderB = pB;
            manifold.m_bResolve = !pA->IsTrigger() && !pB->IsTrigger();
            manifold.m_pBodyB = FindBody(pB->GetOwner());
            m_vManifolds.push_back(manifold);
        }
    }
}

// Brings the relative velocity along the normal to zero, without bounce, and splits the change by
// inverse mass; the normal must have unit length. If A falls at -6 onto a resting B with normal
// (0, 1, 0) and both inverse masses are 1, the impulse is -6 / 2 = -3 and both end at -3. With
// inverse mass 0 for B the impulse is -6, A stops and B keeps its velocity.
bool PhysicsSystem::ApplyImpulse(PhysicsBody* pBodyA, PhysicsBody* pBodyB, const glm::vec3& normal, bool bSweep)
{
    const float fInverseMassSum = pBodyA->GetInverseMass() + pBodyB->GetInverseMass();
    const float fApproach = glm::dot(pBodyA->GetVelocity() - pBodyB->GetVelocity(), normal);
    // An overlap's normal points out of B, a sweep's along A's motion: approaching is negative for
    // the first and positive for the second.
    const bool bSeparating = bSweep ? static_cast<double>(fApproach) <= kResolutionThreshold
                                    : static_cast<double>(fApproach) >= kResolutionThreshold;
    // Two bodies with inverse mass 0 have to leave here, or the division below would be by zero.
    if (bSeparating || fInverseMassSum == 0.0f)
        return false;
    const float fImpulse = fApproach / fInverseMassSum;
    pBodyA->SetVelocity(pBodyA->GetVelocity() - normal * fImpulse * pBodyA->GetInverseMass());
    pBodyB->SetVelocity(pBodyB->GetVelocity() + normal * fImpulse * pBodyB->GetInverseMass());
    return true;
}

// Works in the order of the search. Boxes are not measured again in between, so each push uses the
// penetration found before the first one was applied.
void PhysicsSystem::ResolveManifolds()
{
    KM_PROFILE_FUNCTION();
    for (size_t index = 0; index < m_vManifolds.size(); ++index)
    {
        const Manifold manifold = m_vManifolds[index];
        auto* pA = static_cast<BoxCollider*>(manifold.m_pColliderA);
        auto* pB = static_cast<BoxCollider*>(manifold.m_pColliderB);
        if (IsRemoved(pA) || IsRemoved(pB))
            continue;
        if (!pA->IsIgnoringVoxels() && !pA->IsContinuousVoxelCollision() && !manifold.m_pBodyB &&
            pB->GetOwner()->IsStatic() && pB->IsVoxelPreciseCollision())
        {
            SolveVoxelPreciseCollision(pA, pB);
            continue;
        }
        if (!manifold.m_bResolve || !manifold.m_pBodyA || IsRemoved(manifold.m_pBodyA))
            continue;
        // A missing or removed partner is replaced by the body with inverse mass 0, so A takes the
        // whole impulse.
        PhysicsBody* pBodyB =
            manifold.m_pBodyB && !IsRemoved(manifold.m_pBodyB) ? manifold.m_pBodyB : m_pStaticBody;
        // Position is corrected only where an approach was stopped. For a mirrored pair the first
        // manifold has already levelled the velocities, so the second normally ends here and only
        // one of the two is pushed, by the full penetration.
        if (!ApplyImpulse(manifold.m_pBodyA, pBodyB, manifold.m_vNormal, false))
            continue;
        Transform* pTransform = pA->GetTransform();
        glm::vec3 position = pTransform->GetWorldPosition() + manifold.m_vNormal * manifold.m_fPenetration;
        // Comes after the push, which can itself carry the box past the world's limits.
        if (manifold.m_pBodyA->GetCollider())
            ClampToWorldBounds(position, pA);
        pTransform->SetPosition(position, false);
        pA->SetGridCell(m_Grid.WorldToGrid(position, false));
    }
}

// Compares this step's manifolds with the contacts kept by each collider. All marks are cleared,
// each manifold marks its contact or creates one, and contacts left unmarked have ended. An
// overlap present in two steps and gone in the third gives enter, stay, exit. Only A is notified;
// a movable B gets its own call from the mirrored manifold.
void PhysicsSystem::HandleCallbacks()
{
    KM_PROFILE_FUNCTION();
    for (BoxCollider* pCollider : m_vColliders)
    {
        for (Contact& contact : pCollider->GetContacts())
            contact.m_bTouched = false;
    }

    for (size_t index = 0; index < m_vManifolds.size(); ++index)
    {
        // A copy, because hooks run while it is in use and may change the lists.
        const Manifold manifold = m_vManifolds[index];
        Collider* pA = manifold.m_pColliderA;
        Collider* pB = manifold.m_pColliderB;
        if (IsRemoved(pA) || IsRemoved(pB))
            continue;
        std::vector<Contact>& vContacts = pA->GetContacts();
        auto found = std::find_if(vContacts.begin(), vContacts.end(),
                                  [pB](const Contact& contact) { return contact.m_Manifold.m_pColliderB == pB; });
        if (found != vContacts.end())
        {
            found->m_bTouched = true;
            pA->GetOwner()->OnCollisionStay(pB, manifold);
            // The entity's hook may have removed either collider, so this is asked again before
            // the collider's own event is raised.
            if (!IsRemoved(pA) && !IsRemoved(pB))
                pA->InvokeCollisionEvent(pA->m_OnCollisionStay, pB, manifold);
            continue;
        }
        pA->GetOwner()->OnCollisionEnter(pB, manifold);
        if (!IsRemoved(pA) && !IsRemoved(pB))
            pA->InvokeCollisionEvent(pA->m_OnCollisionEnter, pB, manifold);
        // Contacts keep the manifold of the step in which they began. Stay callbacks get the
        // current one, but the exit callback gets this stored one.
        pA->GetContacts().push_back(Contact{true, manifold});
    }

    for (size_t colliderIndex = 0; colliderIndex < m_vColliders.size(); ++colliderIndex)
    {
        BoxCollider* pCollider = m_vColliders[colliderIndex];
        std::vector<Contact>& vContacts = pCollider->GetContacts();
        // Exits are delivered from a copy: the list itself only shrinks here.
        std::vector<Contact> vEnded;
        std::erase_if(vContacts, [&vEnded](const Contact& contact) {
            if (contact.m_bTouched)
                return false;
            vEnded.push_back(contact);
            return true;
        });
        for (const Contact& contact : vEnded)
        {
            Collider* pOther = contact.m_Manifold.m_pColliderB;
            // Removal of the collider itself ends all its remaining exits, while removal of a
            // partner skips just that one.
            if (IsRemoved(pCollider))
                break;
            if (IsRemoved(pOther))
                continue;
            pCollider->GetOwner()->OnCollisionExit(pOther, contact.m_Manifold);
            if (!IsRemoved(pCollider) && !IsRemoved(pOther))
                pCollider->InvokeCollisionEvent(pCollider->m_OnCollisionExit, pOther, contact.m_Manifold);
        }
    }
}

// Asks neither IsActive nor for a body, so disabled colliders that are still listed get a box too.
void PhysicsSystem::PostTick(float)
{
    KM_PROFILE_EVENT("Physics");
    for (BoxCollider* pCollider : m_vColliders)
        m_RenderLink.DrawDebugBox(pCollider->GetTransform()->GetWorldPosition(), pCollider->GetHalfSize(),
                                  kColliderBoxColor);
}

// ---------------------------------------------------------------------------------------------------
// The integrity job's life
// ---------------------------------------------------------------------------------------------------

void PhysicsSystem::Initialize()
{
    StartIntegrityJob();
}

// May be called repeatedly: it does nothing while an unstopped job exists. After a pause the old
// job carries the stop flag, so a new one is queued even if the old one is still leaving its loop.
// The old control moves to the retired list, where StopIntegrityJob can still wait for it.
void PhysicsSystem::StartIntegrityJob()
{
    WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    if (!pServices)
        return;
    // One consumer at a time: a job that has not been stopped keeps serving the channel.
    if (m_pIntegrityJob && m_pIntegrityControl && !m_pIntegrityControl->m_bStop.load())
        return;
    JobManager& jobManager = pServices->GetJobManager();
    JobGroup* pGroup = jobManager.GetJobGroup(m_pWorld->GetJobGroup());
    // Without a group the job could never run and nothing would ever delete it.
    if (!pGroup)
        return;
    auto* pJob = new IntegrityJob(&m_Grid, m_pIntegrityChannel);
    // The listener holds this weak pointer itself, so it can learn that the system is gone without
    // touching it: the flag is false once destruction begins, and lock gives null after the
    // members are destroyed.
    const std::weak_ptr<bool> alive = m_pAlive;
    pJob->m_OnFinishedListeners.Subscribe(Delegate<Job*>(
        [this, alive](Job* pFinished) {
            const std::shared_ptr<bool> pAlive = alive.lock();
            if (pAlive && *pAlive)
                OnIntegrityJobFinished(pFinished);
        },
        this));
    if (m_pIntegrityControl)
        m_vRetiredControls.push_back(m_pIntegrityControl);
    // Set before the job is queued, because from then on it may run and finish, and
    // OnIntegrityJobFinished recognises the current job by this pointer.
    m_pIntegrityJob = pJob;
    m_pIntegrityControl = pJob->GetControl();
    pJob->m_iQueueIndex = kIntegrityQueue;
    pGroup->QueueJob(pJob);
}

// Blocks the caller until no known job is inside its loop, those from earlier pauses included. The
// stop flag must be raised before m_bRunning is read; the other way round, a job entering its loop
// between the two would be missed.
void PhysicsSystem::StopIntegrityJob()
{
    if (m_pIntegrityControl)
        m_vRetiredControls.push_back(m_pIntegrityControl);
    m_pIntegrityControl.reset();
    m_pIntegrityJob = nullptr;
    // A job already inside its loop may be reading the grid: wait until it has left. One that has
    // not started yet sees the flag before it touches anything.
    for (const std::shared_ptr<IntegrityJob::Control>& pControl : m_vRetiredControls)
    {
        pControl->m_bStop.exchange(true);
        while (pControl->m_bRunning.load())
            std::this_thread::yield();
    }
    m_vRetiredControls.clear();
}

// Only raises the flag and does not wait. Pointer and control stay set until the job reports its
// finish or StartIntegrityJob retires the control.
void PhysicsSystem::OnWorldPaused(World*)
{
    m_bPaused = true;
    if (m_pIntegrityControl)
        m_pIntegrityControl->m_bStop.exchange(true);
}

void PhysicsSystem::OnWorldResumed(World*)
{
    m_bPaused = false;
    StartIntegrityJob();
}

// After a quick pause and resume, an older job can finish while a newer one is current. Its
// control leaves the retired list, but the fields of the newer job must stay, hence the comparison
// by address.
void PhysicsSystem::OnIntegrityJobFinished(Job* pJob)
{
    const auto* pIntegrityJob = static_cast<const IntegrityJob*>(pJob);
    std::erase(m_vRetiredControls, pIntegrityJob->GetControl());
    if (pJob != m_pIntegrityJob)
        return;
    m_pIntegrityJob = nullptr;
    m_pIntegrityControl.reset();
}

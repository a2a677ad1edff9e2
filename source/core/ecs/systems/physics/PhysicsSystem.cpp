#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/VoxelKey.h"
#include "core/platform/GameTimer.h"
#include "core/threading/JobManager.h"
#include "standins/profiler/Profiler.h"

namespace
{
constexpr uint32_t kGroundColour = 0xFF323232u;
constexpr uint32_t kColliderBoxColour = 0xFF0000FFu;
constexpr uint32_t kVoxelOverlapColour = 0xFFE22B8Au;
constexpr uint32_t kSweepRayColour = 0xFFFF0000u;
constexpr uint32_t kSweepPathColour = 0xFF00FFFFu;
constexpr uint32_t kSweepBoxColour = 0xFF32CD32u;
constexpr uint32_t kSweepMarkerColour = 0xFFFFFF00u;
constexpr uint32_t kRayColour = 0xFF00FFFFu;
constexpr uint32_t kRayMarkerColour = 0xFF00A5FFu;
constexpr float kSweepMarkerRadius = 5.0f;
constexpr float kRayMarkerRadius = 0.5f;
// A particle further than this from its recorded cell (squared, in cells) has been carried by a
// window move rather than by its flight.
constexpr float kParticleJumpSquared = 10000.0f;
constexpr int32_t kIntegrityQueue = 1;

AABB BoxOf(const BoxCollider* pCollider)
{
    return AABB{pCollider->GetMin(), pCollider->GetMax()};
}

uint64_t ParticleIdentity(const VoxelParticle* pParticle)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pParticle));
}

// Clears a cell's owner word when it names this particle or nobody.
void ReleaseCellOwner(Voxel* pVoxel, const VoxelParticle* pParticle)
{
    if (pVoxel && (pVoxel->m_uiOwner == ParticleIdentity(pParticle) || pVoxel->m_uiOwner == 0))
        pVoxel->m_uiOwner = 0;
}

// The corner offsets of a box along one axis: both faces, or the single centre of a flat box.
std::vector<float> CornerOffsets(float fHalf)
{
    if (fHalf == 0.0f)
        return {0.0f};
    return {-fHalf, fHalf};
}
} // namespace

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
    return dynamic_cast<PhysicsBody*>(pComponent) || dynamic_cast<BoxCollider*>(pComponent);
}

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
}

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
    m_uiParticleRenderCount = 0;
    TickParticleSystems(dt);
    SimulateParticles(dt);
    if (m_uiParticleRenderCount > 0)
        m_RenderLink.MarkColourChanged();
    m_RenderLink.SetParticleCount(m_uiParticleRenderCount);
    SolveContinuousCollisions(dt);
    TickBodies(dt);
    AccumulateManifolds();
    ResolveManifolds();
    HandleCallbacks();
    for (BoxCollider* pCollider : m_vColliders)
    {
        if (!IsRemoved(pCollider))
            pCollider->SetGridCell(glm::round(pCollider->GetTransform()->GetWorldPosition()));
    }
    m_bInStep = false;
    std::vector<Component*> vRemoved;
    vRemoved.swap(m_vRemoved);
    for (Component* pComponent : vRemoved)
        ApplyRemoval(pComponent);
}

void PhysicsSystem::TickParticleSystems(float)
{
    // Particle systems write their living particles into the particle buffer ahead of the falling
    // voxels; none are registered with this system yet.
    KM_PROFILE_FUNCTION();
}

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
            glm::vec3 acceleration = pBody->GetForce() * pBody->GetInverseMass() * dt;
            if (pBody->IsGravityEnabled() && !pBody->IsGrounded())
                acceleration += glm::vec3(0.0f, kGravity, 0.0f) * dt;
            glm::vec3 velocity = pBody->GetVelocity() + acceleration;
            velocity.x *= kHorizontalDamping;
            velocity.z *= kHorizontalDamping;
            pBody->SetVelocity(velocity);
            if (glm::dot(velocity, velocity) > 0.0f)
                pTransform->Translate(velocity * dt);
            if (pTransform->IsChanged())
                pBody->SetGrounded(false);
            pBody->SetForce(glm::vec3(0.0f));
        }
        glm::vec3 position = pTransform->GetWorldPosition();
        if (ClampToWorldBounds(position, pBody->GetCollider()))
            pTransform->SetPosition(position, false);
        if (pBody->GetStepHeight() > 0)
            SolveBodyVoxelCollision(pBody);
        else
            pBody->SetGrounded(false);
    }
}

bool PhysicsSystem::ClampToWorldBounds(glm::vec3& position, BoxCollider* pCollider)
{
    const glm::vec3 half = pCollider ? pCollider->GetHalfSize() : glm::vec3(0.0f);
    PhysicsBody* pBody = pCollider ? FindBody(pCollider->GetOwner()) : nullptr;
    glm::vec3 velocity = pBody ? pBody->GetVelocity() : glm::vec3(0.0f);
    glm::vec2 worldSize(static_cast<float>(m_Grid.GetSizeX()), static_cast<float>(m_Grid.GetSizeZ()));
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

bool PhysicsSystem::ApplyImpulse(PhysicsBody* pBodyA, PhysicsBody* pBodyB, const glm::vec3& normal, bool bSweep)
{
    const float fInverseMassSum = pBodyA->GetInverseMass() + pBodyB->GetInverseMass();
    const float fApproach = glm::dot(pBodyA->GetVelocity() - pBodyB->GetVelocity(), normal);
    // An overlap's normal points out of B, a sweep's along A's motion: approaching is negative for
    // the first and positive for the second.
    const bool bSeparating = bSweep ? static_cast<double>(fApproach) <= kResolutionThreshold
                                    : static_cast<double>(fApproach) >= kResolutionThreshold;
    if (bSeparating || fInverseMassSum == 0.0f)
        return false;
    const float fImpulse = fApproach / fInverseMassSum;
    pBodyA->SetVelocity(pBodyA->GetVelocity() - normal * fImpulse * pBodyA->GetInverseMass());
    pBodyB->SetVelocity(pBodyB->GetVelocity() + normal * fImpulse * pBodyB->GetInverseMass());
    return true;
}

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
        PhysicsBody* pBodyB =
            manifold.m_pBodyB && !IsRemoved(manifold.m_pBodyB) ? manifold.m_pBodyB : m_pStaticBody;
        if (!ApplyImpulse(manifold.m_pBodyA, pBodyB, manifold.m_vNormal, false))
            continue;
        Transform* pTransform = pA->GetTransform();
        glm::vec3 position = pTransform->GetWorldPosition() + manifold.m_vNormal * manifold.m_fPenetration;
        if (BoxCollider* pBodyCollider = manifold.m_pBodyA->GetCollider())
            ClampToWorldBounds(position, pBodyCollider);
        pTransform->SetPosition(position, false);
        pA->SetGridCell(m_Grid.WorldToGrid(position, false));
    }
}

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
            if (!IsRemoved(pA) && !IsRemoved(pB))
                pA->InvokeCollisionEvent(pA->m_OnCollisionStay, pB, manifold);
            continue;
        }
        pA->GetOwner()->OnCollisionEnter(pB, manifold);
        if (!IsRemoved(pA) && !IsRemoved(pB))
            pA->InvokeCollisionEvent(pA->m_OnCollisionEnter, pB, manifold);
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

void PhysicsSystem::PostTick(float)
{
    KM_PROFILE_EVENT("Physics");
    for (BoxCollider* pCollider : m_vColliders)
        m_RenderLink.DrawDebugBox(pCollider->GetTransform()->GetWorldPosition(), pCollider->GetHalfSize(),
                                  kColliderBoxColour);
}

// ---------------------------------------------------------------------------------------------------
// Voxel collisions, sweeps and rays
// ---------------------------------------------------------------------------------------------------

void PhysicsSystem::SolveVoxelPreciseCollision(BoxCollider* pA, BoxCollider* pB)
{
    KM_PROFILE_FUNCTION();
    const glm::vec3 low = glm::max(pA->GetMin(), pB->GetMin());
    const glm::vec3 high = glm::max(low, glm::min(pA->GetMax(), pB->GetMax()));
    m_RenderLink.DrawDebugBox(low + (high - low) * 0.5f, (high - low) * 0.5f, kVoxelOverlapColour);

    const glm::ivec3 start = m_Grid.CellOf(low);
    const glm::ivec3 size(high - low);
    const size_t uiCount = static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * static_cast<size_t>(size.z);
    std::vector<Voxel*> vVoxels(uiCount, nullptr);
    if (uiCount > 0)
        m_Grid.GetChunk(vVoxels.data(), glm::vec3(start), glm::vec3(size));

    bool bHandled = false;
    pA->m_OnVoxelHit.Invoke(vVoxels.data(), static_cast<uint32_t>(uiCount), bHandled);
    if (IsRemoved(pA))
        return;
    bool bHookHandled = bHandled;
    pA->GetOwner()->OnVoxelCollision(vVoxels.data(), static_cast<uint32_t>(uiCount), bHookHandled);
    if (bHandled || bHookHandled || IsRemoved(pA))
        return;

    glm::ivec3 lowest = size;
    glm::ivec3 highest(0);
    bool bAnyActive = false;
    for (size_t index = 0; index < uiCount; ++index)
    {
        const Voxel* pVoxel = vVoxels[index];
        if (!pVoxel || !pVoxel->IsActive())
            continue;
        const glm::ivec3 cell(static_cast<int32_t>(index % static_cast<size_t>(size.x)),
                              static_cast<int32_t>((index / static_cast<size_t>(size.x)) % static_cast<size_t>(size.y)),
                              static_cast<int32_t>(index / (static_cast<size_t>(size.x) * static_cast<size_t>(size.y))));
        lowest = glm::min(lowest, cell);
        highest = glm::max(highest, cell + 1);
        bAnyActive = true;
    }
    if (!bAnyActive)
        return;
    const AABB cellBox{glm::vec3(m_Grid.CellOf(pA->GetMin())), glm::vec3(m_Grid.CellOf(pA->GetMax()))};
    const AABB voxelBox{glm::vec3(start + lowest), glm::vec3(start + highest)};
    Manifold manifold;
    if (!AABB::Intersects(cellBox, voxelBox, manifold))
        return;
    Transform* pTransform = pA->GetTransform();
    pTransform->SetPosition(glm::floor(pTransform->GetWorldPosition() + manifold.m_vNormal * manifold.m_fPenetration),
                            false);
}

void PhysicsSystem::SolveBodyVoxelCollision(PhysicsBody* pBody)
{
    BoxCollider* pCollider = pBody->GetCollider();
    if (!pCollider || IsRemoved(pCollider))
        return;
    const glm::ivec3 cell(m_Grid.WorldToGrid(pCollider->GetMin(), false));
    const int32_t height = cell.y;
    if (height >= static_cast<int32_t>(m_Grid.GetSizeY()))
        return;
    const int32_t sizeX = std::max(0, static_cast<int32_t>(pCollider->GetBoxSize().x));
    const int32_t sizeZ = std::max(0, static_cast<int32_t>(pCollider->GetBoxSize().z));
    const glm::vec3 footprintSize(static_cast<float>(sizeX), 1.0f, static_cast<float>(sizeZ));
    std::vector<Voxel*> vFootprint(static_cast<size_t>(sizeX) * static_cast<size_t>(sizeZ), nullptr);
    if (vFootprint.empty())
        return;
    m_Grid.GetChunk(vFootprint.data(), glm::vec3(cell), footprintSize);

    const int32_t stepHeight = static_cast<int32_t>(pBody->GetStepHeight());
    for (int32_t i = 0; i < sizeX; ++i)
    {
        for (int32_t j = 0; j < sizeZ; ++j)
        {
            const Voxel* pVoxel = vFootprint[static_cast<size_t>(i + sizeX * j)];
            if (!pVoxel || !pVoxel->IsActive())
                continue;
            const Voxel* pAbove = m_Grid.GetVoxel(glm::ivec3(cell.x + i, height + stepHeight, cell.z + j));
            if (!pAbove || pAbove->IsActive())
                break;
            int32_t climb = 0;
            while (climb < stepHeight)
            {
                const Voxel* pColumn = m_Grid.GetVoxel(glm::ivec3(cell.x + i, height + climb, cell.z + j));
                if (!pColumn || !pColumn->IsActive())
                    break;
                ++climb;
            }
            Transform* pTransform = pBody->GetTransform();
            pTransform->SetPosition(pTransform->GetWorldPosition() + glm::vec3(0.0f, static_cast<float>(climb), 0.0f),
                                    false);
            glm::vec3 velocity = pBody->GetVelocity();
            velocity.y = 0.0f;
            pBody->SetVelocity(velocity);
            pBody->SetGrounded(true);
            return;
        }
    }

    if (!pBody->IsGrounded())
        return;
    pBody->SetGrounded(false);
    m_Grid.GetChunk(vFootprint.data(), glm::vec3(cell.x, height - 1, cell.z), footprintSize);
    for (const Voxel* pVoxel : vFootprint)
    {
        if (pVoxel && pVoxel->IsActive())
        {
            pBody->SetGrounded(true);
            return;
        }
    }
}

void PhysicsSystem::SolveContinuousCollisions(float dt)
{
    for (size_t index = 0; index < m_vColliders.size(); ++index)
    {
        BoxCollider* pCollider = m_vColliders[index];
        if (!IsActive(pCollider) || !pCollider->IsContinuousCollision())
            continue;
        Manifold manifold;
        if (!SweepCollider(pCollider, manifold, dt))
            continue;
        if (manifold.m_bResolve && pCollider->GetTransform())
        {
            PhysicsBody* pBodyB = manifold.m_pBodyB ? manifold.m_pBodyB : m_pStaticBody;
            if (ApplyImpulse(manifold.m_pBodyA, pBodyB, manifold.m_vNormal, true))
            {
                Transform* pTransform = pCollider->GetTransform();
                pTransform->SetPosition(pTransform->GetWorldPosition() + manifold.m_vNormal * manifold.m_fPenetration,
                                        false);
            }
        }
        manifold.m_bResolve = false;
        m_vManifolds.push_back(manifold);
    }
}

bool PhysicsSystem::SweepCollider(BoxCollider* pCollider, Manifold& manifold, float dt)
{
    PhysicsBody* pBody = FindBody(pCollider->GetOwner());
    if (!pBody)
        return false;
    manifold.m_pBodyA = pBody;
    manifold.m_pColliderA = pCollider;
    const glm::vec3 position = pCollider->GetTransform()->GetWorldPosition();
    const glm::vec3 move = pBody->GetVelocity() * dt;
    if (std::abs(move.x) + std::abs(move.y) + std::abs(move.z) < kSweepThreshold)
        return false;

    const float fDistance = glm::length(move);
    manifold.m_vNormal = move / fDistance;
    const glm::vec3 sweptMin = glm::min(pCollider->GetMin(), pCollider->GetMin() + move);
    const glm::vec3 sweptMax = glm::max(pCollider->GetMax(), pCollider->GetMax() + move);
    // Candidates are the colliders the swept box reaches, widened by the stand-off so that a box
    // touching the path counts and a flat collider still finds what lies in its way.
    const AABB area{sweptMin - kSweepStandOff, sweptMax + kSweepStandOff};
    std::vector<BoxCollider*> vCandidates;
    for (BoxCollider* pOther : m_vColliders)
    {
        if (pOther == pCollider || IsRemoved(pOther) || (pOther->GetLayerMask() & pCollider->GetLayerMask()) == 0)
            continue;
        Manifold overlap;
        if (AABB::Intersects(BoxOf(pOther), area, overlap))
            vCandidates.push_back(pOther);
    }
    if (vCandidates.empty())
        return false;

    // Each corner's ray measures how far the box may travel before that corner enters a box;
    // voxel-precise boxes and inactive ones are passed through.
    float fBest = std::numeric_limits<float>::max();
    BoxCollider* pBest = nullptr;
    const glm::vec3 half = pCollider->GetHalfSize();
    for (float oz : CornerOffsets(half.z))
    {
        for (float oy : CornerOffsets(half.y))
        {
            for (float ox : CornerOffsets(half.x))
            {
                const glm::vec3 corner = position + glm::vec3(ox, oy, oz);
                m_RenderLink.DrawDebugLine(corner, corner + manifold.m_vNormal * 2.0f * fDistance, kSweepRayColour);
                glm::vec3 rayStart = corner;
                const Collider* pIgnore = pCollider;
                float fRemaining = fDistance;
                while (fRemaining > 0.0f)
                {
                    RaycastHit hit;
                    if (!Raycast(pIgnore, vCandidates, rayStart, manifold.m_vNormal, hit, fRemaining) || !hit.m_pCollider)
                        break;
                    BoxCollider* pHit = hit.m_pCollider;
                    if (!pHit->IsVoxelPreciseCollision() && IsActive(pHit))
                    {
                        const float fTravel = glm::dot(hit.m_vPoint - corner, manifold.m_vNormal);
                        if (fTravel < fBest)
                        {
                            fBest = fTravel;
                            pBest = pHit;
                        }
                        break;
                    }
                    const float fStep = glm::length(hit.m_vPoint - rayStart);
                    if (fStep == 0.0f)
                        break;
                    rayStart = hit.m_vPoint;
                    pIgnore = pHit;
                    fRemaining -= fStep;
                }
            }
        }
    }
    if (!pBest || fBest > fDistance)
        return false;

    const glm::vec3 stop = position + manifold.m_vNormal * (fBest - kSweepStandOff);
    m_RenderLink.DrawDebugLine(position, stop, kSweepPathColour);
    m_RenderLink.DrawDebugBox(position + move, glm::abs(move) + half, kSweepBoxColour);
    m_RenderLink.DrawDebugSphere(stop, kSweepMarkerRadius, kSweepMarkerColour);
    m_RenderLink.DrawDebugBox(stop, half, kSweepPathColour);
    manifold.m_fPenetration = fBest - kSweepStandOff;
    manifold.m_pBodyB = FindBody(pBest->GetOwner());
    manifold.m_pColliderB = pBest;
    manifold.m_bResolve = !pCollider->IsTrigger() && !pBest->IsTrigger();
    return true;
}

bool PhysicsSystem::Raycast(const Collider* pIgnore, const std::vector<BoxCollider*>& vCandidates,
                            const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float fMaxDistance)
{
    if (glm::length(direction) == 0.0f || !(fMaxDistance > 0.0f))
        return false;
    const glm::vec3 ray = glm::normalize(direction) * fMaxDistance;
    glm::vec3 inverse(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        inverse[axis] = ray[axis] == 0.0f ? 0.0f : 1.0f / ray[axis];

    // The ray runs from t = 0 to t = 1 over the maximum distance.
    float fBest = std::numeric_limits<float>::max();
    bool bFound = false;
    for (BoxCollider* pCandidate : vCandidates)
    {
        if (pCandidate == pIgnore || pCandidate->GetLayerMask() == 0 || IsRemoved(pCandidate))
            continue;
        const glm::vec3 low = pCandidate->GetMin();
        const glm::vec3 high = pCandidate->GetMax();
        float fNear = -std::numeric_limits<float>::max();
        float fFar = std::numeric_limits<float>::max();
        bool bMissed = false;
        for (int axis = 0; axis < 3 && !bMissed; ++axis)
        {
            if (inverse[axis] == 0.0f)
            {
                bMissed = origin[axis] < low[axis] || origin[axis] > high[axis];
                continue;
            }
            const float t1 = (low[axis] - origin[axis]) * inverse[axis];
            const float t2 = (high[axis] - origin[axis]) * inverse[axis];
            fNear = std::max(fNear, std::min(t1, t2));
            fFar = std::min(fFar, std::max(t1, t2));
            bMissed = fFar < fNear || fFar < 0.0f;
        }
        if (bMissed)
            continue;
        // A ray that starts inside a box reports where it leaves it.
        const float t = fNear > 0.0f ? fNear : fFar;
        const glm::vec3 point = origin + ray * t;
        m_RenderLink.DrawDebugLine(origin, point, kRayColour);
        m_RenderLink.DrawDebugSphere(point, kRayMarkerRadius, kRayMarkerColour);
        if (t > 1.0f || t >= fBest)
            continue;
        fBest = t;
        hit.m_pEntity = pCandidate->GetOwner();
        hit.m_pCollider = pCandidate;
        hit.m_vPoint = point;
        bFound = true;
    }
    return bFound;
}

// ---------------------------------------------------------------------------------------------------
// Voxel storage and the colour mirror
// ---------------------------------------------------------------------------------------------------

void PhysicsSystem::AllocateVoxelStorage()
{
    const glm::uvec3 chunkSize = m_Grid.GetChunkSize();
    const size_t uiChunkCells = static_cast<size_t>(chunkSize.x) * chunkSize.y * chunkSize.z;
    m_vOwnedChunks.assign(m_Grid.GetSlotCount(), {});
    for (uint32_t slot = 0; slot < m_Grid.GetSlotCount(); ++slot)
    {
        std::vector<Voxel>& vVoxels = m_vOwnedChunks[slot];
        vVoxels.resize(uiChunkCells);
        for (uint32_t z = 0; z < chunkSize.z; ++z)
        {
            for (uint32_t x = 0; x < chunkSize.x; ++x)
            {
                Voxel& ground = vVoxels[x + static_cast<size_t>(chunkSize.x) * chunkSize.y * z];
                ground.SetActive(true);
                ground.SetColour(kGroundColour);
            }
        }
        m_Grid.SetChunk(slot, vVoxels.data(), vVoxels.size());
    }
}

uint32_t PhysicsSystem::ReadColour(const Voxel& voxel, const glm::ivec3& cell) const
{
    if (const uint32_t* puiCells = m_RenderLink.GetColourCells(m_Grid.GetCellCount()))
        return puiCells[m_Grid.GetCellIndex(cell)];
    return voxel.GetColour();
}

void PhysicsSystem::RemoveVoxel(Voxel& voxel, const glm::ivec3& cell)
{
    voxel.SetActive(false);
    voxel.SetColour(0);
    uint32_t* puiCells = m_RenderLink.GetColourCells(m_Grid.GetCellCount());
    if (!puiCells)
        return;
    uint32_t& uiEntry = puiCells[m_Grid.GetCellIndex(cell)];
    if (uiEntry != 0)
    {
        uiEntry = 0;
        m_RenderLink.MarkColourChanged();
    }
}

void PhysicsSystem::PlaceVoxel(Voxel& voxel, const glm::ivec3& cell, uint32_t uiColour)
{
    voxel.SetColour(uiColour);
    voxel.SetActive(true);
    voxel.m_uiOwner = 0;
    uint32_t* puiCells = m_RenderLink.GetColourCells(m_Grid.GetCellCount());
    if (!puiCells)
        return;
    uint32_t& uiEntry = puiCells[m_Grid.GetCellIndex(cell)];
    if (uiEntry != uiColour)
    {
        uiEntry = uiColour;
        m_RenderLink.MarkColourChanged();
    }
}

// ---------------------------------------------------------------------------------------------------
// Explosions and falling voxels
// ---------------------------------------------------------------------------------------------------

VoxelParticle* PhysicsSystem::SpawnParticle(Voxel& voxel, const glm::ivec3& cell, uint32_t uiColour,
                                            const glm::vec3& velocity)
{
    VoxelParticle* pParticle = m_ParticlePool.Allocate();
    if (!pParticle)
        return nullptr;
    pParticle->m_vCell = glm::vec3(cell);
    pParticle->m_vPosition = m_Grid.CellToWorld(cell);
    pParticle->m_vVelocity = velocity;
    pParticle->m_uiColour = uiColour;
    voxel.m_uiOwner = ParticleIdentity(pParticle);
    return pParticle;
}

void PhysicsSystem::ReleaseParticle(VoxelParticle* pParticle, Voxel* pCellVoxel)
{
    ReleaseCellOwner(pCellVoxel, pParticle);
    m_ParticlePool.Release(pParticle);
}

void PhysicsSystem::Explode(const glm::vec3& centre, float fRadius, float fMinForce, float fMaxForce)
{
    KM_PROFILE_FUNCTION();
    const glm::vec3 centreCell = m_Grid.WorldToGrid(centre, false);
    if (centreCell.x < 0.0f)
        return;
    const glm::ivec3 c(glm::round(centreCell));
    const int32_t radius = static_cast<int32_t>(std::lround(std::max(0.0f, fRadius)));
    const int32_t span = 2 * radius + 1;
    const glm::ivec3 first = c - radius;
    std::vector<Voxel*> vBox(static_cast<size_t>(span) * span * span, nullptr);
    if (!m_Grid.GetChunk(vBox.data(), glm::vec3(first), glm::vec3(static_cast<float>(span))))
        return;

    std::uniform_real_distribution<float> force(std::min(fMinForce, fMaxForce), std::max(fMinForce, fMaxForce));
    IntegrityKeyList request;
    request.m_vOrigin = m_Grid.m_vOrigin;
    uint32_t uiRemoved = 0;
    const Entity* pCachedOwner = nullptr;
    const float fRadiusSquared = static_cast<float>(radius * radius);
    for (int32_t k = 0; k < span; ++k)
    {
        for (int32_t j = 0; j < span; ++j)
        {
            for (int32_t i = 0; i < span; ++i)
            {
                Voxel* pVoxel = vBox[static_cast<size_t>(i + span * (j + span * k))];
                const glm::ivec3 cell = first + glm::ivec3(i, j, k);
                const glm::vec3 offset = glm::vec3(cell - c);
                if (!pVoxel || !pVoxel->IsActive() || cell.y < 1 || glm::dot(offset, offset) > fRadiusSquared)
                    continue;
                if (pVoxel->m_uiOwner != 0)
                {
                    if (!pCachedOwner || pCachedOwner->GetId() != pVoxel->m_uiOwner)
                        pCachedOwner = m_pWorld ? m_pWorld->FindEntity(pVoxel->m_uiOwner) : nullptr;
                    if (pCachedOwner && !pCachedOwner->IsDestructible())
                        continue;
                }
                const uint32_t uiColour = ReadColour(*pVoxel, cell);
                if (uiRemoved % 4 == 0)
                {
                    // The centre cell itself has no direction away from the centre: it flies up.
                    const glm::vec3 direction =
                        glm::dot(offset, offset) > 0.0f ? glm::normalize(offset) : glm::vec3(0.0f, 1.0f, 0.0f);
                    SpawnParticle(*pVoxel, cell, uiColour, direction * force(m_Random));
                }
                ++uiRemoved;
                RemoveVoxel(*pVoxel, cell);
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    for (int32_t dz = -1; dz <= 1; ++dz)
                        request.m_vKeys.push_back(MakeVoxelKey(cell + glm::ivec3(dx, 1, dz)));
                }
            }
        }
    }
    // Requests made while the world is paused wait in the channel for the job its resume starts.
    if (!request.m_vKeys.empty() && (m_pIntegrityJob || m_bPaused))
        m_pIntegrityChannel->m_Requests.enqueue(std::move(request));
}

void PhysicsSystem::SyncIntegrityJob()
{
    KM_PROFILE_FUNCTION();
    IntegrityKeyList result;
    while (m_pIntegrityChannel->m_Results.try_dequeue(result))
    {
        // Keys name cells of the window the request was made in.
        const glm::ivec3 shift(glm::round((result.m_vOrigin - m_Grid.m_vOrigin) * m_Grid.GetInverseVoxelSize()));
        for (uint64_t uiKey : result.m_vKeys)
        {
            const glm::ivec3 cell = VoxelKeyToCell(uiKey) + shift;
            Voxel* pVoxel = m_Grid.GetVoxel(cell);
            if (!pVoxel || !pVoxel->IsActive())
                continue;
            SpawnParticle(*pVoxel, cell, pVoxel->GetColour(), glm::vec3(0.0f));
            RemoveVoxel(*pVoxel, cell);
        }
    }
}

void PhysicsSystem::SimulateParticles(float dt)
{
    KM_PROFILE_FUNCTION();
    ParticleRecord* pRecords = m_RenderLink.GetParticles();
    const float fInverse = m_Grid.GetInverseVoxelSize();
    VoxelParticle* pParticle = m_ParticlePool.GetActiveHead();
    while (pParticle && m_uiParticleRenderCount < m_uiMaxParticles)
    {
        const uint32_t uiSlot = m_uiParticleRenderCount++;
        VoxelParticle* pNext = pParticle->m_pNext;

        const glm::vec3 current = glm::floor((pParticle->m_vPosition - m_Grid.m_vOrigin) * fInverse);
        const glm::vec3 jump = pParticle->m_vCell - current;
        if (glm::dot(jump, jump) > kParticleJumpSquared)
            pParticle->m_vCell = current;

        pParticle->m_vVelocity += glm::vec3(0.0f, kParticleGravity, 0.0f) * dt;
        pParticle->m_vPosition += pParticle->m_vVelocity * dt;
        glm::vec3 next = glm::floor((pParticle->m_vPosition - m_Grid.m_vOrigin) * fInverse);
        next.y = std::max(next.y, 0.0f);

        if (next != pParticle->m_vCell)
        {
            const glm::ivec3 oldCell(glm::clamp(pParticle->m_vCell, glm::vec3(-1.0e9f), glm::vec3(1.0e9f)));
            const glm::ivec3 newCell(glm::clamp(next, glm::vec3(-1.0e9f), glm::vec3(1.0e9f)));
            Voxel* pOld = m_Grid.GetVoxel(oldCell);
            Voxel* pNew = m_Grid.GetVoxel(newCell);
            if (!pNew)
            {
                ReleaseParticle(pParticle, pOld);
            }
            else if (!pNew->IsActive())
            {
                ReleaseCellOwner(pOld, pParticle);
                pParticle->m_vCell = next;
                pNew->m_uiOwner = ParticleIdentity(pParticle);
            }
            else
            {
                const float fSpeed = glm::length(pParticle->m_vVelocity);
                const glm::vec3 away = glm::normalize(pParticle->m_vCell - next);
                if (fSpeed >= 1.0f && away != glm::vec3(0.0f, 1.0f, 0.0f) && pParticle->m_vCell.y >= 0.0f)
                {
                    const float fNormal = glm::dot(pParticle->m_vVelocity, away);
                    if (fNormal < 0.0f)
                        pParticle->m_vVelocity -= 1.5f * fNormal * away;
                }
                else if (!pOld || (pOld->m_uiOwner != ParticleIdentity(pParticle) && pOld->m_uiOwner != 0))
                {
                    m_ParticlePool.Release(pParticle);
                }
                else
                {
                    pOld->m_uiOwner = 0;
                    glm::ivec3 restCell = newCell + glm::ivec3(0, 1, 0);
                    Voxel* pRest = m_Grid.GetVoxel(restCell);
                    if (pRest && pRest->IsActive())
                    {
                        pRest = nullptr;
                        const glm::ivec3 base(newCell.x, newCell.y + 1 > 1 ? newCell.y : 1, newCell.z);
                        for (int32_t dy = 0; dy <= 1 && !pRest; ++dy)
                        {
                            for (int32_t dx = -1; dx <= 1 && !pRest; ++dx)
                            {
                                for (int32_t dz = -1; dz <= 1 && !pRest; ++dz)
                                {
                                    if (dx == 0 && dz == 0)
                                        continue;
                                    const glm::ivec3 candidate = base + glm::ivec3(dx, dy, dz);
                                    Voxel* pCandidate = m_Grid.GetVoxel(candidate);
                                    if (pCandidate && !pCandidate->IsActive())
                                    {
                                        pRest = pCandidate;
                                        restCell = candidate;
                                    }
                                }
                            }
                        }
                    }
                    if (pRest)
                        PlaceVoxel(*pRest, restCell, pParticle->m_uiColour);
                    m_ParticlePool.Release(pParticle);
                }
            }
        }

        pRecords[uiSlot] = ParticleRecord{pParticle->m_vPosition.x, pParticle->m_vPosition.y,
                                              pParticle->m_vPosition.z, pParticle->m_uiColour};
        pParticle = pNext;
    }
}

// ---------------------------------------------------------------------------------------------------
// The integrity job's life
// ---------------------------------------------------------------------------------------------------

void PhysicsSystem::Initialize()
{
    StartIntegrityJob();
}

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
    m_pIntegrityJob = pJob;
    m_pIntegrityControl = pJob->GetControl();
    pJob->m_iQueueIndex = kIntegrityQueue;
    pGroup->QueueJob(pJob);
}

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

void PhysicsSystem::OnIntegrityJobFinished(Job* pJob)
{
    const auto* pIntegrityJob = static_cast<const IntegrityJob*>(pJob);
    std::erase(m_vRetiredControls, pIntegrityJob->GetControl());
    if (pJob != m_pIntegrityJob)
        return;
    m_pIntegrityJob = nullptr;
    m_pIntegrityControl.reset();
}

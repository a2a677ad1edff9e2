// The physics system's voxel collisions, swept collisions of fast colliders and rays.
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/physics/AABB.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "standins/profiler/Profiler.h"

namespace
{
constexpr uint32_t kVoxelOverlapColor = 0xFFE22B8Au;
constexpr uint32_t kSweepRayColor = 0xFFFF0000u;
constexpr uint32_t kSweepPathColor = 0xFF00FFFFu;
constexpr uint32_t kSweepBoxColor = 0xFF32CD32u;
constexpr uint32_t kSweepMarkerColor = 0xFFFFFF00u;
constexpr uint32_t kRayColor = 0xFF00FFFFu;
constexpr uint32_t kRayMarkerColor = 0xFF00A5FFu;
constexpr float kSweepMarkerRadius = 5.0f;
constexpr float kRayMarkerRadius = 0.5f;

// The corner offsets of a box along one axis: both faces, or the single centre of a flat box.
std::vector<float> CornerOffsets(float fHalf)
{
    // A flat axis gives one offset, so a sweep does not cast the same ray twice: half sizes (2, 0,
    // 1) make 2 * 1 * 2 = 4 corners instead of 8.
    if (fHalf == 0.0f)
        return {0.0f};
    return {-fHalf, fHalf};
}
} // namespace

// Offers the voxels in the overlap of the two boxes to the collider's event and then to its owner.
// When neither handles them, pA is pushed out of the box that encloses the active ones; pB only
// bounds the region.
void PhysicsSystem::SolveVoxelPreciseCollision(BoxCollider* pA, BoxCollider* pB)
{
    KM_PROFILE_FUNCTION();
    const glm::vec3 low = glm::max(pA->GetMin(), pB->GetMin());
    // Clamping to low keeps each extent at zero or more when the boxes do not overlap; a negative
    // one would become a huge count in the size_t casts below.
    const glm::vec3 high = glm::max(low, glm::min(pA->GetMax(), pB->GetMax()));
    m_RenderLink.DrawDebugBox(low + (high - low) * 0.5f, (high - low) * 0.5f, kVoxelOverlapColor);

    const glm::ivec3 start = m_Grid.CellOf(low);
    // The cast drops fractions, so an overlap thinner than one unit on some axis gives a count of
    // 0. The handlers are still called then, with no voxels.
    const glm::ivec3 size(high - low);
    const size_t uiCount = static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * static_cast<size_t>(size.z);
    std::vector<Voxel*> vVoxels(uiCount, nullptr);
    if (uiCount > 0)
        m_Grid.GetChunk(vVoxels.data(), glm::vec3(start), glm::vec3(size));

    bool bHandled = false;
    pA->m_OnVoxelHit.Invoke(vVoxels.data(), static_cast<uint32_t>(uiCount), bHandled);
    // A handler may remove the collider, so this is checked before its owner is used and again
    // before the push.
    if (IsRemoved(pA))
        return;
    // The owner's hook starts from the event's answer and runs even when the event has handled the
    // hit.
    bool bHookHandled = bHandled;
    pA->GetOwner()->OnVoxelCollision(vVoxels.data(), static_cast<uint32_t>(uiCount), bHookHandled);
    if (bHandled || bHookHandled || IsRemoved(pA))
        return;

    // The bounds start inverted so that the first active voxel sets both ends. The upper end is
    // exclusive: a single voxel at cell 2 spans 2 to 3.
    glm::ivec3 lowest = size;
    glm::ivec3 highest(0);
    bool bAnyActive = false;
    for (size_t index = 0; index < uiCount; ++index)
    {
        const Voxel* pVoxel = vVoxels[index];
        if (!pVoxel || !pVoxel->IsActive())
            continue;
        // Undoes index = x + size.x * (y + size.y * z). With size (4, 3, 2), index 17 gives x = 1,
        // y = 4 % 3 = 1 and z = 17 / 12 = 1.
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
    // The pushed position is rounded down to whole units on all three axes, even those the push
    // did not change.
    pTransform->SetPosition(glm::floor(pTransform->GetWorldPosition() + manifold.m_vNormal * manifold.m_fPenetration),
                            false);
}

// Lifts a body onto voxels at its feet, or, when it can climb none, checks whether a grounded body
// still has something under it. Without a collider, above the grid's top, or with a footprint less
// than one unit wide, the body is left as it is.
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
    // One layer of cells at the collider's lowest corner, with x running fastest, hence the index
    // i + sizeX * j below.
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
            // The cell stepHeight above the feet must exist and be empty, or the body does not
            // climb here. The break leaves only the z loop, so the next x is still tried. A step
            // height of 0 looks at the blocking voxel itself and so never lifts.
            if (!pAbove || pAbove->IsActive())
                break;
            int32_t climb = 0;
            // Counts active cells from the feet up to the first gap: with a step height of 3 and
            // voxels at offsets 0 and 1, climb ends at 2.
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
            // Fall speed has to go, or it would carry the body back down into the voxels it was
            // just lifted onto. The first column that can be climbed settles the whole call.
            velocity.y = 0.0f;
            pBody->SetVelocity(velocity);
            pBody->SetGrounded(true);
            return;
        }
    }

    // An airborne body becomes grounded only through the step up above, not by voxels below its
    // feet.
    if (!pBody->IsGrounded())
        return;
    pBody->SetGrounded(false);
    // The same buffer now takes the layer just under the feet; one active voxel there is enough to
    // stay grounded.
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

// Stops fast colliders at the first box in this step's path, where a test of their end position
// alone could miss it. Each hit is answered here and then recorded with the other manifolds.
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
            // A hit collider without a body takes part in the impulse as the shared static body.
            PhysicsBody* pBodyB = manifold.m_pBodyB ? manifold.m_pBodyB : m_pStaticBody;
            if (ApplyImpulse(manifold.m_pBodyA, pBodyB, manifold.m_vNormal, true))
            {
                Transform* pTransform = pCollider->GetTransform();
                // In a sweep manifold the normal is the direction of travel and the penetration is
                // the distance to the stopping point, so this moves the collider along its path.
                // The distance is negative, and the move backwards, when the gap is smaller than
                // the stand-off.
                pTransform->SetPosition(pTransform->GetWorldPosition() + manifold.m_vNormal * manifold.m_fPenetration,
                                        false);
            }
        }
        // Impulse and move have been dealt with above, so the recorded manifold must not ask for
        // them again.
        manifold.m_bResolve = false;
        m_vManifolds.push_back(manifold);
    }
}

// Casts a ray from each corner along this step's move and keeps the shortest travel. The manifold
// is filled in along the way, so it is complete only when the result is true.
bool PhysicsSystem::SweepCollider(BoxCollider* pCollider, Manifold& manifold, float dt)
{
    PhysicsBody* pBody = FindBody(pCollider->GetOwner());
    if (!pBody)
        return false;
    manifold.m_pBodyA = pBody;
    manifold.m_pColliderA = pCollider;
    const glm::vec3 position = pCollider->GetTransform()->GetWorldPosition();
    const glm::vec3 move = pBody->GetVelocity() * dt;
    // Compares the sum of the components, not the length: a move of (3, 4, 0) counts as 7. With a
    // threshold above zero this also keeps a zero length out of the division below.
    if (std::abs(move.x) + std::abs(move.y) + std::abs(move.z) < kSweepThreshold)
        return false;

    const float fDistance = glm::length(move);
    manifold.m_vNormal = move / fDistance;
    // Covers the box at both ends of the move: for x from 0 to 2 and a move of -3, the swept range
    // is -3 to 2.
    const glm::vec3 sweptMin = glm::min(pCollider->GetMin(), pCollider->GetMin() + move);
    const glm::vec3 sweptMax = glm::max(pCollider->GetMax(), pCollider->GetMax() + move);
    // Candidates are the colliders the swept box reaches, widened by the stand-off so that a box
    // touching the path counts and a flat collider still finds what lies in its way.
    const AABB area{sweptMin - kSweepStandOff, sweptMax + kSweepStandOff};
    std::vector<BoxCollider*> vCandidates;
    for (BoxCollider* pOther : m_vColliders)
    {
        // Two colliders can meet only when their layer masks share at least one bit.
        if (pOther == pCollider || IsRemoved(pOther) || (pOther->GetLayerMask() & pCollider->GetLayerMask()) == 0)
            continue;
        Manifold overlap;
        if (AABB::Intersects(AABB{pOther->GetMin(), pOther->GetMax()}, area, overlap))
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
                m_RenderLink.DrawDebugLine(corner, corner + manifold.m_vNormal * 2.0f * fDistance, kSweepRayColor);
                glm::vec3 rayStart = corner;
                const Collider* pIgnore = pCollider;
                float fRemaining = fDistance;
                // Passing through a box restarts the ray at the hit point with the distance left:
                // over a distance of 10, a voxel-precise box met at 4 leaves 6 to search.
                while (fRemaining > 0.0f)
                {
                    RaycastHit hit;
                    if (!Raycast(pIgnore, vCandidates, rayStart, manifold.m_vNormal, hit, fRemaining) || !hit.m_pCollider)
                        break;
                    BoxCollider* pHit = hit.m_pCollider;
                    if (!pHit->IsVoxelPreciseCollision() && IsActive(pHit))
                    {
                        // Measured from the corner, not from rayStart, so the stretches already
                        // passed through are counted.
                        const float fTravel = glm::dot(hit.m_vPoint - corner, manifold.m_vNormal);
                        if (fTravel < fBest)
                        {
                            fBest = fTravel;
                            pBest = pHit;
                        }
                        break;
                    }
                    const float fStep = glm::length(hit.m_vPoint - rayStart);
                    // A hit that makes no progress ends the ray; otherwise two touching boxes
                    // could hand it back and forth without end.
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
    m_RenderLink.DrawDebugLine(position, stop, kSweepPathColor);
    m_RenderLink.DrawDebugBox(position + move, glm::abs(move) + half, kSweepBoxColor);
    m_RenderLink.DrawDebugSphere(stop, kSweepMarkerRadius, kSweepMarkerColor);
    m_RenderLink.DrawDebugBox(stop, half, kSweepPathColor);
    manifold.m_fPenetration = fBest - kSweepStandOff;
    manifold.m_pBodyB = FindBody(pBest->GetOwner());
    manifold.m_pColliderB = pBest;
    // A sweep that involves a trigger is still reported as a hit, but neither collider is pushed.
    manifold.m_bResolve = !pCollider->IsTrigger() && !pBest->IsTrigger();
    return true;
}

// Finds the nearest candidate by cutting the ray with each box's pair of planes per axis. Inactive
// boxes are reported too, which leaves that choice to the caller; hit is written only when
// something is found.
bool PhysicsSystem::Raycast(const Collider* pIgnore, const std::vector<BoxCollider*>& vCandidates,
                            const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float fMaxDistance)
{
    if (glm::length(direction) == 0.0f || !(fMaxDistance > 0.0f))
        return false;
    const glm::vec3 ray = glm::normalize(direction) * fMaxDistance;
    glm::vec3 inverse(0.0f);
    // Zero marks an axis the ray does not move along, which avoids dividing by zero and selects
    // the range test below.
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
            // The entry is the latest near plane and the exit the earliest far plane. A ray of
            // length 10 along x from 0 meets a box from 4 to 6 at t = 0.4 and leaves it at 0.6.
            const float t1 = (low[axis] - origin[axis]) * inverse[axis];
            const float t2 = (high[axis] - origin[axis]) * inverse[axis];
            fNear = std::max(fNear, std::min(t1, t2));
            fFar = std::min(fFar, std::max(t1, t2));
            // An exit before the entry means the ray passes beside the box; a negative exit means
            // the box lies behind the origin.
            bMissed = fFar < fNear || fFar < 0.0f;
        }
        if (bMissed)
            continue;
        // A ray that starts inside a box reports where it leaves it.
        const float t = fNear > 0.0f ? fNear : fFar;
        const glm::vec3 point = origin + ray * t;
        m_RenderLink.DrawDebugLine(origin, point, kRayColor);
        m_RenderLink.DrawDebugSphere(point, kRayMarkerRadius, kRayMarkerColor);
        // Drawing comes before this test, so boxes beyond the ray's reach show up in the debug
        // view as well. Of two boxes at the same distance, the earlier candidate is kept.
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


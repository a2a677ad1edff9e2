/*
 * Steers an entity through its crowd group's velocity field. PostTick copies the entity's
 * position, velocity and half size into caches; Step samples the field at the cached position,
 * shapes the sample into a velocity for the body and corrects the height on the live transform.
 * After physics, PostFixedTick holds the box within the cell of the node that Step remembered, so
 * it depends on a Step that found one. Both do nothing while path finding is off or the group, its
 * grid or the owner is absent.
 */
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"

#include <algorithm>
#include <cmath>

#include <rttr/registration>

#include "core/Assert.h"
#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/platform/GameTimer.h"
#include "core/serialization/TypedAccess.h"

namespace pathfinding
{
namespace
{
// The velocity component a blocked direction of the node may not have: +z, +x, -z, -x.
void RemoveBlockedComponent(glm::vec3& velocity, int32_t iDirection)
{
    // Only the part pointing into the blocked side is dropped, so the agent can still slide along
    // it or back away: for direction 0, (3, 0, 5) becomes (3, 0, 0), while (3, 0, -5) stays as it
    // is.
    switch (iDirection)
    {
    case 0:
        velocity.z = std::min(velocity.z, 0.0f);
        break;
    case 1:
        velocity.x = std::min(velocity.x, 0.0f);
        break;
    case 2:
        velocity.z = std::max(velocity.z, 0.0f);
        break;
    default:
        velocity.x = std::max(velocity.x, 0.0f);
        break;
    }
}
} // namespace

Pathfinder::Pathfinder(Entity* pOwner) : BehaviorScript(pOwner) {}

Pathfinder::~Pathfinder()
{
    // A group that ends first clears this pointer in the agents it holds.
    if (m_pGroup)
        m_pGroup->RemoveAgent(this);
}

void Pathfinder::Start()
{
    // SetGroup only stores the pointer, so the group has to be set before Start for the agent to
    // join its list.
    if (!m_pGroup)
        return;
    m_pGroup->AddAgent(this);
    if (m_pGroup->IsStarted())
        UpdateAgentData();
}

void Pathfinder::PostTick(float)
{
    if (m_pGroup && m_pGroup->GetGrid())
        UpdateAgentData();
}

void Pathfinder::FixedTick(const GameTimer& timer)
{
    Step(static_cast<float>(timer.GetElapsedSeconds()));
}

void Pathfinder::UpdateAgentData()
{
    if (!m_pGroup || !m_pGroup->GetGrid())
        return;
    KM_ASSERT(GetOwner(), "GetOwner()");
    // In phase 0 the caches keep their earlier values, and Step goes on sampling the field at that
    // older position.
    if (!GetOwner() || m_pGroup->GetGrid()->GetPhase() == 0)
        return;
    m_CachedPosition = GetOwner()->GetTransform()->GetWorldPosition();
    const PhysicsBody* pBody = GetOwner()->FindComponent<PhysicsBody>();
    m_CachedVelocity = pBody ? pBody->GetVelocity() : glm::vec3(0.0f);
    const BoxCollider* pBox = GetOwner()->FindComponent<BoxCollider>();
    // Without a box the half size is zero, and Step then takes the entity's position as its
    // bottom.
    m_CachedExtents = pBox ? pBox->GetHalfSize() : glm::vec3(0.0f);
}

void Pathfinder::PostFixedTick(const GameTimer&)
{
    if (!m_bFindPath || !m_bOnGrid || !m_pGroup || !m_pGroup->GetGrid() || !GetOwner())
        return;
    PathfindingChunk* pChunk =
        m_pGroup->GetGrid()->GetChunk(ChunkCoordinatesOf(m_StepNodePosition.x, m_StepNodePosition.z));
    const Node* pNode = pChunk ? pChunk->GetNode(m_StepNodePosition) : nullptr;
    if (!pNode)
        return;
    // Pushed past a corner onto a column it could not walk onto: back into the node's cell.
    const glm::vec3 position = GetOwner()->GetTransform()->GetWorldPosition();
    glm::vec2 velocity(0.0f);
    float fHeight = 0.0f;
    Node* pLiveNode = nullptr;
    m_pGroup->SampleField(velocity, fHeight, pLiveNode, glm::ivec3(position));
    // A null live node counts as not walkable. In that case all four sides are limited below,
    // otherwise only those whose link is invalid or too high.
    const bool bWalkable =
        pLiveNode && static_cast<float>(pLiveNode->m_Position.y - pNode->m_Position.y) <= m_pGroup->m_fMaxStepUpHeight;
    for (int32_t d = 0; d < kDirectionCount; ++d)
    {
        const NodeLink& link = pNode->m_Links[d];
        if (!bWalkable || !link.IsValid() || link.GetHeightDifference() > m_pGroup->m_fMaxStepUpHeight)
            KeepOffBlockedSide(*pNode, d);
    }
}

void Pathfinder::KeepOffBlockedSide(const Node& node, int32_t iDirection)
{
    // Contacts between agents are resolved with pushes, and voxels stop bodies only from below: a
    // crowd pressing along a wall would shove agents into it. After each physics step the box is
    // brought back within the cell of the node it walked on, on every side it cannot walk through
    // (an agent wider than the cell, at most to the cell's middle).
    Transform* pTransform = GetOwner()->GetTransform();
    const glm::vec3 position = pTransform->GetWorldPosition();
    const float fHalfCell = static_cast<float>(kCellSize) * 0.5f;
    const bool bAlongX = iDirection == 1 || iDirection == 3;
    const float fInset = std::min(bAlongX ? m_CachedExtents.x : m_CachedExtents.z, fHalfCell);
    const float fLow = static_cast<float>(bAlongX ? node.m_Position.x : node.m_Position.z);
    const float fCoordinate = bAlongX ? position.x : position.z;
    float fLimited = fCoordinate;
    // Were the cell to span 64 to 96 with an inset of 10, the coordinate would be held to at most
    // 86 on a plus side and at least 74 on a minus side.
    if (iDirection == 0 || iDirection == 1)
        fLimited = std::min(fCoordinate, fLow + static_cast<float>(kCellSize) - fInset);
    else
        fLimited = std::max(fCoordinate, fLow + fInset);
    // The exact comparison is enough, because min and max hand back the coordinate itself when it
    // is within the limit.
    if (fLimited == fCoordinate)
        return;
    pTransform->Translate(bAlongX ? glm::vec3(fLimited - fCoordinate, 0.0f, 0.0f)
                                  : glm::vec3(0.0f, 0.0f, fLimited - fCoordinate));
}

void Pathfinder::SetSteeringOffset(const glm::vec2& offset)
{
    m_fSteeringX.store(offset.x);
    m_fSteeringZ.store(offset.y);
}

void Pathfinder::Step(float dt)
{
    if (!m_bFindPath || !m_pGroup || !m_pGroup->GetGrid() || !GetOwner())
        return;
    glm::vec2 field(0.0f);
    float fHeight = 0.0f;
    Node* pNode = nullptr;
    m_pGroup->SampleField(field, fHeight, pNode, *this);
    // Cleared when no node is found, so that PostFixedTick does not work with the node position of
    // an earlier step.
    m_bOnGrid = pNode != nullptr;
    if (!pNode)
        return;
    m_StepNodePosition = pNode->m_Position;

    const glm::vec2 steering = GetSteeringOffset();
    glm::vec3 desired(field.x + steering.x, 0.0f, field.y + steering.y);
    // Without diagonal movement only the larger component survives; on a tie z is kept, so (3, 0,
    // 3) becomes (0, 0, 3).
    if (!m_bCanMoveDiagonal)
    {
        if (std::abs(desired.x) > std::abs(desired.z))
            desired.z = 0.0f;
        else
            desired.x = 0.0f;
    }
    PhysicsBody* pBody = GetOwner()->FindComponent<PhysicsBody>();
    const glm::vec3 bodyVelocity = pBody ? pBody->GetVelocity() : glm::vec3(0.0f);
    // Path smoothing is the share of the change taken per step: 1 takes the desired velocity at
    // once, 0 keeps the body's. From 100 toward 200 with 0.25 gives 125.
    if (pBody)
        desired = bodyVelocity + (desired - bodyVelocity) * m_pGroup->GetPathSmoothing();
    // An agent that does not drive its body still keeps it from walking through blocked sides: the
    // body's own velocity replaces the desired one, loses its blocked components and is written
    // back.
    const bool bHoldBody = m_bHoldBodyVelocity && !m_bApplyVelocity && pBody;
    if (bHoldBody)
        desired = bodyVelocity;
    for (int32_t d = 0; d < kDirectionCount; ++d)
    {
        const NodeLink& link = pNode->m_Links[d];
        if (!link.IsValid() || link.GetHeightDifference() > m_pGroup->m_fMaxStepUpHeight)
        {
            RemoveBlockedComponent(desired, d);
            // A result kept from an earlier node must not carry the agent off this one either.
            RemoveBlockedComponent(m_ResultVelocity, d);
        }
    }
    if (bHoldBody)
        pBody->SetVelocity(desired);

    // A zero field keeps the previous result, and a zero velocity must not reach normalize, which
    // would divide by zero. The maximum is applied last and wins over a larger minimum. With both
    // at 170, (30, 0, 40) of length 50 becomes (102, 0, 136).
    if (field != glm::vec2(0.0f) && desired != glm::vec3(0.0f))
    {
        if (glm::length(desired) < m_fMinVelocity)
            desired = glm::normalize(desired) * m_fMinVelocity;
        if (glm::length(desired) > m_fMaxVelocity)
            desired = glm::normalize(desired) * m_fMaxVelocity;
        m_ResultVelocity = desired;
    }

    if (m_bFollowHeight)
    {
        // The live position: the cached one may be a density pass old, and following it would let
        // the agent sink while the phases run.
        Transform* pTransform = GetOwner()->GetTransform();
        const glm::vec3 position = pTransform->GetWorldPosition();
        const float fBottom = position.y - m_CachedExtents.y;
        const float fStepUp = m_pGroup->m_fMaxStepUpHeight;
        float dy = 0.0f;
        // Below the node the rise grows with the square of the gap: a gap of 2 at dt 0.02 gives
        // 0.32. More than a step above, the bottom drops at once to one unit under the step limit:
        // height 10, step 2 and bottom 15 give -4, so it lands at 11. Between the two it eases
        // down in proportion to the gap.
        if (fBottom < fHeight)
        {
            const float g = fHeight + m_CachedExtents.y - position.y;
            dy = 4.0f * dt * g * std::abs(g);
        }
        else if (fBottom > fHeight + fStepUp)
            dy = (fHeight + fStepUp) - fBottom - 1.0f;
        else
            dy = 2.0f * dt * (fHeight + m_CachedExtents.y - position.y);
        pTransform->Translate(glm::vec3(0.0f, dy, 0.0f));
    }

    if (m_bApplyVelocity && pBody)
    {
        pBody->SetVelocity(m_ResultVelocity);
        // The cache follows at once, so GetVelocity returns the new velocity before the next
        // UpdateAgentData.
        m_CachedVelocity = m_ResultVelocity;
    }
}
} // namespace pathfinding

// Height following and holding the body's velocity are not registered, so they can be changed from
// code but not through these properties.
RTTR_REGISTRATION
{
    using namespace rttr;
    using pathfinding::Pathfinder;
    registration::class_<Pathfinder>("Pathfinder")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Pathfinder Group", &Pathfinder::GetGroup, &Pathfinder::SetGroup)(
            metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Min Velocity", (&Pathfinder::m_fMinVelocity), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Max Velocity", (&Pathfinder::m_fMaxVelocity), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Can Move Diagonal", (&Pathfinder::m_bCanMoveDiagonal),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Find Path", (&Pathfinder::m_bFindPath), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Cohesion", (&Pathfinder::m_bCohesion), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Apply Velocity", (&Pathfinder::m_bApplyVelocity), metadata("RttrAccessModifier", RAM_VISIBLE));
}

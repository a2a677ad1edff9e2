/*
 * Steers a group of agents with one velocity field per group, stored in the records that grid
 * nodes keep under the group's id. CaptureGoals copies the goals, UpdateFields spreads potentials
 * outward from them by fast marching and turns their slopes into velocities, and the Sample
 * methods read the result for a position. ApplySeparation adds a local push between agents and
 * also gathers the speed range that the next UpdateFields works with. That range is cleared at the
 * end of each update, so separation has to run between two updates for the field to have any
 * speed.
 */
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <rttr/registration>

#include "core/Assert.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/serialization/TypedAccess.h"

namespace pathfinding
{
namespace
{
// Orders the candidate heap so that its front holds the lowest potential.
bool HigherPotential(const ContinuumCrowdsGroup::Candidate& a, const ContinuumCrowdsGroup::Candidate& b)
{
    return a.m_fPotential > b.m_fPotential;
}

// A node holding exactly this discomfort is closed: UpdateFields gives its links the impassable
// cost instead of putting the value through the cost formula.
constexpr float kLargestDiscomfort = std::numeric_limits<float>::max();
} // namespace

ContinuumCrowdsGroup::ContinuumCrowdsGroup(World* pWorld) : PathfinderGroup(pWorld)
{
    SetPersistent(true);
}

ContinuumCrowdsGroup::~ContinuumCrowdsGroup()
{
    // Comes first because it waits for work running under this lifetime and makes later work skip,
    // so nothing guarded by it still uses the heap or the group during the teardown below.
    m_Lifetime.End();
    m_vCandidateHeap.clear();
    if (m_pGrid)
        m_pGrid->UnregisterGroup(this);
}

void ContinuumCrowdsGroup::Awake()
{
    SetName("PathfinderGroupContinuumCrowds");
    SetPersistent(true);
    m_fDistanceImportance = 45.0f;
    m_fTimeImportance = 3.0f;
    m_fDiscomfortImportance = 25.0f;
    m_fSeparationStrength = 300.0f;
    m_fSeparationDistance = 80.0f;
    m_fSeparationCoefficient = 50.0f;
}

void ContinuumCrowdsGroup::Start()
{
    Entity::Start();
    // The cast also gives null when an entity of that name has another type. The group then stays
    // without a grid: samples return their defaults and UpdateFields does nothing.
    m_pGrid = m_pWorld ? dynamic_cast<ChunkGrid*>(m_pWorld->FindEntity("PathfindingGrid")) : nullptr;
    KM_ASSERT(m_pGrid, "m_pGrid");
    if (m_pGrid)
        m_pGrid->RegisterGroup(this);
    for (Pathfinder* pAgent : m_vAgents)
        if (pAgent)
            pAgent->UpdateAgentData();
    // Replaces the values Awake gave to these same six fields, so anything assigned to them before
    // Start is lost.
    m_fDistanceImportance = 5.0f;
    m_fTimeImportance = 1.0f;
    m_fDiscomfortImportance = 5.0f;
    m_fSeparationStrength = 5.0f;
    m_fSeparationDistance = 15.0f;
    m_fSeparationCoefficient = 4.0f;
}

// Takes plain copies, so that GetGoalNode and UpdateFields never touch the goal objects
// themselves. A goal that moves or changes its potential afterwards has no effect until the next
// capture.
void ContinuumCrowdsGroup::CaptureGoals()
{
    m_vGoalSamples.clear();
    for (const PathfinderGoal* pGoal : m_vGoals)
        if (pGoal)
            m_vGoalSamples.push_back({pGoal->GetCell(), pGoal->m_fPotential, pGoal->m_bProjectGoalOnGrid});
}

// Null when the node holds no record for this group; callers have to test for it.
NodeGroupData* ContinuumCrowdsGroup::RecordOf(Node& node) const
{
    return node.FindGroupData(m_iGroupId);
}

const NodeGroupData* ContinuumCrowdsGroup::RecordOf(const Node& node) const
{
    return node.FindGroupData(m_iGroupId);
}

// Separates two kinds of failure: bColumnFound is false when there is no grid, chunk or column at
// the position, and true with a null result when the column exists but has no nodes. The strict
// comparison keeps the first of two equally near nodes, which is the lower one because columns
// ascend: with nodes at 0 and 32 and a position at 16, the node at 0 is returned.
Node* ContinuumCrowdsGroup::FindNearestNode(const glm::ivec3& position, bool& bColumnFound) const
{
    bColumnFound = false;
    if (!m_pGrid)
        return nullptr;
    PathfindingChunk* pChunk = m_pGrid->GetChunk(ChunkCoordinatesOf(position.x, position.z));
    const std::vector<PathfindingChunk::ColumnEntry>* pColumn =
        pChunk ? pChunk->FindColumn(position.x, position.z) : nullptr;
    if (!pColumn)
        return nullptr;
    bColumnFound = true;
    const PathfindingChunk::ColumnEntry* pNearest = nullptr;
    for (const PathfindingChunk::ColumnEntry& entry : *pColumn)
        if (!pNearest || std::abs(entry.m_iY - position.y) < std::abs(pNearest->m_iY - position.y))
            pNearest = &entry;
    return pNearest ? &pChunk->GetNodes()[static_cast<size_t>(pNearest->m_iNodeId)] : nullptr;
}

// The outputs change in stages. Without a column all three keep the caller's values; with an empty
// column only pNode changes, to null; with a node all three are written, and the velocity is zero
// if this group has no record there.
void ContinuumCrowdsGroup::SampleField(glm::vec2& velocity, float& fHeight, Node*& pNode, const glm::ivec3& position)
{
    bool bColumnFound = false;
    Node* pNearest = FindNearestNode(position, bColumnFound);
    if (!bColumnFound)
        return;
    pNode = pNearest;
    if (!pNearest)
        return;
    fHeight = static_cast<float>(pNearest->m_Position.y);
    const NodeGroupData* pRecord = RecordOf(*pNearest);
    velocity = pRecord ? glm::vec2(pRecord->m_fVelocityX.load(), pRecord->m_fVelocityZ.load()) : glm::vec2(0.0f);
}

glm::vec2 ContinuumCrowdsGroup::SampleVelocity(const glm::ivec3& position)
{
    bool bColumnFound = false;
    const Node* pNearest = FindNearestNode(position, bColumnFound);
    const NodeGroupData* pRecord = pNearest ? RecordOf(*pNearest) : nullptr;
    return pRecord ? glm::vec2(pRecord->m_fVelocityX.load(), pRecord->m_fVelocityZ.load()) : glm::vec2(0.0f);
}

// The two failures return different values: 0 when no column covers the position, -1 when the
// column has no nodes.
float ContinuumCrowdsGroup::SampleHeight(const glm::ivec3& position)
{
    bool bColumnFound = false;
    const Node* pNearest = FindNearestNode(position, bColumnFound);
    if (!bColumnFound)
        return 0.0f;
    return pNearest ? static_cast<float>(pNearest->m_Position.y) : -1.0f;
}

// A projected goal takes the highest node of its column whatever its own height. Otherwise the
// scan runs upward and stops at the first node whose height plus 8 lies within kCellSize of the
// goal, so the lowest match wins even if a higher one is nearer. With 16-unit cells and a goal at
// height 40, nodes from 16 to 48 qualify.
NodeGroupData* ContinuumCrowdsGroup::GetGoalNode(const GoalSample& goal)
{
    PathfindingChunk* pChunk = m_pGrid ? m_pGrid->GetChunk(ChunkCoordinatesOf(goal.m_Cell.x, goal.m_Cell.z)) : nullptr;
    const std::vector<PathfindingChunk::ColumnEntry>* pColumn =
        pChunk ? pChunk->FindColumn(goal.m_Cell.x, goal.m_Cell.z) : nullptr;
    if (!pColumn || pColumn->empty())
        return nullptr;
    const PathfindingChunk::ColumnEntry* pChosen = nullptr;
    if (goal.m_bProjectOnGrid)
        pChosen = &pColumn->back();
    else
        for (const PathfindingChunk::ColumnEntry& entry : *pColumn)
            if (std::abs(entry.m_iY + 8 - goal.m_Cell.y) <= kCellSize)
            {
                pChosen = &entry;
                break;
            }
    return pChosen ? RecordOf(pChunk->GetNodes()[static_cast<size_t>(pChosen->m_iNodeId)]) : nullptr;
}

// Relies on records being unvisited on entry, which the last pass restores for the next call. The
// order is fixed: goals are seeded first, propagation needs the costs of all nodes, and velocities
// need the final potentials.
void ContinuumCrowdsGroup::UpdateFields()
{
    KM_ASSERT(m_pGrid, "m_pGrid");
    if (!m_pGrid)
        return;
    std::make_heap(m_vCandidateHeap.begin(), m_vCandidateHeap.end(), HigherPotential);

    for (const GoalSample& goal : m_vGoalSamples)
    {
        if (NodeGroupData* pRecord = GetGoalNode(goal))
        {
            pRecord->SetPotential(goal.m_fPotential);
            // Known from the start, so propagation never replaces a goal's own potential.
            pRecord->m_iState = NodeGroupData::kKnown;
            pRecord->m_uiGoal = 1;
        }
    }

    m_pGrid->ForEachNode([this](Node& node) {
        NodeGroupData* pRecord = RecordOf(node);
        if (!pRecord)
            return;
        for (int32_t d = 0; d < kDirectionCount; ++d)
        {
            Node* pNeighbour = node.m_Links[d].GetNode(*m_pGrid);
            if (!pNeighbour)
                continue;
            const float fSpeed = ComputeSpeed(node, *pNeighbour, node.m_Links[d]);
            pRecord->m_fSpeed[d] = fSpeed;
            // Cost of a step of unit length, using the discomfort of the node being left. With
            // importances 5, 1 and 5, speed 10 and no discomfort it is (50 + 1 + 0) / 10 = 5.1;
            // discomfort 2 raises it to 6.1. Zero speed is split off because it would divide by
            // zero.
            pRecord->m_fCost[d] = (fSpeed == 0.0f || node.m_fDiscomfort == kLargestDiscomfort)
                                      ? kImpassable
                                      : (fSpeed * m_fDistanceImportance + m_fTimeImportance +
                                         node.m_fDiscomfort * m_fDiscomfortImportance) /
                                            fSpeed;
            if (fSpeed == 0.0f || pRecord->m_iState != NodeGroupData::kKnown)
                continue;
            // PushCandidate changes the state to candidate, so this test lets a node into the heap
            // only once during this pass, even if several goals border it.
            const NodeGroupData* pNeighbourRecord = RecordOf(*pNeighbour);
            if (pNeighbourRecord && pNeighbourRecord->m_iState == NodeGroupData::kUnvisited)
                PushCandidate({ComputePotential(*pNeighbour), pNeighbour});
        }
    });

    PropagatePotential();

    m_pGrid->ForEachNode([this](Node& node) {
        NodeGroupData* pRecord = RecordOf(node);
        if (!pRecord)
            return;
        float gradient[kDirectionCount];
        ComputePotentialGradient(node, gradient);
        float v[kDirectionCount];
        // A falling potential has a negative gradient, so the minus sign turns it into motion
        // toward that neighbour. With gradients -0.5 toward direction 1 and 0.5 toward direction
        // 3, and speed 10 both ways, v is 5 and -5 and the x velocity becomes 10.
        for (int32_t d = 0; d < kDirectionCount; ++d)
            v[d] = node.m_Links[d].IsValid() ? -(gradient[d] * pRecord->m_fSpeed[d]) : 0.0f;
        const glm::vec2 velocity(v[1] - v[3], v[0] - v[2]);
        KM_ASSERT(!std::isnan(velocity.x) && !std::isnan(velocity.y), "!isnan(velocity.x) && !isnan(velocity.y)");
        // State and goal mark are reset but the potential is left alone, because nodes visited
        // later in this pass still read it from their neighbours.
        pRecord->m_iState = NodeGroupData::kUnvisited;
        pRecord->m_uiGoal = 0;
        pRecord->m_fVelocityX.store(velocity.x);
        pRecord->m_fVelocityZ.store(velocity.y);
    });

    // Must follow the passes above, since ComputeSpeed reads these values. ApplySeparation raises
    // them again; if nothing does before the next update, the slope speed is 0, every link becomes
    // impassable and the velocities come out as zero.
    m_fUpperSpeed.store(0.0f);
    m_fLowerSpeed.store(0.0f);
    m_fFlowFloor.store(0.0f);
}

// Blends two speeds by how crowded the neighbour is: one from the height difference of the link,
// one from the crowd's own movement there. Zero means that the link cannot be walked.
float ContinuumCrowdsGroup::ComputeSpeed(const Node& node, const Node& neighbour, const NodeLink& link) const
{
    KM_ASSERT(m_pGrid, "m_pGrid");
    if (!m_pGrid)
        return 0.0f;
    const float fUpper = m_fUpperSpeed.load();
    const float fLower = m_fLowerSpeed.load();
    const float fSlope = link.GetHeightDifference();
    const float fUp = m_fMaxStepUpHeight;
    const float fDown = m_fMaxStepDownHeight;
    // Stays zero for a rise above the step-up height. The density part is then skipped as well, so
    // a moving crowd cannot open a link that is too steep.
    float fSlopeSpeed = 0.0f;
    if (fSlope <= fUp)
    {
        // Drops steeper than the step-down height walk at the lower speed: interpolating further
        // would give negative speeds and costs, which fast marching cannot take.
        fSlopeSpeed = (fUp == fDown || fUpper == fLower)
                          ? fLower
                          : fLower + (std::max(fSlope, fDown) - fDown) / (fUp - fDown) * (fUpper - fLower);
    }

    // Height is left out, so the two nodes must differ in x or z; a zero vector would normalise to
    // NaN and spread into speed and cost.
    glm::vec2 toNeighbour(static_cast<float>(neighbour.m_Position.x - node.m_Position.x),
                          static_cast<float>(neighbour.m_Position.z - node.m_Position.z));
    toNeighbour = glm::normalize(toNeighbour);
    // Only the part of the neighbour's mean velocity along the link counts. A crowd coming the
    // other way gives a negative product, which the floor replaces.
    const float fFlowSpeed = std::max(glm::dot(neighbour.m_MeanVelocity, toNeighbour), m_fFlowFloor.load());

    float fSpeed = 0.0f;
    if (fSlopeSpeed != 0.0f)
    {
        const float fDensity = neighbour.m_fDensity;
        const float fMinDensity = m_pGrid->GetLargestSplat();
        const float fMaxDensity = m_pGrid->GetDensityCap();
        // Testing the cap first also protects the division: if both limits are equal, one of the
        // first two branches always applies. With limits 1 and 5, density 2, slope speed 8 and
        // flow speed 4, the last branch gives 8 + 1/4 * (4 - 8) = 7.
        if (fDensity >= fMaxDensity)
            fSpeed = fFlowSpeed;
        else if (fDensity <= fMinDensity)
            fSpeed = fSlopeSpeed;
        else
            fSpeed = fSlopeSpeed + (fDensity - fMinDensity) / (fMaxDensity - fMinDensity) * (fFlowSpeed - fSlopeSpeed);
    }
    KM_ASSERT(!std::isnan(fSpeed), "!isnan(speed)");
    return fSpeed;
}

// Picks one upwind neighbour per axis and solves with whichever exist. Callers reach a node
// through a neighbour that is already known, so finding none on either axis is asserted and
// answered with the impassable cost.
float ContinuumCrowdsGroup::ComputePotential(Node& node)
{
    KM_ASSERT(m_pGrid, "m_pGrid");
    if (!m_pGrid)
        return kImpassable;
    const auto [pX, iXDirection] = node.GetUpwindNeighbour(0, m_iGroupId, *m_pGrid);
    const auto [pZ, iZDirection] = node.GetUpwindNeighbour(1, m_iGroupId, *m_pGrid);
    if (pX && pZ)
        return SolvePotentialTwo(node, *pX, iXDirection, *pZ, iZDirection);
    if (pX)
        return SolvePotentialOne(node, *pX, iXDirection);
    if (pZ)
        return SolvePotentialOne(node, *pZ, iZDirection);
    KM_ASSERT(pX != nullptr || pZ != nullptr, "xMin != nullptr || zMin != nullptr");
    return kImpassable;
}

// Solves ((phi - p) / cost)^2 = 1 and keeps the larger root, since potential grows away from the
// goal. A neighbour at 10 and a cost of 5.1 give 15.1. The cost is the node's own, in the
// direction of the neighbour.
float ContinuumCrowdsGroup::SolvePotentialOne(const Node& node, const Node& neighbour, int32_t iDirection) const
{
    const NodeGroupData* pOwn = RecordOf(node);
    const NodeGroupData* pOther = RecordOf(neighbour);
    if (!pOwn || !pOther)
        return kImpassable;
    const float fPotential = pOther->GetPotential();
    return std::max(fPotential + pOwn->m_fCost[iDirection], fPotential - pOwn->m_fCost[iDirection]);
}

// Solves ((phi - px) / a)^2 + ((phi - pz) / b)^2 = 1, multiplied out to a quadratic in phi. With a
// = b = 5, px = 11 and pz = 10 the larger root is 14, as 3^2 + 4^2 = 5^2.
float ContinuumCrowdsGroup::SolvePotentialTwo(const Node& node, const Node& xNeighbour, int32_t iXDirection,
                                              const Node& zNeighbour, int32_t iZDirection) const
{
    const NodeGroupData* pOwn = RecordOf(node);
    const NodeGroupData* pX = RecordOf(xNeighbour);
    const NodeGroupData* pZ = RecordOf(zNeighbour);
    if (!pOwn || !pX || !pZ)
        return kImpassable;
    // Doubles, because squared costs and squared potentials are multiplied together and the
    // discriminant is a difference of such large terms.
    const double a = pOwn->m_fCost[iXDirection];
    const double b = pOwn->m_fCost[iZDirection];
    const double px = pX->GetPotential();
    const double pz = pZ->GetPotential();
    const double fA = a * a + b * b;
    const double fB = -2.0 * (b * b * px + a * a * pz);
    const double fC = b * b * px * px + a * a * pz * pz - a * a * b * b;
    const double fDiscriminant = fB * fB - 4.0 * fA * fC;
    if (fA > 0.0 && fDiscriminant >= 0.0)
    {
        const double phi = (-fB + std::sqrt(fDiscriminant)) / (2.0 * fA);
        // A valid result may not lie below a neighbour it was derived from.
        if (phi >= px && phi >= pz)
            return static_cast<float>(phi);
    }
    // Without a usable root the lower neighbour alone decides. With a = b = 5, px = 20 and pz = 10
    // the discriminant is negative, and the z side gives 10 + 5 = 15.
    return px >= pz ? SolvePotentialOne(node, zNeighbour, iZDirection) : SolvePotentialOne(node, xNeighbour, iXDirection);
}

// Adds an entry without looking for an older one of the same node, as the heap cannot update
// entries in place. PropagatePotential drops the leftovers.
void ContinuumCrowdsGroup::PushCandidate(const Candidate& candidate)
{
    KM_ASSERT(candidate.m_pNode, "candidate.m_pNode");
    if (!candidate.m_pNode)
        return;
    if (NodeGroupData* pRecord = RecordOf(*candidate.m_pNode))
        pRecord->m_iState = NodeGroupData::kCandidate;
    m_vCandidateHeap.push_back(candidate);
    std::push_heap(m_vCandidateHeap.begin(), m_vCandidateHeap.end(), HigherPotential);
}

// Takes the lowest candidate, fixes its potential for good and recomputes the neighbours that are
// not yet known. Fixing it is right only while costs are not negative, as no later path can then
// be cheaper. The loop ends because a node becomes known once and pushes at most one entry per
// direction.
void ContinuumCrowdsGroup::PropagatePotential()
{
    KM_ASSERT(m_pGrid, "m_pGrid");
    if (!m_pGrid)
        return;
    while (!m_vCandidateHeap.empty())
    {
        std::pop_heap(m_vCandidateHeap.begin(), m_vCandidateHeap.end(), HigherPotential);
        const Candidate lowest = m_vCandidateHeap.back();
        m_vCandidateHeap.pop_back();
        KM_ASSERT(lowest.m_pNode, "lowestCandidate.m_pNode");
        NodeGroupData* pRecord = lowest.m_pNode ? RecordOf(*lowest.m_pNode) : nullptr;
        // Lazy deletion: a node pushed several times keeps the first, lowest potential popped.
        if (!pRecord || pRecord->m_iState == NodeGroupData::kKnown)
            continue;
        pRecord->SetPotential(lowest.m_fPotential);
        pRecord->m_iState = NodeGroupData::kKnown;
        for (int32_t d = 0; d < kDirectionCount; ++d)
        {
            // UpdateFields writes costs only where a neighbour exists, so a missing link is caught
            // by the null test below, not by this one.
            if (pRecord->m_fCost[d] == kImpassable)
                continue;
            Node* pNeighbour = lowest.m_pNode->m_Links[d].GetNode(*m_pGrid);
            const NodeGroupData* pNeighbourRecord = pNeighbour ? RecordOf(*pNeighbour) : nullptr;
            if (pNeighbourRecord && pNeighbourRecord->m_iState != NodeGroupData::kKnown)
                PushCandidate({ComputePotential(*pNeighbour), pNeighbour});
        }
    }
}

// Fills in the potential difference toward each neighbour, scaled so that the combined x and z
// slope has length 1; speed then comes from m_fSpeed alone. Differences of -3 toward direction 1
// and -4 toward direction 0 become -0.6 and -0.8. Directions without a neighbour, a record or any
// speed stay 0.
void ContinuumCrowdsGroup::ComputePotentialGradient(const Node& node, float gradient[4]) const
{
    KM_ASSERT(m_pGrid, "m_pGrid");
    const NodeGroupData* pOwn = RecordOf(node);
    for (int32_t d = 0; d < kDirectionCount; ++d)
    {
        gradient[d] = 0.0f;
        const Node* pNeighbour = m_pGrid && pOwn ? node.m_Links[d].GetNode(*m_pGrid) : nullptr;
        const NodeGroupData* pOther = pNeighbour ? RecordOf(*pNeighbour) : nullptr;
        if (pOther && pOwn->m_fSpeed[d] != 0.0f)
            gradient[d] = pOther->GetPotential() - pOwn->GetPotential();
    }
    const float dx = gradient[1] - gradient[3];
    const float dz = gradient[0] - gradient[2];
    // No slope on either axis, so the scale below would divide by zero.
    if (dx == 0.0f && dz == 0.0f)
        return;
    const float k = 1.0f / std::sqrt(dx * dx + dz * dz);
    if (dx != 0.0f)
    {
        gradient[1] *= k;
        gradient[3] *= k;
    }
    if (dz != 0.0f)
    {
        gradient[0] *= k;
        gradient[2] *= k;
    }
}

// The agent must be an element of vAgents, not a copy, because it is told apart by address; a copy
// would count as a neighbour at distance zero.
void ContinuumCrowdsGroup::ApplySeparation(SeparationAgent& agent, const std::vector<SeparationAgent>& vAgents)
{
    if (!agent.m_bHasTransform)
        return;
    // Collects the highest minimum and the highest maximum speed of the agents seen since the last
    // update: agents with 2 to 10 and 3 to 8 leave 3 and 10. This precedes the strength test, so
    // switching separation off does not starve the field of speeds.
    const float fLower = std::max({m_fFlowFloor.load(), agent.m_fMinVelocity, 0.0f});
    m_fLowerSpeed.store(fLower);
    m_fFlowFloor.store(fLower);
    m_fUpperSpeed.store(std::max({m_fUpperSpeed.load(), agent.m_fMaxVelocity, 0.0f}));
    if (m_fSeparationStrength == 0.0f)
        return;

    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    glm::vec3 separation(0.0f);
    glm::vec3 centre(0.0f);
    int32_t iCount = 0;
    const float fCutOff = m_fSeparationDistance * m_fSeparationDistance;
    for (const SeparationAgent& other : vAgents)
    {
        if (&other == &agent || !other.m_bHasTransform)
            continue;
        const glm::vec3 d = agent.m_Position - other.m_Position;
        const float q = glm::dot(d, d);
        if (q >= fCutOff)
            continue;
        // q is already the squared distance, so the force falls with its fourth power. With
        // coefficient 4 and strength 5, distance 1 gives 4 and distance 2 gives 4 / 16 = 0.25. At
        // distance zero the quotient is infinite and the strength caps it.
        const float f = std::min(m_fSeparationStrength, m_fSeparationCoefficient / (q * q));
        glm::vec3 direction;
        // Dividing by q rather than by the distance leaves a vector of length 1 / distance, which
        // weakens far neighbours further.
        if (q != 0.0f)
            direction = d / q;
        else
        {
            // Agents on the same spot have no direction apart, so a random horizontal one is
            // drawn. The x value gets its own statement because the order in which call arguments
            // are evaluated is not fixed.
            const float fX = jitter(m_Random);
            direction = glm::vec3(fX, 0.0f, jitter(m_Random));
        }
        separation += direction * f;
        centre += other.m_Position;
        ++iCount;
    }
    // With nobody in range the offset and its written flag keep their previous values.
    if (iCount == 0)
        return;
    // Pulls toward the average position of the neighbours in range, not of the whole group.
    // Neighbours at x 10 and 14 and an agent at 9 give a pull of 3 times the cohesion strength.
    const glm::vec3 cohesion = agent.m_bCohesion
                                   ? (centre / static_cast<float>(iCount) - agent.m_Position) * m_fCohesionStrength
                                   : glm::vec3(0.0f);
    // Averaging keeps the push from growing with the number of neighbours.
    separation /= static_cast<float>(iCount);
    agent.m_SteeringOffset = glm::vec2(cohesion.x + separation.x, cohesion.z + separation.z);
    agent.m_bOffsetWritten = true;
}
} // namespace pathfinding

// RTTR looks up the class and its properties by these exact strings, so changing one, even its
// spelling, breaks whatever finds it by name.
RTTR_REGISTRATION
{
    using namespace rttr;
    using pathfinding::ContinuumCrowdsGroup;
    registration::class_<ContinuumCrowdsGroup>("PathfinderGroupContinuumCrowds")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Max Step Down Height", (&ContinuumCrowdsGroup::m_fMaxStepDownHeight),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Max Step Up Height", (&ContinuumCrowdsGroup::m_fMaxStepUpHeight),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Distance Importance", (&ContinuumCrowdsGroup::m_fDistanceImportance),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Time Importance", (&ContinuumCrowdsGroup::m_fTimeImportance),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Discomfort Importance", (&ContinuumCrowdsGroup::m_fDiscomfortImportance),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Separation Strength", (&ContinuumCrowdsGroup::m_fSeparationStrength),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Separation Distance", (&ContinuumCrowdsGroup::m_fSeparationDistance),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Separation Cofficient", (&ContinuumCrowdsGroup::m_fSeparationCoefficient),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Cohesion Strength", (&ContinuumCrowdsGroup::m_fCohesionStrength),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

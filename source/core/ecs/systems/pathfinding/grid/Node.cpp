/*
 * Carries the state of one walkable cube, both when it moves within its chunk's array and when
 * crowd groups query it. Group records are found by id in a map. The upwind query combines them
 * with the links: it resolves neighbours through the grid and compares the potentials the group's
 * front has settled.
 */
#include "core/ecs/systems/pathfinding/grid/Node.h"

#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"

namespace pathfinding
{
Node::Node(const PathfindingChunk& chunk, const glm::ivec3& position)
    : m_ChunkCoordinates(chunk.GetChunkCoordinates()), m_Position(position)
{
    m_mGroupData.max_load_factor(1.0f);
}

// Links hold atomics, which cannot be moved, so their values are handed over one at a time and the
// source's links end up reset.
Node::Node(Node&& other) noexcept
    : m_ChunkCoordinates(other.m_ChunkCoordinates), m_mGroupData(std::move(other.m_mGroupData)),
      m_Position(other.m_Position), m_fDensity(other.m_fDensity), m_fDiscomfort(other.m_fDiscomfort),
      m_MeanVelocity(other.m_MeanVelocity)
{
    for (int32_t d = 0; d < kDirectionCount; ++d)
        m_Links[d].TakeFrom(other.m_Links[d]);
}

Node& Node::operator=(Node&& other) noexcept
{
    m_ChunkCoordinates = other.m_ChunkCoordinates;
    for (int32_t d = 0; d < kDirectionCount; ++d)
        m_Links[d].TakeFrom(other.m_Links[d]);
    m_mGroupData = std::move(other.m_mGroupData);
    m_Position = other.m_Position;
    m_fDensity = other.m_fDensity;
    m_fDiscomfort = other.m_fDiscomfort;
    m_MeanVelocity = other.m_MeanVelocity;
    return *this;
}

NodeGroupData* Node::FindGroupData(int32_t iGroupId)
{
    auto found = m_mGroupData.find(iGroupId);
    return found == m_mGroupData.end() ? nullptr : &found->second;
}

const NodeGroupData* Node::FindGroupData(int32_t iGroupId) const
{
    auto found = m_mGroupData.find(iGroupId);
    return found == m_mGroupData.end() ? nullptr : &found->second;
}

NodeGroupData& Node::GetOrCreateGroupData(int32_t iGroupId)
{
    // An existing record is returned as it stands, not reset; a new one is built in place, as its
    // atomics rule out copying.
    return m_mGroupData.try_emplace(iGroupId).first->second;
}

std::pair<Node*, int32_t> Node::GetUpwindNeighbour(int32_t iAxis, int32_t iGroupId, const ChunkGrid& grid)
{
    // Positive direction first, so that the negative one wins a tie below.
    const int32_t directions[2] = {iAxis == 0 ? 1 : 0, iAxis == 0 ? 3 : 2};
    const NodeGroupData* pOwn = FindGroupData(iGroupId);
    Node* pBest = nullptr;
    int32_t iBestDirection = -1;
    float fBestPotential = 0.0f;
    for (int32_t d : directions)
    {
        Node* pCandidate = m_Links[d].GetNode(grid);
        if (!pCandidate || (pOwn && pOwn->m_fSpeed[d] == kImpassable))
            continue;
        const NodeGroupData* pRecord = pCandidate->FindGroupData(iGroupId);
        if (!pRecord || pRecord->m_iState != NodeGroupData::kKnown)
            continue;
        // With potentials of 4 on both sides of the x axis, direction 3 replaces direction 1; with
        // 3.5 at +x and 4 at -x, direction 1 stays. If neither side qualifies, the result is null
        // and -1.
        if (!pBest || pRecord->GetPotential() <= fBestPotential)
        {
            pBest = pCandidate;
            iBestDirection = d;
            fBestPotential = pRecord->GetPotential();
        }
    }
    return {pBest, iBestDirection};
}

void Node::ClearDensity()
{
    m_fDensity = 0.0f;
    m_fDiscomfort = 0.0f;
    m_MeanVelocity = glm::vec2(0.0f);
}
} // namespace pathfinding

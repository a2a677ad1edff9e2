/*
 * Keeps the neighbour's position instead of a pointer and looks the node up on each use, so a link
 * survives nodes moving in their array. The pointer returned holds only until that chunk's nodes
 * change.
 */
#include "core/ecs/systems/pathfinding/grid/NodeLink.h"

#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/ecs/systems/pathfinding/grid/GridMath.h"
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"

namespace pathfinding
{
void NodeLink::Set(const glm::ivec3& position, float fHeightDifference)
{
    m_iX.exchange(position.x);
    m_iY.exchange(position.y);
    m_iZ.exchange(position.z);
    // Validity is raised after the coordinates, so a reader seeing an unset link become valid
    // finds its position written; the height difference may still be the old one.
    m_iValid.exchange(1);
    m_fHeightDifference.exchange(fHeightDifference);
}

void NodeLink::Reset()
{
    m_iX.exchange(-1);
    m_iY.exchange(-1);
    m_iZ.exchange(-1);
    m_iValid.exchange(0);
    m_fHeightDifference.exchange(0.0f);
}

void NodeLink::TakeFrom(NodeLink& other)
{
    m_iX.exchange(other.m_iX.exchange(-1));
    m_iY.exchange(other.m_iY.exchange(-1));
    m_iZ.exchange(other.m_iZ.exchange(-1));
    m_iValid.exchange(other.m_iValid.exchange(0));
    m_fHeightDifference.exchange(other.m_fHeightDifference.exchange(0.0f));
}

Node* NodeLink::GetNode(const ChunkGrid& grid) const
{
    if (!IsValid())
        return nullptr;
    const glm::ivec3 position = GetPosition();
    PathfindingChunk* pChunk = grid.GetChunk(ChunkCoordinatesOf(position.x, position.z));
    return pChunk ? pChunk->GetNode(position) : nullptr;
}
} // namespace pathfinding

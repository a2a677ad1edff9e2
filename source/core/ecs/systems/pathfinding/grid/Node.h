#pragma once
// A walkable 16-unit cube standing on solid voxels: its links to the four horizontal neighbours, the
// crowd's density, discomfort and mean velocity at it, and one record per crowd group.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include <glm/glm.hpp>

#include "core/ecs/systems/pathfinding/grid/NodeGroupData.h"
#include "core/ecs/systems/pathfinding/grid/NodeLink.h"

namespace pathfinding
{
class ChunkGrid;
class PathfindingChunk;

class Node
{
public:
    Node(const PathfindingChunk& chunk, const glm::ivec3& position);
    // Nodes move inside their chunk's array; links are taken field by field.
    Node(Node&& other) noexcept;
    Node& operator=(Node&& other) noexcept;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeGroupData* FindGroupData(int32_t iGroupId);
    const NodeGroupData* FindGroupData(int32_t iGroupId) const;
    // Creates the record (reset) when missing; main thread only, since field jobs of several groups
    // read the same map.
    NodeGroupData& GetOrCreateGroupData(int32_t iGroupId);
    void EraseGroupData(int32_t iGroupId) { m_mGroupData.erase(iGroupId); }
    size_t GetGroupDataCount() const { return m_mGroupData.size(); }

    // The neighbour on an axis (0 = x, 1 = z) the group's front reached, with its direction: the lower
    // potential of two, the negative direction on a tie. Null when neither qualifies.
    std::pair<Node*, int32_t> GetUpwindNeighbour(int32_t iAxis, int32_t iGroupId, const ChunkGrid& grid);

    // The crowd's splats, cleared before each density pass.
    void ClearDensity();

    glm::ivec2 m_ChunkCoordinates;
    std::array<NodeLink, kDirectionCount> m_Links;
    std::unordered_map<int32_t, NodeGroupData> m_mGroupData;
    glm::ivec3 m_Position;
    float m_fDensity = 0.0f;
    float m_fDiscomfort = 0.0f;
    glm::vec2 m_MeanVelocity{0.0f};
};
} // namespace pathfinding

#pragma once
// A node's link toward one horizontal neighbour. Relink jobs of several chunks write links of nodes
// in neighbouring chunks at once, so every field is its own atomic value; a link as a whole is not
// updated atomically. The neighbour is named by position, so nodes may move in their chunk's array.
#include <atomic>
#include <cstdint>

#include <glm/glm.hpp>

namespace pathfinding
{
class ChunkGrid;
class Node;

class NodeLink
{
public:
    NodeLink() = default;
    NodeLink(const NodeLink&) = delete;
    NodeLink& operator=(const NodeLink&) = delete;

    bool IsValid() const { return m_iValid.load() != 0; }
    glm::ivec3 GetPosition() const { return {m_iX.load(), m_iY.load(), m_iZ.load()}; }
    // Neighbour y minus this node's y.
    float GetHeightDifference() const { return m_fHeightDifference.load(); }

    void Set(const glm::ivec3& position, float fHeightDifference);
    void Invalidate() { m_iValid.exchange(0); }
    // Unset: no neighbour, position (-1, -1, -1).
    void Reset();
    // Takes the other link's fields one by one, leaving the other reset.
    void TakeFrom(NodeLink& other);

    // Null unless valid and the neighbour's chunk is built and in the grid's window.
    Node* GetNode(const ChunkGrid& grid) const;

private:
    std::atomic<int32_t> m_iX{-1};
    std::atomic<int32_t> m_iY{-1};
    std::atomic<int32_t> m_iZ{-1};
    std::atomic<int32_t> m_iValid{0};
    std::atomic<float> m_fHeightDifference{0.0f};
};
} // namespace pathfinding

#pragma once
// One slot of the navigation window: 12 x 12 columns of 16 x 16-unit cells, 192 units square,
// anchored at a world position whose x and z are multiples of 192. Each column lists its nodes by
// ascending height, so that a lookup is a lower-bound search; nodes live in one flat array.
//
// A chunk is built on a worker into a private copy and swapped into the grid on the main thread;
// afterwards only its links change, from relink jobs of several chunks at once.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/systems/pathfinding/grid/GridMath.h"
#include "core/ecs/systems/pathfinding/grid/Node.h"

class RenderContext;
class VoxelGrid;

namespace pathfinding
{
class ChunkGrid;

class PathfindingChunk
{
public:
    struct ColumnEntry
    {
        int32_t m_iY;
        int32_t m_iNodeId;
    };

    // A link toward another chunk, made once that chunk has been built.
    struct DeferredLink
    {
        glm::ivec3 m_Position;
        int32_t m_iDirection;
    };

    static constexpr size_t kReservedNodes = 512;
    static constexpr size_t kReservedEntries = 512;
    static constexpr size_t kReservedDeferredLinks = 48;

    PathfindingChunk() = default;
    PathfindingChunk(const PathfindingChunk&) = delete;
    PathfindingChunk& operator=(const PathfindingChunk&) = delete;

    // Prepares an empty chunk for a build at the origin, owned by the grid.
    void Prepare(ChunkGrid* pOwner, const glm::ivec3& origin, bool bVertical, int32_t iCoarseness);

    void Build(const VoxelGrid& voxelGrid, std::vector<DeferredLink>* pDeferred);
    void BuildColumn(const VoxelGrid& voxelGrid, int32_t x, int32_t z, std::vector<DeferredLink>* pDeferred);
    // Samples the cube of 16 x h x 16 from the top down at the coarseness stride; a sample outside
    // the voxel grid blocks. The step is how far a scan may move up: past the blocking level, or 16.
    bool IsSpaceFree(const VoxelGrid& voxelGrid, const glm::ivec3& base, int32_t iHeight, int32_t& iStep) const;
    void LinkNode(const VoxelGrid& voxelGrid, Node& node, int32_t iDirection, std::vector<DeferredLink>* pDeferred);
    void LinkToColumn(const VoxelGrid& voxelGrid, Node& node, int32_t iDirection, const glm::ivec3& target,
                      PathfindingChunk& targetChunk);
    void UnlinkNeighbour(Node& node, int32_t iDirection);
    void RemoveNode(Node& node);
    void DrawDebug(RenderContext& context, int32_t iGroupId) const;

    // Unlinks every node (clearing back links in neighbouring chunks) and empties the chunk.
    void Clear();
    // Takes the other chunk's arrays, flags, origin and owner (moving, not copying).
    void TakeFrom(PathfindingChunk& other);

    Node* GetNode(const glm::ivec3& position);
    // The column holding the world position (x, z), or null outside the chunk.
    const std::vector<ColumnEntry>* FindColumn(int32_t x, int32_t z) const;

    bool IsBuilt() const { return m_pOwner != nullptr; }
    glm::ivec2 GetChunkCoordinates() const { return ChunkCoordinatesOf(m_Origin.x, m_Origin.z); }
    const glm::ivec3& GetOrigin() const { return m_Origin; }
    bool IsVertical() const { return m_bVertical; }
    std::vector<Node>& GetNodes() { return m_vNodes; }
    const std::vector<Node>& GetNodes() const { return m_vNodes; }
    const std::vector<ColumnEntry>& GetColumn(int32_t x, int32_t z) const { return m_Columns[x + kChunkColumns * z]; }

private:
    // The column index of a world position inside this chunk, or -1.
    int32_t ColumnIndexOf(int32_t x, int32_t z) const;
    void DestroyNodes();

    bool m_bVertical = true;
    // The free-space stride, copied from the grid when a build is prepared: builds and relinks run on
    // workers while the main thread may change the grid's setting.
    int32_t m_iCoarseness = 2;
    std::vector<Node> m_vNodes;
    std::array<std::vector<ColumnEntry>, kColumnCount> m_Columns;
    glm::ivec3 m_Origin{-1, -1, -1};
    ChunkGrid* m_pOwner = nullptr;
};
} // namespace pathfinding

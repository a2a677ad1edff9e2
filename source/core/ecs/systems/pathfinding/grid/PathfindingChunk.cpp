/*
 * Scans the voxel grid column by column for free 16-unit cubes above blocked space and turns them
 * into linked nodes. Prepare sets the origin, owner and coarseness the scan depends on, so it has
 * to run before Build. Nodes sit in one dense array that the columns index with entries in rising
 * y, and changes must keep both in step. Links come in pairs, so making or cutting one side also
 * updates the other. Links across the chunk's border are either put off into a list or resolved
 * through the owning grid.
 */
#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Assert.h"
#include "core/VColor.h"
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/ecs/systems/physics/VoxelGrid.h"
#include "core/platform/rendering/RenderContext.h"

namespace pathfinding
{
namespace
{
constexpr uint32_t kOutlineColor = 0xff5c5ccdu;

bool IsCellInside(const VoxelGrid& voxelGrid, const glm::ivec3& cell)
{
    const glm::uvec3 size = voxelGrid.GetSize();
    return cell.x > 0 && cell.y > 0 && cell.z > 0 && static_cast<uint32_t>(cell.x) < size.x &&
           static_cast<uint32_t>(cell.y) < size.y && static_cast<uint32_t>(cell.z) < size.z;
}

bool LowerY(const PathfindingChunk::ColumnEntry& entry, int32_t iY)
{
    return entry.m_iY < iY;
}
} // namespace

void PathfindingChunk::Prepare(ChunkGrid* pOwner, const glm::ivec3& origin, bool bVertical, int32_t iCoarseness)
{
    m_pOwner = pOwner;
    m_Origin = origin;
    m_bVertical = bVertical;
    // A coarseness of 0 would keep the sampling loops in IsSpaceFree from advancing.
    m_iCoarseness = std::max(1, iCoarseness);
}

void PathfindingChunk::Build(const VoxelGrid& voxelGrid, std::vector<DeferredLink>* pDeferred)
{
    Clear();
    for (std::vector<ColumnEntry>& column : m_Columns)
        column.reserve(kReservedEntries);
    m_vNodes.reserve(kReservedNodes);
    if (pDeferred)
        pDeferred->reserve(kReservedDeferredLinks);
    for (int32_t z = 0; z < kChunkColumns; ++z)
        for (int32_t x = 0; x < kChunkColumns; ++x)
            BuildColumn(voxelGrid, x, z, pDeferred);
}

void PathfindingChunk::BuildColumn(const VoxelGrid& voxelGrid, int32_t x, int32_t z,
                                   std::vector<DeferredLink>* pDeferred)
{
    if (x < 0 || x >= kChunkColumns || z < 0 || z >= kChunkColumns)
        return;
    std::vector<ColumnEntry>& column = m_Columns[x + kChunkColumns * z];
    while (!column.empty())
        RemoveNode(m_vNodes[static_cast<size_t>(column.back().m_iNodeId)]);

    const int32_t wx = m_Origin.x + kCellSize * x;
    const int32_t wz = m_Origin.z + kCellSize * z;
    // Gives up only when the near corner's cell is outside and the far corner has no grid position
    // either, so a column straddling the edge is still scanned.
    if (!IsCellInside(voxelGrid, voxelGrid.CellOf(glm::vec3(wx, 1, wz))) &&
        voxelGrid.WorldToGrid(glm::vec3(wx + kCellSize, 1, wz + kCellSize), false) == glm::vec3(-1.0f))
        return;

    // Starting as blocked lets a free cube at y 1 become a node. Later nodes need a blocked cube
    // just before the free one, so a tall open space yields one node at its bottom.
    bool bPreviousBlocked = true;
    const int32_t iTop = static_cast<int32_t>(voxelGrid.GetSizeY());
    for (int32_t g = 1; g < iTop;)
    {
        int32_t iStep = kCellSize;
        const bool bFree = IsSpaceFree(voxelGrid, glm::ivec3(wx, g, wz), kCellSize, iStep);
        if (bPreviousBlocked && bFree)
        {
            const int32_t iId = static_cast<int32_t>(m_vNodes.size());
            m_vNodes.emplace_back(*this, glm::ivec3(wx, g, wz));
            // The scan rises, so appending keeps the column sorted for the binary searches. The
            // entry must exist before linking, because UnlinkNeighbour finds nodes through the
            // columns.
            column.push_back({g, iId});
            for (int32_t d = 0; d < kDirectionCount; ++d)
                LinkNode(voxelGrid, m_vNodes[static_cast<size_t>(iId)], d, pDeferred);
            if (!m_bVertical)
                break;
        }
        bPreviousBlocked = !bFree;
        g += iStep;
    }
}

bool PathfindingChunk::IsSpaceFree(const VoxelGrid& voxelGrid, const glm::ivec3& base, int32_t iHeight,
                                   int32_t& iStep) const
{
    iStep = kCellSize;
    if (iHeight <= 0)
        return true;
    const int32_t s = m_iCoarseness;
    // Layers are sampled from the top down, so the first hit is the highest and the scan can
    // resume just above it. With a coarseness of 2 and a height of 16 the layers are 15, 13 and so
    // on to 1; a hit at 7 gives a step of 8.
    for (int32_t b = iHeight - 1; b >= 0; b -= s)
    {
        for (int32_t dz = 0; dz < kCellSize; dz += s)
        {
            for (int32_t dx = 0; dx < kCellSize; dx += s)
            {
                const Voxel* pVoxel = voxelGrid.GetVoxel(voxelGrid.CellOf(glm::vec3(base + glm::ivec3(dx, b, dz))));
                if (!pVoxel || pVoxel->IsActive())
                {
                    iStep = b + 1;
                    return false;
                }
            }
        }
    }
    return true;
}

void PathfindingChunk::LinkNode(const VoxelGrid& voxelGrid, Node& node, int32_t iDirection,
                                std::vector<DeferredLink>* pDeferred)
{
    // A link already made from the neighbour's side is kept. Toward a column not built yet nothing
    // is found, and the pair is joined when that column's nodes look back.
    if (node.m_Links[iDirection].IsValid())
        return;
    const glm::ivec3 target = node.m_Position + DirectionOffset(iDirection);
    PathfindingChunk* pTargetChunk = this;
    if (ChunkCoordinatesOf(target.x, target.z) != GetChunkCoordinates())
    {
        if (pDeferred)
        {
            pDeferred->push_back({node.m_Position, iDirection});
            return;
        }
        pTargetChunk = m_pOwner ? m_pOwner->GetChunk(ChunkCoordinatesOf(target.x, target.z)) : nullptr;
        if (!pTargetChunk)
            return;
    }
    LinkToColumn(voxelGrid, node, iDirection, target, *pTargetChunk);
}

void PathfindingChunk::LinkToColumn(const VoxelGrid& voxelGrid, Node& node, int32_t iDirection,
                                    const glm::ivec3& target, PathfindingChunk& targetChunk)
{
    const int32_t iColumn = targetChunk.ColumnIndexOf(target.x, target.z);
    if (iColumn < 0)
        return;
    const int32_t iOpposite = Opposite(iDirection);
    for (const ColumnEntry& entry : targetChunk.m_Columns[static_cast<size_t>(iColumn)])
    {
        Node& other = targetChunk.m_vNodes[static_cast<size_t>(entry.m_iNodeId)];
        const glm::ivec3 delta = other.m_Position - node.m_Position;
        if (std::abs(delta.x) + std::abs(delta.z) != kCellSize)
            continue;
        // The space above the lower node must be open up to the higher node's top. With nodes at y
        // 1 and 9 the check starts at 17 and covers 8 units, to 24, the last unit the higher cube
        // fills.
        const Node& lower = node.m_Position.y <= other.m_Position.y ? node : other;
        const Node& higher = &lower == &node ? other : node;
        int32_t iStep = 0;
        if (!IsSpaceFree(voxelGrid, lower.m_Position + glm::ivec3(0, kCellSize, 0),
                         higher.m_Position.y - lower.m_Position.y, iStep))
            continue;

        const float dy = static_cast<float>(std::abs(delta.y));
        NodeLink& ownLink = node.m_Links[iDirection];
        NodeLink& backLink = other.m_Links[iOpposite];
        // The pair is joined only if neither side has a closer partner. A candidate 8 units away
        // does not displace the other node's link of 4, even when this node has none.
        const bool bBetterForNode = !ownLink.IsValid() || std::abs(ownLink.GetHeightDifference()) >= dy;
        const bool bBetterForOther = !backLink.IsValid() || dy <= std::abs(backLink.GetHeightDifference());
        if (!bBetterForNode || !bBetterForOther)
            continue;
        // Both old partners are released first; otherwise they would keep one-sided links to nodes
        // now paired elsewhere.
        UnlinkNeighbour(node, iDirection);
        targetChunk.UnlinkNeighbour(other, iOpposite);
        ownLink.Set(other.m_Position, static_cast<float>(delta.y));
        backLink.Set(node.m_Position, static_cast<float>(-delta.y));
        // A later, higher entry at the same height distance still wins the link.
        if (delta.y == 0)
            break;
    }
}

void PathfindingChunk::UnlinkNeighbour(Node& node, int32_t iDirection)
{
    NodeLink& link = node.m_Links[iDirection];
    if (!link.IsValid())
        return;
    Node* pNeighbour = GetNode(link.GetPosition());
    if (!pNeighbour && m_pOwner)
        pNeighbour = link.GetNode(*m_pOwner);
    link.Invalidate();
    KM_ASSERT(pNeighbour != nullptr, "oldNeighbour != nullptr");
    if (pNeighbour)
        pNeighbour->m_Links[Opposite(iDirection)].Invalidate();
}

// Fills the gap with the last node, so ids stay dense but the order changes, and the reference
// passed in no longer names the removed node. Links to the moved node need no change because they
// name it by position.
void PathfindingChunk::RemoveNode(Node& node)
{
    if (m_pOwner)
        for (int32_t d = 0; d < kDirectionCount; ++d)
            UnlinkNeighbour(node, d);
    const int32_t iColumn = ColumnIndexOf(node.m_Position.x, node.m_Position.z);
    if (iColumn < 0)
        return;
    std::vector<ColumnEntry>& column = m_Columns[static_cast<size_t>(iColumn)];
    auto entry = std::lower_bound(column.begin(), column.end(), node.m_Position.y, LowerY);
    if (entry == column.end() || entry->m_iY != node.m_Position.y)
        return;
    const int32_t iNodeId = entry->m_iNodeId;
    KM_ASSERT(iNodeId != -1, "nodeId != -1");
    column.erase(entry);
    if (iNodeId == -1)
        return;

    const size_t uiLast = m_vNodes.size() - 1;
    if (static_cast<size_t>(iNodeId) != uiLast)
    {
        Node& last = m_vNodes[uiLast];
        std::vector<ColumnEntry>& lastColumn =
            m_Columns[static_cast<size_t>(ColumnIndexOf(last.m_Position.x, last.m_Position.z))];
        auto lastEntry = std::lower_bound(lastColumn.begin(), lastColumn.end(), last.m_Position.y, LowerY);
        // The moved node's entry takes over the freed id: removing id 3 of 10 nodes puts node 9 at
        // 3. The lookup follows the erase above, which may have shifted entries in the same
        // column.
        lastEntry->m_iNodeId = iNodeId;
        m_vNodes[static_cast<size_t>(iNodeId)] = std::move(last);
    }
    m_vNodes.pop_back();
}

void PathfindingChunk::DrawDebug(RenderContext& context, int32_t iGroupId) const
{
    if (!IsBuilt())
        return;
    for (const Node& node : m_vNodes)
    {
        const NodeGroupData* pRecord = node.FindGroupData(iGroupId);
        // Potential 0 is black and 50 or more white, with 25 about half grey. A node without a
        // record for the group takes the impassable value and so is white.
        const float fGrey = std::clamp((pRecord ? pRecord->GetPotential() : kImpassable) * 0.02f, 0.0f, 1.0f);
        const auto uiGrey = static_cast<uint8_t>(fGrey * 255.0f);
        DebugBox box;
        box.m_Center = glm::vec3(node.m_Position) + glm::vec3(8.0f);
        box.m_HalfExtents = glm::vec3(8.0f, 0.5f, 8.0f);
        box.m_uiColor = VColor(uiGrey, uiGrey, uiGrey, 255).ToWord();
        context.DrawDebugBox(box);
    }
    DebugBox outline;
    outline.m_Center = glm::vec3(m_Origin) + glm::vec3(kChunkSize * 0.5f);
    outline.m_HalfExtents = glm::vec3(kChunkSize * 0.5f);
    outline.m_uiColor = kOutlineColor;
    context.DrawDebugBox(outline);
}

void PathfindingChunk::Clear()
{
    // Cutting goes first, as GetNode needs the columns and nodes still in place to find the
    // partners whose links point back here.
    for (Node& node : m_vNodes)
        for (int32_t d = 0; d < kDirectionCount; ++d)
            UnlinkNeighbour(node, d);
    for (std::vector<ColumnEntry>& column : m_Columns)
        column.clear();
    DestroyNodes();
}

// Moves nodes and columns together, since the ids in one index the other. No link is cut here,
// neither those of the nodes replaced nor those of the nodes taken over.
void PathfindingChunk::TakeFrom(PathfindingChunk& other)
{
    m_bVertical = other.m_bVertical;
    m_iCoarseness = other.m_iCoarseness;
    m_vNodes = std::move(other.m_vNodes);
    m_Columns = std::move(other.m_Columns);
    m_Origin = other.m_Origin;
    m_pOwner = other.m_pOwner;
    other.m_vNodes.clear();
    for (std::vector<ColumnEntry>& column : other.m_Columns)
        column.clear();
    other.m_pOwner = nullptr;
    other.m_Origin = glm::ivec3(-1);
}

Node* PathfindingChunk::GetNode(const glm::ivec3& position)
{
    const int32_t iColumn = ColumnIndexOf(position.x, position.z);
    if (iColumn < 0)
        return nullptr;
    const std::vector<ColumnEntry>& column = m_Columns[static_cast<size_t>(iColumn)];
    auto entry = std::lower_bound(column.begin(), column.end(), position.y, LowerY);
    if (entry == column.end() || entry->m_iY != position.y || entry->m_iNodeId == -1)
        return nullptr;
    return &m_vNodes[static_cast<size_t>(entry->m_iNodeId)];
}

const std::vector<PathfindingChunk::ColumnEntry>* PathfindingChunk::FindColumn(int32_t x, int32_t z) const
{
    const int32_t iColumn = ColumnIndexOf(x, z);
    return iColumn < 0 ? nullptr : &m_Columns[static_cast<size_t>(iColumn)];
}

int32_t PathfindingChunk::ColumnIndexOf(int32_t x, int32_t z) const
{
    // Rounding down keeps positions just below the origin outside: an offset of -1 gives column
    // -1, where plain division would give 0. Column 3 of row 2 has index 27.
    const int32_t cx = FloorDiv(x - m_Origin.x, kCellSize);
    const int32_t cz = FloorDiv(z - m_Origin.z, kCellSize);
    if (cx < 0 || cx >= kChunkColumns || cz < 0 || cz >= kChunkColumns)
        return -1;
    return cx + kChunkColumns * cz;
}

void PathfindingChunk::DestroyNodes()
{
    for (Node& node : m_vNodes)
        node.m_mGroupData.clear();
    m_vNodes.clear();
}
} // namespace pathfinding

#pragma once
// Builds one slot of the navigation window into a private chunk on a worker; the completion, on the
// main thread, swaps it into the grid and records the cross-chunk links left open.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/ecs/systems/pathfinding/grid/PathfindingChunk.h"
#include "core/ecs/systems/pathfinding/jobs/JobLifetime.h"
#include "core/threading/Job.h"

class VoxelGrid;

namespace pathfinding
{
class ChunkGrid;

class ChunkBuilderJob final : public Job
{
public:
    ChunkBuilderJob(ChunkGrid* pGrid, std::shared_ptr<JobLifetime::Token> pGridToken, const VoxelGrid* pVoxelGrid,
                    int32_t iSlot);

    void Execute() override;
    void OnFinished() override;

    PathfindingChunk& GetChunk() { return m_Chunk; }

private:
    ChunkGrid* m_pGrid;
    std::shared_ptr<JobLifetime::Token> m_pGridToken;
    const VoxelGrid* m_pVoxelGrid;
    int32_t m_iSlot;
    PathfindingChunk m_Chunk;
    std::vector<PathfindingChunk::DeferredLink> m_vDeferredLinks;
};
} // namespace pathfinding

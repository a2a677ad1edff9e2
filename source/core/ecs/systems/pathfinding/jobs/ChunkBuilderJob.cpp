/*
 * Execute fills the job's own chunk on a worker while the lifetime token keeps the grid from
 * ending; OnFinished then hands the chunk and its open links to the grid and lowers the pending
 * count.
 */
#include "core/ecs/systems/pathfinding/jobs/ChunkBuilderJob.h"

#include <utility>

#include "core/Assert.h"
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/ecs/systems/physics/VoxelGrid.h"

namespace pathfinding
{
ChunkBuilderJob::ChunkBuilderJob(ChunkGrid* pGrid, std::shared_ptr<JobLifetime::Token> pGridToken,
                                 const VoxelGrid* pVoxelGrid, int32_t iSlot)
    : m_pGrid(pGrid), m_pGridToken(std::move(pGridToken)), m_pVoxelGrid(pVoxelGrid), m_iSlot(iSlot)
{
}

void ChunkBuilderJob::Execute()
{
    KM_ASSERT(m_pVoxelGrid, "voxelGrid");
    if (!m_pVoxelGrid)
        return;
    // The private chunk is this job's alone; only the voxel reads are shared, and those are atomic.
    JobLifetime::RunWhileAlive(*m_pGridToken, [this]() {
        const VoxelGrid::SharedRead read(*m_pVoxelGrid);
        m_Chunk.Build(*m_pVoxelGrid, &m_vDeferredLinks);
    });
}

void ChunkBuilderJob::OnFinished()
{
    // Once the grid has ended, m_pGrid may point to freed memory, so neither the chunk hand-over
    // nor the count may be attempted.
    if (!m_pGridToken->IsAlive())
        return;
    KM_ASSERT(m_pGrid->FindVoxelGrid(), "voxelGrid");
    m_pGrid->AcceptChunk(m_iSlot, m_Chunk, m_vDeferredLinks);
    m_pGrid->AddPendingJobs(-1);
}
} // namespace pathfinding

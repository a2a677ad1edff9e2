#pragma once
// The long-running job that finds voxels that lost their hold. It takes lists of cells from the main
// thread (the layer above each voxel an explosion removed), flood-fills the solid voxels connected to
// each, and reports every cluster that reaches no solid voxel at y = 1 as one sorted list of keys.
// It runs on queue 1 until its stop flag is raised.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/Event.h"
#include "core/threading/Job.h"
#include "core/ecs/systems/physics/CellBitset.h"
#include "core/ecs/systems/physics/IntegrityChannel.h"
#include "core/ecs/systems/physics/SolidCells.h"

class VoxelGrid;

class IntegrityJob : public Job
{
public:
    // The part of a job that its physics system may still touch after the job system has deleted the
    // job (a job that never ran is deleted with its group's queue).
    struct Control
    {
        std::atomic<bool> m_bStop{false};
        std::atomic<bool> m_bRunning{false};
    };

    IntegrityJob(const VoxelGrid* pGrid, std::shared_ptr<IntegrityChannel> pChannel);

    void Execute() override;
    // Main thread: tells every finish listener, on a copy of the list.
    void OnFinished() override;
    void Cancel() override { m_pControl->m_bStop.exchange(true); }

    // Checks each key of one de-duplicated request; a cell an earlier fill of the same request
    // reached is not filled again, so each cluster is flooded once per request.
    void CheckRequest(const IntegrityKeyList& request, size_t uiFirstKey);

    const std::shared_ptr<Control>& GetControl() const { return m_pControl; }

    Event<Job*> m_OnFinishedListeners;

private:
    bool IsInside(const glm::ivec3& cell) const;
    bool IsStopped() const { return m_pControl->m_bStop.load(); }
    // Fills from one cell; an unsupported cluster is added to the results. Cells it reaches are
    // seen until the request ends.
    void CheckIntegrity(const glm::ivec3& start, const glm::vec3& origin);
    // A stretch of reached solid cells along x, from m_iFirst to m_iLast.
    struct Run
    {
        int32_t m_iY;
        int32_t m_iZ;
        int32_t m_iFirst;
        int32_t m_iLast;
    };

    // Reaches the run of solid cells not reached yet through the cell (which is one of them) and
    // stacks it, with its last x in iLast. True when it lies on the first layer, which holds the
    // whole cluster.
    bool ReachRun(const glm::ivec3& cell, CellBox& reached, int32_t& iLast);
    // Reaches every run in the eight rows beside the run that touches it; true as soon as one lies
    // on the first layer.
    bool ReachRunsBeside(const Run& run, CellBox& reached);

    // Open cells are solid and not reached yet. Indices are those of m_Reached; the indices and
    // bounds that one search is given lie in one row.
    uint64_t OpenWord(size_t uiWord) { return m_Solid.GetWord(*m_pGrid, uiWord) & ~m_Reached.GetWord(uiWord); }
    // The first open index from uiFirst to uiLast, or uiLast + 1 when there is none.
    size_t FindOpen(size_t uiFirst, size_t uiLast);
    // The ends of the open run through the open index, down to uiLow and up to uiHigh at most.
    size_t OpenRunFirst(size_t uiIndex, size_t uiLow);
    size_t OpenRunLast(size_t uiIndex, size_t uiHigh);

    std::shared_ptr<Control> m_pControl;
    const VoxelGrid* m_pGrid;
    std::shared_ptr<IntegrityChannel> m_pChannel;
    // Cells of the running fill, and cells of the request's earlier fills, over the whole grid:
    // sized at the first request, cleared box by box after each fill and each request.
    CellBitset m_Reached;
    CellBitset m_Seen;
    CellBox m_SeenBox;
    // The grid origin the seen cells were counted from.
    glm::vec3 m_vSeenOrigin{0.0f};
    // What the running fill read of the grid, sized with the bitsets.
    SolidCells m_Solid;
    std::vector<Run> m_vStack;
};

#pragma once
// The long-running job that finds voxels that lost their hold. It takes lists of cells from the main
// thread (the layer above each voxel an explosion removed), flood-fills the solid voxels connected to
// each, and reports every cluster that reaches no solid voxel at y = 1 as one sorted list of keys.
// It runs on queue 1 until its stop flag is raised.
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "core/Event.h"
#include "core/threading/Job.h"
#include "core/ecs/systems/physics/IntegrityChannel.h"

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
    // Fills from one cell; an unsupported cluster is added to the results. Cells it reaches join
    // vSeen.
    void CheckIntegrity(const glm::ivec3& start, const glm::vec3& origin, std::unordered_set<uint64_t>& vSeen);

    const std::shared_ptr<Control>& GetControl() const { return m_pControl; }

    Event<Job*> m_OnFinishedListeners;

private:
    bool IsSolid(const glm::ivec3& cell) const;
    bool IsStopped() const { return m_pControl->m_bStop.load(); }

    std::shared_ptr<Control> m_pControl;
    const VoxelGrid* m_pGrid;
    std::shared_ptr<IntegrityChannel> m_pChannel;
};

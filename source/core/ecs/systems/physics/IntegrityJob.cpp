#include "core/ecs/systems/physics/IntegrityJob.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/ecs/systems/physics/VoxelGrid.h"
#include "core/ecs/systems/physics/VoxelKey.h"

namespace
{
constexpr auto kIdleSleep = std::chrono::milliseconds(10);
} // namespace

IntegrityJob::IntegrityJob(const VoxelGrid* pGrid, std::shared_ptr<IntegrityChannel> pChannel)
    : m_pControl(std::make_shared<Control>()), m_pGrid(pGrid), m_pChannel(std::move(pChannel))
{
}

void IntegrityJob::Execute()
{
    // Running is raised before the stop flag is read: a physics system that raises stop and then
    // sees the job not running knows the job will not touch its grid.
    m_pControl->m_bRunning.store(true);
    if (m_pGrid && m_pChannel && !IsStopped())
    {
        if (!m_pChannel->m_Unfinished.m_vKeys.empty())
        {
            IntegrityKeyList carried = std::move(m_pChannel->m_Unfinished);
            m_pChannel->m_Unfinished = IntegrityKeyList{};
            CheckRequest(carried, 0);
        }
        while (!IsStopped())
        {
            IntegrityKeyList request;
            if (!m_pChannel->m_Requests.try_dequeue(request))
            {
                std::this_thread::sleep_for(kIdleSleep);
                continue;
            }
            std::sort(request.m_vKeys.begin(), request.m_vKeys.end());
            request.m_vKeys.erase(std::unique(request.m_vKeys.begin(), request.m_vKeys.end()), request.m_vKeys.end());
            CheckRequest(request, 0);
        }
    }
    m_pControl->m_bRunning.store(false);
}

void IntegrityJob::OnFinished()
{
    m_OnFinishedListeners.Invoke(this);
}

void IntegrityJob::CheckRequest(const IntegrityKeyList& request, size_t uiFirstKey)
{
    std::unordered_set<uint64_t> vSeen;
    for (size_t index = uiFirstKey; index < request.m_vKeys.size(); ++index)
    {
        const uint64_t uiKey = request.m_vKeys[index];
        if (!IsStopped() && vSeen.count(uiKey) == 0)
            CheckIntegrity(VoxelKeyToCell(uiKey), request.m_vOrigin, vSeen);
        if (IsStopped())
        {
            // The key whose fill was cut short is checked again by the next job.
            m_pChannel->m_Unfinished.m_vOrigin = request.m_vOrigin;
            m_pChannel->m_Unfinished.m_vKeys.assign(request.m_vKeys.begin() + static_cast<std::ptrdiff_t>(index),
                                                    request.m_vKeys.end());
            return;
        }
    }
}

bool IntegrityJob::IsSolid(const glm::ivec3& cell) const
{
    const Voxel* pVoxel = m_pGrid->GetVoxel(cell);
    return pVoxel && pVoxel->IsActive();
}

void IntegrityJob::CheckIntegrity(const glm::ivec3& start, const glm::vec3& origin, std::unordered_set<uint64_t>& vSeen)
{
    if (!IsSolid(start))
        return;
    // Cells are marked when pushed, so the stack never holds more cells than the cluster has.
    std::unordered_set<uint64_t> vVisited;
    std::vector<glm::ivec3> vStack{start};
    vVisited.insert(MakeVoxelKey(start));
    bool bSupported = false;
    while (!vStack.empty() && !IsStopped())
    {
        const glm::ivec3 cell = vStack.back();
        vStack.pop_back();
        if (cell.y == 1)
        {
            bSupported = true;
            break;
        }
        for (int32_t dy = 1; dy >= -1; --dy)
        {
            for (int32_t dx = -1; dx <= 1; ++dx)
            {
                for (int32_t dz = -1; dz <= 1; ++dz)
                {
                    if (dx == 0 && dy == 0 && dz == 0)
                        continue;
                    const glm::ivec3 next = cell + glm::ivec3(dx, dy, dz);
                    if (!IsSolid(next) || !vVisited.insert(MakeVoxelKey(next)).second)
                        continue;
                    vStack.push_back(next);
                }
            }
        }
    }
    if (IsStopped())
        return;
    vSeen.insert(vVisited.begin(), vVisited.end());
    if (bSupported)
        return;
    IntegrityKeyList result;
    result.m_vOrigin = origin;
    result.m_vKeys.assign(vVisited.begin(), vVisited.end());
    std::sort(result.m_vKeys.begin(), result.m_vKeys.end());
    m_pChannel->m_Results.enqueue(std::move(result));
}

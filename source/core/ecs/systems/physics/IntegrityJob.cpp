#include "core/ecs/systems/physics/IntegrityJob.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/ecs/systems/physics/SolidRow.h"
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
    if (m_Seen.GetSize() != m_pGrid->GetSize())
    {
        m_Reached.Resize(m_pGrid->GetSize());
        m_Seen.Resize(m_pGrid->GetSize());
    }
    for (size_t index = uiFirstKey; index < request.m_vKeys.size(); ++index)
    {
        {
            // The window may have moved since the request was made: its keys are taken to the cells
            // of the window the fill reads, and results name cells of that window.
            const VoxelGrid::SharedRead read(*m_pGrid);
            const glm::vec3 origin = m_pGrid->m_vOrigin;
            if (origin != m_vSeenOrigin)
            {
                m_Seen.Clear(m_SeenBox);
                m_SeenBox = CellBox{};
                m_vSeenOrigin = origin;
            }
            const glm::ivec3 shift(glm::round((request.m_vOrigin - origin) * m_pGrid->GetInverseVoxelSize()));
            const glm::ivec3 cell = VoxelKeyToCell(request.m_vKeys[index]) + shift;
            const bool bSeen = IsInside(cell) && m_Seen.Test(m_Seen.IndexOf(cell));
            if (!IsStopped() && !bSeen)
                CheckIntegrity(cell, origin);
        }
        if (IsStopped())
        {
            // The key whose fill was cut short is checked again by the next job.
            m_pChannel->m_Unfinished.m_vOrigin = request.m_vOrigin;
            m_pChannel->m_Unfinished.m_vKeys.assign(request.m_vKeys.begin() + static_cast<std::ptrdiff_t>(index),
                                                    request.m_vKeys.end());
            break;
        }
    }
    m_Seen.Clear(m_SeenBox);
    m_SeenBox = CellBox{};
}

bool IntegrityJob::IsInside(const glm::ivec3& cell) const
{
    return static_cast<uint32_t>(cell.x) < m_pGrid->GetSizeX() && static_cast<uint32_t>(cell.y) < m_pGrid->GetSizeY() &&
           static_cast<uint32_t>(cell.z) < m_pGrid->GetSizeZ();
}

bool IntegrityJob::IsSolid(const glm::ivec3& cell) const
{
    const Voxel* pVoxel = m_pGrid->GetVoxel(cell);
    return pVoxel && pVoxel->IsActive();
}

void IntegrityJob::CheckIntegrity(const glm::ivec3& start, const glm::vec3& origin)
{
    if (!IsSolid(start))
        return;
    // Runs are marked when they are stacked, so the stack never holds more runs than the cluster
    // has.
    CellBox reached;
    m_vStack.clear();
    SolidRow row(*m_pGrid, start.y, start.z);
    int32_t last = start.x;
    bool bSupported = ReachRun(start, row, reached, last);
    while (!bSupported && !m_vStack.empty() && !IsStopped())
    {
        const Run run = m_vStack.back();
        m_vStack.pop_back();
        bSupported = ReachRunsBeside(run, reached);
    }
    if (IsStopped())
    {
        m_Reached.Clear(reached);
        return;
    }
    if (!bSupported)
    {
        IntegrityKeyList result;
        result.m_vOrigin = origin;
        m_Reached.AppendKeys(reached, result.m_vKeys);
        m_pChannel->m_Results.enqueue(std::move(result));
    }
    m_Reached.MoveInto(m_Seen, reached);
    m_SeenBox.Add(reached);
}

bool IntegrityJob::ReachRun(const glm::ivec3& cell, SolidRow& row, CellBox& reached, int32_t& iLast)
{
    const size_t uiRow = m_Reached.IndexOf(glm::ivec3(0, cell.y, cell.z));
    const int32_t sizeX = static_cast<int32_t>(m_pGrid->GetSizeX());
    int32_t first = cell.x;
    while (first > 0 && !m_Reached.Test(uiRow + static_cast<size_t>(first - 1)) && row.IsSolid(first - 1))
        --first;
    iLast = cell.x;
    while (iLast + 1 < sizeX && !m_Reached.Test(uiRow + static_cast<size_t>(iLast + 1)) && row.IsSolid(iLast + 1))
        ++iLast;
    m_Reached.SetRange(uiRow + static_cast<size_t>(first), uiRow + static_cast<size_t>(iLast));
    reached.Add(glm::ivec3(first, cell.y, cell.z));
    reached.Add(glm::ivec3(iLast, cell.y, cell.z));
    if (cell.y == 1)
        return true;
    m_vStack.push_back(Run{cell.y, cell.z, first, iLast});
    return false;
}

bool IntegrityJob::ReachRunsBeside(const Run& run, CellBox& reached)
{
    // The run's neighbours (26 around each cell) lie in the eight rows beside it, from one cell
    // before its first to one after its last.
    const int32_t low = std::max(run.m_iFirst - 1, 0);
    const int32_t high = std::min(run.m_iLast + 1, static_cast<int32_t>(m_pGrid->GetSizeX()) - 1);
    for (int32_t dz = -1; dz <= 1; ++dz)
    {
        for (int32_t dy = -1; dy <= 1; ++dy)
        {
            const glm::ivec3 from(low, run.m_iY + dy, run.m_iZ + dz);
            if ((dy == 0 && dz == 0) || !IsInside(from))
                continue;
            SolidRow row(*m_pGrid, from.y, from.z);
            const size_t uiRow = m_Reached.IndexOf(glm::ivec3(0, from.y, from.z));
            int32_t x = low;
            while (x <= high)
            {
                x = static_cast<int32_t>(m_Reached.FindClear(uiRow + static_cast<size_t>(x), uiRow + static_cast<size_t>(high)) - uiRow);
                if (x > high)
                    break;
                if (!row.IsSolid(x))
                {
                    ++x;
                    continue;
                }
                int32_t last = x;
                if (ReachRun(glm::ivec3(x, from.y, from.z), row, reached, last))
                    return true;
                // The cell after a run is empty or reached already.
                x = last + 2;
            }
        }
    }
    return false;
}

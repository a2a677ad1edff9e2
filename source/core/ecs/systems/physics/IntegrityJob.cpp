#include "core/ecs/systems/physics/IntegrityJob.h"

#include <algorithm>
#include <bit>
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
    if (m_Seen.GetSize() != m_pGrid->GetSize())
    {
        m_Reached.Resize(m_pGrid->GetSize());
        m_Seen.Resize(m_pGrid->GetSize());
        m_Solid.Resize(m_pGrid->GetSize());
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

void IntegrityJob::CheckIntegrity(const glm::ivec3& start, const glm::vec3& origin)
{
    // Voxels may have changed since the last fill read them.
    m_Solid.Forget();
    if (!IsInside(start) || !m_Solid.IsSolid(*m_pGrid, m_Reached.IndexOf(start)))
        return;
    // Runs are marked when they are stacked, so the stack never holds more runs than the cluster
    // has.
    CellBox reached;
    m_vStack.clear();
    int32_t last = start.x;
    bool bSupported = ReachRun(start, reached, last);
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

bool IntegrityJob::ReachRun(const glm::ivec3& cell, CellBox& reached, int32_t& iLast)
{
    const size_t uiRow = m_Reached.IndexOf(glm::ivec3(0, cell.y, cell.z));
    const size_t uiCell = uiRow + static_cast<size_t>(cell.x);
    const size_t uiFirst = OpenRunFirst(uiCell, uiRow);
    const size_t uiLast = OpenRunLast(uiCell, uiRow + m_pGrid->GetSizeX() - 1);
    m_Reached.SetRange(uiFirst, uiLast);
    const int32_t first = static_cast<int32_t>(uiFirst - uiRow);
    iLast = static_cast<int32_t>(uiLast - uiRow);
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
    glm::ivec3 rows[8];
    size_t uiRows = 0;
    for (int32_t dz = -1; dz <= 1; ++dz)
    {
        for (int32_t dy = -1; dy <= 1; ++dy)
        {
            const glm::ivec3 from(low, run.m_iY + dy, run.m_iZ + dz);
            if ((dy != 0 || dz != 0) && IsInside(from))
                rows[uiRows++] = from;
        }
    }
    // A run often meets rows this fill has not read yet, two or three at a time: their records are
    // asked for before the first is searched, so that the search waits for memory once, not once
    // per row.
    for (size_t uiIndex = 0; uiIndex < uiRows; ++uiIndex)
    {
        m_Solid.Prefetch(*m_pGrid, rows[uiIndex], high);
        m_Reached.PrefetchWord(m_Reached.IndexOf(rows[uiIndex]) >> 6);
    }
    for (size_t uiIndex = 0; uiIndex < uiRows; ++uiIndex)
    {
        const glm::ivec3& from = rows[uiIndex];
        const size_t uiRow = m_Reached.IndexOf(glm::ivec3(0, from.y, from.z));
        const size_t uiHigh = uiRow + static_cast<size_t>(high);
        size_t uiNext = uiRow + static_cast<size_t>(low);
        while (uiNext <= uiHigh)
        {
            const size_t uiStart = FindOpen(uiNext, uiHigh);
            if (uiStart > uiHigh)
                break;
            int32_t last = 0;
            if (ReachRun(glm::ivec3(static_cast<int32_t>(uiStart - uiRow), from.y, from.z), reached, last))
                return true;
            // The cell after a run is empty or reached already.
            uiNext = uiRow + static_cast<size_t>(last) + 2;
        }
    }
    return false;
}

size_t IntegrityJob::FindOpen(size_t uiFirst, size_t uiLast)
{
    for (size_t uiWord = uiFirst >> 6; uiWord <= uiLast >> 6; ++uiWord)
    {
        const uint64_t uiOpen = OpenWord(uiWord) & CellBitset::MaskOf(uiWord, uiFirst, uiLast);
        if (uiOpen != 0)
            return uiWord * 64 + static_cast<size_t>(std::countr_zero(uiOpen));
    }
    return uiLast + 1;
}

size_t IntegrityJob::OpenRunFirst(size_t uiIndex, size_t uiLow)
{
    size_t uiFrom = uiIndex;
    for (;;)
    {
        // The word's bits up to uiFrom moved to the top: its leading ones are the open cells from
        // uiFrom down.
        const size_t uiBit = uiFrom & 63u;
        const size_t uiOpen = static_cast<size_t>(std::countl_one(OpenWord(uiFrom >> 6) << (63u - uiBit)));
        if (uiOpen <= uiBit || uiFrom - uiBit <= uiLow)
            return std::max(uiFrom + 1 - uiOpen, uiLow);
        uiFrom -= uiBit + 1;
    }
}

size_t IntegrityJob::OpenRunLast(size_t uiIndex, size_t uiHigh)
{
    size_t uiFrom = uiIndex;
    for (;;)
    {
        // The word's bits from uiFrom moved to the bottom: its trailing ones are the open cells
        // from uiFrom up.
        const size_t uiBit = uiFrom & 63u;
        const size_t uiOpen = static_cast<size_t>(std::countr_one(OpenWord(uiFrom >> 6) >> uiBit));
        if (uiOpen < 64 - uiBit || (uiFrom | 63u) >= uiHigh)
            return std::min(uiFrom + uiOpen - 1, uiHigh);
        uiFrom += 64 - uiBit;
    }
}

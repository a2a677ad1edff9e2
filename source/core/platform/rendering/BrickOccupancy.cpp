#include "core/platform/rendering/BrickOccupancy.h"

#include <algorithm>

#include <glm/common.hpp>

void BrickOccupancy::Rebuild(const uint32_t* puiCells, const glm::uvec3& volumeSize)
{
    m_VolumeSize = volumeSize;
    m_BrickCounts = (volumeSize + (kBrickSize - 1u)) / kBrickSize;
    const size_t count = static_cast<size_t>(m_BrickCounts.x) * m_BrickCounts.y * m_BrickCounts.z;
    m_vWords.assign(kHeaderWords + count, 0u);
    if (puiCells && count > 0)
    {
        uint32_t* pBricks = m_vWords.data() + kHeaderWords;
        for (uint32_t z = 0; z < volumeSize.z; ++z)
            for (uint32_t y = 0; y < volumeSize.y; ++y)
            {
                const uint32_t* pRow = puiCells + volumeSize.x * (y + static_cast<size_t>(volumeSize.y) * z);
                // Most rows of a world are air: one branch-free pass over the row tells.
                if (!HasSolidCell(pRow, volumeSize.x))
                    continue;
                uint32_t* pFlags =
                    pBricks + m_BrickCounts.x * (y / kBrickSize + static_cast<size_t>(m_BrickCounts.y) * (z / kBrickSize));
                for (uint32_t brick = 0; brick < m_BrickCounts.x; ++brick)
                {
                    const uint32_t first = brick * kBrickSize;
                    const uint32_t count = std::min(kBrickSize, volumeSize.x - first);
                    const uint32_t* pCells = pRow + first;
                    if (!HasSolidCell(pCells, count))
                        continue;
                    uint32_t from = 0;
                    while (pCells[from] == 0u)
                        ++from;
                    uint32_t to = count - 1;
                    while (pCells[to] == 0u)
                        --to;
                    Include(pFlags[brick], from, to, y % kBrickSize, z % kBrickSize);
                }
            }
    }
    WriteBounds();
}

bool BrickOccupancy::HasSolidCell(const uint32_t* puiCells, uint32_t uiCount)
{
    uint32_t uiAny = 0u;
    for (uint32_t index = 0; index < uiCount; ++index)
        uiAny |= puiCells[index];
    return uiAny != 0u;
}

void BrickOccupancy::Include(uint32_t& uiWord, uint32_t uiFromX, uint32_t uiToX, uint32_t uiY, uint32_t uiZ)
{
    glm::uvec3 lowest(uiFromX, uiY, uiZ);
    glm::uvec3 highest(uiToX, uiY, uiZ);
    if (uiWord != 0u)
    {
        lowest = glm::min(lowest, glm::uvec3(uiWord & 7u, (uiWord >> 3) & 7u, (uiWord >> 6) & 7u));
        highest = glm::max(highest, glm::uvec3((uiWord >> 9) & 7u, (uiWord >> 12) & 7u, (uiWord >> 15) & 7u));
    }
    uiWord = kOccupiedBit | lowest.x | lowest.y << 3 | lowest.z << 6 | highest.x << 9 | highest.y << 12 | highest.z << 15;
}

void BrickOccupancy::WriteBounds()
{
    glm::uvec3 lower = m_BrickCounts;
    glm::uvec3 upper{0u};
    const uint32_t* pFlags = m_vWords.data() + kHeaderWords;
    for (uint32_t z = 0; z < m_BrickCounts.z; ++z)
        for (uint32_t y = 0; y < m_BrickCounts.y; ++y)
            for (uint32_t x = 0; x < m_BrickCounts.x; ++x)
                if (*pFlags++ != 0u)
                {
                    lower = glm::min(lower, glm::uvec3(x, y, z));
                    upper = glm::max(upper, glm::uvec3(x + 1u, y + 1u, z + 1u));
                }
    if (upper.x == 0u)
        lower = upper;
    lower = glm::min(lower * kBrickSize, m_VolumeSize);
    upper = glm::min(upper * kBrickSize, m_VolumeSize);
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        m_vWords[axis] = lower[axis];
        m_vWords[3 + axis] = upper[axis];
    }
}

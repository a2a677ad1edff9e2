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
                uint32_t* pFlags =
                    pBricks + m_BrickCounts.x * (y / kBrickSize + static_cast<size_t>(m_BrickCounts.y) * (z / kBrickSize));
                for (uint32_t brick = 0; brick < m_BrickCounts.x; ++brick)
                {
                    if (pFlags[brick] != 0u)
                        continue;
                    const uint32_t first = brick * kBrickSize;
                    const uint32_t last = std::min(first + kBrickSize, volumeSize.x);
                    uint32_t any = 0u;
                    for (uint32_t x = first; x < last; ++x)
                        any |= pRow[x];
                    pFlags[brick] = any != 0u ? 1u : 0u;
                }
            }
    }
    WriteBounds();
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

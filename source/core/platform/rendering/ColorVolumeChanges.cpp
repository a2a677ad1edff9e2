/*
 * Keeps a list of changed 8-cell bricks without repeats: m_vMarked holds a byte per brick that
 * tells whether it is already listed, so Clear touches only the bricks that were marked. While
 * m_bAll is up, cell and box marks are dropped.
 */
#include "core/platform/rendering/ColorVolumeChanges.h"

#include <glm/common.hpp>

void ColorVolumeChanges::Reset(const glm::uvec3& volumeSize)
{
    m_VolumeSize = volumeSize;
    // Rounds up so that a partly filled brick counts: 20 cells give (20 + 7) / 8 = 3.
    m_BrickCounts = (volumeSize + (kBrickSize - 1u)) / kBrickSize;
    m_vMarked.assign(static_cast<size_t>(m_BrickCounts.x) * m_BrickCounts.y * m_BrickCounts.z, 0u);
    m_vBricks.clear();
    m_bAll = true;
}

void ColorVolumeChanges::MarkBrick(uint32_t uiIndex)
{
    m_vMarked[uiIndex] = 1u;
    m_vBricks.push_back(uiIndex);
}

void ColorVolumeChanges::MarkBox(const glm::uvec3& lower, const glm::uvec3& upper)
{
    const glm::uvec3 end = glm::min(upper, m_VolumeSize);
    if (m_bAll || glm::any(glm::greaterThanEqual(lower, end)))
        return;
    const glm::uvec3 first = lower / kBrickSize;
    const glm::uvec3 last = (end - 1u) / kBrickSize;
    for (uint32_t z = first.z; z <= last.z; ++z)
        for (uint32_t y = first.y; y <= last.y; ++y)
            for (uint32_t x = first.x; x <= last.x; ++x)
                MarkCell(glm::uvec3(x, y, z) * kBrickSize);
}

void ColorVolumeChanges::Clear()
{
    for (const uint32_t brick : m_vBricks)
        m_vMarked[brick] = 0u;
    m_vBricks.clear();
    m_bAll = false;
}

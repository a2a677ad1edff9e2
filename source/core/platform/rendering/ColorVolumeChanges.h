#pragma once
// Which bricks of the colour volume its writers changed since the brick occupancy last took them, so
// that the occupancy is kept by re-reading only those bricks. A writer that rewrites the volume as a
// whole (a resize, a clear, a swap of its copies) marks all of it, and the occupancy is rebuilt.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vector_relational.hpp>

class ColorVolumeChanges
{
public:
    // The bricks' edge in cells (8), which the brick occupancy keeps its flags by.
    static constexpr uint32_t kBrickShift = 3;
    static constexpr uint32_t kBrickSize = 1u << kBrickShift;

    // Takes the volume's size and marks all of it changed.
    void Reset(const glm::uvec3& volumeSize);
    void MarkAll() { m_bAll = true; }
    // Called for every cell a bake or an explosion writes, so it stays inline.
    void MarkCell(const glm::uvec3& cell)
    {
        if (m_bAll || glm::any(glm::greaterThanEqual(cell, m_VolumeSize)))
            return;
        const glm::uvec3 brick = cell >> kBrickShift;
        const uint32_t index = brick.x + m_BrickCounts.x * (brick.y + m_BrickCounts.y * brick.z);
        if (m_vMarked[index] == 0u)
            MarkBrick(index);
    }
    // The cells from lower up to, not including, upper.
    void MarkBox(const glm::uvec3& lower, const glm::uvec3& upper);
    // Forgets the marks once the occupancy has taken them.
    void Clear();

    bool IsEmpty() const { return !m_bAll && m_vBricks.empty(); }
    bool IsAll() const { return m_bAll; }
    const glm::uvec3& GetVolumeSize() const { return m_VolumeSize; }
    // The changed bricks' indices (x fastest), each once, in the order they were marked.
    const std::vector<uint32_t>& GetBricks() const { return m_vBricks; }

private:
    void MarkBrick(uint32_t uiIndex);

    glm::uvec3 m_VolumeSize{0u};
    glm::uvec3 m_BrickCounts{0u};
    bool m_bAll = true;
    std::vector<uint32_t> m_vBricks;
    std::vector<uint8_t> m_vMarked;
};

#pragma once
// Which 8 x 8 x 8 bricks of the colour volume hold any solid cell, and the box of cells those
// bricks span: the coarse level the voxel pass's walks step through, so that empty space costs one
// step a brick instead of one a cell, and space outside the box costs nothing.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class BrickOccupancy
{
public:
    static constexpr uint32_t kBrickSize = 8;
    // The words before the brick flags: the lower corner of the occupied box in cells (x, y, z),
    // its upper corner, and two words of padding.
    static constexpr uint32_t kHeaderWords = 8;

    // Rebuilds every flag from the cells of a volume of the given size; a null volume is empty.
    void Rebuild(const uint32_t* puiCells, const glm::uvec3& volumeSize);

    // Bricks per axis; a partial brick at the far edge of an axis counts as one.
    const glm::uvec3& GetBrickCounts() const { return m_BrickCounts; }
    const glm::uvec3& GetVolumeSize() const { return m_VolumeSize; }
    // The header, then one word a brick, x fastest, nonzero when the brick holds a solid cell. An
    // empty volume's box has both corners at 0.
    const std::vector<uint32_t>& GetWords() const { return m_vWords; }

private:
    void WriteBounds();

    glm::uvec3 m_VolumeSize{0u};
    glm::uvec3 m_BrickCounts{0u};
    std::vector<uint32_t> m_vWords = std::vector<uint32_t>(kHeaderWords, 0u);
};

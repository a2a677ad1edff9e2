#pragma once
// Which 8 x 8 x 8 bricks of the colour volume hold any solid cell, the box of cells inside each
// brick that holds its solid cells, and the box of cells the occupied bricks span: the coarse level
// the voxel pass's walks step through, so that empty space costs one step a brick instead of one a
// cell, the empty part of a brick (above a floor, say) is not walked, and space outside the volume's
// box costs nothing.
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
    static constexpr uint32_t kOccupiedBit = 1u << 31;

    // Rebuilds every flag from the cells of a volume of the given size; a null volume is empty.
    void Rebuild(const uint32_t* puiCells, const glm::uvec3& volumeSize);

    // Bricks per axis; a partial brick at the far edge of an axis counts as one.
    const glm::uvec3& GetBrickCounts() const { return m_BrickCounts; }
    const glm::uvec3& GetVolumeSize() const { return m_VolumeSize; }
    // The header, then one word a brick, x fastest: 0 for an empty brick, else kOccupiedBit with the
    // lowest and highest solid cell inside the brick, three bits an axis (lowest x, y, z from bit 0,
    // highest x, y, z from bit 9). An empty volume's box has both corners at 0.
    const std::vector<uint32_t>& GetWords() const { return m_vWords; }
    // The corners of the box of cells the occupied bricks span, as in the header.
    glm::uvec3 GetOccupiedLower() const { return {m_vWords[0], m_vWords[1], m_vWords[2]}; }
    glm::uvec3 GetOccupiedUpper() const { return {m_vWords[3], m_vWords[4], m_vWords[5]}; }

private:
    static bool HasSolidCell(const uint32_t* puiCells, uint32_t uiCount);
    // Widens a brick's word to take in the solid cells from..to (inclusive) of one row.
    static void Include(uint32_t& uiWord, uint32_t uiFromX, uint32_t uiToX, uint32_t uiY, uint32_t uiZ);
    void WriteBounds();

    glm::uvec3 m_VolumeSize{0u};
    glm::uvec3 m_BrickCounts{0u};
    std::vector<uint32_t> m_vWords = std::vector<uint32_t>(kHeaderWords, 0u);
};

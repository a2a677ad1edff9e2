#pragma once
// Which 8 x 8 x 8 bricks of the colour volume hold any solid cell, the box of cells inside each
// brick that holds its solid cells, which bricks have an occupied one above them in their column,
// and the box of cells the occupied bricks span: the coarse level the voxel pass's walks step
// through, so that empty space costs one step a brick instead of one a cell, the empty part of a
// brick (above a floor, say) is not walked, a rising ray past the last solid cell of a column
// leaves the column in one step, and space outside the volume's box costs nothing. It is kept up
// to date by re-reading only the bricks the volume's writers report.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "core/platform/rendering/ColorVolumeChanges.h"

class BrickOccupancy
{
public:
    static constexpr uint32_t kBrickSize = ColorVolumeChanges::kBrickSize;
    // The words before the brick flags: the lower corner of the occupied box in cells (x, y, z),
    // its upper corner, and two words of padding.
    static constexpr uint32_t kHeaderWords = 8;
    static constexpr uint32_t kOccupiedBit = 1u << 31;
    static constexpr uint32_t kCoveredBit = 1u << 30;

    // Rebuilds every flag from the cells of a volume of the given size; a null volume is empty.
    void Rebuild(const uint32_t* puiCells, const glm::uvec3& volumeSize);
    // Re-reads the bricks the changes name; rebuilds when they mark the whole volume or the size is
    // not the one the flags were built for.
    void Apply(const uint32_t* puiCells, const glm::uvec3& volumeSize, const ColorVolumeChanges& changes);

    // Bricks per axis; a partial brick at the far edge of an axis counts as one.
    const glm::uvec3& GetBrickCounts() const { return m_BrickCounts; }
    const glm::uvec3& GetVolumeSize() const { return m_VolumeSize; }
    // The header, then one word a brick, x fastest: for an occupied brick kOccupiedBit with the
    // lowest and highest solid cell inside the brick, three bits an axis (lowest x, y, z from bit 0,
    // highest x, y, z from bit 9); 0 for an empty one; either with kCoveredBit when an occupied
    // brick lies above it in its column (same x and z). An empty volume's box has both corners at 0.
    const std::vector<uint32_t>& GetWords() const { return m_vWords; }
    // The corners of the box of cells the occupied bricks span, as in the header.
    glm::uvec3 GetOccupiedLower() const { return {m_vWords[0], m_vWords[1], m_vWords[2]}; }
    glm::uvec3 GetOccupiedUpper() const { return {m_vWords[3], m_vWords[4], m_vWords[5]}; }

private:
    // Recomputes the flags of the box of bricks first..last (inclusive) from the cells: the one place
    // a brick's flags are derived, for a rebuild and an update alike.
    void UpdateBricks(const uint32_t* puiCells, const glm::uvec3& firstBrick, const glm::uvec3& lastBrick);
    // Marks the bricks of the columns x firstX..lastX at z that lie below an occupied brick.
    void MarkCoveredBricks(uint32_t uiFirstX, uint32_t uiLastX, uint32_t uiZ);
    // The bits any word of a run has: one branch-free pass.
    static uint32_t CombinedBits(const uint32_t* puiWords, uint32_t uiCount);
    // The first and last word of a run that has any of the mask's bits; false when none has.
    static bool FindSolidSpan(const uint32_t* puiCells, uint32_t uiCount, uint32_t& uiFrom, uint32_t& uiTo,
                              uint32_t uiMask = ~0u);
    // Widens a brick's word to take in the solid cells from..to (inclusive) of one row.
    static void Include(uint32_t& uiWord, uint32_t uiFromX, uint32_t uiToX, uint32_t uiY, uint32_t uiZ);
    void WriteBounds();

    glm::uvec3 m_VolumeSize{0u};
    glm::uvec3 m_BrickCounts{0u};
    std::vector<uint32_t> m_vWords = std::vector<uint32_t>(kHeaderWords, 0u);
};

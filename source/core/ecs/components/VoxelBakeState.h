#pragma once
// What the voxel baker remembers of a renderer's last bake: the colour-volume cells it wrote and the
// transform and grid origin it wrote them for, so that the next render step can tell whether the
// renderer must be baked again and clear exactly those cells.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

struct VoxelBakeState
{
    // Indices into the colour volume; meaningful only while m_bHasCells is set. A renderer read back
    // with its chunk has none and is cleared by its bounds instead.
    std::vector<uint32_t> m_vCells;
    bool m_bHasCells = false;
    glm::vec3 m_vGridOrigin{0.0f};
    glm::vec3 m_vPosition{0.0f};
    glm::vec3 m_vScale{1.0f};
    glm::quat m_qRotation{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bLastActive = false;
    bool m_bBakedIntoGrid = false;
    bool m_bDirty = false;
    // Set while the renderer's scale is refused, so that a model moving at that scale logs its
    // refusal once and not on every rebake.
    bool m_bScaleRefused = false;
};

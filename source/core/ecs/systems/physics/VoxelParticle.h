#pragma once
// One falling voxel: on the pool's active list while it flies, on its free list otherwise.
#include <cstdint>

#include <glm/glm.hpp>

struct VoxelParticle
{
    VoxelParticle* m_pPrevious = nullptr;
    VoxelParticle* m_pNext = nullptr;
    VoxelParticle* m_pNextFree = nullptr;
    glm::vec3 m_vVelocity{0.0f};
    glm::vec3 m_vPosition{0.0f};
    // The grid cell it occupies, whole numbers.
    glm::vec3 m_vCell{0.0f};
    uint32_t m_uiColor = 0;
};

#pragma once
// The world's physics: owns the voxel grid and simulates bodies and colliders each fixed step. Here it
// keeps the grid and chunk dimensions the world builds it with.
#include <cstdint>

#include <glm/glm.hpp>

#include "core/ecs/ComponentSystem.h"

class PhysicsSystem : public ComponentSystem
{
public:
    PhysicsSystem(World* pWorld, const glm::vec3& gridSize, uint32_t uiVoxelSize, uint32_t uiMaxParticles,
                  const glm::uvec3& chunkSize)
        : ComponentSystem(pWorld), m_vGridSize(gridSize), m_uiVoxelSize(uiVoxelSize), m_uiMaxParticles(uiMaxParticles),
          m_vChunkSize(chunkSize)
    {
    }

    bool CanProcess(Component*) override { return false; }
    void OnComponentAdded(Component*) override {}
    void OnComponentRemoved(Component*) override {}

    const glm::vec3& GetGridSize() const { return m_vGridSize; }
    uint32_t GetVoxelSize() const { return m_uiVoxelSize; }
    uint32_t GetMaxParticles() const { return m_uiMaxParticles; }
    const glm::uvec3& GetChunkSize() const { return m_vChunkSize; }

private:
    glm::vec3 m_vGridSize;
    uint32_t m_uiVoxelSize;
    uint32_t m_uiMaxParticles;
    glm::uvec3 m_vChunkSize;
};

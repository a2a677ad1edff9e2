#pragma once
// Turns the voxels a renderer has baked into the world volume into particles of the same colour, each
// flung out within a cone around a direction, in its upper half: the burst of a model breaking apart.
#include <glm/glm.hpp>

#include "core/ecs/systems/physics/particles/ParticleEmitter.h"

class VoxRenderer;

class VoxFrameEmitter final : public ParticleEmitter
{
public:
    // Slots beyond the renderer's baked cells stay this far away, with colour 0.
    static constexpr float kUnusedPosition = -1000000.0f;

    // The forces' lengths bound the speed; a zero force adds no direction of its own.
    VoxFrameEmitter(ParticleSystem* pSystem, VoxRenderer* pRenderer, const glm::vec3& minForce,
                    const glm::vec3& maxForce, const glm::vec3& direction, float fConeAngle);

    void Emit(float dt, ParticleData& data, uint32_t uiFirst, uint32_t uiLast) override;

private:
    void PlaceBakedCells(ParticleData& data, uint32_t uiFirst, uint32_t uiLast) const;
    glm::vec3 DrawVelocity(const glm::quat& yaw);

    VoxRenderer* m_pRenderer;
    glm::vec3 m_vMinForce;
    glm::vec3 m_vMaxForce;
    glm::vec3 m_vDirection;
    float m_fConeAngle;
};

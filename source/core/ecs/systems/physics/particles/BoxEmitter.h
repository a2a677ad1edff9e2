#pragma once
// Sprays particles from random points of a box around the entity, all along its forward axis with
// the system's start speed, lifetime and colour.
#include <glm/glm.hpp>

#include "core/ecs/systems/physics/particles/ParticleEmitter.h"

class BoxEmitter final : public ParticleEmitter
{
public:
    explicit BoxEmitter(ParticleSystem* pSystem) : ParticleEmitter(pSystem) {}

    void Emit(float dt, ParticleData& data, uint32_t uiFirst, uint32_t uiLast) override;

    // Half of the full size given.
    void SetHalfExtents(const glm::vec3& size) { m_vHalfExtents = size * 0.5f; }
    const glm::vec3& GetHalfExtents() const { return m_vHalfExtents; }

private:
    glm::vec3 m_vHalfExtents{10.0f};
};

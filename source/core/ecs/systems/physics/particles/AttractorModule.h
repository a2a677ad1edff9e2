#pragma once
// A constant acceleration (gravity, wind) for the particles that are not resting on the ground layer.
#include <glm/glm.hpp>

#include "core/ecs/systems/physics/particles/ParticleModule.h"

class AttractorModule final : public ParticleModule
{
public:
    AttractorModule(ParticleSystem* pSystem, const glm::vec3& acceleration)
        : ParticleModule(pSystem), m_vAcceleration(acceleration)
    {
    }

    void Update(float dt, ParticleData& data) override;

private:
    glm::vec3 m_vAcceleration;
};

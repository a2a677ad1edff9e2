#include "core/ecs/systems/physics/particles/AttractorModule.h"

#include <cstdint>

#include "core/ecs/systems/physics/particles/ParticleData.h"

void AttractorModule::Update(float dt, ParticleData& data)
{
    for (uint32_t i = 0; i < data.GetAliveCount(); ++i)
    {
        // The last cell's y is 0 once the collision module has seen the particle on the ground.
        if (data.m_vLastCell[i].y > 0.0f)
            data.m_vVelocity[i] += m_vAcceleration * dt;
    }
}

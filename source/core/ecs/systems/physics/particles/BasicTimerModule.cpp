/*
 * Takes the step off particle lifetimes and kills those at zero or below, lowering the loop bound
 * by one per kill.
 */
#include "core/ecs/systems/physics/particles/BasicTimerModule.h"

#include <cstdint>

#include "core/ecs/systems/physics/particles/ParticleData.h"

void BasicTimerModule::Update(float dt, ParticleData& data)
{
    uint32_t uiBound = data.GetAliveCount();
    for (uint32_t j = 0; j < uiBound; ++j)
    {
        data.m_vLifetime[j] -= dt;
        if (data.m_vLifetime[j] > 0.0f)
            continue;
        data.Kill(j);
        --uiBound;
    }
}

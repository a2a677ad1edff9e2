/*
 * Fills the particle slots from uiFirst up to, but not including, uiLast and then activates them.
 * The transform is read once per call, so the whole batch shares one centre and one velocity.
 */
#include "core/ecs/systems/physics/particles/BoxEmitter.h"

#include "core/ecs/Transform.h"
#include "core/ecs/systems/physics/particles/ParticleData.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"

void BoxEmitter::Emit(float, ParticleData& data, uint32_t uiFirst, uint32_t uiLast)
{
    const Transform* pTransform = m_pSystem->GetTransform();
    const glm::vec3 centre = pTransform->GetWorldPosition();
    const glm::vec3 velocity = pTransform->GetForward() * m_pSystem->GetParticleStartSpeed();
    ParticleRandom& random = m_pSystem->GetRandom();
    for (uint32_t i = uiFirst; i < uiLast; ++i)
    {
        // With centre x 50 and half extent 10 the bounds are 40 and 60.
        data.m_vPosition[i] = random.Between(centre - m_vHalfExtents, centre + m_vHalfExtents);
        data.m_vLastCell[i] = data.m_vPosition[i];
        data.m_vLifetime[i] = m_pSystem->GetParticleLifeTime();
        data.m_vVelocity[i] = velocity;
        data.m_vColor[i] = m_pSystem->GetParticleStartColor().ToWord();
    }
    data.Activate(uiFirst, uiLast);
}

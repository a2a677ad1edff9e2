#pragma once
// The physics test world with particle systems on entities of their own, started the way the world
// starts them, and single particles placed by hand for the modules.
#include <functional>

#include "core/ecs/systems/physics/PhysicsTestSupport.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"

class ParticleTest : public PhysicsTest
{
protected:
    // set-up runs on the system before its entity joins the world, as code that builds a prefab does.
    ParticleSystem* AddSystem(const glm::vec3& position, const std::function<void(ParticleSystem&)>& setUp = {})
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        auto* pSystem = pEntity->AddComponent<ParticleSystem>();
        if (setUp)
            setUp(*pSystem);
        m_World.AddEntity(pEntity);
        m_World.PreTick();
        m_World.Tick(kStep);
        return pSystem;
    }

    // A started system with nothing installed.
    ParticleSystem* AddBareSystem()
    {
        return AddSystem(glm::vec3(16.0f, 8.0f, 16.0f), [](ParticleSystem& system) { system.SetCustomSetup(true); });
    }

    // Makes the next slot a living particle.
    static uint32_t Place(ParticleData& data, const glm::vec3& position, const glm::vec3& lastCell,
                          const glm::vec3& velocity, float fLifetime = 5.0f)
    {
        const uint32_t i = data.GetAliveCount();
        data.m_vPosition[i] = position;
        data.m_vLastCell[i] = lastCell;
        data.m_vVelocity[i] = velocity;
        data.m_vLifetime[i] = fLifetime;
        data.Activate(i, i + 1);
        return i;
    }
};

#pragma once
// A world whose physics system the test or benchmark builds itself, without a world file.
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/threading/JobManager.h"

class PhysicsWorld : public World
{
public:
    using World::World;
    PhysicsSystem* Install(PhysicsSystem* pPhysics)
    {
        m_pPhysicsSystem = pPhysics;
        m_vSystems.push_back(pPhysics);
        return pPhysics;
    }
    void CreateJobGroup() { m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup(); }
};

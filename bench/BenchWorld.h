#pragma once
// A world whose physics system a benchmark installs itself, without the systems a world made for
// the program creates.
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"

class BenchWorld : public World
{
public:
    using World::World;
    PhysicsSystem* Install(PhysicsSystem* pPhysics)
    {
        m_pPhysicsSystem = pPhysics;
        m_vSystems.push_back(pPhysics);
        return pPhysics;
    }
};

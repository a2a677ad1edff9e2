#pragma once
// The base of the monsters; spawners create the selected kind through reflection with the world.
// Its behaviour is not built yet.
#include "humanoids/Humanoid.h"

class Monster : public Humanoid
{
public:
    explicit Monster(World* pWorld) : Humanoid(pWorld) {}

    RTTR_ENABLE(Humanoid)
};

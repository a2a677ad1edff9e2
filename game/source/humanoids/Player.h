#pragma once
// A player character. Its behaviour is not built yet.
#include "humanoids/Humanoid.h"

class Player : public Humanoid
{
public:
    explicit Player(World* pWorld) : Humanoid(pWorld) {}

    RTTR_ENABLE(Humanoid)
};

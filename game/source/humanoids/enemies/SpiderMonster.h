#pragma once
// A monster kind. Its behaviour is not built yet.
#include "humanoids/enemies/Monster.h"

class SpiderMonster : public Monster
{
public:
    explicit SpiderMonster(World* pWorld) : Monster(pWorld) {}

    RTTR_ENABLE(Monster)
};

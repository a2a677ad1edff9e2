#pragma once
// A monster kind.
#include "humanoids/enemies/Monster.h"

class SpiderMonster : public Monster
{
public:
    explicit SpiderMonster(World* pWorld) : Monster(pWorld) {}

    RTTR_ENABLE(Monster)
};

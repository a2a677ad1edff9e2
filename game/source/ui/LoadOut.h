#pragma once
// The load-out screen's UI component on the game manager. Its behaviour is not built yet.
#include "core/ecs/Component.h"

class LoadOut : public Component
{
public:
    explicit LoadOut(Entity* pOwner) : Component(pOwner) {}

    RTTR_ENABLE(Component)
};

#pragma once
// A component takes part in drawing, animation and physics only while its own flag, its entity's and
// every ancestor's are set.
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"

inline bool IsComponentActive(const Component* pComponent)
{
    return pComponent->GetEnabled() && pComponent->GetOwner()->IsEnabled(true);
}

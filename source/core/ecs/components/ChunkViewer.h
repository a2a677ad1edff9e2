#pragma once
// Marks an entity as a viewer of the chunk window. It holds no data and does nothing: the window
// follows the world's main camera.
#include "core/ecs/Component.h"

class ChunkViewer : public Component
{
public:
    explicit ChunkViewer(Entity* pOwner) : Component(pOwner) {}

    RTTR_ENABLE(Component)
};

#pragma once
// The world's audio: registers the audio sources, places the listener and pauses the world's sounds
// with the world.
#include "core/ecs/ComponentSystem.h"

class AudioSystem : public ComponentSystem
{
public:
    explicit AudioSystem(World* pWorld) : ComponentSystem(pWorld) {}

    bool CanProcess(Component*) override { return false; }
    void OnComponentAdded(Component*) override {}
    void OnComponentRemoved(Component*) override {}
};

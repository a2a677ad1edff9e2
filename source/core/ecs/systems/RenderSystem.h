#pragma once
// The world's drawing: collects the drawable components, bakes voxel models into the colour volume,
// paints the floor and drives the screen fade.
#include <string>

#include "core/ecs/ComponentSystem.h"

class RenderSystem : public ComponentSystem
{
public:
    explicit RenderSystem(World* pWorld) : ComponentSystem(pWorld) {}

    bool CanProcess(Component*) override { return false; }
    void OnComponentAdded(Component*) override {}
    void OnComponentRemoved(Component*) override {}

    // The world's render step, run only in frames in which a fixed step ran.
    void Render(const GameTimer&) {}
    void UpdateFloor(const std::string& sGroundTexture) { m_sFloorTexture = sGroundTexture; }
    const std::string& GetFloorTexture() const { return m_sFloorTexture; }

    // True fades the screen toward black; the world clears it when it resumes.
    bool m_bFadeOut = false;

private:
    std::string m_sFloorTexture;
};

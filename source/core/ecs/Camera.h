#pragma once
// An entity holding a perspective projection and a view from its own Transform; one camera is its
// world's main camera.
#include "core/ecs/Entity.h"

class Camera : public Entity
{
public:
    explicit Camera(World* pWorld) : Entity(pWorld) {}

    // Only the flag: the world's main-camera pointer is set by World::SetMainCamera.
    bool IsMainCamera() const { return m_bIsMainCamera; }
    void SetIsMainCamera(bool bIsMainCamera) { m_bIsMainCamera = bIsMainCamera; }
    // Set when the view must be rebuilt and handed to the renderer; cleared once that is done.
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool bChanged) { m_bChanged = bChanged; }

    RTTR_ENABLE(Entity)

private:
    bool m_bChanged = false;
    bool m_bIsMainCamera = false;
};

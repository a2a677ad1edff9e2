#pragma once
// The marker that floats in front of the player holding the weapon, along its facing.
#include "core/ecs/Entity.h"

class VoxRenderer;

class AimPrefab : public Entity
{
public:
    static constexpr const char* kModelPath = "Content/Character_Models/Player/Aim.vox";

    explicit AimPrefab(World* pWorld);

    void Start() override;

    VoxRenderer* GetRenderer() const { return m_pRenderer; }

    RTTR_ENABLE(Entity)

private:
    VoxRenderer* m_pRenderer;
};

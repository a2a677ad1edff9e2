#pragma once
// A test entity: a box model that bursts into particles every 5 seconds and stays visible.
#include "core/ecs/Entity.h"

class TestDummy : public Entity
{
public:
    static constexpr const char* kModelPath = "Content/Models/Props/15x15x15.vox";
    static constexpr float kBurstInterval = 5.0f;

    explicit TestDummy(World* pWorld) : Entity(pWorld) {}
    ~TestDummy() override = default;

    void Awake() override;
    void Start() override;
    void Tick(float deltaSeconds) override;

    RTTR_ENABLE(Entity)

private:
    float m_fTimer = 0.0f;
};

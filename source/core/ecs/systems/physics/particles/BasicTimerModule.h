#pragma once
// Counts every living particle's lifetime down and removes the expired ones.
#include "core/ecs/systems/physics/particles/ParticleModule.h"

class BasicTimerModule final : public ParticleModule
{
public:
    using ParticleModule::ParticleModule;

    // A particle moved into a freed slot is not counted down again in the same step.
    void Update(float dt, ParticleData& data) override;
};

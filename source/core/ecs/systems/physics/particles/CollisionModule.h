#pragma once
// Bounces particles off the solid voxels of the world's physics grid and keeps them above the ground
// layer. A particle is tested only when it enters a new cell: the move from its last cell gives the
// face it came through, and the normal part of its velocity into that face is reversed at half its
// speed while the tangential part is halved.
#include "core/ecs/systems/physics/particles/ParticleModule.h"

class CollisionModule final : public ParticleModule
{
public:
    using ParticleModule::ParticleModule;

    void Update(float dt, ParticleData& data) override;
};

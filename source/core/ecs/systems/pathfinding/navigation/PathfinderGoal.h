#pragma once
// Marks a goal of a crowd group: its node gets the goal's potential when the group's fields are
// computed.
#include <glm/glm.hpp>

#include "core/ecs/Component.h"

namespace pathfinding
{
class ContinuumCrowdsGroup;

class PathfinderGoal : public Component
{
public:
    explicit PathfinderGoal(Entity* pOwner) : Component(pOwner) {}
    ~PathfinderGoal() override;

    void Start() override;
    // The owner's world position, each coordinate truncated toward zero.
    glm::ivec3 GetCell() const;

    ContinuumCrowdsGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(ContinuumCrowdsGroup* pGroup) { m_pGroup = pGroup; }
    void DetachGroup() { m_pGroup = nullptr; }

    bool m_bProjectGoalOnGrid = true;
    float m_fPotential = 0.0f;

    RTTR_ENABLE(Component)
    RTTR_REGISTRATION_FRIEND

private:
    ContinuumCrowdsGroup* m_pGroup = nullptr;
};
} // namespace pathfinding

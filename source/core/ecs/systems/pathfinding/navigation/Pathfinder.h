#pragma once
// The agent of a crowd group: every fixed step it reads the group's velocity field at its node, adds
// the group's steering offset, smooths, filters, limits and clamps the result and writes it to its
// entity's body, and keeps the entity at the height of its node. It caches its position, velocity
// and half size for the grid's density pass.
#include <atomic>
#include <cstdint>

#include <glm/glm.hpp>

#include "core/ecs/BehaviorScript.h"

namespace pathfinding
{
class ContinuumCrowdsGroup;
class Node;

class Pathfinder : public BehaviorScript
{
public:
    explicit Pathfinder(Entity* pOwner);
    ~Pathfinder() override;

    void Start() override;
    void PostTick(float deltaSeconds) override;
    void FixedTick(const GameTimer& timer) override;
    // After the physics step: the agent is kept off the sides of its node it cannot walk through.
    void PostFixedTick(const GameTimer& timer) override;
    // One fixed step of dt seconds.
    void Step(float dt);

    virtual glm::vec3 GetPosition() const { return m_CachedPosition; }
    virtual glm::vec3 GetExtents() const { return m_CachedExtents; }
    virtual glm::vec3 GetVelocity() const { return m_CachedVelocity; }

    void UpdateAgentData();

    ContinuumCrowdsGroup* GetGroup() const { return m_pGroup; }
    void SetGroup(ContinuumCrowdsGroup* pGroup) { m_pGroup = pGroup; }
    // The group, ending, detaches its agents.
    void DetachGroup() { m_pGroup = nullptr; }
    glm::vec2 GetSteeringOffset() const { return {m_fSteeringX.load(), m_fSteeringZ.load()}; }
    void SetSteeringOffset(const glm::vec2& offset);
    bool IsOnGrid() const { return m_bOnGrid; }
    const glm::vec3& GetResultVelocity() const { return m_ResultVelocity; }

    bool m_bFindPath = true;
    bool m_bApplyVelocity = true;
    bool m_bFollowHeight = true;
    float m_fMinVelocity = 170.0f;
    float m_fMaxVelocity = 170.0f;
    bool m_bCanMoveDiagonal = true;
    bool m_bCohesion = false;
    bool m_bHoldBodyVelocity = true;

    RTTR_ENABLE(BehaviorScript)
    RTTR_REGISTRATION_FRIEND

private:
    void KeepOffBlockedSide(const Node& node, int32_t iDirection);

    ContinuumCrowdsGroup* m_pGroup = nullptr;
    std::atomic<float> m_fSteeringX{0.0f};
    std::atomic<float> m_fSteeringZ{0.0f};
    glm::vec3 m_CachedPosition{0.0f};
    glm::vec3 m_CachedVelocity{0.0f};
    glm::vec3 m_CachedExtents{0.0f};
    bool m_bOnGrid = false;
    glm::vec3 m_ResultVelocity{0.0f};
    // The node the last fixed step found, by position: the grid may replace its nodes between frames.
    glm::ivec3 m_StepNodePosition{0};
};
} // namespace pathfinding

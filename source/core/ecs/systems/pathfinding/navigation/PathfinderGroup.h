#pragma once
// The base of crowd groups: the members (agents and goals), the grid the group works on, and the id
// its records carry in every node.
#include <atomic>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/Entity.h"
#include "core/ecs/systems/pathfinding/navigation/SeparationAgent.h"

namespace pathfinding
{
class ChunkGrid;
class Node;
class Pathfinder;
class PathfinderGoal;

class PathfinderGroup : public Entity
{
public:
    explicit PathfinderGroup(World* pWorld);
    // Members lose their group reference.
    ~PathfinderGroup() override;

    // Worker: the group's fields over the grid's window.
    virtual void UpdateFields() = 0;
    // Worker: separation and cohesion of one agent among the group's agents.
    virtual void ApplySeparation(SeparationAgent&, const std::vector<SeparationAgent>&) {}
    // The field at an integer world position; outputs stay as set when the column is not found.
    virtual void SampleField(glm::vec2& velocity, float& fHeight, Node*& pNode, const glm::ivec3& position) = 0;
    void SampleField(glm::vec2& velocity, float& fHeight, Node*& pNode, const Pathfinder& agent);
    virtual glm::vec2 SampleVelocity(const glm::ivec3& position) = 0;
    glm::vec2 SampleVelocity(const Pathfinder& agent);
    virtual float SampleHeight(const glm::ivec3& position) = 0;
    float SampleHeight(const Pathfinder& agent);

    void AddAgent(Pathfinder* pAgent) { m_vAgents.push_back(pAgent); }
    void RemoveAgent(Pathfinder* pAgent);
    void AddGoal(PathfinderGoal* pGoal) { m_vGoals.push_back(pGoal); }
    void RemoveGoal(PathfinderGoal* pGoal);

    ChunkGrid* GetGrid() const { return m_pGrid; }
    // The grid, ending, detaches its groups.
    void DetachGrid() { m_pGrid = nullptr; }
    const std::vector<Pathfinder*>& GetAgents() const { return m_vAgents; }
    const std::vector<PathfinderGoal*>& GetGoals() const { return m_vGoals; }
    int32_t GetGroupId() const { return m_iGroupId; }
    float GetPathSmoothing() const { return m_fPathSmoothing; }
    void SetPathSmoothing(float fPathSmoothing) { m_fPathSmoothing = fPathSmoothing; }
    static int32_t PeekNextGroupId() { return s_iNextGroupId.load(); }

    RTTR_ENABLE(Entity)
    RTTR_REGISTRATION_FRIEND

protected:
    ChunkGrid* m_pGrid = nullptr;
    std::vector<PathfinderGoal*> m_vGoals;
    std::vector<Pathfinder*> m_vAgents;
    float m_fPathSmoothing = 1.0f;
    int32_t m_iGroupId;

private:
    static std::atomic<int32_t> s_iNextGroupId;
};
} // namespace pathfinding

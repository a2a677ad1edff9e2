/*
 * Keeps a crowd group's member lists and turns field queries for an agent into queries by integer
 * cell, which the derived group answers. Members are held as plain pointers: they leave the lists
 * in their destructors, and a group that ends first clears their pointers back to it.
 */
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/systems/pathfinding/navigation/Pathfinder.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"
#include "core/serialization/TypedAccess.h"

namespace pathfinding
{
std::atomic<int32_t> PathfinderGroup::s_iNextGroupId{0};

namespace
{
glm::ivec3 TruncatedCell(const glm::vec3& position)
{
    // Drops the fraction toward zero, as the goals do for their cells: -0.5 and 0.5 both give 0.
    return glm::ivec3(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y),
                      static_cast<int32_t>(position.z));
}
} // namespace

// The atomic increment hands each group its own id, counting from 0, even if groups are
// constructed on different threads.
PathfinderGroup::PathfinderGroup(World* pWorld) : Entity(pWorld), m_iGroupId(s_iNextGroupId.fetch_add(1)) {}

PathfinderGroup::~PathfinderGroup()
{
    for (Pathfinder* pAgent : m_vAgents)
        if (pAgent)
            pAgent->DetachGroup();
    for (PathfinderGoal* pGoal : m_vGoals)
        if (pGoal)
            pGoal->DetachGroup();
}

void PathfinderGroup::SampleField(glm::vec2& velocity, float& fHeight, Node*& pNode, const Pathfinder& agent)
{
    // Uses the agent's cached position, not its live transform.
    SampleField(velocity, fHeight, pNode, TruncatedCell(agent.GetPosition()));
}

glm::vec2 PathfinderGroup::SampleVelocity(const Pathfinder& agent)
{
    return SampleVelocity(TruncatedCell(agent.GetPosition()));
}

float PathfinderGroup::SampleHeight(const Pathfinder& agent)
{
    return SampleHeight(TruncatedCell(agent.GetPosition()));
}

void PathfinderGroup::RemoveAgent(Pathfinder* pAgent)
{
    // Removes every entry of the agent and does nothing if it is absent. Agents behind it move
    // down, so an index noted earlier may now name another agent.
    m_vAgents.erase(std::remove(m_vAgents.begin(), m_vAgents.end(), pAgent), m_vAgents.end());
}

void PathfinderGroup::RemoveGoal(PathfinderGoal* pGoal)
{
    m_vGoals.erase(std::remove(m_vGoals.begin(), m_vGoals.end(), pGoal), m_vGoals.end());
}
} // namespace pathfinding

RTTR_REGISTRATION
{
    using namespace rttr;
    using pathfinding::PathfinderGroup;
    registration::class_<PathfinderGroup>("PathfinderGroup")
        .KM_PROPERTY("Path Smoothing", (&PathfinderGroup::GetPathSmoothing, &PathfinderGroup::SetPathSmoothing),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

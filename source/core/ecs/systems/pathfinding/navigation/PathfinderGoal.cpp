/*
 * Enters a goal in its crowd group's list at start, takes it out on destruction and supplies the
 * integer cell of its owner.
 */
#include "core/ecs/systems/pathfinding/navigation/PathfinderGoal.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/pathfinding/navigation/ContinuumCrowdsGroup.h"
#include "core/serialization/TypedAccess.h"

namespace pathfinding
{
// A group that ends first has already cleared the pointer in the goals it holds.
PathfinderGoal::~PathfinderGoal()
{
    if (m_pGroup)
        m_pGroup->RemoveGoal(this);
}

// The group must be set by now, since SetGroup does not add the goal to any list.
void PathfinderGoal::Start()
{
    if (m_pGroup)
        m_pGroup->AddGoal(this);
}

glm::ivec3 PathfinderGoal::GetCell() const
{
    // Needs an owner, which is not tested here. Truncation takes 3.7 to 3 and -3.7 to -3, so
    // everything between -1 and 1 shares coordinate 0.
    const glm::vec3& position = GetOwner()->GetTransform()->GetWorldPosition();
    return glm::ivec3(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y),
                      static_cast<int32_t>(position.z));
}
} // namespace pathfinding

RTTR_REGISTRATION
{
    using namespace rttr;
    using pathfinding::PathfinderGoal;
    registration::class_<PathfinderGoal>("PathfinderGoal")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .property("Pathfinder Group", &PathfinderGoal::GetGroup, &PathfinderGoal::SetGroup)(
            metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Project Goal On Grid", (&PathfinderGoal::m_bProjectGoalOnGrid),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Potential", (&PathfinderGoal::m_fPotential), metadata("RttrAccessModifier", RAM_VISIBLE));
}

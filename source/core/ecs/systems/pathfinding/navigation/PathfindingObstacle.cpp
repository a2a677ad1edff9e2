/*
 * Ties an obstacle to the world's pathfinding grid from start to destruction and expresses
 * impassability as a special discomfort value, with no separate flag to keep in step.
 */
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

#include <limits>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/grid/ChunkGrid.h"
#include "core/serialization/TypedAccess.h"

namespace pathfinding
{
namespace
{
constexpr float kInmovableDiscomfort = std::numeric_limits<float>::max();
}

PathfindingObstacle::~PathfindingObstacle()
{
    // Null if no grid was found at start or the grid has detached itself.
    if (m_pGrid)
        m_pGrid->UnregisterObstacle(this);
}

void PathfindingObstacle::Start()
{
    World* pWorld = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    // The lookup happens once, so the grid must already exist under this name. An entity of
    // another type gives null through the cast, and the obstacle stays unregistered.
    m_pGrid = pWorld ? dynamic_cast<ChunkGrid*>(pWorld->FindEntity("PathfindingGrid")) : nullptr;
    if (m_pGrid)
        m_pGrid->RegisterObstacle(this);
}

bool PathfindingObstacle::IsInmovable() const
{
    // Exact equality works because SetInmovable stores this very constant.
    return m_fDiscomfort == kInmovableDiscomfort;
}

void PathfindingObstacle::SetInmovable(bool bInmovable)
{
    // Clearing sets the default of 1, not the discomfort held before.
    m_fDiscomfort = bInmovable ? kInmovableDiscomfort : 1.0f;
}
} // namespace pathfinding

RTTR_REGISTRATION
{
    using namespace rttr;
    using pathfinding::PathfindingObstacle;
    registration::class_<PathfindingObstacle>("PathfindingObstacle")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Box size", (&PathfindingObstacle::GetBoxSize, &PathfindingObstacle::SetBoxSize),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Discomfort", (&PathfindingObstacle::GetDiscomfort, &PathfindingObstacle::SetDiscomfort),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Is Inmovable", (&PathfindingObstacle::IsInmovable, &PathfindingObstacle::SetInmovable),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}

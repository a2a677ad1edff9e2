#pragma once
// Raises the discomfort of the nodes in a box around its entity; with the largest finite discomfort
// it makes them impassable.
#include <glm/glm.hpp>

#include "core/ecs/Component.h"

namespace pathfinding
{
class ChunkGrid;

class PathfindingObstacle : public Component
{
public:
    explicit PathfindingObstacle(Entity* pOwner) : Component(pOwner) {}
    ~PathfindingObstacle() override;

    void Start() override;

    bool IsInmovable() const;
    void SetInmovable(bool bInmovable);
    const glm::vec3& GetBoxSize() const { return m_BoxSize; }
    void SetBoxSize(const glm::vec3& boxSize) { m_BoxSize = boxSize; }
    float GetDiscomfort() const { return m_fDiscomfort; }
    void SetDiscomfort(float fDiscomfort) { m_fDiscomfort = fDiscomfort; }
    ChunkGrid* GetGrid() const { return m_pGrid; }
    void DetachGrid() { m_pGrid = nullptr; }

    RTTR_ENABLE(Component)

private:
    ChunkGrid* m_pGrid = nullptr;
    // Full size of the box in world units.
    glm::vec3 m_BoxSize{1.0f};
    float m_fDiscomfort = 1.0f;
};
} // namespace pathfinding

#pragma once
// The only concrete collision shape: an axis-aligned box centred on the entity's world position.
#include <glm/glm.hpp>

#include "core/ecs/systems/physics/Collider.h"

class BoxCollider : public Collider
{
public:
    // The largest extent along an axis that a size may have: the voxel grid is never wider, and the
    // voxel collisions take one cell pointer per cell of a box's footprint.
    static constexpr float kMaxSize = 1024.0f;

    explicit BoxCollider(Entity* pOwner) : Collider(pOwner) {}

    // Corners from the owner's current world position.
    glm::vec3 GetMin() const;
    glm::vec3 GetMax() const;

    const glm::vec3& GetBoxSize() const { return m_vSize; }
    // Stores the absolute size. A size with a non-finite component or one beyond kMaxSize is
    // refused with a logged error, and the box keeps its size.
    void SetBoxSize(const glm::vec3& size);
    // Stores the size as given (a model frame's size), refused as above; null is ignored.
    void SetSize(const glm::vec3* pSize);
    const glm::vec3& GetHalfSize() const { return m_vHalfSize; }
    // The inspector's fit button: nothing to read back. True sizes the box to the world bounds of the
    // owner's voxel renderer; without one the box keeps its size.
    bool GetAutoFit() const { return false; }
    void SetAutoFit(bool bFit);

    RTTR_ENABLE(Collider)

private:
    bool IsAcceptedSize(const glm::vec3& size) const;

    glm::vec3 m_vSize{0.0f};
    glm::vec3 m_vHalfSize{0.0f};
};

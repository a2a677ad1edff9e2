#pragma once
// The base of the collision components: the contact events the physics system raises, the layer mask
// of sweeps and rays, and the switches that choose how the entity meets other colliders and voxels.
// Voxel precision is tied to the entity's "Destructible" flag: clearing it makes the entity
// indestructible.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <rttr/registration_friend>

#include "core/Event.h"
#include "core/ecs/Component.h"
#include "core/ecs/systems/physics/Contact.h"
#include "core/ecs/systems/physics/Manifold.h"

struct Voxel;

class Collider : public Component
{
public:
    explicit Collider(Entity* pOwner) : Component(pOwner) {}

    // Takes the grid cell of the owner's position, (-1, -1, -1) outside the grid.
    void Awake() override;

    bool IsVoxelPreciseCollision() const { return m_bVoxelPreciseCollision; }
    void SetVoxelPreciseCollision(bool bVoxelPrecise);
    bool IsTrigger() const { return m_bTrigger; }
    void SetTrigger(bool bTrigger) { m_bTrigger = bTrigger; }
    bool IsIgnoringVoxels() const { return m_bIgnoreVoxels; }
    void SetIgnoreVoxels(bool bIgnore) { m_bIgnoreVoxels = bIgnore; }
    bool IsContinuousVoxelCollision() const { return m_bContinuousVoxelCollision; }
    void SetContinuousVoxelCollision(bool bContinuous) { m_bContinuousVoxelCollision = bContinuous; }
    bool IsContinuousCollision() const { return m_bContinuousCollision; }
    void SetContinuousCollision(bool bContinuous) { m_bContinuousCollision = bContinuous; }
    uint32_t GetLayerMask() const { return m_uiLayerMask; }
    void SetLayerMask(uint32_t uiMask) { m_uiLayerMask = uiMask; }
    const glm::vec3& GetGridCell() const { return m_vGridCell; }
    void SetGridCell(const glm::vec3& cell) { m_vGridCell = cell; }

    void InvokeCollisionEvent(const Event<Collider*, const Manifold&>& event, Collider* pOther,
                              const Manifold& manifold) const
    {
        event.Invoke(pOther, manifold);
    }

    // Contacts in which this collider is collider A; kept by the physics system.
    std::vector<Contact>& GetContacts() { return m_vContacts; }
    const std::vector<Contact>& GetContacts() const { return m_vContacts; }

    Event<Collider*, const Manifold&> m_OnCollisionEnter;
    Event<Collider*, const Manifold&> m_OnCollisionStay;
    Event<Collider*, const Manifold&> m_OnCollisionExit;
    // Called before the entity's voxel hook; a delegate that sets the flag takes the hit over.
    Event<Voxel**, uint32_t, bool&> m_OnVoxelHit;

    RTTR_ENABLE(Component)
    RTTR_REGISTRATION_FRIEND

protected:
    // Sweeps consider colliders sharing a bit with their own mask; rays ignore a mask of 0.
    uint32_t m_uiLayerMask = 2;
    bool m_bTrigger = false;
    bool m_bContinuousVoxelCollision = false;
    glm::vec3 m_vGridCell{0.0f};
    bool m_bIgnoreVoxels = false;
    bool m_bContinuousCollision = false;
    bool m_bVoxelPreciseCollision = false;
    std::vector<Contact> m_vContacts;
};

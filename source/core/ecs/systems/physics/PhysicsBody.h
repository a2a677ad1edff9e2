#pragma once
// Gives an entity motion: velocity, accumulated force, mass, gravity, the number of voxel layers it
// may climb and whether it stands on something. Needs a BoxCollider on its entity.
#include <cstdint>

#include <glm/glm.hpp>
#include <rttr/registration_friend>

#include "core/ecs/Component.h"

class BoxCollider;

class PhysicsBody : public Component
{
public:
    explicit PhysicsBody(Entity* pOwner);

    // Both cache the owner's box collider.
    void Awake() override { OnEnabled(); }
    void OnEnabled() override;
    void OnDisabled() override { m_pCollider = nullptr; }

    BoxCollider* GetCollider() const { return m_pCollider; }
    // The physics system forgets a collider that leaves the world.
    void ForgetCollider() { m_pCollider = nullptr; }

    const glm::vec3& GetVelocity() const { return m_vVelocity; }
    void SetVelocity(const glm::vec3& velocity) { m_vVelocity = velocity; }
    const glm::vec3& GetForce() const { return m_vForce; }
    void SetForce(const glm::vec3& force) { m_vForce = force; }
    void AddForce(const glm::vec3& force) { m_vForce += force; }
    void AddImpulse(const glm::vec3& impulse) { m_vVelocity += impulse * m_fInverseMass; }
    float GetMass() const { return m_fMass; }
    // Ignores masses that are not positive.
    void SetMass(float fMass);
    float GetInverseMass() const { return m_fInverseMass; }
    // 0 makes the body immovable.
    void SetInverseMass(float fInverseMass) { m_fInverseMass = fInverseMass; }
    uint32_t GetStepHeight() const { return m_uiStepHeight; }
    void SetStepHeight(uint32_t uiStepHeight) { m_uiStepHeight = uiStepHeight; }
    bool IsGrounded() const { return m_bGrounded; }
    void SetGrounded(bool bGrounded) { m_bGrounded = bGrounded; }
    bool IsGravityEnabled() const { return m_bGravityEnabled; }
    void SetGravityEnabled(bool bEnabled) { m_bGravityEnabled = bEnabled; }

    RTTR_ENABLE(Component)
    RTTR_REGISTRATION_FRIEND

private:
    BoxCollider* m_pCollider = nullptr;
    glm::vec3 m_vVelocity{0.0f};
    glm::vec3 m_vForce{0.0f};
    float m_fMass = 1.0f;
    float m_fInverseMass = 1.0f;
    // Voxel layers the body may climb; 0 switches step-up and voxel grounding off.
    uint32_t m_uiStepHeight = 0;
    // Gravity is not applied while set.
    bool m_bGrounded = false;
    bool m_bGravityEnabled = true;
};

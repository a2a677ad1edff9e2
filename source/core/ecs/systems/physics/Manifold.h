#pragma once
// The contact between two colliders found in one fixed step, handed to the collision hooks.
#include <glm/glm.hpp>

class Collider;
class PhysicsBody;

struct Manifold
{
    // For an overlap: the axis direction in which collider A leaves collider B; for a swept hit: A's
    // direction of motion.
    glm::vec3 m_vNormal{0.0f};
    // For an overlap: the depth along the normal; for a swept hit: the distance A may still travel.
    float m_fPenetration = 0.0f;
    PhysicsBody* m_pBodyA = nullptr;
    PhysicsBody* m_pBodyB = nullptr;
    // Collider A's entity receives the callbacks.
    Collider* m_pColliderA = nullptr;
    Collider* m_pColliderB = nullptr;
    // Only a contact between two non-triggers is resolved physically.
    bool m_bResolve = false;
};

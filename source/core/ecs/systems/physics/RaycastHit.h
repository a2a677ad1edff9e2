#pragma once
// The result of a ray cast: the entity whose box was hit, that box, and where.
#include <glm/glm.hpp>

class BoxCollider;
class Entity;

struct RaycastHit
{
    Entity* m_pEntity = nullptr;
    BoxCollider* m_pCollider = nullptr;
    glm::vec3 m_vPoint{0.0f};
};

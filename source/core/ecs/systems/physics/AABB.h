#pragma once
// An axis-aligned box as its minimum and maximum corners, and the overlap test of the physics step.
#include <glm/glm.hpp>

struct Manifold;

struct AABB
{
    glm::vec3 m_vMin{0.0f};
    glm::vec3 m_vMax{0.0f};

    // Strict overlap: touching boxes do not intersect. On overlap the manifold's normal is the axis
    // along which a leaves b by the least distance (x wins ties with y and z, y wins ties with z) and
    // its penetration that distance.
    static bool Intersects(const AABB& a, const AABB& b, Manifold& manifold);
};

/*
 * Tests two boxes for overlap and finds the shortest push along one axis that parts them.
 */
#include "core/ecs/systems/physics/AABB.h"

#include <cmath>

#include "core/ecs/systems/physics/Manifold.h"

bool AABB::Intersects(const AABB& a, const AABB& b, Manifold& manifold)
{
    manifold.m_vNormal = glm::vec3(0.0f);
    manifold.m_fPenetration = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (b.m_vMin[axis] >= a.m_vMax[axis] || a.m_vMin[axis] >= b.m_vMax[axis])
            return false;
    }
    glm::vec3 displacement;
    for (int axis = 0; axis < 3; ++axis)
    {
        // The signed way a must move to leave b: a from 0 to 10 and b from 8 to 20 give 8 - 10 =
        // -2, so the normal is -1 and the penetration 2.
        displacement[axis] = b.m_vMin[axis] <= a.m_vMin[axis] ? b.m_vMax[axis] - a.m_vMin[axis]
                                                              : b.m_vMin[axis] - a.m_vMax[axis];
    }
    const glm::vec3 depth = glm::abs(displacement);
    int axis = 1;
    if (depth.x <= depth.y && depth.x <= depth.z)
        axis = 0;
    else if (depth.y > depth.z)
        axis = 2;
    manifold.m_vNormal[axis] = displacement[axis] < 0.0f ? -1.0f : 1.0f;
    manifold.m_fPenetration = depth[axis];
    return true;
}

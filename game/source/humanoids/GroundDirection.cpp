#include "humanoids/GroundDirection.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace
{
// Shorter horizontal parts are rounding left over from turning a vector straight up or down, such as
// forward input under a camera looking straight down: they carry no direction.
constexpr float kMinGroundLength = 1e-4f;
} // namespace

bool ToGroundDirection(glm::vec3 vector, glm::vec3& outDirection)
{
    vector.y = 0.0f;
    const float fLength = glm::length(vector);
    if (!(fLength >= kMinGroundLength) || !std::isfinite(fLength))
        return false;
    outDirection = vector / fLength;
    return true;
}

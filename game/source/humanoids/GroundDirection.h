#pragma once
// Directions on the ground plane, which characters move, dash and face along.
#include <glm/vec3.hpp>

// Normalised on the ground plane; false, leaving the output alone, when the vector has no horizontal
// part to normalise.
bool ToGroundDirection(glm::vec3 vector, glm::vec3& outDirection);

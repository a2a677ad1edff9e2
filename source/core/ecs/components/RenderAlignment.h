#pragma once
// The nine anchors sprites and text place themselves with: x 0 left to 1 right, y 0 top to 1 bottom.
#include <cstdint>

#include <glm/vec2.hpp>

enum RenderAlignment : uint32_t
{
    RA_CENTERED = 0,
    RA_TOP_LEFT = 1,
    RA_TOP_CENTER = 2,
    RA_TOP_RIGHT = 3,
    RA_RIGHT_CENTER = 4,
    RA_LEFT_CENTER = 5,
    RA_BOTTOM_LEFT = 6,
    RA_BOTTOM_CENTER = 7,
    RA_BOTTOM_RIGHT = 8,
};

// Any value outside the enumeration gives the centre.
glm::vec2 GetAlignmentAnchor(uint32_t uiAlignment);

/*
 * Turns an alignment number into an anchor point in the unit square and registers the alignment
 * names for reflection.
 */
#include "core/ecs/components/RenderAlignment.h"

#include <rttr/registration>

glm::vec2 GetAlignmentAnchor(uint32_t uiAlignment)
{
    // Indexed by the alignment's number, so the row order must match the enumeration's values: 3
    // gives (1, 0).
    static constexpr float kAnchors[9][2] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.5f},
                                             {0.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
    // Numbers past the table, such as 12, fall back to the centre, the same point as row 0.
    if (uiAlignment >= 9)
        return {0.5f, 0.5f};
    return {kAnchors[uiAlignment][0], kAnchors[uiAlignment][1]};
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<RenderAlignment>("RenderAlignment")(
        value("Centered", RA_CENTERED), value("Top Left", RA_TOP_LEFT), value("Top Center", RA_TOP_CENTER),
        value("Top Right", RA_TOP_RIGHT), value("Right Center", RA_RIGHT_CENTER), value("Left Center", RA_LEFT_CENTER),
        value("Bottom Left", RA_BOTTOM_LEFT), value("Bottom Center", RA_BOTTOM_CENTER),
        value("Bottom Right", RA_BOTTOM_RIGHT));
}

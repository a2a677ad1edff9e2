#pragma once
// The axis a slider runs along; registered for reflection as "Orientation".
#include <cstdint>

enum EOrientation : int32_t
{
    EO_HORIZONTAL = 0,
    EO_VERTICAL = 1,
};

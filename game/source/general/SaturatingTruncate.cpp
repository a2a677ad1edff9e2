#include "general/SaturatingTruncate.h"

#include <cmath>
#include <limits>

int32_t SaturatingTruncate(float fValue, int32_t iFallback)
{
    if (std::isnan(fValue))
        return iFallback;
    // 2^31 is exact in float; every float below it truncates to a representable integer.
    constexpr float kUpperBound = 2147483648.0f;
    if (fValue >= kUpperBound)
        return std::numeric_limits<int32_t>::max();
    if (fValue <= -kUpperBound)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(fValue);
}

/*
 * Compares a combo count with three thresholds and lists the levels that match, lowest first.
 */
#include "general/managers/ComboLevels.h"

namespace
{
// In floating point, so that products of large counts and thresholds cannot overflow.
bool StrictlyBetween(int32_t iValue, int32_t iBound1, int32_t iBound2)
{
    const float fValue = static_cast<float>(iValue);
    // Negative only when the differences have opposite signs, so the bounds may come in either
    // order: 3 between 2 and 4 gives 1 * -1.
    return (fValue - static_cast<float>(iBound1)) * (fValue - static_cast<float>(iBound2)) < 0.0f;
}
} // namespace

std::vector<ComboLevel> SelectComboLevels(int32_t iCount, int32_t iThreshold1, int32_t iThreshold2,
                                          int32_t iThreshold3)
{
    std::vector<ComboLevel> vLevels;
    // Zero equals a bound, so the strict test alone would reject it.
    if (iCount == 0 || StrictlyBetween(iCount, 0, iThreshold1))
        vLevels.push_back({iThreshold1, 0});
    if (StrictlyBetween(iCount, iThreshold1, iThreshold2))
        vLevels.push_back({iThreshold2, 1});
    if (StrictlyBetween(iCount, iThreshold2, iThreshold3))
        vLevels.push_back({iThreshold3, 2});
    if (iCount > iThreshold3)
        vLevels.push_back({iThreshold3, 3});
    return vLevels;
}

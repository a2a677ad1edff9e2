#pragma once
// Float to integer conversion for values read from files and game code: truncated toward zero and held
// inside the 32-bit range, so that no value reaches a conversion whose result is undefined.
#include <cstdint>

// A value that is not a number gives the fallback.
int32_t SaturatingTruncate(float fValue, int32_t iFallback);

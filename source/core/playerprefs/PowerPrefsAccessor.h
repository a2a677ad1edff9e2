#pragma once
// The common base of the concrete accessors.
#include "core/playerprefs/PrefAccessor.h"

template <typename T>
class PowerPrefsAccessor : public PrefAccessor<T>
{
};

#pragma once
// Booleans stored as int pairs holding 0 or 1.
#include "core/playerprefs/PowerPrefsAccessor.h"

class BoolPrefAccessor : public PowerPrefsAccessor<bool>
{
public:
    // True only when the stored integer is 1; the default for a key of another type.
    bool Get(const std::string& key, const bool& defaultValue) override;
    // A pair of another type on the key is left unchanged.
    void Set(const std::string& key, const bool& value) override;

    static BoolPrefAccessor s_Instance;
};

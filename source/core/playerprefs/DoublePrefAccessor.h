#pragma once
// Doubles stored as string pairs printed with six digits after the point.
#include "core/playerprefs/PowerPrefsAccessor.h"

class DoublePrefAccessor : public PowerPrefsAccessor<double>
{
public:
    // The default when the stored text is no number.
    double Get(const std::string& key, const double& defaultValue) override;
    void Set(const std::string& key, const double& value) override;

    static std::string ToText(double value);
    static DoublePrefAccessor s_Instance;
};

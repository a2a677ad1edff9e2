#pragma once
// Dates stored as string pairs holding the seconds since 1970-01-01 in decimal.
#include "core/playerprefs/DateTime.h"
#include "core/playerprefs/PowerPrefsAccessor.h"

class DateTimePrefAccessor : public PowerPrefsAccessor<DateTime>
{
public:
    // Stored seconds other than 0 give a DateTime of those seconds with its calendar fields 0; 0 gives
    // the current time broken down in UTC. The default when the stored text is no number.
    DateTime Get(const std::string& key, const DateTime& defaultValue) override;
    void Set(const std::string& key, const DateTime& value) override;

    static DateTime Now();
    static DateTimePrefAccessor s_Instance;
};

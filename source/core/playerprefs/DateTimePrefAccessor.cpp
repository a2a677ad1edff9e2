/*
 * Stores a date as the decimal text of its seconds and rebuilds a DateTime from that text. Only
 * the seconds make the round trip.
 */
#include "core/playerprefs/DateTimePrefAccessor.h"

#include <charconv>
#include <ctime>

#include "core/playerprefs/PlayerPrefs.h"

DateTimePrefAccessor DateTimePrefAccessor::s_Instance;

DateTime DateTimePrefAccessor::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    DateTime dateTime;
    dateTime.m_iSecond = utc.tm_sec;
    dateTime.m_iMinute = utc.tm_min;
    dateTime.m_iHour = utc.tm_hour;
    dateTime.m_iDayOfMonth = utc.tm_mday;
    dateTime.m_iMonth = utc.tm_mon;
    dateTime.m_iYearsSince1900 = utc.tm_year;
    dateTime.m_iWeekDay = utc.tm_wday;
    dateTime.m_iYearDay = utc.tm_yday;
    dateTime.m_iDaylightSaving = utc.tm_isdst;
    dateTime.m_iTime = static_cast<int64_t>(now);
    return dateTime;
}

DateTime DateTimePrefAccessor::Get(const std::string& key, const DateTime& defaultValue)
{
    // The default's seconds stand in for a missing key and take the same path as stored text: a
    // default with m_iTime 0 comes back as the current time, and another one without its calendar
    // fields.
    const std::string text = PlayerPrefs::GetString(key, std::to_string(defaultValue.m_iTime));
    int64_t seconds = 0;
    const auto [pEnd, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text must be one number: "12x" stops before the x and gives the default, as does a
    // value beyond int64_t.
    if (error != std::errc() || pEnd != text.data() + text.size())
        return defaultValue;
    if (seconds == 0)
        return Now();
    DateTime dateTime;
    dateTime.m_iTime = seconds;
    return dateTime;
}

void DateTimePrefAccessor::Set(const std::string& key, const DateTime& value)
{
    PlayerPrefs::SetString(key, std::to_string(value.m_iTime));
}

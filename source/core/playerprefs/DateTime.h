#pragma once
// A point in time: the C library's broken-down calendar fields and the seconds since 1970-01-01.
#include <cstdint>

struct DateTime
{
    int32_t m_iSecond = 0;
    int32_t m_iMinute = 0;
    int32_t m_iHour = 0;
    int32_t m_iDayOfMonth = 0;
    int32_t m_iMonth = 0;
    int32_t m_iYearsSince1900 = 0;
    int32_t m_iWeekDay = 0;
    int32_t m_iYearDay = 0;
    int32_t m_iDaylightSaving = 0;
    int64_t m_iTime = 0;
};

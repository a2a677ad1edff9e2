#pragma once
#include <cstdint>
#include <string>

// The four named levels; any other value is stored unchanged and shown as "UNKNOWN".
using LogLevel = int32_t;
constexpr LogLevel kLogMessage = 0;
constexpr LogLevel kLogWarning = 1;
constexpr LogLevel kLogError = 2;
constexpr LogLevel kLogCrash = 3;

struct LogEvent
{
    uint8_t m_uiHour = 0;
    uint8_t m_uiMinute = 0;
    uint8_t m_uiSecond = 0;
    LogLevel m_Level = kLogMessage;
    std::string m_sCategory;
    std::string m_sMessage;
};

// "MESSAGE", "WARNING", "ERROR", "CRASH"; "UNKNOWN" for other levels.
const char* GetLogLevelName(LogLevel level);

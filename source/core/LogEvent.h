#pragma once
#include <cstdint>
#include <string>

// 0 message, 1 warning, 2 error, 3 crash; other values are stored unchanged.
using LogLevel = int32_t;

struct LogEvent
{
    uint8_t m_uiHour = 0;
    uint8_t m_uiMinute = 0;
    uint8_t m_uiSecond = 0;
    LogLevel m_Level = 0;
    std::string m_sCategory;
    std::string m_sMessage;
};

// "MESSAGE", "WARNING", "ERROR", "CRASH"; "UNKNOWN" for other levels.
const char* GetLogLevelName(LogLevel level);

#pragma once
// Assertions are compiled into every build. A failed assertion reports where and why on the debugger
// output and the program goes on: the code after it takes its fallback where one exists.
#include <string_view>

namespace km
{
void ReportAssertionFailure(std::string_view expression, std::string_view message, std::string_view file, int line);
}

#define KM_ASSERT(condition, message)                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(condition))                                                                                              \
            ::km::ReportAssertionFailure(#condition, (message), __FILE__, __LINE__);                                  \
    } while (false)

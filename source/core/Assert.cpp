/*
 * Joins the parts of a failed assertion into one line, such as "Assertion failed: x > 0 (message)
 * at file.cpp:12", for the debugger output.
 */
#include "core/Assert.h"

#include <string>

#include "standins/win32/Debug.h"

namespace km
{
void ReportAssertionFailure(std::string_view expression, std::string_view message, std::string_view file, int line)
{
    std::string text = "Assertion failed: ";
    text.append(expression).append(" (").append(message).append(") at ").append(file).append(":");
    text.append(std::to_string(line)).append("\n");
    win32::OutputDebugString(text);
}
} // namespace km

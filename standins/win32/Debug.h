#pragma once
// Debugger output and the debug break.
#include <string_view>

namespace win32
{
// Diagnostics meant for an attached debugger go to standard error here.
void OutputDebugString(std::string_view text);

// Stops at the debugger when one is attached; without one the program cannot go on and aborts.
[[noreturn]] void DebugBreak();
} // namespace win32

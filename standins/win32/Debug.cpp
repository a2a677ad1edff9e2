#include "standins/win32/Debug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace win32
{
namespace
{
bool IsDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("TracerPid:", 0) == 0)
            return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
    }
    return false;
}
} // namespace

void OutputDebugString(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void DebugBreak()
{
    if (IsDebuggerPresent())
        std::raise(SIGTRAP);
    OutputDebugString("Debug break without a debugger: the program stops.\n");
    std::abort();
}
} // namespace win32

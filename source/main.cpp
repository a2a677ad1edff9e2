// The program's entry point: builds the game's application, runs it and returns 0. The command line
// is not read.
#include <csignal>

#include "KestamorApp.h"

namespace
{
Application* g_pRunningApplication = nullptr;

// An interrupt from the terminal ends the program through its normal shutdown.
void RequestQuitOnSignal(int) { g_pRunningApplication->RequestQuit(); }
} // namespace

int main()
{
    KestamorApp application;
    g_pRunningApplication = &application;
    std::signal(SIGINT, RequestQuitOnSignal);
    std::signal(SIGTERM, RequestQuitOnSignal);
    application.Run();
    g_pRunningApplication = nullptr;
    return 0;
}

#pragma once
// Turns the windowing system's pending events into window messages at the end of the thread's queue.
namespace win32
{
void PumpDesktopEvents();
}

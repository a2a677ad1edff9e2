#pragma once
// Window classes, windows and their placement, the cursor, monitors and painting.
//
// A window is a record kept here. With a display it is mirrored by a desktop window of the windowing
// system; headless (no display, or chosen by a test) it is the record alone, whose position, size,
// style and show state still answer every query, so that window code runs the same without a screen.
// The window manager draws its frame outside the client area, so a window's outer rectangle and its
// client area coincide here and AdjustWindowRect leaves a rectangle as it is.
#include <string>

#include "standins/win32/WindowTypes.h"

struct SDL_Window;

namespace win32
{
enum class WindowBackend
{
    Desktop,  // a desktop window when the display can be opened, else headless
    Headless, // records only
};
// Applies to windows created afterwards.
void SetWindowBackend(WindowBackend backend);

HINSTANCE GetModuleHandle(const char* moduleName);
// The program carries no icon resources: null, and the class goes without an icon.
HICON LoadIcon(HINSTANCE instance, uintptr_t resourceId);
HCURSOR LoadCursor(HINSTANCE instance, SystemCursor cursor);
// Null hides the cursor. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);

// False when a class of that name is registered already or the record is incomplete.
bool RegisterClassEx(const WNDCLASSEX& windowClass);
bool UnregisterClass(const char* className, HINSTANCE instance);
HWND CreateWindowEx(uint32_t extendedStyle, const char* className, const char* windowName, uint32_t style, int32_t x,
                    int32_t y, int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* createParameter);
// Sends WM_DESTROY to the procedure, then frees the record.
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

bool AdjustWindowRect(RECT& rect, uint32_t style, bool hasMenu);
bool ShowWindow(HWND hwnd, int32_t showCommand);
LONG_PTR SetWindowLongPtr(HWND hwnd, int32_t index, LONG_PTR value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int32_t index);
bool SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags);
bool GetClientRect(HWND hwnd, RECT& outRect);
bool GetWindowRect(HWND hwnd, RECT& outRect);
bool SetWindowText(HWND hwnd, const char* text);
std::string GetWindowText(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool IsTopMost(HWND hwnd);

HWND GetDesktopWindow();
HWND GetForegroundWindow();
HMONITOR MonitorFromWindow(HWND hwnd, UINT flags);
bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& outInfo);

bool GetCursorPos(POINT& outPoint);
bool SetCursorPos(int32_t x, int32_t y);
bool ScreenToClient(HWND hwnd, POINT& point);
bool ClientToScreen(HWND hwnd, POINT& point);

void BeginPaint(HWND hwnd, PAINTSTRUCT& outPaint);
void EndPaint(HWND hwnd, const PAINTSTRUCT& paint);

// What a window procedure returns for a message it leaves to the system: 0 for every message here.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The desktop window behind a record, for the graphics layer's swap chain; null when headless.
SDL_Window* GetDesktopWindowOf(HWND hwnd);

// While a window's input is scripted, the desktop's focus changes are not passed on to it: on a shared
// display they come from other programs' windows, and the release of every key that a change of focus
// means would undo the keys the script holds. Does nothing for a window that is gone.
void SetInputScripted(HWND hwnd, bool bScripted);
} // namespace win32

#pragma once
// Handles, records and constants of the window layer.
//
// Index of this file:
// - Scalar and handle types
// - Records (rectangle, point, message, size limits, paint, monitor, window class)
// - Class styles, window styles, show commands, placement flags, window-data slots
#include <cstdint>

namespace win32
{
//-----------------------------------------------------------------------------
// Scalar and handle types
//-----------------------------------------------------------------------------
using UINT = uint32_t;
using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;
using LONG_PTR = int64_t;

struct WindowRecord;
using HWND = WindowRecord*;
// Instances, icons, cursors, brushes and monitors are only ever compared and passed back, never
// dereferenced, so opaque integers stand for them.
using HINSTANCE = uintptr_t;
using HICON = uintptr_t;
using HCURSOR = uintptr_t;
using HBRUSH = uintptr_t;
using HMONITOR = uintptr_t;
using HMENU = uintptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

//-----------------------------------------------------------------------------
// Records
//-----------------------------------------------------------------------------
struct RECT
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct POINT
{
    int32_t x = 0;
    int32_t y = 0;
};

struct MSG
{
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Filled by the window procedure in answer to WM_GETMINMAXINFO; sizes are outer sizes.
struct MINMAXINFO
{
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct PAINTSTRUCT
{
    RECT rcPaint;
};

struct MONITORINFO
{
    RECT rcMonitor;
    RECT rcWork;
};

struct WNDCLASSEX
{
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int32_t cbClsExtra = 0;
    int32_t cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
    HICON hIconSm = 0;
};

//-----------------------------------------------------------------------------
// Constants
//-----------------------------------------------------------------------------
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_OWNDC = 0x0020;

inline constexpr uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

inline constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000);

inline constexpr int32_t SW_HIDE = 0;
inline constexpr int32_t SW_SHOWNORMAL = 1;
inline constexpr int32_t SW_SHOWMINIMIZED = 2;
inline constexpr int32_t SW_SHOWMAXIMIZED = 3;
inline constexpr int32_t SW_MAXIMIZE = 3;
inline constexpr int32_t SW_SHOW = 5;
inline constexpr int32_t SW_RESTORE = 9;

inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;

// The z-order bands a placement can move a window into.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));

inline constexpr int32_t GWL_STYLE = -16;
inline constexpr int32_t GWLP_USERDATA = -21;

inline constexpr UINT MONITOR_DEFAULTTONEAREST = 2;

inline constexpr int32_t COLOR_WINDOW = 5;

// Names of the system cursors LoadCursor knows.
enum SystemCursor : uintptr_t
{
    IDC_ARROW = 32512,
    IDC_IBEAM = 32513,
    IDC_WAIT = 32514,
    IDC_CROSS = 32515,
    IDC_SIZENWSE = 32642,
    IDC_SIZENESW = 32643,
    IDC_SIZEWE = 32644,
    IDC_SIZENS = 32645,
    IDC_SIZEALL = 32646,
    IDC_NO = 32648,
    IDC_HAND = 32649,
};
} // namespace win32

#pragma once
// Window messages and the thread's message queue.
//
// The queue is filled from two sources: messages posted by the program (and by the scripted input
// device of the tests), and the events of the desktop's windowing system, which PeekMessage turns
// into messages of the windows they belong to before it looks at the queue. A resize of a window by
// the windowing system arrives as WM_ENTERSIZEMOVE, WM_SIZE and WM_EXITSIZEMOVE, in that order.
#include "standins/win32/WindowTypes.h"

namespace win32
{
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_INPUT = 0x00FF;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;

// WM_SIZE kinds (wParam).
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_POWERBROADCAST events (wParam).
inline constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
inline constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;

// WM_MENUCHAR answer, in the high word of the result.
inline constexpr LRESULT MNC_CLOSE = 1;

// Mouse-message key flags (low word of wParam) and extra-button names (high word).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr WPARAM MK_XBUTTON1 = 0x0020;
inline constexpr WPARAM MK_XBUTTON2 = 0x0040;
inline constexpr uint16_t XBUTTON1 = 0x0001;
inline constexpr uint16_t XBUTTON2 = 0x0002;
inline constexpr int32_t WHEEL_DELTA = 120;

// Key-message lParam bits.
inline constexpr LPARAM KF_EXTENDED_BIT = LPARAM{1} << 24;
inline constexpr LPARAM KF_ALTDOWN_BIT = LPARAM{1} << 29;
inline constexpr LPARAM KF_REPEAT_BIT = LPARAM{1} << 30;
inline constexpr LPARAM KF_UP_BIT = LPARAM{1} << 31;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

constexpr uint16_t LOWORD(uint64_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HIWORD(uint64_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }
constexpr int16_t GET_X_LPARAM(LPARAM value) { return static_cast<int16_t>(value & 0xFFFF); }
constexpr int16_t GET_Y_LPARAM(LPARAM value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
constexpr int16_t GET_WHEEL_DELTA_WPARAM(WPARAM value) { return static_cast<int16_t>(HIWORD(value)); }
constexpr uint16_t GET_XBUTTON_WPARAM(WPARAM value) { return HIWORD(value); }
constexpr LPARAM MAKELPARAM(int32_t low, int32_t high)
{
    return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFFu) | ((static_cast<uint32_t>(high) & 0xFFFFu) << 16));
}
constexpr WPARAM MAKEWPARAM(uint32_t low, uint32_t high) { return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16); }

// Takes the next message for the thread (any window when hwnd is null). The desktop's pending events
// are turned into messages first. False when there is none.
bool PeekMessage(MSG& outMessage, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Keyboard messages with a character behind them get their WM_CHAR when the windowing system delivers
// text; key messages alone produce none here, so this only keeps the call sites' shape.
bool TranslateMessage(const MSG& message);
// Calls the procedure of the message's window; a message without a window goes nowhere.
LRESULT DispatchMessage(const MSG& message);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int32_t exitCode);
// Drops every queued message (tests start from an empty queue).
void ClearMessageQueue();

// The thread's key state as of the last keyboard message taken from the queue: the high bit
// (a negative result) while the key is down. Generic Shift, Ctrl and Alt follow either side.
int16_t GetKeyState(int32_t virtualKey);
} // namespace win32

/*
 * Keeps a list of window records in one shared state, answers the window calls from it and mirrors
 * changes into SDL windows where a record has one. A class must be registered before a window is
 * created from it, because creation copies the procedure out of the class. A handle is the address
 * of its record, and the public calls look it up in the list before they touch the record.
 * Placement flows from the calls to SDL, and back into the record through RefreshFromDesktop. SDL
 * video starts with the first attempt at a desktop window and stops once destroying a window
 * leaves none.
 */
#include "standins/win32/Window.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "standins/win32/Messages.h"
#include "standins/win32/WindowRecord.h"

namespace win32
{
namespace
{
constexpr int32_t kDefaultX = 64;
constexpr int32_t kDefaultY = 64;
constexpr int32_t kHeadlessDesktopWidth = 1920;
constexpr int32_t kHeadlessDesktopHeight = 1080;
constexpr HINSTANCE kModuleInstance = 0x400000;
// Anything but a window record: the desktop is only ever asked for its rectangle.
WindowRecord g_DesktopRecord;

struct WindowState
{
    WindowBackend m_Backend = WindowBackend::Desktop;
    std::map<std::string, WNDCLASSEX> m_Classes;
    // Held by pointer so that a record keeps its address, which is the handle, while the vector
    // grows or shrinks.
    std::vector<std::unique_ptr<WindowRecord>> m_vWindows;
    bool m_bVideoStarted = false;
    // Not owned; DestroyWindow clears it when its window goes.
    HWND m_pForeground = nullptr;
    // The last position recorded here; GetCursorPos returns it without asking SDL.
    POINT m_CursorScreen;
    HCURSOR m_CurrentCursor = IDC_ARROW;
    // SDL cursors made on first use, one for each shape, and freed before the video subsystem
    // stops.
    std::map<HCURSOR, SDL_Cursor*> m_Cursors;
};

// Built on first use, so it is ready even for a call made during static initialisation.
WindowState& State()
{
    static WindowState state;
    return state;
}

// Compares addresses only and never reads through the handle, so a destroyed window's handle can
// be passed. The desktop record is not in the list and therefore does not count as live.
bool IsLive(HWND hwnd)
{
    const auto& windows = State().m_vWindows;
    return hwnd && std::any_of(windows.begin(), windows.end(), [hwnd](const auto& record) { return record.get() == hwnd; });
}

bool StartVideo()
{
    WindowState& state = State();
    // The flag stays false after a failed start, so the next window creation tries again.
    if (!state.m_bVideoStarted)
        state.m_bVideoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return state.m_bVideoStarted;
}

int32_t Width(const RECT& rect) { return rect.right - rect.left; }
int32_t Height(const RECT& rect) { return rect.bottom - rect.top; }

// Asks the procedure for its size limits and hands the minimum to the windowing system.
void ApplyTrackingLimits(HWND hwnd)
{
    MINMAXINFO limits;
    // The procedure is called directly and fills in the structure through lParam, for headless
    // windows too. Only a minimum with both sides above zero reaches SDL.
    hwnd->m_pProcedure(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    if (hwnd->m_pDesktopWindow && limits.ptMinTrackSize.x > 0 && limits.ptMinTrackSize.y > 0)
        SDL_SetWindowMinimumSize(hwnd->m_pDesktopWindow, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y);
}

// Shapes without a case of their own become the arrow. Null does not get here, because SetCursor
// hides the cursor first.
SDL_SystemCursor ToDesktopCursor(HCURSOR cursor)
{
    switch (cursor)
    {
    case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
    case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
    case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}
} // namespace

void SetWindowBackend(WindowBackend backend) { State().m_Backend = backend; }

HINSTANCE GetModuleHandle(const char*) { return kModuleInstance; }

HICON LoadIcon(HINSTANCE, uintptr_t) { return 0; }

HCURSOR LoadCursor(HINSTANCE, SystemCursor cursor) { return cursor; }

HCURSOR SetCursor(HCURSOR cursor)
{
    WindowState& state = State();
    const HCURSOR previous = state.m_CurrentCursor;
    // Recorded before the desktop check, so the previous cursor is reported correctly when
    // headless as well.
    state.m_CurrentCursor = cursor;
    if (!HasDesktopWindows())
        return previous;
    if (!cursor)
    {
        SDL_ShowCursor(SDL_DISABLE);
        return previous;
    }
    // A reference into the map, so the cursor created below is stored for later calls. If creation
    // fails the slot stays null and the next call tries again.
    SDL_Cursor*& desktopCursor = state.m_Cursors[cursor];
    if (!desktopCursor)
        desktopCursor = SDL_CreateSystemCursor(ToDesktopCursor(cursor));
    if (desktopCursor)
        SDL_SetCursor(desktopCursor);
    SDL_ShowCursor(SDL_ENABLE);
    return previous;
}

bool RegisterClassEx(const WNDCLASSEX& windowClass)
{
    if (!windowClass.lpszClassName || !windowClass.lpfnWndProc)
        return false;
    // emplace does not overwrite, so a duplicate name keeps the first registration and returns
    // false.
    return State().m_Classes.emplace(windowClass.lpszClassName, windowClass).second;
}

bool UnregisterClass(const char* className, HINSTANCE)
{
    // Windows already created from the class keep working, since each record holds its own copy of
    // the procedure.
    return className && State().m_Classes.erase(className) > 0;
}

HWND CreateWindowEx(uint32_t, const char* className, const char* windowName, uint32_t style, int32_t x, int32_t y,
                    int32_t width, int32_t height, HWND, HMENU, HINSTANCE, void*)
{
    WindowState& state = State();
    if (!className)
        return nullptr;
    const auto found = state.m_Classes.find(className);
    if (found == state.m_Classes.end() || width <= 0 || height <= 0)
        return nullptr;

    auto record = std::make_unique<WindowRecord>();
    record->m_sClassName = className;
    record->m_sTitle = windowName ? windowName : "";
    record->m_pProcedure = found->second.lpfnWndProc;
    record->m_uiStyle = style;
    // Each axis defaults on its own: a default x with width 800 gives left 64 and right 864. For a
    // desktop window these values last only until the refresh below.
    const int32_t left = x == CW_USEDEFAULT ? kDefaultX : x;
    const int32_t top = y == CW_USEDEFAULT ? kDefaultY : y;
    record->m_Rect = RECT{left, top, left + width, top + height};

    if (state.m_Backend == WindowBackend::Desktop && StartVideo())
    {
        const int desktopX = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
        const int desktopY = y == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE;
        // Compared with the whole mask, so a style that has only some of the caption bits still
        // gets a borderless window.
        if ((style & WS_CAPTION) != WS_CAPTION)
            flags |= SDL_WINDOW_BORDERLESS;
        // The graphics layer presents through Vulkan when it can; a window that cannot be made for it
        // is still a window.
        SDL_Window* desktopWindow =
            SDL_CreateWindow(record->m_sTitle.c_str(), desktopX, desktopY, width, height, flags | SDL_WINDOW_VULKAN);
        if (!desktopWindow)
            desktopWindow = SDL_CreateWindow(record->m_sTitle.c_str(), desktopX, desktopY, width, height, flags);
        // Nothing has been added to the list yet, so returning here frees the record and leaves no
        // trace of the window.
        if (!desktopWindow)
            return nullptr;
        record->m_pDesktopWindow = desktopWindow;
        // The windowing system may choose another position or size than the one asked for, so the
        // record takes over the actual values.
        RefreshFromDesktop(record.get());
    }
    state.m_vWindows.push_back(std::move(record));
    return state.m_vWindows.back().get();
}

bool DestroyWindow(HWND hwnd)
{
    WindowState& state = State();
    if (!IsLive(hwnd))
        return false;
    // The procedure runs while the record is still listed, so it can use the handle in window
    // calls during WM_DESTROY.
    hwnd->m_pProcedure(hwnd, WM_DESTROY, 0, 0);
    if (hwnd->m_pDesktopWindow)
        SDL_DestroyWindow(hwnd->m_pDesktopWindow);
    if (state.m_pForeground == hwnd)
        state.m_pForeground = nullptr;
    std::erase_if(state.m_vWindows, [hwnd](const auto& record) { return record.get() == hwnd; });
    // Checked after the erase, so the window just destroyed no longer counts. The cursors must be
    // freed before the subsystem that made them shuts down.
    if (!HasDesktopWindows() && state.m_bVideoStarted)
    {
        for (auto& [cursor, desktopCursor] : state.m_Cursors)
            SDL_FreeCursor(desktopCursor);
        state.m_Cursors.clear();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        state.m_bVideoStarted = false;
    }
    return true;
}

bool IsWindow(HWND hwnd) { return IsLive(hwnd); }

void SetInputScripted(HWND hwnd, bool bScripted)
{
    if (IsLive(hwnd))
        hwnd->m_bInputScripted = bScripted;
}

bool AdjustWindowRect(RECT&, uint32_t, bool) { return true; }

// Returns whether the window was visible before, not whether the call succeeded; a dead handle
// also gives false.
bool ShowWindow(HWND hwnd, int32_t showCommand)
{
    if (!IsLive(hwnd))
        return false;
    const bool wasVisible = hwnd->m_bVisible;
    hwnd->m_bVisible = showCommand != SW_HIDE;
    // Each show command sets both flags afresh, so one that neither minimises nor maximises clears
    // them.
    hwnd->m_bMinimized = showCommand == SW_SHOWMINIMIZED;
    hwnd->m_bMaximized = showCommand == SW_SHOWMAXIMIZED;
    if (SDL_Window* desktopWindow = hwnd->m_pDesktopWindow)
    {
        if (!hwnd->m_bVisible)
            SDL_HideWindow(desktopWindow);
        else
        {
            SDL_ShowWindow(desktopWindow);
            if (hwnd->m_bMaximized)
                SDL_MaximizeWindow(desktopWindow);
            else if (hwnd->m_bMinimized)
                SDL_MinimizeWindow(desktopWindow);
            else if (showCommand == SW_SHOWNORMAL || showCommand == SW_RESTORE)
                SDL_RestoreWindow(desktopWindow);
        }
    }
    if (hwnd->m_bVisible)
    {
        // The limits are asked for again at each show, and the shown window becomes the foreground
        // window.
        ApplyTrackingLimits(hwnd);
        SetForegroundWindowRecord(hwnd);
    }
    return wasVisible;
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int32_t index, LONG_PTR value)
{
    if (!IsLive(hwnd))
        return 0;
    LONG_PTR previous = 0;
    if (index == GWLP_USERDATA)
    {
        previous = hwnd->m_iUserData;
        // Stored before the limits are requested, because the procedure may read this value back
        // while it answers.
        hwnd->m_iUserData = value;
        // A procedure only answers for its size limits once it knows its program.
        if (value)
            ApplyTrackingLimits(hwnd);
    }
    else if (index == GWL_STYLE)
    {
        previous = hwnd->m_uiStyle;
        hwnd->m_uiStyle = static_cast<uint32_t>(value);
        if (hwnd->m_pDesktopWindow)
            SDL_SetWindowBordered(hwnd->m_pDesktopWindow,
                                  (hwnd->m_uiStyle & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
    }
    return previous;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int32_t index)
{
    if (!IsLive(hwnd))
        return 0;
    if (index == GWLP_USERDATA)
        return hwnd->m_iUserData;
    if (index == GWL_STYLE)
        return hwnd->m_uiStyle;
    return 0;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int32_t x, int32_t y, int32_t width, int32_t height, UINT flags)
{
    if (!IsLive(hwnd))
        return false;
    RECT& rect = hwnd->m_Rect;
    // A move keeps the size: 64,64,864,664 moved to 100,50 becomes 100,50,900,650. The resize
    // below then keeps that new corner, so either step also works alone.
    if (!(flags & SWP_NOMOVE))
        rect = RECT{x, y, x + Width(rect), y + Height(rect)};
    // A width or height of zero or less leaves the old size in place.
    if (!(flags & SWP_NOSIZE) && width > 0 && height > 0)
        rect = RECT{rect.left, rect.top, rect.left + width, rect.top + height};
    if (!(flags & SWP_NOZORDER))
    {
        // Other values of insertAfter do not change the topmost state.
        if (insertAfter == HWND_TOPMOST)
            hwnd->m_bTopMost = true;
        else if (insertAfter == HWND_NOTOPMOST)
            hwnd->m_bTopMost = false;
    }
    if (SDL_Window* desktopWindow = hwnd->m_pDesktopWindow)
    {
        // A maximised desktop window ignores placement until it is restored.
        if (!(flags & (SWP_NOMOVE | SWP_NOSIZE)) && (SDL_GetWindowFlags(desktopWindow) & SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(desktopWindow);
        // Takes the size from the record rather than the arguments, so a rejected size is not
        // passed to SDL.
        if (!(flags & SWP_NOSIZE))
            SDL_SetWindowSize(desktopWindow, Width(rect), Height(rect));
        if (!(flags & SWP_NOMOVE))
            SDL_SetWindowPosition(desktopWindow, rect.left, rect.top);
        if (!(flags & SWP_NOZORDER))
            SDL_SetWindowAlwaysOnTop(desktopWindow, hwnd->m_bTopMost ? SDL_TRUE : SDL_FALSE);
    }
    if (flags & SWP_FRAMECHANGED)
        ApplyTrackingLimits(hwnd);
    return true;
}

bool GetClientRect(HWND hwnd, RECT& outRect)
{
    // The desktop record is not live, so it has to be handled before the check below.
    if (hwnd == &g_DesktopRecord)
        return GetWindowRect(hwnd, outRect);
    if (!IsLive(hwnd))
        return false;
    // The same size moved to the origin: 64,64,864,664 gives 0,0,800,600.
    outRect = RECT{0, 0, Width(hwnd->m_Rect), Height(hwnd->m_Rect)};
    return true;
}

bool GetWindowRect(HWND hwnd, RECT& outRect)
{
    if (hwnd == &g_DesktopRecord)
    {
        MONITORINFO info;
        // The desktop is the monitor of the oldest window. With no window the monitor is 1, which
        // headless means 1920 by 1080.
        GetMonitorInfo(MonitorFromWindow(GetFirstWindow(), MONITOR_DEFAULTTONEAREST), info);
        outRect = info.rcMonitor;
        return true;
    }
    if (!IsLive(hwnd))
        return false;
    outRect = hwnd->m_Rect;
    return true;
}

bool SetWindowText(HWND hwnd, const char* text)
{
    if (!IsLive(hwnd))
        return false;
    hwnd->m_sTitle = text ? text : "";
    if (hwnd->m_pDesktopWindow)
        SDL_SetWindowTitle(hwnd->m_pDesktopWindow, hwnd->m_sTitle.c_str());
    return true;
}

std::string GetWindowText(HWND hwnd) { return IsLive(hwnd) ? hwnd->m_sTitle : std::string(); }

bool IsIconic(HWND hwnd) { return IsLive(hwnd) && hwnd->m_bMinimized; }
bool IsZoomed(HWND hwnd) { return IsLive(hwnd) && hwnd->m_bMaximized; }
bool IsTopMost(HWND hwnd) { return IsLive(hwnd) && hwnd->m_bTopMost; }

HWND GetDesktopWindow() { return &g_DesktopRecord; }

// Checked again here because SetForegroundWindowRecord stores its handle unchecked.
HWND GetForegroundWindow() { return IsLive(State().m_pForeground) ? State().m_pForeground : nullptr; }

// Monitors are numbered from 1 by display index, so that 0 stays "no monitor".
HMONITOR MonitorFromWindow(HWND hwnd, UINT)
{
    if (IsLive(hwnd) && hwnd->m_pDesktopWindow)
    {
        const int displayIndex = SDL_GetWindowDisplayIndex(hwnd->m_pDesktopWindow);
        // SDL reports failure as a negative index, which is raised to 0 and so gives monitor 1;
        // display index 1 gives monitor 2.
        return static_cast<HMONITOR>(std::max(displayIndex, 0)) + 1;
    }
    return 1;
}

bool GetMonitorInfo(HMONITOR monitor, MONITORINFO& outInfo)
{
    if (monitor == 0)
        return false;
    // Used when headless, and also when SDL cannot give the bounds of the display.
    SDL_Rect bounds{0, 0, kHeadlessDesktopWidth, kHeadlessDesktopHeight};
    if (HasDesktopWindows())
    {
        SDL_Rect desktopBounds;
        if (SDL_GetDisplayBounds(static_cast<int>(monitor - 1), &desktopBounds) == 0)
            bounds = desktopBounds;
    }
    outInfo.rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    outInfo.rcWork = outInfo.rcMonitor;
    return true;
}

bool GetCursorPos(POINT& outPoint)
{
    outPoint = State().m_CursorScreen;
    return true;
}

bool SetCursorPos(int32_t x, int32_t y)
{
    State().m_CursorScreen = POINT{x, y};
    // SDL wants window coordinates: screen 500,300 with the window's corner at 100,50 warps to
    // 400,250. Without a foreground desktop window only the recorded position changes.
    if (HWND hwnd = GetForegroundWindow(); hwnd && hwnd->m_pDesktopWindow)
        SDL_WarpMouseInWindow(hwnd->m_pDesktopWindow, x - hwnd->m_Rect.left, y - hwnd->m_Rect.top);
    return true;
}

bool ScreenToClient(HWND hwnd, POINT& point)
{
    if (!IsLive(hwnd))
        return false;
    // Subtracting the corner is enough, because the client area starts at the corner of the
    // window's rectangle. ClientToScreen adds it back.
    point.x -= hwnd->m_Rect.left;
    point.y -= hwnd->m_Rect.top;
    return true;
}

bool ClientToScreen(HWND hwnd, POINT& point)
{
    if (!IsLive(hwnd))
        return false;
    point.x += hwnd->m_Rect.left;
    point.y += hwnd->m_Rect.top;
    return true;
}

void BeginPaint(HWND hwnd, PAINTSTRUCT& outPaint)
{
    // Reset first, so a dead handle leaves a default paint structure. For a live window the paint
    // rectangle is the whole client area.
    outPaint = PAINTSTRUCT{};
    GetClientRect(hwnd, outPaint.rcPaint);
}

void EndPaint(HWND, const PAINTSTRUCT&) {}

LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

SDL_Window* GetDesktopWindowOf(HWND hwnd) { return IsLive(hwnd) ? hwnd->m_pDesktopWindow : nullptr; }

HWND FindWindowByDesktopId(uint32_t desktopWindowId)
{
    for (const auto& record : State().m_vWindows)
        if (record->m_pDesktopWindow && SDL_GetWindowID(record->m_pDesktopWindow) == desktopWindowId)
            return record.get();
    return nullptr;
}

// Windows are appended and erasing keeps their order, so the front is the oldest one left.
HWND GetFirstWindow() { return State().m_vWindows.empty() ? nullptr : State().m_vWindows.front().get(); }

// Reads the handle without a liveness check, because CreateWindowEx calls it before the record is
// listed; the caller must pass a valid record. Visibility is not re-read and stays as ShowWindow
// set it.
void RefreshFromDesktop(HWND hwnd)
{
    SDL_Window* desktopWindow = hwnd->m_pDesktopWindow;
    if (!desktopWindow)
        return;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(desktopWindow, &x, &y);
    SDL_GetWindowSize(desktopWindow, &width, &height);
    hwnd->m_Rect = RECT{x, y, x + width, y + height};
    const Uint32 flags = SDL_GetWindowFlags(desktopWindow);
    hwnd->m_bMinimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
    hwnd->m_bMaximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
}

bool HasDesktopWindows()
{
    const auto& windows = State().m_vWindows;
    return std::any_of(windows.begin(), windows.end(), [](const auto& record) { return record->m_pDesktopWindow; });
}

void SetForegroundWindowRecord(HWND hwnd) { State().m_pForeground = hwnd; }

// Only records the position; unlike SetCursorPos it does not move the pointer.
void SetCursorScreenPosition(POINT point) { State().m_CursorScreen = point; }
} // namespace win32

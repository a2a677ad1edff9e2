#pragma once
// What the window layer keeps for one window, shared by the window functions and the message queue.
#include <string>

#include "standins/win32/WindowTypes.h"

struct SDL_Window;

namespace win32
{
struct WindowRecord
{
    std::string m_sClassName;
    std::string m_sTitle;
    WNDPROC m_pProcedure = nullptr;
    LONG_PTR m_iUserData = 0;
    uint32_t m_uiStyle = 0;
    RECT m_Rect;
    bool m_bVisible = false;
    bool m_bMinimized = false;
    bool m_bMaximized = false;
    bool m_bTopMost = false;
    bool m_bInputScripted = false;
    SDL_Window* m_pDesktopWindow = nullptr;
};

// The window whose desktop window has this windowing-system id; null when none has.
HWND FindWindowByDesktopId(uint32_t desktopWindowId);
// Any live window, the oldest first; null when there is none.
HWND GetFirstWindow();
// Re-reads position, size and show state from the desktop window after the windowing system moved it.
void RefreshFromDesktop(HWND hwnd);
// True while at least one desktop window exists, so that the desktop's events are worth reading.
bool HasDesktopWindows();
void SetForegroundWindowRecord(HWND hwnd);
void SetCursorScreenPosition(POINT point);
} // namespace win32

/*
 * Owns the Win32 window and turns its messages into calls on the platform, the render context and
 * the input devices. Create makes the window, then Initialize shows it and stores the platform in
 * its user data; before that, WndProc leaves messages to the default procedure. Poll dispatches
 * what is queued, which comes back through WndProc to HandleMessage. After Initialize, the stored
 * position and client size change only while the settings say windowed, and SetFullscreen places
 * the window from them on leaving fullscreen.
 */
#include "core/platform/window/WINWindowContext.h"

#include <imgui.h>

#include "core/Settings.h"
#include "core/platform/Platform.h"
#include "core/platform/rendering/RenderContext.h"
#include "standins/input/Keyboard.h"
#include "standins/input/Mouse.h"
#include "standins/profiler/Profiler.h"
#include "standins/win32/Debug.h"
#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"

namespace
{
constexpr uintptr_t kIconResource = 101;
// The style of a window that starts fullscreen: no frame bits, so that it has only a caption and a
// border until the render context makes it borderless.
constexpr uint32_t kStartFullscreenStyle = 8;
// Windows caches a window's frame, so a style changed through SetWindowLongPtr takes effect only
// with SWP_FRAMECHANGED. SWP_NOACTIVATE leaves the focus where it is.
constexpr win32::UINT kPlacementFlags = win32::SWP_FRAMECHANGED | win32::SWP_NOACTIVATE;
} // namespace

WINWindowContext::~WINWindowContext()
{
    if (!m_pHandle)
        return;
    // Unhooked first, so that the window's last messages do not reach a program that is shutting down.
    win32::SetWindowLongPtr(m_pHandle, win32::GWLP_USERDATA, 0);
    // With the user data cleared, the WM_DESTROY sent from inside this call goes to the default
    // procedure, so no quit message is posted.
    win32::DestroyWindow(m_pHandle);
}

void WINWindowContext::Create(const Settings& settings)
{
    const win32::HINSTANCE instance = win32::GetModuleHandle(nullptr);
    win32::WNDCLASSEX windowClass;
    windowClass.style = win32::CS_HREDRAW | win32::CS_VREDRAW | win32::CS_OWNDC;
    windowClass.lpfnWndProc = &WINWindowContext::WndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = win32::LoadIcon(instance, kIconResource);
    windowClass.hCursor = win32::LoadCursor(0, win32::IDC_ARROW);
    // Win32 takes a system colour in place of a brush as its index plus one, which keeps 0 free to
    // mean no brush.
    windowClass.hbrBackground = static_cast<win32::HBRUSH>(win32::COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    windowClass.hIconSm = windowClass.hIcon;
    // A second window of the run finds the class registered already.
    win32::RegisterClassEx(windowClass);

    m_CreationRect = win32::RECT{0, 0, static_cast<int32_t>(settings.m_InitialWindowSize.x),
                                 static_cast<int32_t>(settings.m_InitialWindowSize.y)};
    // Grows the wanted client area to the outer size that creation takes. The left and top edges
    // turn negative, so the size is taken from differences: with 8-pixel borders and a 31-pixel
    // top, 1280 by 720 becomes (-8, -31, 1288, 728), which is 1296 by 759.
    win32::AdjustWindowRect(m_CreationRect, win32::WS_OVERLAPPEDWINDOW, false);
    const uint32_t style = settings.IsFullscreen() ? kStartFullscreenStyle : win32::WS_OVERLAPPEDWINDOW;
    m_pHandle = win32::CreateWindowEx(0, kClassName, settings.m_sTitle.c_str(), style, win32::CW_USEDEFAULT,
                                      win32::CW_USEDEFAULT, m_CreationRect.right - m_CreationRect.left,
                                      m_CreationRect.bottom - m_CreationRect.top, nullptr, 0, instance, nullptr);
    if (!m_pHandle)
    {
        win32::OutputDebugString("The window could not be created.\n");
        win32::DebugBreak();
    }
}

void WINWindowContext::Initialize()
{
    // The base class subscribes only to a render context that exists already, so the platform
    // needs its own by now for fullscreen and resize events to arrive here.
    WindowContext::Initialize();
    // Shown before the platform is stored, so that the size and move messages sent by showing do
    // not yet resize the render context.
    win32::ShowWindow(m_pHandle, IsFullscreenSet() ? win32::SW_SHOWMAXIMIZED : win32::SW_SHOWNORMAL);
    win32::SetWindowLongPtr(m_pHandle, win32::GWLP_USERDATA,
                            reinterpret_cast<win32::LONG_PTR>(m_pPlatform));
    win32::RECT client;
    if (win32::GetClientRect(m_pHandle, client))
    {
        m_uiWidth = static_cast<uint32_t>(client.right - client.left);
        m_uiHeight = static_cast<uint32_t>(client.bottom - client.top);
    }
    win32::RECT window;
    if (win32::GetWindowRect(m_pHandle, window))
    {
        m_iPositionX = window.left;
        m_iPositionY = window.top;
    }
}

void WINWindowContext::Poll()
{
    KM_PROFILE_EVENT("Input");
    win32::MSG message;
    // PeekMessage does not wait: the loop ends as soon as the queue is empty, and the frame goes
    // on.
    while (win32::PeekMessage(message, nullptr, 0, 0, win32::PM_REMOVE))
    {
        // Turns key presses into the WM_CHAR messages that HandleMessage passes to ImGui as text.
        win32::TranslateMessage(message);
        win32::DispatchMessage(message);
    }
}

bool WINWindowContext::IsFullscreenSet() const
{
    return m_pPlatform && m_pPlatform->GetSettings().IsFullscreen();
}

void WINWindowContext::UpdateWindowPosition()
{
    if (IsFullscreenSet())
        return;
    win32::RECT window;
    if (!win32::GetWindowRect(m_pHandle, window))
        return;
    // An edge at 0 is what a window pushed against the screen's corner or being minimised reports; the
    // position to come back to is the one before.
    if (window.left != 0 && window.top != 0)
    {
        // Reached only when neither edge is 0: a window at (0, 250) leaves both stored values as
        // they were.
        m_iPositionX = window.left;
        m_iPositionY = window.top;
    }
}

// The event's arguments go unused, since the client area is measured from the window itself.
// Nothing is stored in fullscreen, where the measure would be the screen's.
void WINWindowContext::OnResize(uint32_t, uint32_t, glm::ivec2)
{
    if (IsFullscreenSet())
        return;
    win32::RECT client;
    if (!win32::GetClientRect(m_pHandle, client))
        return;
    m_uiWidth = static_cast<uint32_t>(client.right - client.left);
    m_uiHeight = static_cast<uint32_t>(client.bottom - client.top);
}

void WINWindowContext::SetFullscreen(bool bFullscreen)
{
    if (bFullscreen)
    {
        // Style 0 drops the caption and border, and the visible bit with them; ShowWindow below
        // brings the window back into view.
        win32::SetWindowLongPtr(m_pHandle, win32::GWL_STYLE, 0);
        win32::MONITORINFO monitor;
        // Picks the monitor the window is on or nearest to. Its rectangle is in desktop
        // coordinates, so a second screen may begin at left 1920, and covers the taskbar too. If
        // the query fails, the window is still maximised.
        if (win32::GetMonitorInfo(win32::MonitorFromWindow(m_pHandle, win32::MONITOR_DEFAULTTONEAREST), monitor))
        {
            const win32::RECT& area = monitor.rcMonitor;
            win32::SetWindowPos(m_pHandle, win32::HWND_TOPMOST, area.left, area.top, area.right - area.left,
                                area.bottom - area.top, kPlacementFlags);
        }
        win32::ShowWindow(m_pHandle, win32::SW_MAXIMIZE);
        return;
    }
    // The style must be set before SetWindowPos, whose flags apply it. HWND_NOTOPMOST takes back
    // the topmost place given on entering fullscreen.
    win32::SetWindowLongPtr(m_pHandle, win32::GWL_STYLE, win32::WS_OVERLAPPEDWINDOW);
    win32::SetWindowPos(m_pHandle, win32::HWND_NOTOPMOST, m_iPositionX, m_iPositionY, static_cast<int32_t>(m_uiWidth),
                        static_cast<int32_t>(m_uiHeight), kPlacementFlags);
    win32::ShowWindow(m_pHandle, win32::SW_SHOWNORMAL);
}

// Leaves the stored client size alone; OnResize updates that when the render context's event
// arrives.
void WINWindowContext::ResizeRenderContext(Platform& platform, uint32_t width, uint32_t height) const
{
    if (RenderContext* pRenderContext = platform.GetRenderContext())
        pRenderContext->Resize(width, height);
}

// A static procedure has no object, so it is found through the user data and the platform. The
// cast also gives null when the platform holds no window or one of another type.
win32::LRESULT WINWindowContext::WndProc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    auto* pPlatform = reinterpret_cast<Platform*>(win32::GetWindowLongPtr(hwnd, win32::GWLP_USERDATA));
    auto* pWindow = pPlatform ? dynamic_cast<WINWindowContext*>(pPlatform->GetWindowContext()) : nullptr;
    if (!pWindow)
        return win32::DefWindowProc(hwnd, message, wParam, lParam);
    return pWindow->HandleMessage(*pPlatform, hwnd, message, wParam, lParam);
}

win32::LRESULT WINWindowContext::HandleMessage(Platform& platform, win32::HWND hwnd, win32::UINT message,
                                               win32::WPARAM wParam, win32::LPARAM lParam)
{
    using namespace win32;
    // Moves and the ends of size loops are the fullscreen placement's own while the window is
    // fullscreen; they must not become the position and size to return to.
    const bool bFullscreen = platform.GetSettings().IsFullscreen();
    // A case that breaks still goes on to the default procedure below; one that returns keeps the
    // message from it.
    switch (message)
    {
    case WM_DESTROY: PostQuitMessage(0); break;
    case WM_MOVE:
        if (!bFullscreen)
            UpdateWindowPosition();
        break;
    // Minimising, and the first size message after it, only flip the flag, so the empty client
    // area of a minimised window never reaches the render context. Inside a size loop nothing is
    // done until WM_EXITSIZEMOVE. The width is the low word and the height the high one:
    // 0x02D00500 is 1280 by 720.
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED)
            m_bMinimized = true;
        else if (m_bMinimized)
            m_bMinimized = false;
        else if (!m_bSizing)
            ResizeRenderContext(platform, LOWORD(static_cast<uint64_t>(lParam)), HIWORD(static_cast<uint64_t>(lParam)));
        break;
    case WM_PAINT:
        if (!m_bSizing)
        {
            // Nothing is drawn here; the pair marks the area as painted, or Windows would keep
            // sending WM_PAINT.
            PAINTSTRUCT paint;
            BeginPaint(hwnd, paint);
            EndPaint(hwnd, paint);
        }
        break;
    case WM_CLOSE:
    case WM_QUIT:
        // The window stays: the frame in progress completes and shutdown takes everything down.
        platform.RequestQuit();
        // Returns past the default procedure, which would destroy the window on WM_CLOSE.
        return 1;
    case WM_ACTIVATEAPP:
        input::Keyboard::ProcessMessage(message, wParam, lParam);
        input::Mouse::ProcessMessage(message, wParam, lParam);
        break;
    case WM_INPUT:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    case WM_MOUSEHOVER: input::Mouse::ProcessMessage(message, wParam, lParam); break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: input::Keyboard::ProcessMessage(message, wParam, lParam); break;
    case WM_SYSKEYDOWN:
        input::Keyboard::ProcessMessage(message, wParam, lParam);
        // Alt+Enter toggles once per press: the auto-repeats of a held Enter have the previous-state bit.
        if (wParam == VK_RETURN && (lParam & KF_ALTDOWN_BIT) && !(lParam & KF_REPEAT_BIT))
            platform.GetSettings().SetFullscreen(!platform.GetSettings().IsFullscreen());
        break;
    case WM_CHAR:
        // Each message carries one UTF-16 unit, and ImGui joins the two halves of a surrogate pair
        // itself. The range keeps the cast lossless and drops 0; without a context, GetIO could
        // not be called.
        if (wParam >= 1 && wParam <= 0xFFFF && ImGui::GetCurrentContext())
            ImGui::GetIO().AddInputCharacterUTF16(static_cast<ImWchar16>(wParam));
        break;
    case WM_GETMINMAXINFO:
        // The system reads the limit back through this pointer. It bounds the outer window, frame
        // included, not the client area.
        if (auto* pLimits = reinterpret_cast<MINMAXINFO*>(lParam))
            pLimits->ptMinTrackSize = POINT{kMinimumTrackWidth, kMinimumTrackHeight};
        break;
    case WM_MENUCHAR:
        // Alt+Enter is no menu key: no beep.
        return MNC_CLOSE << 16;
    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return 1;
        break;
    case WM_DEVICECHANGE: return 0;
    case WM_ENTERSIZEMOVE: m_bSizing = true; break;
    case WM_EXITSIZEMOVE:
        // Cleared first, then the sizes skipped during the loop are made up for by one resize to
        // the final client area. A plain move ends here as well, with its size unchanged.
        m_bSizing = false;
        if (!bFullscreen)
        {
            RECT client;
            if (GetClientRect(hwnd, client))
                ResizeRenderContext(platform, static_cast<uint32_t>(client.right - client.left),
                                    static_cast<uint32_t>(client.bottom - client.top));
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

#include <array>
#include <deque>

#include "standins/win32/DesktopEvents.h"
#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"
#include "standins/win32/WindowRecord.h"

namespace win32
{
namespace
{
struct QueueState
{
    std::deque<MSG> m_Messages;
    std::array<bool, kVirtualKeyCount> m_KeysDown{};
};

QueueState& Queue()
{
    static QueueState state;
    return state;
}

bool InFilter(const MSG& message, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (hwnd && message.hwnd != hwnd)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// Generic Shift, Ctrl and Alt keys name a side through the extended bit (right Ctrl and Alt) or, for
// Shift, through the right key's scan code.
int32_t ResolveSide(int32_t virtualKey, LPARAM lParam)
{
    const bool extended = (lParam & KF_EXTENDED_BIT) != 0;
    constexpr LPARAM kRightShiftScanCode = 0x36;
    switch (virtualKey)
    {
    case VK_SHIFT: return ((lParam >> 16) & 0xFF) == kRightShiftScanCode ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return virtualKey;
    }
}

// The thread's view of the input, as of the messages it has taken.
void Observe(const MSG& message)
{
    QueueState& queue = Queue();
    switch (message.message)
    {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    {
        const int32_t virtualKey = ResolveSide(static_cast<int32_t>(message.wParam & 0xFF), message.lParam);
        queue.m_KeysDown[static_cast<size_t>(virtualKey)] =
            message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
    {
        POINT point{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
        if (ClientToScreen(message.hwnd, point))
            SetCursorScreenPosition(point);
        break;
    }
    case WM_ACTIVATEAPP:
        if (message.wParam)
            SetForegroundWindowRecord(message.hwnd);
        else if (GetForegroundWindow() == message.hwnd)
            SetForegroundWindowRecord(nullptr);
        if (!message.wParam)
            queue.m_KeysDown.fill(false);
        break;
    default:
        break;
    }
}
} // namespace

bool PeekMessage(MSG& outMessage, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (HasDesktopWindows())
        PumpDesktopEvents();
    auto& messages = Queue().m_Messages;
    for (auto it = messages.begin(); it != messages.end(); ++it)
    {
        if (!InFilter(*it, hwnd, filterMin, filterMax))
            continue;
        outMessage = *it;
        if (removeFlags & PM_REMOVE)
        {
            messages.erase(it);
            Observe(outMessage);
        }
        return true;
    }
    return false;
}

bool TranslateMessage(const MSG& message)
{
    return message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
}

LRESULT DispatchMessage(const MSG& message)
{
    if (!IsWindow(message.hwnd))
        return 0;
    return message.hwnd->m_pProcedure(message.hwnd, message.message, message.wParam, message.lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DispatchMessage(MSG{hwnd, message, wParam, lParam});
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd && !IsWindow(hwnd))
        return false;
    Queue().m_Messages.push_back(MSG{hwnd, message, wParam, lParam});
    return true;
}

void PostQuitMessage(int32_t exitCode) { Queue().m_Messages.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0}); }

void ClearMessageQueue()
{
    Queue().m_Messages.clear();
    Queue().m_KeysDown.fill(false);
}

int16_t GetKeyState(int32_t virtualKey)
{
    const auto& down = Queue().m_KeysDown;
    auto isDown = [&down](int32_t key) { return key >= 0 && key < kVirtualKeyCount && down[static_cast<size_t>(key)]; };
    bool bDown = false;
    switch (virtualKey)
    {
    case VK_SHIFT: bDown = isDown(VK_LSHIFT) || isDown(VK_RSHIFT); break;
    case VK_CONTROL: bDown = isDown(VK_LCONTROL) || isDown(VK_RCONTROL); break;
    case VK_MENU: bDown = isDown(VK_LMENU) || isDown(VK_RMENU); break;
    default: bDown = isDown(virtualKey); break;
    }
    return bDown ? static_cast<int16_t>(0x8000) : 0;
}
} // namespace win32

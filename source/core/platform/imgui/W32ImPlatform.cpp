/*
 * Feeds window and input state from Win32 into ImGui's IO structure. Initialize stores the window
 * and the starting time; NewFrame then has to run before ImGui's own new frame, which consumes the
 * size, delta, modifiers and mouse position written here.
 */
#include "core/platform/imgui/W32ImPlatform.h"

#include <cfloat>

#include "standins/win32/Messages.h"
#include "standins/win32/PerformanceCounter.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"

namespace
{
// ImGui refuses a frame whose delta is not positive; a clock that has not moved gives this instead.
constexpr float kSmallestDelta = 1.0e-6f;

// ImGuiMouseCursor_None never gets here, since UpdateMouseCursor hides the cursor itself; shapes
// without a case get the arrow.
win32::SystemCursor CursorFor(ImGuiMouseCursor cursor)
{
    switch (cursor)
    {
    case ImGuiMouseCursor_TextInput: return win32::IDC_IBEAM;
    case ImGuiMouseCursor_ResizeAll: return win32::IDC_SIZEALL;
    case ImGuiMouseCursor_ResizeNS: return win32::IDC_SIZENS;
    case ImGuiMouseCursor_ResizeEW: return win32::IDC_SIZEWE;
    case ImGuiMouseCursor_ResizeNESW: return win32::IDC_SIZENESW;
    case ImGuiMouseCursor_ResizeNWSE: return win32::IDC_SIZENWSE;
    case ImGuiMouseCursor_Hand: return win32::IDC_HAND;
    case ImGuiMouseCursor_NotAllowed: return win32::IDC_NO;
    default: return win32::IDC_ARROW;
    }
}

// The high bit of the key state means held down; the low bit is the toggle state and is masked
// out.
bool IsDown(int32_t virtualKey) { return (win32::GetKeyState(virtualKey) & 0x8000) != 0; }
} // namespace

void W32ImPlatform::Initialize(win32::HWND window)
{
    m_pWindow = window;
    win32::QueryPerformanceFrequency(m_iTicksPerSecond);
    win32::QueryPerformanceCounter(m_iTime);
}

void W32ImPlatform::NewFrame()
{
    ImGuiIO& io = ImGui::GetIO();

    // If the query fails, the display size of the previous frame stays.
    win32::RECT client;
    if (win32::GetClientRect(m_pWindow, client))
        io.DisplaySize = ImVec2(static_cast<float>(client.right - client.left), static_cast<float>(client.bottom - client.top));

    // Starting from the last time makes an unanswered query count as no time passed. At 10,000,000
    // ticks per second, 166,667 ticks give about 0.0167 s.
    int64_t now = m_iTime;
    win32::QueryPerformanceCounter(now);
    const float delta = m_iTicksPerSecond > 0 ? static_cast<float>(now - m_iTime) / static_cast<float>(m_iTicksPerSecond) : 0.0f;
    io.DeltaTime = delta > 0.0f ? delta : kSmallestDelta;
    m_iTime = now;

    io.KeyCtrl = IsDown(win32::VK_CONTROL);
    io.KeyShift = IsDown(win32::VK_SHIFT);
    io.KeyAlt = IsDown(win32::VK_MENU);
    io.KeySuper = false;

    UpdateMousePosition(io);
    UpdateMouseCursor(io);
}

void W32ImPlatform::UpdateMousePosition(ImGuiIO& io) const
{
    // The system cursor moves before it is read back below, so this frame already sees the
    // requested position.
    if (io.WantSetMousePos)
    {
        win32::POINT target{static_cast<int32_t>(io.MousePos.x), static_cast<int32_t>(io.MousePos.y)};
        if (win32::ClientToScreen(m_pWindow, target))
            win32::SetCursorPos(target.x, target.y);
    }
    // ImGui takes -FLT_MAX as "no mouse"; it remains when the window is not in the foreground or a
    // query fails.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    win32::POINT cursor;
    if (win32::GetForegroundWindow() == m_pWindow && win32::GetCursorPos(cursor) && win32::ScreenToClient(m_pWindow, cursor))
        io.MousePos = ImVec2(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
}

void W32ImPlatform::UpdateMouseCursor(const ImGuiIO& io)
{
    if (io.ConfigFlags & ImGuiConfigFlags_NoMouseCursorChange)
        return;
    // This is the shape requested during the previous frame, as ImGui's new frame has not run yet.
    // When ImGui draws the cursor itself, the system one is hidden.
    const ImGuiMouseCursor cursor = io.MouseDrawCursor ? ImGuiMouseCursor_None : ImGui::GetMouseCursor();
    // The system is called only on a change. m_LastCursor starts at ImGuiMouseCursor_COUNT, which
    // is no real shape, so the first pass gets through.
    if (cursor == m_LastCursor)
        return;
    m_LastCursor = cursor;
    if (cursor == ImGuiMouseCursor_None)
        win32::SetCursor(0);
    else
        win32::SetCursor(win32::LoadCursor(0, CursorFor(cursor)));
}

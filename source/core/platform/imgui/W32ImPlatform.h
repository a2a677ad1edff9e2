#pragma once
// ImGui's platform back end for the window: display size, frame delta, modifier keys, mouse position
// and cursor shape, refreshed at the start of every ImGui frame.
#include <cstdint>

#include <imgui.h>

#include "standins/win32/WindowTypes.h"

class W32ImPlatform
{
public:
    // Takes the performance counter's frequency and current value as the timing state, and the window.
    // Key codes and the rest of ImGui's set-up are the platform's (the engine has its own key map).
    void Initialize(win32::HWND window);
    void NewFrame();

    win32::HWND GetWindow() const { return m_pWindow; }

private:
    void UpdateMousePosition(ImGuiIO& io) const;
    void UpdateMouseCursor(const ImGuiIO& io);

    win32::HWND m_pWindow = nullptr;
    int64_t m_iTicksPerSecond = 0;
    int64_t m_iTime = 0;
    ImGuiMouseCursor m_LastCursor = ImGuiMouseCursor_COUNT;
};

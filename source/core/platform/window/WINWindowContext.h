#pragma once
// The program's desktop window and its window procedure, which turns window messages into quit
// requests, render-context resizes, fullscreen toggles and keyboard, mouse and text input.
#include "core/platform/window/WindowContext.h"
#include "standins/win32/WindowTypes.h"

class Settings;

class WINWindowContext final : public WindowContext
{
public:
    static constexpr const char* kClassName = "KestamorWindow";
    static constexpr int32_t kMinimumTrackWidth = 320;
    static constexpr int32_t kMinimumTrackHeight = 200;

    explicit WINWindowContext(Platform* pPlatform) : WindowContext(pPlatform) {}
    ~WINWindowContext() override;

    // Registers the window class and creates the window, captioned and sized from the settings. A
    // window that cannot be created stops the program at the debugger.
    void Create(const Settings& settings);
    // Shows the window and hands it the platform; stores its client size and position.
    void Initialize() override;
    void* GetHandle() override { return &m_pHandle; }
    win32::HWND GetWindowHandle() const { return m_pHandle; }
    void Poll() override;
    void UpdateWindowPosition() override;
    void OnResize(uint32_t width, uint32_t height, glm::ivec2 change) override;
    void SetFullscreen(bool bFullscreen) override;

    static win32::LRESULT WndProc(win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
    // The procedure's work for a window that knows its platform.
    win32::LRESULT HandleMessage(Platform& platform, win32::HWND hwnd, win32::UINT message, win32::WPARAM wParam,
                                 win32::LPARAM lParam);

private:
    bool IsFullscreenSet() const;
    void ResizeRenderContext(Platform& platform, uint32_t width, uint32_t height) const;

    win32::HWND m_pHandle = nullptr;
    win32::RECT m_CreationRect;
    // Inside a move or size loop: the render context is resized once the loop ends.
    bool m_bSizing = false;
    bool m_bMinimized = false;
};

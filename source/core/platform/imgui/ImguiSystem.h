#pragma once
// Starts ImGui's frame every frame: the render back end's and the window back end's new-frame calls,
// the display size and mouse position in render pixels, then ImGui's own new frame.
// Holds the render context and both back ends; the platform part owns them.
#include "standins/win32/WindowTypes.h"

class ImContext;
class RenderContext;
class W32ImPlatform;

class ImguiSystem
{
public:
    // Creates the ImGui context with no settings file, the editor's style, the engine's key map and the
    // window as IME window. False (and no context) when the ImGui built in is not the one compiled
    // against.
    static bool CreateContext(win32::HWND window);
    static void DestroyContext();

    void Update();

    void SetRenderContext(RenderContext* pRenderContext) { m_pRenderContext = pRenderContext; }
    void SetPlatform(W32ImPlatform* pPlatform) { m_pPlatform = pPlatform; }
    void SetRenderBackEnd(ImContext* pRenderBackEnd) { m_pRenderBackEnd = pRenderBackEnd; }
    RenderContext* GetRenderContext() const { return m_pRenderContext; }
    W32ImPlatform* GetPlatform() const { return m_pPlatform; }
    ImContext* GetRenderBackEnd() const { return m_pRenderBackEnd; }

private:
    RenderContext* m_pRenderContext = nullptr;
    W32ImPlatform* m_pPlatform = nullptr;
    ImContext* m_pRenderBackEnd = nullptr;
};

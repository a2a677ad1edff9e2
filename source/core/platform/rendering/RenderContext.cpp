#include "core/platform/rendering/RenderContext.h"

#include "core/application/Application.h"
#include "core/platform/window/WindowContext.h"
#include "win32/Window.h"

void RenderContext::Initialize()
{
    if (!m_pApplication)
        return;
    Settings& settings = m_pApplication->GetSettings();
    settings.m_OnFullscreenChanged.push_back([this](bool bFullscreen) { SetFullscreen(bFullscreen); });
    m_bFullscreen = settings.IsFullscreen();
    if (m_bFullscreen)
    {
        m_uiWindowWidth = m_uiFullscreenWidth;
        m_uiWindowHeight = m_uiFullscreenHeight;
    }
    else if (const WindowContext* pWindow = m_pApplication->GetWindowContext())
    {
        m_uiWindowWidth = pWindow->GetClientWidth();
        m_uiWindowHeight = pWindow->GetClientHeight();
    }
}

void RenderContext::SetFullscreen(bool bFullscreen)
{
    m_bFullscreen = bFullscreen;
    OnFullscreenChanged.Invoke(bFullscreen);
    if (bFullscreen)
    {
        Resize(m_uiFullscreenWidth, m_uiFullscreenHeight);
        return;
    }
    WindowContext* pWindow = m_pApplication ? m_pApplication->GetWindowContext() : nullptr;
    if (!pWindow || !pWindow->GetHandle())
        return;
    win32::RECT client;
    if (win32::GetClientRect(*static_cast<win32::HWND*>(pWindow->GetHandle()), client))
        Resize(static_cast<uint32_t>(client.right - client.left), static_cast<uint32_t>(client.bottom - client.top));
}

bool RenderContext::Resize(uint32_t width, uint32_t height)
{
    if (width == m_uiWindowWidth && height == m_uiWindowHeight)
        return false;
    const uint32_t oldWidth = m_uiWindowWidth;
    const uint32_t oldHeight = m_uiWindowHeight;
    m_uiWindowWidth = width;
    m_uiWindowHeight = height;
    const float scale = m_fResolutionScale;
    const glm::ivec2 change(static_cast<int32_t>(static_cast<float>(width) * scale) -
                                static_cast<int32_t>(static_cast<float>(oldWidth) * scale),
                            static_cast<int32_t>(static_cast<float>(height) * scale) -
                                static_cast<int32_t>(static_cast<float>(oldHeight) * scale));
    OnResize.Invoke(static_cast<uint32_t>(static_cast<float>(width) * scale),
                    static_cast<uint32_t>(static_cast<float>(height) * scale), change);
    return true;
}

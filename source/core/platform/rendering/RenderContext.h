#pragma once
// The graphics back end interface: collects each frame's work independently of the graphics API and
// presents it.
#include <cstdint>

#include <glm/vec2.hpp>

#include "core/Event.h"

class Application;

class RenderContext
{
public:
    explicit RenderContext(Application* pApplication) : m_pApplication(pApplication) {}
    virtual ~RenderContext() = default;

    // Joins the settings' fullscreen listeners and takes the window size: the fullscreen size when
    // "Fullscreen" is set, else the window's client size.
    virtual void Initialize();
    virtual void Shutdown() {}
    // Blocks until the GPU has finished every frame submitted so far.
    virtual void WaitForGPU() {}
    // Starts a frame's collection of models, sprites and debug shapes.
    virtual void Clear() {}
    virtual bool Present() = 0;
    // False (and no event) when the size is the current one; else stores it and fires the resize event
    // with the size times the resolution scale and the change.
    virtual bool Resize(uint32_t width, uint32_t height);

    // Fires the fullscreen event, then resizes to the fullscreen size or to the window's client area.
    void SetFullscreen(bool bFullscreen);
    bool IsFullscreen() const { return m_bFullscreen; }
    void SetFullscreenSize(uint32_t width, uint32_t height)
    {
        m_uiFullscreenWidth = width;
        m_uiFullscreenHeight = height;
    }
    uint32_t GetWindowWidth() const { return m_uiWindowWidth; }
    uint32_t GetWindowHeight() const { return m_uiWindowHeight; }
    float GetResolutionScale() const { return m_fResolutionScale; }

    Event<bool> OnFullscreenChanged;
    Event<uint32_t, uint32_t, glm::ivec2> OnResize;

protected:
    Application* m_pApplication;
    bool m_bFullscreen = false;
    uint32_t m_uiWindowWidth = 1;
    uint32_t m_uiWindowHeight = 1;
    uint32_t m_uiFullscreenWidth = 1;
    uint32_t m_uiFullscreenHeight = 1;
    float m_fResolutionScale = 1.0f;
};

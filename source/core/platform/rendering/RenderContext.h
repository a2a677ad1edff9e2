#pragma once
// The graphics back end interface: collects each frame's work independently of the graphics API and
// presents it.
#include <cstdint>

#include <glm/vec2.hpp>

#include "core/Event.h"

class Application;
class TextureReference;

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
    // Creates the GPU texture of a reference that has none; the reference receives its texture slot,
    // view and descriptor handle. A context that draws nothing leaves it without.
    virtual void UploadTexture(TextureReference*) {}
    // Frees the reference's GPU texture once the GPU is done with it.
    virtual void ReleaseTexture(TextureReference*) {}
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

#pragma once
// The API-neutral window: where the window is (outer left and top) and how large its client area is.
// The render context's fullscreen and resize events reach the window through Initialize's
// subscriptions.
#include <cstdint>

#include <glm/vec2.hpp>

class Platform;

class WindowContext
{
public:
    explicit WindowContext(Platform* pPlatform) : m_pPlatform(pPlatform) {}
    virtual ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    // Subscribes SetFullscreen to the render context's fullscreen event and OnResize to its resize event.
    virtual void Initialize();
    // The stored native handle; callers dereference it.
    virtual void* GetHandle() = 0;
    // Dispatches every pending window message.
    virtual void Poll() = 0;
    virtual void UpdateWindowPosition() = 0;
    virtual void OnResize(uint32_t width, uint32_t height, glm::ivec2 change) = 0;
    virtual void SetFullscreen(bool bFullscreen) = 0;

    int32_t GetPositionX() const { return m_iPositionX; }
    int32_t GetPositionY() const { return m_iPositionY; }
    uint32_t GetClientWidth() const { return m_uiWidth; }
    uint32_t GetClientHeight() const { return m_uiHeight; }

protected:
    Platform* m_pPlatform;
    int32_t m_iPositionX = 0;
    int32_t m_iPositionY = 0;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;

private:
    // The render context the subscriptions were made on, so that they can be taken back.
    class RenderContext* m_pSubscribedRenderContext = nullptr;
};

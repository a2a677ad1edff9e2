#pragma once
// The API-neutral window.
#include <cstdint>

class Platform;

class WindowContext
{
public:
    explicit WindowContext(Platform* pPlatform) : m_pPlatform(pPlatform) {}
    virtual ~WindowContext() = default;
    virtual void Initialize() {}
    // Dispatches every pending window message.
    virtual void Poll() = 0;

protected:
    Platform* m_pPlatform;
    int32_t m_iPositionX = 0;
    int32_t m_iPositionY = 0;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
};

#include "core/platform/window/WindowContext.h"

#include "core/platform/Platform.h"
#include "core/platform/rendering/RenderContext.h"

WindowContext::~WindowContext()
{
    // The render context may outlive the window (tests build them apart); its events must not call a
    // window that is gone.
    if (m_pSubscribedRenderContext && m_pPlatform && m_pPlatform->GetRenderContext() == m_pSubscribedRenderContext)
    {
        m_pSubscribedRenderContext->OnFullscreenChanged.Unsubscribe(this);
        m_pSubscribedRenderContext->OnResize.Unsubscribe(this);
    }
}

void WindowContext::Initialize()
{
    RenderContext* pRenderContext = m_pPlatform ? m_pPlatform->GetRenderContext() : nullptr;
    if (!pRenderContext)
        return;
    pRenderContext->OnFullscreenChanged.Subscribe(
        Delegate<bool>([this](bool bFullscreen) { SetFullscreen(bFullscreen); }, this));
    pRenderContext->OnResize.Subscribe(Delegate<uint32_t, uint32_t, glm::ivec2>(
        [this](uint32_t width, uint32_t height, glm::ivec2 change) { OnResize(width, height, change); }, this));
    m_pSubscribedRenderContext = pRenderContext;
}

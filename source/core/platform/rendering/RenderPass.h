#pragma once
// One described draw with its own targets: Begin moves its targets into the render-target state,
// Render draws (or clears once when it stops having something to draw), End moves them on to the
// state the readers expect. A pass also places the descriptors that views and structured buffers
// write for it. The targets are the back end's views, known here by their neutral face; descriptor
// places are the back end's addresses as plain numbers.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "core/platform/rendering/RenderPassDesc.h"
#include "core/platform/rendering/TextureView.h"

class CommandEngine;
class RenderContext;

class RenderPass
{
public:
    explicit RenderPass(RenderContext* pContext) : m_pContext(pContext) {}
    virtual ~RenderPass() = default;
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    virtual void Begin(CommandEngine* pEngine) = 0;
    virtual void Render(CommandEngine* pEngine) = 0;
    virtual void End(CommandEngine* pEngine) = 0;
    virtual void ClearTargets(CommandEngine* pEngine) = 0;
    // Colour target i of the current frame.
    virtual TextureView* GetRenderTarget(uint32_t uiView) const = 0;
    virtual TextureView* GetDepthTarget() const = 0;
    virtual void OnResize(const glm::uvec2& size) = 0;
    virtual glm::uvec2 GetSize() const = 0;
    virtual void Build(const RenderPassDesc& desc) = 0;
    // Where the descriptor of the kind at the slot goes, as the back end's descriptor address; zero
    // when the pass has no such heap.
    virtual uint64_t GetDescriptorHandle(ViewKind kind, uint32_t uiSlot) const = 0;
    // The pass that draws into the swap chain gives the view that wraps back buffer i; others none.
    virtual TextureView* GetSwapChainTarget(uint32_t) { return nullptr; }

    void NextFrame() { m_uiFrameIndex = (m_uiFrameIndex + 1) % (m_Data.m_uiExtraFrames + 1); }
    uint32_t GetFrameIndex() const { return m_uiFrameIndex; }
    const RenderPassDesc& GetDesc() const { return m_Data; }
    const std::string& GetName() const { return m_Data.m_sName; }
    uint32_t GetInstanceCount() const { return m_Data.m_uiInstanceCount; }
    bool HasDrawn() const { return m_bDrawn; }
    bool NeedsEnd() const { return m_bNeedsEnd; }
    // Nothing to draw: no instances or no vertices.
    bool IsEmpty() const { return m_Data.m_uiInstanceCount == 0 || m_Data.m_uiVerticesPerInstance == 0; }

protected:
    RenderContext* m_pContext;
    uint32_t m_uiFrameIndex = 0;
    RenderPassDesc m_Data;
    std::vector<TextureView*> m_vTargets;
    TextureView* m_pDepthTarget = nullptr;
    bool m_bDrawn = false;
    bool m_bNeedsEnd = false;
};

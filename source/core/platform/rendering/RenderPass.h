#pragma once
// One described draw with its own targets; the passes build on this. A pass also places the
// descriptors that views and structured buffers write for it.
#include <cstdint>

#include <glm/vec2.hpp>

#include "d3d12/Types.h"

class CommandEngine;
class DXView;

enum class ViewKind : uint32_t
{
    RenderTarget = 0,
    DepthStencil = 1,
    ShaderResource = 2,
};

class RenderPass
{
public:
    virtual ~RenderPass() = default;
    virtual void Begin(CommandEngine* pEngine) = 0;
    virtual void Render(CommandEngine* pEngine) = 0;
    virtual void End(CommandEngine* pEngine) = 0;
    virtual void OnResize(const glm::uvec2& size) = 0;
    // Where the descriptor of the kind at the slot goes; a zero handle when the pass has no such heap.
    virtual dx::CpuDescriptorHandle GetDescriptorHandle(ViewKind kind, uint32_t uiSlot) const = 0;
    // The pass that draws into the swap chain gives the view that wraps back buffer i; others none.
    virtual DXView* GetSwapChainTarget(uint32_t) { return nullptr; }
};

#pragma once
// The API-neutral face of a texture the renderer draws into or samples (a pass's colour or depth
// target, a loaded image): its name and size, a resize that keeps every descriptor written for it,
// and the registration that places its descriptor in a pass. The back end's view derives from it and
// adds the resource and its state.
#include <cstdint>
#include <string>

class RenderPass;

enum class ViewKind : uint32_t
{
    RenderTarget = 0,
    DepthStencil = 1,
    ShaderResource = 2,
};

class TextureView
{
public:
    virtual ~TextureView() = default;

    virtual void Resize(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiDepth) = 0;
    // One registration per pass, the first: registering again only writes the descriptor.
    virtual void Register(RenderPass* pPass, uint32_t uiSlot, ViewKind kind) = 0;

    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    virtual const std::string& GetName() const = 0;
};

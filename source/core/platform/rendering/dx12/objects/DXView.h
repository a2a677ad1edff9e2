#pragma once
// A texture (render target, depth target or sampled texture) and the descriptors written for it in
// the passes' heaps, so that a resize re-creates the resource and rewrites every one of them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/rendering/RenderPass.h"
#include "standins/d3d12/D3D12.h"

class DX12RenderContext;

enum class ViewUsage : uint32_t
{
    ColorTarget = 0,
    DepthTarget = 1,
    Texture = 2,
};

struct ViewDesc
{
    uint32_t m_uiDimension = 3;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiDepth = 1;
    dx::Format m_Format = dx::Format::R8G8B8A8Unorm;
    uint32_t m_State = dx::kStatePixelShaderResource;
    ViewUsage m_Usage = ViewUsage::Texture;
    std::string m_sName = "Unnamed";
};

class DXView : public TextureView
{
public:
    // Creates the resource at once; a zero size creates none.
    DXView(DX12RenderContext* pContext, const ViewDesc& desc);
    // Wraps a resource made elsewhere (the swap chain's buffers).
    DXView(DX12RenderContext* pContext, const ViewDesc& desc, dx::Resource* pResource);

    void Resize(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiDepth) override;
    void Register(RenderPass* pPass, uint32_t uiSlot, ViewKind kind) override;
    // The swap chain's buffers are replaced from outside; descriptors are rewritten.
    void SetResource(dx::Resource* pResource);
    // Trades resources (and their states) with a view of the same size and format, and rewrites the
    // descriptors of both: what was drawn through one is then read through the other, uncopied.
    // Nothing in flight may use either.
    void SwapResource(DXView& other);

    // The optimized clear value the resource is created with.
    dx::ClearValue GetClearValue() const;
    uint32_t GetState() const { return m_State; }
    void SetState(uint32_t state) { m_State = state; }
    dx::Resource* GetResource() const { return m_pResource.Get(); }
    dx::Format GetFormat() const { return m_Format; }
    uint32_t GetWidth() const override { return m_uiWidth; }
    uint32_t GetHeight() const override { return m_uiHeight; }
    const std::string& GetName() const override { return m_sName; }
    size_t GetRegistrationCount() const { return m_vRegistrations.size(); }

private:
    void CreateResource();
    void WriteDescriptors();
    void WriteDescriptor(RenderPass* pPass, uint32_t uiSlot, ViewKind kind);

    DX12RenderContext* m_pContext;
    uint32_t m_uiDimension;
    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    uint32_t m_uiDepth;
    dx::Format m_Format;
    uint32_t m_State;
    ViewUsage m_Usage;
    std::string m_sName;
    struct Registration
    {
        RenderPass* m_pPass;
        uint32_t m_uiSlot;
        ViewKind m_Kind;
    };
    std::vector<Registration> m_vRegistrations;
    dx::Ref<dx::Resource> m_pResource;
};

// Every view a pass or the texture manager of this back end holds was made by it, so the downcast is
// exact.
inline DXView* AsDXView(TextureView* pView) { return static_cast<DXView*>(pView); }

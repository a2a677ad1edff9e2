#pragma once
// A structured buffer in GPU memory, kept mapped for its whole life. Without a device the copies
// live in system memory, so that writers behave the same in runs that draw nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/rendering/StructuredBuffer.h"
#include "standins/d3d12/D3D12.h"

class DX12RenderContext;
class RenderPass;

struct StructuredBufferDesc
{
    uint32_t m_uiUsage = 0;
    uint32_t m_uiElementSize = 0;
    uint32_t m_uiElementCount = 0;
    bool m_bTwoCopies = false;
    dx::Format m_Format = dx::Format::R8G8B8A8Unorm;
    std::string m_sName = "Unnamed";
};

class DXStructuredBuffer final : public StructuredBuffer
{
public:
    DXStructuredBuffer(DX12RenderContext* pContext, const StructuredBufferDesc& desc, bool bCreateNow);
    ~DXStructuredBuffer() override;

    // Also rewrites every registered view.
    bool Resize(uint32_t uiCount, uint32_t uiElementSize) override;
    // Views go to the pass's shader-resource heap: copy 0 at the slot, copy 1 at the slot after.
    void AddView(RenderPass* pPass, uint32_t uiFirstSlot);

    dx::Format GetFormat() const { return m_Format; }
    bool IsMapped() const { return m_bMapped; }
    dx::Resource* GetResource(uint32_t uiCopy) const { return uiCopy < 2 ? m_pResources[uiCopy].Get() : nullptr; }

protected:
    void Release() override;

private:
    void WriteViews(RenderPass* pPass, uint32_t uiSlot);

    DX12RenderContext* m_pContext;
    dx::Format m_Format;
    bool m_bMapped = false;
    struct Registration
    {
        RenderPass* m_pPass;
        uint32_t m_uiSlot;
    };
    std::vector<Registration> m_vRegistrations;
    dx::Ref<dx::Resource> m_pResources[2];
};

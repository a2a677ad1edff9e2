#pragma once
// A large array the CPU writes in place and the GPU reads every frame, kept mapped for its whole
// life, in one or two copies. Without a device (the placeholder render context) the copies live in
// system memory, so that writers behave the same in runs that draw nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Event.h"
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

class DXStructuredBuffer
{
public:
    DXStructuredBuffer(DX12RenderContext* pContext, const StructuredBufferDesc& desc, bool bCreateNow);
    ~DXStructuredBuffer();
    DXStructuredBuffer(const DXStructuredBuffer&) = delete;
    DXStructuredBuffer& operator=(const DXStructuredBuffer&) = delete;

    // False when count and size are the current ones (contents kept); otherwise re-creates both
    // copies zero-filled and rewrites every registered view.
    bool Resize(uint32_t uiCount, uint32_t uiElementSize);
    // Views go to the pass's shader-resource heap: copy 0 at the slot, copy 1 at the slot after.
    void AddView(RenderPass* pPass, uint32_t uiFirstSlot);
    // Makes the other copy current and tells the subscribers its address.
    void SwapCopies();

    Event<uint32_t*> m_OnPointerChanged;

    uint32_t* GetCurrentCells() const { return static_cast<uint32_t*>(m_pCpu[m_uiCurrentCopy]); }
    void* GetCopy(uint32_t uiCopy) const { return uiCopy < 2 ? m_pCpu[uiCopy] : nullptr; }
    uint32_t GetCurrentCopy() const { return m_uiCurrentCopy; }
    uint32_t GetElementCount() const { return m_uiElementCount; }
    uint32_t GetElementSize() const { return m_uiElementSize; }
    uint32_t GetCopyCount() const { return m_bTwoCopies ? 2 : 1; }
    dx::Format GetFormat() const { return m_Format; }
    uint32_t GetUsage() const { return m_uiUsage; }
    const std::string& GetName() const { return m_sName; }
    bool IsMapped() const { return m_bMapped; }
    dx::Resource* GetResource(uint32_t uiCopy) const { return uiCopy < 2 ? m_pResources[uiCopy].Get() : nullptr; }

private:
    void WriteViews(RenderPass* pPass, uint32_t uiSlot);
    void Release();

    DX12RenderContext* m_pContext;
    uint32_t m_uiUsage;
    uint32_t m_uiElementSize = 0;
    uint32_t m_uiElementCount = 0;
    bool m_bTwoCopies;
    dx::Format m_Format;
    std::string m_sName;
    bool m_bMapped = false;
    uint32_t m_uiCurrentCopy = 0;
    struct Registration
    {
        RenderPass* m_pPass;
        uint32_t m_uiSlot;
    };
    std::vector<Registration> m_vRegistrations;
    void* m_pCpu[2] = {nullptr, nullptr};
    dx::Ref<dx::Resource> m_pResources[2];
    std::vector<uint8_t> m_vSystemCopies[2];
};

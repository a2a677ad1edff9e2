#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

#include <cstring>

#include "core/platform/rendering/RenderPass.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

DXStructuredBuffer::DXStructuredBuffer(DX12RenderContext* pContext, const StructuredBufferDesc& desc, bool bCreateNow)
    : m_pContext(pContext), m_uiUsage(desc.m_uiUsage), m_bTwoCopies(desc.m_bTwoCopies), m_Format(desc.m_Format),
      m_sName(desc.m_sName)
{
    if (bCreateNow)
        Resize(desc.m_uiElementCount, desc.m_uiElementSize);
}

DXStructuredBuffer::~DXStructuredBuffer() { Release(); }

void DXStructuredBuffer::Release()
{
    for (uint32_t copy = 0; copy < 2; ++copy)
    {
        if (m_bMapped && m_pResources[copy])
            m_pResources[copy]->Unmap(0);
        m_pResources[copy].Reset();
        m_vSystemCopies[copy] = std::vector<uint8_t>();
        m_pCpu[copy] = nullptr;
    }
    m_bMapped = false;
}

bool DXStructuredBuffer::Resize(uint32_t uiCount, uint32_t uiElementSize)
{
    if (uiCount == m_uiElementCount && uiElementSize == m_uiElementSize)
        return false;
    m_uiElementCount = uiCount;
    m_uiElementSize = uiElementSize;
    Release();
    const uint64_t bytes = static_cast<uint64_t>(uiCount) * uiElementSize;
    dx::Device* pDevice = m_pContext ? m_pContext->GetDevice() : nullptr;
    for (uint32_t copy = 0; copy < GetCopyCount() && bytes > 0; ++copy)
    {
        if (!pDevice)
        {
            m_vSystemCopies[copy].assign(bytes, 0);
            m_pCpu[copy] = m_vSystemCopies[copy].data();
            continue;
        }
        dx::HeapProperties heap;
        heap.m_Type = dx::HeapType::Custom;
        heap.m_CpuPage = dx::CpuPageProperty::WriteBack;
        heap.m_MemoryPool = dx::MemoryPool::L0;
        heap.m_uiCreationNodeMask = 0;
        heap.m_uiVisibleNodeMask = 0;
        const dx::ResourceDesc desc =
            dx::ResourceDesc::Buffer(bytes, m_uiUsage == 1 ? dx::kResourceFlagAllowUnorderedAccess : dx::kResourceFlagNone);
        CheckHResult(pDevice->CreateCommittedResource(heap, desc, dx::kStateGenericRead, nullptr,
                                                      m_pResources[copy].ReleaseAndGetAddressOf()));
        m_pResources[copy]->SetName(ToWide(m_sName));
    }
    for (const Registration& registration : m_vRegistrations)
        WriteViews(registration.m_pPass, registration.m_uiSlot);
    for (uint32_t copy = 0; copy < GetCopyCount() && pDevice && bytes > 0; ++copy)
    {
        CheckHResult(m_pResources[copy]->Map(0, &m_pCpu[copy]));
        std::memset(m_pCpu[copy], 0, bytes);
    }
    m_bMapped = bytes > 0;
    if (m_uiCurrentCopy >= GetCopyCount())
        m_uiCurrentCopy = 0;
    return true;
}

void DXStructuredBuffer::AddView(RenderPass* pPass, uint32_t uiFirstSlot)
{
    m_vRegistrations.push_back({pPass, uiFirstSlot});
    WriteViews(pPass, uiFirstSlot);
}

void DXStructuredBuffer::SwapCopies()
{
    if (!m_bTwoCopies)
        return;
    m_uiCurrentCopy = 1 - m_uiCurrentCopy;
    m_OnPointerChanged.Invoke(GetCurrentCells());
}

void DXStructuredBuffer::WriteViews(RenderPass* pPass, uint32_t uiSlot)
{
    dx::Device* pDevice = m_pContext ? m_pContext->GetDevice() : nullptr;
    if (!pDevice || !pPass || m_uiElementCount == 0 || m_Format == dx::Format::Unknown)
        return;
    for (uint32_t copy = 0; copy < GetCopyCount(); ++copy)
    {
        const dx::CpuDescriptorHandle handle = pPass->GetDescriptorHandle(ViewKind::ShaderResource, uiSlot + copy);
        if (handle.m_uiPtr == 0)
            continue;
        if (m_uiUsage == 1)
        {
            dx::UnorderedAccessViewDesc desc;
            desc.m_Format = m_Format;
            desc.m_Dimension = dx::ViewDimension::Buffer;
            desc.m_uiNumElements = m_uiElementCount;
            pDevice->CreateUnorderedAccessView(m_pResources[copy].Get(), &desc, handle);
        }
        else
        {
            dx::ShaderResourceViewDesc desc;
            desc.m_Format = m_Format;
            desc.m_Dimension = dx::ViewDimension::Buffer;
            desc.m_uiNumElements = m_uiElementCount;
            pDevice->CreateShaderResourceView(m_pResources[copy].Get(), &desc, handle);
        }
    }
}

/*
 * Owns up to two GPU copies of an element buffer and the descriptors that point at them. Resize
 * drives the work: it settles the new size, creates and names the resources, rewrites the views
 * recorded by AddView, then maps and zeroes each copy. Release undoes the mapping and drops the
 * resources. With no device, sizing falls to the base class and WriteViews does nothing.
 */
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

#include <cstring>

#include "core/platform/rendering/RenderPass.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

DXStructuredBuffer::DXStructuredBuffer(DX12RenderContext* pContext, const StructuredBufferDesc& desc, bool bCreateNow)
    : StructuredBuffer(desc.m_sName, desc.m_uiUsage, desc.m_bTwoCopies), m_pContext(pContext), m_Format(desc.m_Format)
{
    if (bCreateNow)
        Resize(desc.m_uiElementCount, desc.m_uiElementSize);
}

// The base destructor could no longer reach this class's override, so the GPU copies are released
// here.
DXStructuredBuffer::~DXStructuredBuffer() { Release(); }

void DXStructuredBuffer::Release()
{
    for (uint32_t copy = 0; copy < 2; ++copy)
    {
        // Unmapping needs the resource, so it comes before the reference is dropped; clearing
        // m_bMapped afterwards lets a repeated call skip it.
        if (m_bMapped && m_pResources[copy])
            m_pResources[copy]->Unmap(0);
        m_pResources[copy].Reset();
    }
    m_bMapped = false;
    StructuredBuffer::Release();
}

bool DXStructuredBuffer::Resize(uint32_t uiCount, uint32_t uiElementSize)
{
    dx::Device* pDevice = m_pContext ? m_pContext->GetDevice() : nullptr;
    if (!pDevice)
        return StructuredBuffer::Resize(uiCount, uiElementSize);
    if (!ChangeSize(uiCount, uiElementSize))
        return false;
    // Widened before multiplying: 70000 elements of 70000 bytes would overflow 32 bits. A product
    // of zero skips creation and mapping.
    const uint64_t bytes = static_cast<uint64_t>(uiCount) * uiElementSize;
    for (uint32_t copy = 0; copy < GetCopyCount() && bytes > 0; ++copy)
    {
        dx::HeapProperties heap;
        // A write-back CPU page in the L0 pool keeps the copies in system memory, which the CPU
        // can write through a plain pointer.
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
    for (uint32_t copy = 0; copy < GetCopyCount() && bytes > 0; ++copy)
    {
        CheckHResult(m_pResources[copy]->Map(0, &m_pCpu[copy]));
        std::memset(m_pCpu[copy], 0, bytes);
    }
    m_bMapped = bytes > 0;
    return true;
}

void DXStructuredBuffer::AddView(RenderPass* pPass, uint32_t uiFirstSlot)
{
    // Recorded even when nothing can be written yet, so a later Resize fills the slots.
    m_vRegistrations.push_back({pPass, uiFirstSlot});
    WriteViews(pPass, uiFirstSlot);
}

void DXStructuredBuffer::WriteViews(RenderPass* pPass, uint32_t uiSlot)
{
    dx::Device* pDevice = m_pContext ? m_pContext->GetDevice() : nullptr;
    if (!pDevice || !pPass || m_uiElementCount == 0 || m_Format == dx::Format::Unknown)
        return;
    for (uint32_t copy = 0; copy < GetCopyCount(); ++copy)
    {
        const dx::CpuDescriptorHandle handle{pPass->GetDescriptorHandle(ViewKind::ShaderResource, uiSlot + copy)};
        if (handle.m_uiPtr == 0)
            continue;
        // Usage 1 matches the unordered-access flag set in Resize; other usages are read-only to
        // shaders.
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

#include "core/platform/rendering/dx12/objects/DXUploadBuffer.h"

#include <new>

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

namespace
{
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}
} // namespace

DXUploadBuffer::Allocation DXUploadBuffer::Allocate(uint64_t uiSize, uint64_t uiAlignment)
{
    if (uiSize > kPageSize)
        throw std::bad_alloc();
    if (!m_pCurrentPage || AlignUp(m_pCurrentPage->m_uiOffset, uiAlignment) + uiSize > m_pCurrentPage->m_uiSize)
        m_pCurrentPage = RequestPage();
    const uint64_t start = AlignUp(m_pCurrentPage->m_uiOffset, uiAlignment);
    m_pCurrentPage->m_uiOffset = start + uiSize;
    return {m_pCurrentPage->m_pCpu + start, m_pCurrentPage->m_Gpu + start};
}

std::shared_ptr<DXUploadBuffer::Page> DXUploadBuffer::RequestPage()
{
    if (!m_FreePages.empty())
    {
        std::shared_ptr<Page> pPage = m_FreePages.front();
        m_FreePages.pop_front();
        return pPage;
    }
    auto pPage = std::make_shared<Page>();
    dx::HeapProperties heap;
    heap.m_Type = dx::HeapType::Upload;
    dx::ResourceDesc desc = dx::ResourceDesc::Buffer(kPageSize);
    CheckHResult(m_pContext->GetDevice()->CreateCommittedResource(heap, desc, dx::kStateGenericRead, nullptr,
                                                                  pPage->m_pResource.ReleaseAndGetAddressOf()));
    pPage->m_Gpu = pPage->m_pResource->GetGPUVirtualAddress();
    void* pMapped = nullptr;
    CheckHResult(pPage->m_pResource->Map(0, &pMapped));
    pPage->m_pCpu = static_cast<uint8_t*>(pMapped);
    pPage->m_uiSize = kPageSize;
    m_AllPages.push_back(pPage);
    return pPage;
}

void DXUploadBuffer::ReleaseAll()
{
    m_pCurrentPage.reset();
    m_FreePages.clear();
    for (const std::shared_ptr<Page>& pPage : m_AllPages)
    {
        pPage->m_uiOffset = 0;
        m_FreePages.push_back(pPage);
    }
}

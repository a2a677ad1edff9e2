/*
 * Hands out blocks by moving an offset forward through the current page. When the aligned block no
 * longer fits, Allocate switches to a free or new page; the old one stays in m_AllPages and is
 * reused only after ReleaseAll, which also ends the life of the blocks handed out before.
 */
#include "core/platform/rendering/dx12/objects/DXUploadBuffer.h"

#include <algorithm>

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

namespace
{
uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    // Division instead of a bit mask works for an alignment that is no power of two, such as an
    // element size: 100 aligned to 48 gives 144.
    return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}
} // namespace

DXUploadBuffer::Allocation DXUploadBuffer::Allocate(uint64_t uiSize, uint64_t uiAlignment)
{
    if (!m_pCurrentPage || AlignUp(m_pCurrentPage->m_uiOffset, uiAlignment) + uiSize > m_pCurrentPage->m_uiSize)
        m_pCurrentPage = RequestPageFor(uiSize);
    const uint64_t start = AlignUp(m_pCurrentPage->m_uiOffset, uiAlignment);
    m_pCurrentPage->m_uiOffset = start + uiSize;
    return {m_pCurrentPage->m_pCpu + start, m_pCurrentPage->m_Gpu + start};
}

std::shared_ptr<DXUploadBuffer::Page> DXUploadBuffer::RequestPage() { return RequestPageFor(kPageSize); }

std::shared_ptr<DXUploadBuffer::Page> DXUploadBuffer::RequestPageFor(uint64_t uiSize)
{
    const auto free = std::find_if(m_FreePages.begin(), m_FreePages.end(),
                                   [uiSize](const std::shared_ptr<Page>& pPage) { return pPage->m_uiSize >= uiSize; });
    if (free != m_FreePages.end())
    {
        std::shared_ptr<Page> pPage = *free;
        m_FreePages.erase(free);
        return pPage;
    }
    auto pPage = std::make_shared<Page>();
    pPage->m_uiSize = std::max(uiSize, kPageSize);
    void* pMapped = nullptr;
    pPage->m_pResource = CreateMappedUploadBuffer(m_pContext->GetDevice(), pPage->m_uiSize, &pMapped);
    pPage->m_Gpu = pPage->m_pResource->GetGPUVirtualAddress();
    pPage->m_pCpu = static_cast<uint8_t*>(pMapped);
    m_AllPages.push_back(pPage);
    return pPage;
}

void DXUploadBuffer::ReleaseAll()
{
    m_pCurrentPage.reset();
    // Pages still in the free queue are in m_AllPages too, so without this clear they would be
    // queued twice.
    m_FreePages.clear();
    for (const std::shared_ptr<Page>& pPage : m_AllPages)
    {
        pPage->m_uiOffset = 0;
        m_FreePages.push_back(pPage);
    }
}

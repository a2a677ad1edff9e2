#pragma once
// A linear allocator over pages of upload memory, each mapped for its whole life.
#include <cstdint>
#include <deque>
#include <memory>

#include "standins/d3d12/D3D12.h"

class DX12RenderContext;

class DXUploadBuffer
{
public:
    static constexpr uint64_t kPageSize = 0x1400000;

    struct Page
    {
        dx::Ref<dx::Resource> m_pResource;
        uint8_t* m_pCpu = nullptr;
        dx::GpuVirtualAddress m_Gpu = 0;
        uint64_t m_uiSize = 0;
        uint64_t m_uiOffset = 0;
    };
    struct Allocation
    {
        uint8_t* m_pCpu = nullptr;
        dx::GpuVirtualAddress m_Gpu = 0;
    };

    explicit DXUploadBuffer(DX12RenderContext* pContext) : m_pContext(pContext) {}
    virtual ~DXUploadBuffer() = default;

    // A block larger than a page gets a page of its own size, such as the voxel pass's per-pixel store
    // of a large window.
    Allocation Allocate(uint64_t uiSize, uint64_t uiAlignment);
    std::shared_ptr<Page> RequestPage();
    // Returns every page to the free queue, empty.
    void ReleaseAll();
    size_t GetPageCount() const { return m_AllPages.size(); }

private:
    // The first free page that holds the size, else a new one of at least a page's size.
    std::shared_ptr<Page> RequestPageFor(uint64_t uiSize);

    DX12RenderContext* m_pContext;
    std::deque<std::shared_ptr<Page>> m_AllPages;
    std::deque<std::shared_ptr<Page>> m_FreePages;
    std::shared_ptr<Page> m_pCurrentPage;
};

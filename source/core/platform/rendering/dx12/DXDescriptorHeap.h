/*
 * Pairs a descriptor heap with an IDManager that hands out its slots, so that a slot number is
 * enough to find a descriptor's address on either side.
 */
#pragma once
// A shader-visible heap of shader-resource descriptors with its free slots.
#include <string>

#include "core/platform/rendering/dx12/managers/IDManager.h"
#include "standins/d3d12/D3D12.h"

class DX12RenderContext;

class DXDescriptorHeap
{
public:
    DXDescriptorHeap(DX12RenderContext* pContext, const std::wstring& sName, uint32_t uiCount);

    uint32_t Allocate() { return m_IDs.Allocate(); }
    // Does not wait for the GPU, so no submitted work may still read the slot's descriptor.
    void Free(uint32_t uiSlot) { m_IDs.Free(uiSlot); }
    uint32_t GetMaxCount() const { return m_uiMaxCount; }
    uint32_t GetIncrement() const { return m_uiIncrement; }
    dx::DescriptorHeap* GetHeap() const { return m_pHeap.Get(); }
    dx::CpuDescriptorHandle GetCpuHandle(uint32_t uiSlot) const;
    dx::GpuDescriptorHandle GetGpuHandle(uint32_t uiSlot) const;

private:
    DX12RenderContext* m_pContext;
    uint32_t m_uiMaxCount;
    IDManager m_IDs;
    dx::Ref<dx::DescriptorHeap> m_pHeap;
    uint32_t m_uiIncrement = 0;
};

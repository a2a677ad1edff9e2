/*
 * Creates the heap and turns slot numbers into descriptor addresses for the processor and the GPU.
 */
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"

#include <algorithm>

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXHelper.h"

// A count of 0 still creates a heap with one descriptor, while m_IDs gets the count as passed.
DXDescriptorHeap::DXDescriptorHeap(DX12RenderContext* pContext, const std::wstring& sName, uint32_t uiCount)
    : m_pContext(pContext), m_uiMaxCount(std::max(uiCount, 1u)), m_IDs(uiCount)
{
    dx::Device* pDevice = pContext->GetDevice();
    CheckHResult(pDevice->CreateDescriptorHeap(dx::DescriptorHeapType::CbvSrvUav, m_uiMaxCount,
                                               dx::kDescriptorHeapFlagShaderVisible, m_pHeap.ReleaseAndGetAddressOf()));
    m_uiIncrement = pDevice->GetDescriptorHandleIncrementSize(dx::DescriptorHeapType::CbvSrvUav);
    m_pHeap->SetName(sName);
}

// Descriptors lie m_uiIncrement bytes apart: with a start of 1000 and an increment of 32, slot 3
// is at 1096. The slot must be below m_uiMaxCount.
dx::CpuDescriptorHandle DXDescriptorHeap::GetCpuHandle(uint32_t uiSlot) const
{
    return {m_pHeap->GetCPUDescriptorHandleForHeapStart().m_uiPtr + static_cast<uint64_t>(uiSlot) * m_uiIncrement};
}

dx::GpuDescriptorHandle DXDescriptorHeap::GetGpuHandle(uint32_t uiSlot) const
{
    return {m_pHeap->GetGPUDescriptorHandleForHeapStart().m_uiPtr + static_cast<uint64_t>(uiSlot) * m_uiIncrement};
}

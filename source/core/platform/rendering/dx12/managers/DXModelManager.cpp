/*
 * Keeps model buffers alive and visible to shaders through one descriptor heap. Register takes a
 * slot, stores the buffer under it and writes a view there; the slot number is the handle that
 * Unregister later uses to undo all three. The manager owns a buffer from the moment it is passed
 * to Register, even when registration fails.
 */
#include "core/platform/rendering/dx12/managers/DXModelManager.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

DXModelManager::DXModelManager(DX12RenderContext* pContext)
    : ModelManager(pContext), m_pDXContext(pContext), m_pHeap(new DXDescriptorHeap(pContext, L"Model SRV", kSlotCount))
{
}

DXModelManager::~DXModelManager()
{
    for (auto& [handle, pBuffer] : m_mModels)
        delete pBuffer;
    if (m_bOwnsHeap)
        delete m_pHeap;
}

uint32_t DXModelManager::Register(DXStructuredBuffer* pBuffer)
{
    const uint32_t handle = m_pHeap->Allocate();
    // A failed allocation keeps nothing: the buffer is not registered under the invalid handle.
    if (handle >= kSlotCount || !pBuffer)
    {
        delete pBuffer;
        return 0xFFFFFFFFu;
    }
    auto [found, bNew] = m_mModels.emplace(handle, pBuffer);
    if (!bNew)
    {
        delete pBuffer;
        return handle;
    }
    dx::ShaderResourceViewDesc desc;
    desc.m_Format = pBuffer->GetFormat();
    desc.m_Dimension = dx::ViewDimension::Buffer;
    desc.m_uiNumElements = pBuffer->GetElementCount();
    // A buffer without a format is viewed as structured and needs its element size as stride; a
    // typed one takes its element size from the format, so its stride stays 0.
    desc.m_uiStructureByteStride = pBuffer->GetFormat() == dx::Format::Unknown ? pBuffer->GetElementSize() : 0;
    m_pDXContext->GetDevice()->CreateShaderResourceView(pBuffer->GetResource(pBuffer->GetCurrentCopy()), &desc,
                                                        m_pHeap->GetCpuHandle(handle));
    return handle;
}

void DXModelManager::Unregister(uint32_t uiHandle)
{
    auto found = m_mModels.find(uiHandle);
    if (found == m_mModels.end())
        return;
    // The slot is freed last, once nothing is stored under that handle.
    delete found->second;
    m_mModels.erase(found);
    m_pHeap->Free(uiHandle);
}

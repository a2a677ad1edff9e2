/*
 * Hands a buffer's staged bytes to the GPU by copying them into a block of upload memory that is
 * kept, with its addresses, for as long as the total size stays the same.
 */
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

#include <cstring>

#include "core/Assert.h"

DXBuffer::DXBuffer(DX12RenderContext* pContext, const BufferDesc& desc)
    : Buffer(desc), m_pContext(pContext), m_UploadBuffer(pContext)
{
}

uint64_t DXBuffer::GetBlockSize() const
{
    // Rounds up to 256, so 260 bytes need 512 and 256 stay 256.
    if (m_Kind == BufferKind::Constant)
        return (static_cast<uint64_t>(m_uiTotalSize) + 255) / 256 * 256;
    return m_uiTotalSize;
}

void DXBuffer::Upload()
{
    KM_ASSERT(m_uiTotalSize % 16 == 0, "m_uiTotalSize % 16 == 0");
    if (m_uiTotalSize != m_uiUploadedSize)
    {
        // Emptying the pages first lets the new block reuse their memory.
        m_UploadBuffer.ReleaseAll();
        m_UploadAddress = {};
        if (m_Kind == BufferKind::Constant)
            m_UploadAddress = m_UploadBuffer.Allocate(GetBlockSize(), 256);
        else if (m_Kind == BufferKind::Structured)
            m_UploadAddress = m_UploadBuffer.Allocate(m_uiTotalSize, m_uiInstanceSize);
        else
            KM_ASSERT(false, "false");
        m_uiUploadedSize = m_uiTotalSize;
    }
    if (m_UploadAddress.m_pCpu && m_pData && m_uiTotalSize > 0)
        std::memcpy(m_UploadAddress.m_pCpu, m_pData, m_uiTotalSize);
}

#pragma once
// Per-frame data: staged on the CPU, copied into upload memory that the GPU reads through a root
// descriptor. A constant buffer's block is a multiple of 256 bytes.
#include "core/platform/rendering/Buffer.h"
#include "core/platform/rendering/dx12/objects/DXUploadBuffer.h"

class DX12RenderContext;

class DXBuffer final : public Buffer
{
public:
    DXBuffer(DX12RenderContext* pContext, const BufferDesc& desc);

    // Copies the data into the upload block, allocating a new block when the size changed.
    void Upload();

    dx::GpuVirtualAddress GetGpuAddress() const { return m_UploadAddress.m_Gpu; }
    uint8_t* GetCpuAddress() const { return m_UploadAddress.m_pCpu; }
    // The block size the current total size needs.
    uint64_t GetBlockSize() const;
    const DXUploadBuffer& GetUploadBuffer() const { return m_UploadBuffer; }

private:
    DX12RenderContext* m_pContext;
    DXUploadBuffer::Allocation m_UploadAddress;
    DXUploadBuffer m_UploadBuffer;
};

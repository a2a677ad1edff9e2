/*
 * Turns failed graphics results into a debugger message and a break, and creates upload buffers
 * that stay mapped.
 */
#include "core/platform/rendering/dx12/DXHelper.h"

#include "standins/win32/Debug.h"

void CheckHResult(dx::Result result)
{
    if (dx::Succeeded(result))
        return;
    win32::OutputDebugString("Failure with HRESULT:  " + dx::ResultText(result) + "\n");
    win32::DebugBreak();
}

void CheckDeviceHResult(dx::Result result, dx::Device* pDevice)
{
    if (dx::Succeeded(result))
        return;
    win32::OutputDebugString("Failure with HRESULT:  " + dx::ResultText(result) + "\n");
    // Without a device the reason is reported as kOk.
    const dx::Result reason = pDevice ? pDevice->GetDeviceRemovedReason() : dx::kOk;
    win32::OutputDebugString("Device Removed Reason:  " + dx::ResultText(reason) + "\n");
    win32::DebugBreak();
}

// Widens char by char, so it suits ASCII text only.
std::wstring ToWide(const std::string& sText) { return std::wstring(sText.begin(), sText.end()); }

dx::Ref<dx::Resource> CreateMappedUploadBuffer(dx::Device* pDevice, uint64_t uiBytes, void** ppMapped)
{
    dx::Ref<dx::Resource> pBuffer;
    dx::HeapProperties heap;
    heap.m_Type = dx::HeapType::Upload;
    // Resources in upload memory must start in the generic read state.
    CheckHResult(pDevice->CreateCommittedResource(heap, dx::ResourceDesc::Buffer(uiBytes), dx::kStateGenericRead, nullptr,
                                                  pBuffer.ReleaseAndGetAddressOf()));
    // Nothing unmaps the buffer here, so the pointer can be written through for as long as the
    // buffer lives.
    CheckHResult(pBuffer->Map(0, ppMapped));
    return pBuffer;
}

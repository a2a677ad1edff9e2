/*
 * Copies subresource 0 of a 2D texture into a readback buffer on the GPU, waits for the copy, and
 * repacks the rows without padding. WritePng takes such tightly packed rows, provided they hold
 * four bytes a pixel. The footprint obtained at the start sizes the buffer, steers the copy and
 * locates each row in the mapped memory, so these steps have to agree on it.
 */
#include "standins/d3d12/Readback.h"

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace dx
{
// The code of the first step that fails is returned, and the vector is resized only after the last
// of them, so a failure leaves the caller's old contents in place.
Result ReadbackTexture(Device* pDevice, CommandQueue* pQueue, Resource* pTexture, std::vector<uint8_t>& vPixels)
{
    if (!pDevice || !pQueue || !pTexture || pTexture->GetDesc().m_Dimension != ResourceDimension::Texture2D)
        return kInvalidArg;
    const ResourceDesc& desc = pTexture->GetDesc();
    PlacedSubresourceFootprint footprint;
    uint64_t totalBytes = 0;
    pDevice->GetCopyableFootprints(desc, 0, &footprint, &totalBytes);

    Ref<Resource> pBuffer;
    HeapProperties heap;
    heap.m_Type = HeapType::Readback;
    Result result = pDevice->CreateCommittedResource(heap, ResourceDesc::Buffer(totalBytes), kStateCopyDest, nullptr,
                                                     pBuffer.ReleaseAndGetAddressOf());
    if (Failed(result))
        return result;
    // These stay referenced until the function returns, which on success is after the wait below,
    // when the GPU no longer uses them.
    Ref<CommandAllocator> pAllocator;
    Ref<GraphicsCommandList> pList;
    Ref<Fence> pFence;
    if (Failed(result = pDevice->CreateCommandAllocator(pQueue->GetType(), pAllocator.ReleaseAndGetAddressOf())) ||
        Failed(result = pDevice->CreateCommandList(0, pQueue->GetType(), pAllocator.Get(), nullptr,
                                                   pList.ReleaseAndGetAddressOf())) ||
        Failed(result = pDevice->CreateFence(0, pFence.ReleaseAndGetAddressOf())))
        return result;
    // The defaults select subresource 0 by index, so only the resource has to be set.
    TextureCopyLocation source;
    source.m_pResource = pTexture;
    TextureCopyLocation destination;
    destination.m_pResource = pBuffer.Get();
    destination.m_Kind = TextureCopyLocation::Kind::PlacedFootprint;
    destination.m_PlacedFootprint = footprint;
    pList->CopyTextureRegion(destination, 0, 0, 0, source, nullptr);
    if (Failed(result = pList->Close()))
        return result;
    GraphicsCommandList* pLists[] = {pList.Get()};
    pQueue->ExecuteCommandLists(1, pLists);
    // The fence starts at 0 and the queue raises it to 1 after the copy; a null event makes the
    // second call block until then.
    if (Failed(result = pQueue->Signal(pFence.Get(), 1)) || Failed(result = pFence->SetEventOnCompletion(1, nullptr)))
        return result;

    void* pMapped = nullptr;
    if (Failed(result = pBuffer->Map(0, &pMapped)))
        return result;
    const uint32_t rowBytes = static_cast<uint32_t>(desc.m_uiWidth) * FormatBytes(desc.m_Format);
    vPixels.resize(static_cast<size_t>(rowBytes) * desc.m_uiHeight);
    // Source rows are a pitch apart and target rows are not: at width 100, four bytes a texel and
    // a 512-byte pitch, row 2 is read at 1024 and written at 800.
    for (uint32_t row = 0; row < desc.m_uiHeight; ++row)
        std::memcpy(vPixels.data() + static_cast<size_t>(row) * rowBytes,
                    static_cast<const uint8_t*>(pMapped) + footprint.m_uiOffset +
                        static_cast<size_t>(row) * footprint.m_Footprint.m_uiRowPitch,
                    rowBytes);
    pBuffer->Unmap(0);
    return kOk;
}

bool WritePng(const std::string& sPath, uint32_t uiWidth, uint32_t uiHeight, const std::vector<uint8_t>& vRgba)
{
    // Widening before the multiplication keeps the size check in size_t; a 2 by 2 image needs at
    // least 16 bytes, and extra bytes are ignored.
    if (uiWidth == 0 || uiHeight == 0 || vRgba.size() < static_cast<size_t>(uiWidth) * uiHeight * 4)
        return false;
    return stbi_write_png(sPath.c_str(), static_cast<int>(uiWidth), static_cast<int>(uiHeight), 4, vRgba.data(),
                          static_cast<int>(uiWidth * 4)) != 0;
}
} // namespace dx

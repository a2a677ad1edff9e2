/*
 * Puts images into GPU textures and gives each a slot in one descriptor heap. UploadTexture loads
 * a file, passes its pixels to CreateTexture and fills in the binding from the result.
 * CreateTexture copies the pixels through a mapped upload buffer, records and executes the copy on
 * the given engine, then writes the shader view into the slot. The views are kept by slot and
 * deleted with the manager.
 */
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"

#include <cstring>
#include <memory>

#include "core/platform/Platform.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/objects/DXView.h"

DXTextureManager::DXTextureManager(DX12RenderContext* pContext)
    : TextureManager(pContext), m_pDXContext(pContext), m_pHeap(new DXDescriptorHeap(pContext, L"Texture SRV", kSlotCount))
{
}

DXTextureManager::~DXTextureManager()
{
    if (m_bOwnsHeap)
        delete m_pHeap;
    for (auto& [slot, pView] : m_mTextures)
        delete pView;
}

uint32_t DXTextureManager::CreateTexture(CommandEngine* pEngine, const std::string& sName, const uint8_t* pPixels,
                                         uint32_t uiWidth, uint32_t uiHeight)
{
    // Only a DXCommandEngine can record the copy; any other engine, or an empty image, gives the
    // invalid slot before anything is allocated.
    DXCommandEngine* pDXEngine = dynamic_cast<DXCommandEngine*>(pEngine);
    if (!pDXEngine || !pPixels || uiWidth == 0 || uiHeight == 0)
        return 0xFFFFFFFFu;
    const uint32_t slot = m_pHeap->Allocate();
    if (slot >= kSlotCount)
        return slot;

    ViewDesc desc;
    desc.m_uiWidth = uiWidth;
    desc.m_uiHeight = uiHeight;
    // Starting in the copy destination state means no barrier is needed before the copy.
    desc.m_State = dx::kStateCopyDest;
    desc.m_Usage = ViewUsage::Texture;
    desc.m_sName = sName;
    DXView* pView = new DXView(m_pDXContext, desc);
    m_mTextures[slot] = pView;

    dx::Device* pDevice = m_pDXContext->GetDevice();
    // Pixels are four bytes each. A width of 300 pads to 512, so rows start 2048 bytes apart and
    // only the first 1200 bytes of each are filled; a width of 256 needs no padding and is copied
    // in one block.
    const uint32_t rowPixels = GetUploadRowPixels(uiWidth);
    const uint64_t uploadBytes = static_cast<uint64_t>(uiHeight) * rowPixels * 4;
    void* pMapped = nullptr;
    dx::Ref<dx::Resource> pUpload = CreateMappedUploadBuffer(pDevice, uploadBytes, &pMapped);
    uint8_t* pRows = static_cast<uint8_t*>(pMapped);
    if (rowPixels == uiWidth)
        std::memcpy(pRows, pPixels, static_cast<size_t>(uiWidth) * uiHeight * 4);
    else
        for (uint32_t row = 0; row < uiHeight; ++row)
            std::memcpy(pRows + static_cast<size_t>(row) * rowPixels * 4, pPixels + static_cast<size_t>(row) * uiWidth * 4,
                        static_cast<size_t>(uiWidth) * 4);
    pUpload->Unmap(0);

    // Remembered because the copy is executed here; a caller who was in the middle of recording
    // gets the engine back in the recording state.
    const bool bWasRecording = pDXEngine->IsRecording();
    pDXEngine->Begin();
    // The footprint is asked for at the padded width so that its row pitch matches the rows
    // written above. For a width of 300 the true width would give a pitch of 1280 bytes instead of
    // 2048, and the rows would come out skewed.
    dx::ResourceDesc footprintDesc = pView->GetResource()->GetDesc();
    footprintDesc.m_uiWidth = rowPixels;
    dx::TextureCopyLocation source;
    source.m_pResource = pUpload.Get();
    source.m_Kind = dx::TextureCopyLocation::Kind::PlacedFootprint;
    pDevice->GetCopyableFootprints(footprintDesc, 0, &source.m_PlacedFootprint, nullptr);
    dx::TextureCopyLocation destination;
    destination.m_pResource = pView->GetResource();
    // The box limits the copy to the real width, leaving the padding behind.
    const dx::Box box{0, 0, 0, uiWidth, uiHeight, 1};
    pDXEngine->GetCommandList()->CopyTextureRegion(destination, 0, 0, 0, source, &box);
    pDXEngine->GetPendingBarriers().push_back(
        dx::ResourceBarrier::Transition(pView->GetResource(), dx::kStateCopyDest, dx::kStatePixelShaderResource));
    // The view's tracked state has to follow the barrier, or later transitions would start from
    // the wrong state.
    pView->SetState(dx::kStatePixelShaderResource);
    pDXEngine->FlushBarriers();
    pDXEngine->Execute();
    // The allocator keeps every resource its commands used alive, the upload buffer among them,
    // until it is reset.
    pDXEngine->Reset();
    if (bWasRecording)
        pDXEngine->Begin();

    dx::ShaderResourceViewDesc srv;
    srv.m_Format = dx::Format::R8G8B8A8Unorm;
    srv.m_Dimension = dx::ViewDimension::Texture2D;
    srv.m_uiMipLevels = 1;
    pDevice->CreateShaderResourceView(pView->GetResource(), &srv, m_pHeap->GetCpuHandle(slot));
    return slot;
}

bool DXTextureManager::UploadTexture(CommandEngine* pEngine, TextureGpuBinding* pTexture)
{
    if (!pTexture)
        return false;
    Platform* pPlatform = m_pContext->GetPlatform();
    std::unique_ptr<ImageRecord> pImage(
        LoadTextureFile(pTexture->m_sPath, pPlatform->GetFileSystem(), &pPlatform->GetLogger()));
    if (!pImage->m_pPixels)
        return false;
    const uint32_t slot = CreateTexture(pEngine, pTexture->m_sPath, pImage->m_pPixels, pImage->m_uiWidth,
                                        pImage->m_uiHeight);
    // On failure the binding is left as it was; its fields are written only once the texture
    // exists.
    if (slot >= kSlotCount)
        return false;
    pTexture->m_uiWidth = pImage->m_uiWidth;
    pTexture->m_uiHeight = pImage->m_uiHeight;
    pImage.reset();
    pTexture->m_uiTextureSlot = slot;
    pTexture->m_pView = m_mTextures[slot];
    pTexture->m_pGpuHandle = std::make_unique<uint64_t>(m_pHeap->GetGpuHandle(slot).m_uiPtr);
    pTexture->m_bLoaded = true;
    return true;
}

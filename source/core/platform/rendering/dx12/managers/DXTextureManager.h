#pragma once
// Textures in the shared "Texture SRV" heap of 256 slots; a texture's slot is its index there.
#include "core/platform/rendering/TextureManager.h"
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"

class DX12RenderContext;

class DXTextureManager final : public TextureManager
{
public:
    static constexpr uint32_t kSlotCount = 256;

    explicit DXTextureManager(DX12RenderContext* pContext);
    ~DXTextureManager() override;

    uint32_t CreateTexture(CommandEngine* pEngine, const std::string& sName, const uint8_t* pPixels, uint32_t uiWidth,
                           uint32_t uiHeight) override;
    uint32_t AllocateID() override { return m_pHeap->Allocate(); }
    bool UploadTexture(CommandEngine* pEngine, TextureGpuBinding* pTexture) override;

    DXDescriptorHeap* GetHeap() const { return m_pHeap; }
    // Upload rows are padded to a multiple of 256 pixels.
    static uint32_t GetUploadRowPixels(uint32_t uiWidth) { return (uiWidth + 255) / 256 * 256; }

protected:
    void FreeSlot(uint32_t uiSlot) override { m_pHeap->Free(uiSlot); }

private:
    DX12RenderContext* m_pDXContext;
    bool m_bOwnsHeap = true;
    DXDescriptorHeap* m_pHeap;
};

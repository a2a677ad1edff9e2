#include "core/platform/rendering/TextureManager.h"

#include <cstring>
#include <limits>

#include <stb_image.h>

#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "core/platform/rendering/dx12/objects/DXView.h"

ImageRecord* TextureManager::LoadTextureFile(const std::string& sPath)
{
    ImageRecord* pImage = new ImageRecord();
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pDecoded = stbi_load(sPath.c_str(), &width, &height, &channels, 4);
    if (!pDecoded)
        return pImage;
    // Sizes beyond what a texture can hold are refused rather than allocated.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    {
        stbi_image_free(pDecoded);
        return pImage;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    pImage->m_pPixels = new uint8_t[bytes];
    std::memcpy(pImage->m_pPixels, pDecoded, bytes);
    pImage->m_uiWidth = static_cast<uint32_t>(width);
    pImage->m_uiHeight = static_cast<uint32_t>(height);
    stbi_image_free(pDecoded);
    return pImage;
}

void TextureManager::ReleaseTexture(TextureGpuBinding* pTexture)
{
    if (!pTexture || !pTexture->m_bLoaded || pTexture->m_uiTextureSlot == 0xFFFFFFFFu)
        return;
    const uint32_t slot = pTexture->m_uiTextureSlot;
    FreeSlot(slot);
    auto found = m_mTextures.find(slot);
    if (found != m_mTextures.end())
    {
        delete found->second;
        m_mTextures.erase(found);
    }
    // A released texture keeps nothing that points at the freed slot or view.
    pTexture->m_uiTextureSlot = 0xFFFFFFFFu;
    pTexture->m_pView = nullptr;
    pTexture->m_pGpuHandle.reset();
}

DXView* TextureManager::GetView(uint32_t uiSlot) const
{
    auto found = m_mTextures.find(uiSlot);
    return found == m_mTextures.end() ? nullptr : found->second;
}

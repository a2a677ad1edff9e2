/*
 * Decodes image files into RGBA pixel records and takes released textures out of the slot
 * registry. Loading reads the whole file into memory, checks its size and its header, then decodes
 * and copies the pixels; each failing step logs and returns the record as it was constructed.
 * Releasing frees the slot, deletes the view registered under it and clears the binding.
 */
#include "core/platform/rendering/TextureManager.h"

#include <cstring>
#include <limits>
#include <vector>

#include <stb_image.h>

#include "core/Logger.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "core/platform/rendering/TextureView.h"
#include "resources/FileSystem.h"

namespace
{
// Textures beyond these are refused before anything is decoded: the file's own header decides how
// much the decoder allocates.
constexpr int64_t kLargestTextureFileBytes = 256ll * 1024 * 1024;
constexpr int kLargestTextureSide = 16384;

void LogTextureError(Logger* pLogger, const char* pText, const std::string& sPath)
{
    if (pLogger)
        pLogger->Log(kLogError, "RenderContext", pText + sPath);
}

// False means only that the file could not be opened. An empty or oversized file and a failed read
// give true with no bytes, which LoadTextureFile then logs as a parse failure.
bool ReadWholeFile(FileSystem& fileSystem, const std::string& sPath, std::vector<uint8_t>& vOutBytes)
{
    const uint32_t handle = fileSystem.Open(sPath.c_str(), FS_READ | FS_BINARY);
    if (handle == 0)
        return false;
    const int64_t size = fileSystem.GetSize(handle);
    bool bRead = size > 0 && size <= kLargestTextureFileBytes;
    if (bRead)
    {
        vOutBytes.resize(static_cast<size_t>(size));
        bRead = fileSystem.Read(handle, vOutBytes.data(), 1, vOutBytes.size()) == FSR_SUCCESS;
    }
    fileSystem.Close(handle);
    if (!bRead)
        vOutBytes.clear();
    return true;
}
} // namespace

ImageRecord* TextureManager::LoadTextureFile(const std::string& sPath, FileSystem* pFileSystem, Logger* pLogger)
{
    ImageRecord* pImage = new ImageRecord();
    std::vector<uint8_t> vBytes;
    if (!pFileSystem || !ReadWholeFile(*pFileSystem, sPath, vBytes))
    {
        LogTextureError(pLogger, "Failed to load texture with path: ", sPath);
        return pImage;
    }
    // Fits an int, since ReadWholeFile stops at 256 MiB.
    const int byteCount = static_cast<int>(vBytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pDecoded = nullptr;
    if (byteCount > 0 && stbi_info_from_memory(vBytes.data(), byteCount, &width, &height, &channels) && width > 0 &&
        height > 0 && width <= kLargestTextureSide && height <= kLargestTextureSide)
        pDecoded = stbi_load_from_memory(vBytes.data(), byteCount, &width, &height, &channels, 4);
    if (!pDecoded)
    {
        LogTextureError(pLogger, "Failed to parse texture with path: ", sPath);
        return pImage;
    }
    // At most 16384 x 16384 x 4 bytes, or 1 GiB, by the side limit checked above.
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    pImage->m_pPixels = new uint8_t[bytes];
    // The record gets memory from new[], because the decoder's own block has to go back through
    // stbi_image_free.
    std::memcpy(pImage->m_pPixels, pDecoded, bytes);
    pImage->m_uiWidth = static_cast<uint32_t>(width);
    pImage->m_uiHeight = static_cast<uint32_t>(height);
    stbi_image_free(pDecoded);
    return pImage;
}

void TextureManager::ReleaseTexture(TextureGpuBinding* pTexture)
{
    // Slot 0xFFFFFFFF marks a binding without a slot, so a second release of the same binding ends
    // here.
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

TextureView* TextureManager::GetView(uint32_t uiSlot) const
{
    auto found = m_mTextures.find(uiSlot);
    return found == m_mTextures.end() ? nullptr : found->second;
}

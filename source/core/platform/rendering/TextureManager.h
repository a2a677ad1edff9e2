#pragma once
// The texture registry: texture slots to views, and image-file decoding for the engine.
#include <cstdint>
#include <string>
#include <unordered_map>

class RenderContext;
class CommandEngine;
class TextureView;
struct ImageRecord;
struct TextureGpuBinding;
class FileSystem;
class Logger;

class TextureManager
{
public:
    explicit TextureManager(RenderContext* pContext) : m_pContext(pContext) {}
    virtual ~TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // Returns the slot, or the failed allocation (not below the slot count) without a texture.
    virtual uint32_t CreateTexture(CommandEngine* pEngine, const std::string& sName, const uint8_t* pPixels,
                                   uint32_t uiWidth, uint32_t uiHeight) = 0;
    virtual uint32_t AllocateID() = 0;
    virtual bool UploadTexture(CommandEngine* pEngine, TextureGpuBinding* pTexture) = 0;
    // Frees the texture's slot and view and clears what the texture held of them.
    virtual void ReleaseTexture(TextureGpuBinding* pTexture);

    // Reads the file through the file system and decodes it to 32-bit RGBA; the caller owns the
    // record, whose pixels are null on failure (logged).
    static ImageRecord* LoadTextureFile(const std::string& sPath, FileSystem* pFileSystem, Logger* pLogger);

    TextureView* GetView(uint32_t uiSlot) const;

protected:
    virtual void FreeSlot(uint32_t uiSlot) = 0;

    RenderContext* m_pContext;
    std::unordered_map<uint32_t, TextureView*> m_mTextures;
};

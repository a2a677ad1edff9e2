#include "resources/TextureReference.h"

#include <utility>

#include "core/platform/rendering/RenderContext.h"

TextureReference::TextureReference(std::string path) : ReferenceObject(std::move(path)) {}

TextureReference::~TextureReference()
{
    ReleaseGPUTexture();
}

// The texture manager reads the image of the reference's own path.
bool TextureReference::Load(const std::string&)
{
    if (m_pRenderContext)
        m_pRenderContext->UploadTexture(this);
    m_bLoaded = m_pView != nullptr;
    return m_bLoaded;
}

void TextureReference::Unload()
{
    ReleaseGPUTexture();
}

void TextureReference::SetGPUTexture(DXView* pView, uint64_t descriptorHandle, uint32_t slot)
{
    m_pView = pView;
    m_uiSlot = slot;
    m_pGPUDescriptorHandle = pView ? std::make_unique<uint64_t>(descriptorHandle) : nullptr;
}

void TextureReference::ReleaseGPUTexture()
{
    // The texture manager frees the slot of a loaded reference only, so the flag drops afterwards.
    if (m_pRenderContext && m_pView)
        m_pRenderContext->ReleaseTexture(this);
    m_pView = nullptr;
    m_pGPUDescriptorHandle.reset();
    m_bLoaded = false;
}

/*
 * Lends its GPU binding to the render context, which fills it on load and takes it back on unload
 * or destruction.
 */
#include "resources/TextureReference.h"

#include <utility>

#include "core/platform/rendering/RenderContext.h"

TextureReference::TextureReference(std::string path) : ReferenceObject(std::move(path)) {}

TextureReference::~TextureReference()
{
    ReleaseGPUTexture();
}

bool TextureReference::Load(const std::string& path)
{
    m_GpuBinding.m_sPath = path;
    if (m_pRenderContext)
        m_pRenderContext->UploadTexture(&m_GpuBinding);
    m_bLoaded = m_GpuBinding.m_pView != nullptr;
    return m_bLoaded;
}

void TextureReference::Unload()
{
    ReleaseGPUTexture();
}

void TextureReference::ReleaseGPUTexture()
{
    // The view is cleared below, so the destructor after an Unload does not release the texture a
    // second time.
    if (m_pRenderContext && m_GpuBinding.m_pView)
        m_pRenderContext->ReleaseTexture(&m_GpuBinding);
    m_GpuBinding.m_bLoaded = false;
    m_GpuBinding.m_uiTextureSlot = TextureGpuBinding{}.m_uiTextureSlot;
    m_GpuBinding.m_pView = nullptr;
    m_GpuBinding.m_pGpuHandle.reset();
    m_bLoaded = false;
}

#pragma once
// A shared image file uploaded as a GPU texture through the render context. The render context's
// texture manager decodes the file and fills the reference's GPU binding (slot, view, descriptor
// handle); the reference counts as loaded once it has a view.
#include <cstdint>
#include <string>

#include "core/platform/rendering/TextureGpuBinding.h"
#include "resources/ReferenceObject.h"

class RenderContext;

class TextureReference : public ReferenceObject
{
public:
    explicit TextureReference(std::string path);
    ~TextureReference() override;

    bool Load(const std::string& path) override;
    void Unload() override;

    void SetRenderContext(RenderContext* pRenderContext) { m_pRenderContext = pRenderContext; }

    TextureView* GetView() const { return m_GpuBinding.m_pView; }
    // The address ImGui and the sprite records name the texture by; null until uploaded.
    const uint64_t* GetGPUDescriptorHandle() const { return m_GpuBinding.m_pGpuHandle.get(); }
    uint32_t GetSlot() const { return m_GpuBinding.m_uiTextureSlot; }
    uint32_t GetWidth() const { return m_GpuBinding.m_uiWidth; }
    uint32_t GetHeight() const { return m_GpuBinding.m_uiHeight; }
    TextureGpuBinding& GetGpuBinding() { return m_GpuBinding; }

private:
    void ReleaseGPUTexture();

    TextureGpuBinding m_GpuBinding;
    RenderContext* m_pRenderContext = nullptr;
};

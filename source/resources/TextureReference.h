#pragma once
// A shared image file uploaded as a GPU texture through the render context. The render context's
// texture manager decodes the file and hands the reference its slot, view and descriptor handle;
// the reference counts as loaded once it has a view.
#include <cstdint>
#include <memory>
#include <string>

#include "resources/ReferenceObject.h"

class DXView;
class RenderContext;

class TextureReference : public ReferenceObject
{
public:
    explicit TextureReference(std::string path);
    ~TextureReference() override;

    bool Load(const std::string& path) override;
    void Unload() override;

    void SetRenderContext(RenderContext* pRenderContext) { m_pRenderContext = pRenderContext; }
    // Written by the texture manager's upload; a null view forgets the texture.
    void SetGPUTexture(DXView* pView, uint64_t descriptorHandle, uint32_t slot);

    DXView* GetView() const { return m_pView; }
    // The address ImGui and the sprite records name the texture by; null until uploaded.
    const uint64_t* GetGPUDescriptorHandle() const { return m_pGPUDescriptorHandle.get(); }
    uint32_t GetSlot() const { return m_uiSlot; }

private:
    void ReleaseGPUTexture();

    DXView* m_pView = nullptr;
    std::unique_ptr<uint64_t> m_pGPUDescriptorHandle;
    RenderContext* m_pRenderContext = nullptr;
    uint32_t m_uiSlot = 0;
};

#pragma once
// "Post Processing": composes the finished voxel image, the UI and the debug lines into the swap
// chain's back buffer with one full-screen triangle; ImGui is drawn on top of it. Layers that hold
// nothing this frame are not read, and a frame with no layer at all gets its sky without a draw.
#include <vector>

#include "core/platform/rendering/dx12/DXRenderPass.h"

class PostProcessingPass final : public DXRenderPass
{
public:
    // The pixel shaders compose every layer, and the voxel image alone; each filtering the voxel
    // image up to the screen's size, or reading one of that size as it is.
    struct PixelShaders
    {
        Shader* m_pAllLayers;
        Shader* m_pVoxelImageOnly;
        Shader* m_pAllLayersScreenSized;
        Shader* m_pVoxelImageOnlyScreenSized;
    };
    PostProcessingPass(DX12RenderContext* pContext, Shader* pVertexShader, const PixelShaders& pixelShaders,
                       Sampler* pLinearSampler, DXBuffer* pCameraData, const std::vector<TextureView*>& vInputViews);

    // Picks the pixel shader that reads only the layers holding something: the voxel image when it
    // was drawn, the debug lines and UI (read together) when either was. With neither, the sky
    // alone is written, dimmed by the fade the compositions read.
    void ChooseLayers(bool bVoxelImage, bool bOverlays, float fFade);
    void Render(CommandEngine* pEngine) override;

private:
    // Writes the sky into the current back buffer: a strip of it filled here is copied in and
    // then across, doubling what is done each time.
    void CopySky(CommandEngine* pEngine);
    // Fills the strip with the sky of a screen of the given height: the gradient the compositions
    // put under their layers.
    void FillSkyStrip(uint32_t uiHeight);

    bool m_bSkyOnly = false;
    float m_fFade = 1.0f;
    dx::Ref<dx::Resource> m_pSkyStrip;
    uint32_t* m_puiSkyStrip = nullptr;
    dx::PlacedSubresourceFootprint m_SkyStripFootprint;
};

#pragma once
// "Post Processing": composes the finished voxel image, the UI and the debug lines into the swap
// chain's back buffer with one full-screen triangle; ImGui is drawn on top of it. Layers that hold
// nothing this frame are not read. A frame with no layer at all gets its sky without a draw, and
// one with the voxel image alone at the screen's size and undimmed gets a copy of that image.
#include <vector>

#include "core/platform/rendering/dx12/DXRenderPass.h"
#include "core/platform/rendering/dx12/passes/SkyStrip.h"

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
    // Writes the current back buffer without a draw: the sky alone, or the voxel image.
    void CopyIntoBackBuffer(CommandEngine* pEngine);

    bool m_bSkyOnly = false;
    bool m_bCopyImage = false;
    float m_fFade = 1.0f;
    SkyStrip m_Sky;
};

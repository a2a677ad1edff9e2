#pragma once
// "Post Processing": composes the finished voxel image, the UI and the debug lines into the swap
// chain's back buffer with one full-screen triangle; ImGui is drawn on top of it. Layers that hold
// nothing this frame are not read.
#include <vector>

#include "core/platform/rendering/dx12/DXRenderPass.h"

class PostProcessingPass final : public DXRenderPass
{
public:
    // The pixel shaders compose every layer, the voxel image alone, and the sky alone.
    struct PixelShaders
    {
        Shader* m_pAllLayers;
        Shader* m_pVoxelImageOnly;
        Shader* m_pSkyOnly;
    };
    PostProcessingPass(DX12RenderContext* pContext, Shader* pVertexShader, const PixelShaders& pixelShaders,
                       Sampler* pLinearSampler, DXBuffer* pCameraData, const std::vector<TextureView*>& vInputViews);

    // Picks the pixel shader that reads only the layers holding something: the voxel image when it
    // was drawn, the debug lines and UI (read together) when either was.
    void ChooseLayers(bool bVoxelImage, bool bOverlays);
};

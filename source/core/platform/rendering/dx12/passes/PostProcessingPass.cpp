#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

namespace
{
enum Variant : uint32_t
{
    kAllLayers = 0,
    kVoxelImageOnly = 1,
    kSkyOnly = 2,
};
} // namespace

PostProcessingPass::PostProcessingPass(DX12RenderContext* pContext, Shader* pVertexShader,
                                       const PixelShaders& pixelShaders, Sampler* pLinearSampler,
                                       DXBuffer* pCameraData, const std::vector<TextureView*>& vInputViews)
    : DXRenderPass(pContext)
{
    RenderPassDesc desc;
    desc.m_sName = "Post Processing";
    desc.m_OutputState = PassOutputState::Present;
    desc.m_vTargetFormats = {PassFormat::R8G8B8A8Unorm};
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pixelShaders.m_pAllLayers;
    desc.m_vVariantPixelShaders = {pixelShaders.m_pVoxelImageOnly, pixelShaders.m_pSkyOnly};
    desc.m_vBuffers = {pCameraData};
    desc.m_vInputViews = vInputViews;
    desc.m_vSamplers = {pLinearSampler};
    desc.m_uiVerticesPerInstance = 3;
    desc.m_uiInstanceCount = 1;
    desc.m_bClear = false;
    Build(desc);
}

void PostProcessingPass::ChooseLayers(bool bVoxelImage, bool bOverlays)
{
    if (bOverlays)
        SelectVariant(kAllLayers);
    else
        SelectVariant(bVoxelImage ? kVoxelImageOnly : kSkyOnly);
}

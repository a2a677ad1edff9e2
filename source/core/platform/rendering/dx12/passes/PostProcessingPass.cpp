#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

PostProcessingPass::PostProcessingPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader,
                                       Sampler* pLinearSampler, DXBuffer* pCameraData,
                                       const std::vector<DXView*>& vInputViews)
    : DXRenderPass(pContext)
{
    RenderPassDesc desc;
    desc.m_sName = "Post Processing";
    desc.m_OutputState = PassOutputState::Present;
    desc.m_vTargetFormats = {PassFormat::R8G8B8A8Unorm};
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData};
    desc.m_vInputViews = vInputViews;
    desc.m_vSamplers = {pLinearSampler};
    desc.m_uiVerticesPerInstance = 3;
    desc.m_uiInstanceCount = 1;
    desc.m_bClear = false;
    Build(desc);
}

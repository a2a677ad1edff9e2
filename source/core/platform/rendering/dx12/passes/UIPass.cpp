/*
 * Describes a pass of alpha-blended four-vertex strips, one instance per sprite, and builds it
 * once in the constructor. The sprite buffer is shared with whoever fills it, and each Begin takes
 * the instance count from it anew.
 */
#include "core/platform/rendering/dx12/passes/UIPass.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

UIPass::UIPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pLinearSampler,
               DXBuffer* pCameraData, DXBuffer* pSpriteData)
    : DXRenderPass(pContext), m_pSpriteData(pSpriteData)
{
    RenderPassDesc desc;
    desc.m_sName = "UI Renderer";
    desc.m_Topology = PassTopology::TriangleStrip;
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData, pSpriteData};
    desc.m_vSamplers = {pLinearSampler};
    desc.m_uiVerticesPerInstance = 4;
    desc.m_uiInstanceCount = 0;
    desc.m_bDepth = true;
    desc.m_bAlphaBlend = true;
    desc.m_uiUnboundedTables = 1;
    if (auto* pTextures = static_cast<DXTextureManager*>(pContext->GetTextureManager()))
        SetShaderResourceHeap(pTextures->GetHeap());
    Build(desc);
}

void UIPass::Begin(CommandEngine* pEngine)
{
    // Set before the base Begin, replacing the constructor's 0 with the buffer's present count: 3
    // sprites give 3 instances of 4 vertices, and an empty buffer gives none.
    m_Data.m_uiInstanceCount = m_pSpriteData->GetInstanceCount();
    DXRenderPass::Begin(pEngine);
}

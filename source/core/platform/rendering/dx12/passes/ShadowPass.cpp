/*
 * Shades the voxel pass's finished image in place: it reads that pass's render target 1 and draws
 * into its target 0. The voxel pass must therefore be built before this one and must outlive it,
 * since its pointer is kept for Begin.
 */
#include "core/platform/rendering/dx12/passes/ShadowPass.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"
#include "core/platform/rendering/dx12/passes/VoxelPass.h"

ShadowPass::ShadowPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, VoxelPass* pVoxelPass,
                       DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData)
    : DXRenderPass(pContext), m_pVoxelPass(pVoxelPass)
{
    RenderPassDesc desc;
    desc.m_sName = "Voxel Shadows";
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData};
    desc.m_vStructuredBuffers = {pColorVolume};
    desc.m_vInputViews = {pVoxelPass->GetRenderTarget(1)};
    desc.m_vTrailingBuffers = {pVoxelPass->GetBrickData()};
    desc.m_vTargetViews = {pVoxelPass->GetRenderTarget(0)};
    desc.m_uiVerticesPerInstance = 3;
    desc.m_uiInstanceCount = 0;
    // A clear would wipe the voxel image this pass draws over.
    desc.m_bClear = false;
    // Shares the voxel pass's scale because it shares its target.
    desc.m_fScale = pVoxelPass->GetDesc().m_fScale;
    Build(desc);
}

void ShadowPass::Begin(CommandEngine* pEngine)
{
    m_Data.m_uiInstanceCount = m_pVoxelPass->HasDrawn() ? 1 : 0;
    DXRenderPass::Begin(pEngine);
}

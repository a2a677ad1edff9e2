#include "core/platform/rendering/dx12/passes/VoxelPass.h"

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/managers/DXModelManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

VoxelPass::VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pPointSampler,
                     DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData, DXBuffer* pModelData,
                     DXView* pParticleColor, DXView* pParticleDistance)
    : DXRenderPass(pContext), m_pModelData(pModelData)
{
    RenderPassDesc desc;
    desc.m_sName = "Voxel";
    desc.m_Topology = PassTopology::TriangleStrip;
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData, pModelData};
    desc.m_vStructuredBuffers = {pColorVolume};
    desc.m_vInputViews = {pParticleColor, pParticleDistance};
    desc.m_vSamplers = {pPointSampler};
    desc.m_uiVerticesPerInstance = 14;
    desc.m_uiInstanceCount = 0;
    desc.m_bDepth = true;
    desc.m_CullMode = PassCullMode::Front;
    desc.m_uiUnboundedTables = 1;
    desc.m_uiExtraFrames = 1;
    desc.m_fScale = pContext->GetSettings() ? pContext->GetSettings()->GetResolutionScale() : 1.0f;
    if (auto* pModels = static_cast<DXModelManager*>(pContext->GetModelManager()))
        SetShaderResourceHeap(pModels->GetHeap());
    Build(desc);
}

void VoxelPass::Begin(CommandEngine* pEngine)
{
    m_Data.m_uiInstanceCount = m_pModelData->GetInstanceCount();
    DXRenderPass::Begin(pEngine);
}

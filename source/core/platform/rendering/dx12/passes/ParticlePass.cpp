/*
 * Draws the particle buffer by instancing, one instance for each particle, into a render target of
 * its own. The constructor fixes the layout and resolution, and Begin supplies the particle count,
 * which can change from frame to frame, ahead of the base class's work.
 */
#include "core/platform/rendering/dx12/passes/ParticlePass.h"

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

ParticlePass::ParticlePass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader,
                           Sampler* pPointSampler, DXBuffer* pCameraData, DXStructuredBuffer* pParticles)
    : DXRenderPass(pContext)
{
    RenderPassDesc desc;
    desc.m_sName = "Particles";
    // The distance and the packed colour of the nearest particle, which the voxel pass reads together.
    desc.m_vTargetFormats = {PassFormat::R32G32Float};
    desc.m_uiRenderViewCount = 1;
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData};
    desc.m_vStructuredBuffers = {pParticles};
    desc.m_vSamplers = {pPointSampler};
    desc.m_uiVerticesPerInstance = 24;
    desc.m_uiInstanceCount = 0;
    desc.m_bDepth = true;
    // Read once here; without settings the pass runs at full scale, 1.0.
    desc.m_fScale = pContext->GetSettings() ? pContext->GetSettings()->GetResolutionScale() : 1.0f;
    Build(desc);
}

void ParticlePass::Begin(CommandEngine* pEngine)
{
    // A count of zero leaves the pass with nothing to draw.
    m_Data.m_uiInstanceCount = m_pContext->GetParticleCount();
    DXRenderPass::Begin(pEngine);
}

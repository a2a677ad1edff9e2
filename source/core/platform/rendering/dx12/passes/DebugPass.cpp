/*
 * Draws the debug lines as instances of two vertices, with the instance count refreshed from the
 * context in each Begin.
 */
#include "core/platform/rendering/dx12/passes/DebugPass.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

DebugPass::DebugPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, DXBuffer* pCameraData,
                     DXBuffer* pDebugLines)
    : DXRenderPass(pContext)
{
    RenderPassDesc desc;
    desc.m_sName = "Debug Renderer";
    desc.m_Topology = PassTopology::LineList;
    desc.m_TopologyType = PassTopologyType::Line;
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData, pDebugLines};
    desc.m_uiVerticesPerInstance = 2;
    // No lines are drawn until Begin has set a count.
    desc.m_uiInstanceCount = 0;
    desc.m_bDepth = true;
    Build(desc);
}

void DebugPass::Begin(CommandEngine* pEngine)
{
    // Five vertices give two lines, the odd one being left out; the count is set before the base
    // Begin runs.
    m_Data.m_uiInstanceCount = static_cast<uint32_t>(m_pContext->GetDebugLineVertices().size() / 2);
    DXRenderPass::Begin(pEngine);
}

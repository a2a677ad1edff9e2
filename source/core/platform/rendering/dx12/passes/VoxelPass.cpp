#include "core/platform/rendering/dx12/passes/VoxelPass.h"

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/managers/DXModelManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

VoxelPass::VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pPointSampler,
                     DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData, DXBuffer* pModelData,
                     DXView* pParticleColor, DXView* pParticleDistance)
    : DXRenderPass(pContext), m_pModelData(pModelData), m_pBrickData(nullptr)
{
    BufferDesc bricks;
    bricks.m_Kind = BufferKind::Structured;
    // Bound as an unordered-access root descriptor: the shader-resource registers after the
    // particle targets belong to the unbounded table.
    bricks.m_Usage = BufferUsage::ReadWrite;
    bricks.m_sName = "Brick Occupancy";
    m_pBrickData = new DXBuffer(pContext, bricks);
    UpdateOccupancy(nullptr, glm::uvec3(0u));

    RenderPassDesc desc;
    desc.m_sName = "Voxel";
    desc.m_Topology = PassTopology::TriangleStrip;
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pPixelShader;
    desc.m_vBuffers = {pCameraData, pModelData};
    desc.m_vTrailingBuffers = {m_pBrickData};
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

VoxelPass::~VoxelPass()
{
    delete m_pBrickData;
}

void VoxelPass::UpdateOccupancy(const uint32_t* puiCells, const glm::uvec3& volumeSize)
{
    m_Occupancy.Rebuild(puiCells, volumeSize);
    const std::vector<uint32_t>& words = m_Occupancy.GetWords();
    m_pBrickData->Reset();
    m_pBrickData->SetData(words.data(), sizeof(uint32_t), static_cast<uint32_t>(words.size()));
    m_pBrickData->Upload();
}

void VoxelPass::Begin(CommandEngine* pEngine)
{
    m_Data.m_uiInstanceCount = m_pModelData->GetInstanceCount();
    DXRenderPass::Begin(pEngine);
}

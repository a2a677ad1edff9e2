#include "core/platform/rendering/dx12/passes/VoxelPass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/Assert.h"
#include "core/Settings.h"
#include "core/platform/rendering/RenderRecords.h"
#include "core/platform/rendering/Shader.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/managers/DXModelManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

namespace
{
enum Variant : uint32_t
{
    kWithParticles = 0,
    kNoParticles = 1,
    kFaceDepth = 2,
};
constexpr uint32_t kVerticesPerBox = 14;
} // namespace

VoxelPass::VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, const VoxelPixelShaders& pixelShaders,
                     const VoxelBackgroundShaders& backgroundShaders, bool bShadows, Sampler* pPointSampler,
                     DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData, DXBuffer* pModelData, DXView* pParticles)
    : DXRenderPass(pContext), m_pModelData(pModelData), m_pBrickData(nullptr), m_pNearestHits(nullptr),
      m_bShadows(bShadows)
{
    // Typed 32-bit words for unordered access, as the colour volume (the shader's g_Bricks says
    // why). Rewritten in place: it changes only while no voxel image is being drawn.
    StructuredBufferDesc bricks;
    bricks.m_uiUsage = 1;
    bricks.m_uiElementSize = sizeof(uint32_t);
    bricks.m_Format = dx::Format::R32Uint;
    bricks.m_sName = "Brick Occupancy";
    m_pBrickData = new DXStructuredBuffer(pContext, bricks, false);
    UploadOccupancy();
    BufferDesc nearest;
    nearest.m_Kind = BufferKind::Structured;
    nearest.m_Usage = BufferUsage::ReadWrite;
    nearest.m_sName = "Nearest Hits";
    m_pNearestHits = new DXBuffer(pContext, nearest);

    RenderPassDesc desc;
    desc.m_sName = "Voxel";
    desc.m_Topology = PassTopology::TriangleStrip;
    desc.m_pVertexShader = pVertexShader;
    desc.m_pPixelShader = pixelShaders.m_pWithParticles;
    desc.m_vVariantPixelShaders = {pixelShaders.m_pNoParticles, pixelShaders.m_pFaceDepth};
    desc.m_vBuffers = {pCameraData, pModelData};
    desc.m_vTrailingBuffers = {m_pNearestHits};
    desc.m_vStructuredBuffers = {pColorVolume, m_pBrickData};
    desc.m_vInputViews = {pParticles};
    desc.m_vSamplers = {pPointSampler};
    desc.m_uiVerticesPerInstance = kVerticesPerBox;
    desc.m_uiInstanceCount = 0;
    desc.m_bDepth = true;
    desc.m_CullMode = PassCullMode::Front;
    desc.m_uiUnboundedTables = 1;
    desc.m_uiExtraFrames = 1;
    desc.m_fScale = pContext->GetSettings() ? pContext->GetSettings()->GetResolutionScale() : 1.0f;
    if (auto* pModels = static_cast<DXModelManager*>(pContext->GetModelManager()))
        SetShaderResourceHeap(pModels->GetHeap());
    Build(desc);
    BuildBackground(backgroundShaders);
    SizeNearestHits();
}

void VoxelPass::BuildBackground(const VoxelBackgroundShaders& shaders)
{
    if (!shaders.m_pVertex || shaders.m_pVertex->m_vCode.empty() || !shaders.m_pSky || shaders.m_pSky->m_vCode.empty())
    {
        KM_ASSERT(false, "The voxel pass's background needs compiled shaders");
        return;
    }
    dx::GraphicsPipelineStateDesc sky = DescribePipelineState(shaders.m_pSky);
    sky.m_VS = {shaders.m_pVertex->m_vCode.data(), shaders.m_pVertex->m_vCode.size()};
    sky.m_RasterizerState.m_CullMode = dx::CullMode::None;
    // Only where the depth is still the far plane's: no box was drawn there.
    sky.m_DepthStencilState.m_DepthFunc = dx::ComparisonFunc::Equal;
    sky.m_DepthStencilState.m_bDepthWrite = false;
    m_pSky = CreatePipelineState(sky);

    dx::GraphicsPipelineStateDesc depth = sky;
    depth.m_PS = {};
    depth.m_BlendState.m_RenderTarget[0].m_uiWriteMask = 0;
    depth.m_DepthStencilState.m_DepthFunc = dx::ComparisonFunc::Always;
    depth.m_DepthStencilState.m_bDepthWrite = true;
    m_pDepthReset = CreatePipelineState(depth);
}

VoxelPass::~VoxelPass()
{
    delete m_pNearestHits;
    delete m_pBrickData;
}

namespace
{
// The header's words before the first pixel's; a multiple of four keeps the buffer 16-byte sized.
constexpr uint32_t kNearestHitsHeader = 4;
} // namespace

void VoxelPass::SizeNearestHits()
{
    const glm::uvec2 size = GetSize();
    const uint32_t pixels = (size.x * size.y + 3u) / 4u * 4u;
    m_pNearestHits->Reset();
    m_pNearestHits->SetData(nullptr, sizeof(uint32_t), kNearestHitsHeader + pixels);
    m_pNearestHits->Upload();
    ClearNearestHits();
}

void VoxelPass::ClearNearestHits()
{
    // Written straight into the memory the device reads: a voxel image is recorded only once the
    // previous one has finished. Every bit set is farther than any depth.
    auto* puiWords = reinterpret_cast<uint32_t*>(m_pNearestHits->GetCpuAddress());
    std::memset(puiWords, 0xff, m_pNearestHits->GetTotalSize());
    puiWords[0] = GetSize().x;
}

void VoxelPass::OnResize(const glm::uvec2& size)
{
    DXRenderPass::OnResize(size);
    m_bDepthAtFar = false;
    SizeNearestHits();
}

void VoxelPass::UpdateOccupancy(const uint32_t* puiCells, const glm::uvec3& volumeSize,
                                const ColorVolumeChanges& changes)
{
    m_Occupancy.Apply(puiCells, volumeSize, changes);
    UploadOccupancy();
}

void VoxelPass::UploadOccupancy()
{
    const std::vector<uint32_t>& words = m_Occupancy.GetWords();
    m_pBrickData->Resize(static_cast<uint32_t>(words.size()), sizeof(uint32_t));
    if (void* pWords = m_pBrickData->GetCopy(0))
        std::memcpy(pWords, words.data(), words.size() * sizeof(uint32_t));
}

void VoxelPass::Begin(CommandEngine* pEngine)
{
    m_Data.m_uiInstanceCount = m_pModelData->GetInstanceCount();
    // The particle pass draws before this one from the same count.
    SelectVariant(m_pContext->GetParticleCount() > 0 ? kWithParticles : kNoParticles);
    if (m_bShadows && GetSelectedVariant() == kWithParticles)
        ClearNearestHits();
    DXRenderPass::Begin(pEngine);
}

void VoxelPass::ClearTargets(CommandEngine* pEngine)
{
    if (!IsEmpty() && m_bDepthAtFar && m_pSky && m_pDepthReset)
        return;
    DXRenderPass::ClearTargets(pEngine);
    m_bDepthAtFar = true;
}

void VoxelPass::WarmUp(CommandEngine* pEngine)
{
    const uint32_t hitDepthBoxes = m_uiHitDepthBoxCount;
    m_uiHitDepthBoxCount = UINT32_MAX;
    DXRenderPass::WarmUp(pEngine);
    m_uiHitDepthBoxCount = hitDepthBoxes;
}

void VoxelPass::Draw(dx::GraphicsCommandList* pList)
{
    DrawBoxes(pList);
    DrawBackground(pList);
}

void VoxelPass::DrawBackground(dx::GraphicsCommandList* pList)
{
    if (!m_pSky || !m_pDepthReset)
        return;
    pList->SetPipelineState(m_pSky.Get());
    pList->DrawInstanced(3, 1, 0, 0);
    pList->SetPipelineState(m_pDepthReset.Get());
    pList->DrawInstanced(3, 1, 0, 0);
}

void VoxelPass::DrawBoxes(dx::GraphicsCommandList* pList)
{
    const uint32_t instances = m_Data.m_uiInstanceCount;
    dx::PipelineState* pFaceDepth = GetVariantPipeline(kFaceDepth);
    const int32_t modelParameter = GetRootParameterIndex(m_pModelData->GetName());
    // The face-depth shader does not composite particles, so an image with particles draws every
    // box at its hit's depth, as does the face-depth variant selected alone.
    const uint32_t hitDepth =
        GetSelectedVariant() == kNoParticles ? std::min(m_uiHitDepthBoxCount, instances) : instances;
    if (hitDepth == instances || !pFaceDepth || modelParameter < 0)
    {
        pList->DrawInstanced(kVerticesPerBox, instances, 0, 0);
        return;
    }
    if (hitDepth > 0)
        pList->DrawInstanced(kVerticesPerBox, hitDepth, 0, 0);
    // The vertex stage reads the record of its instance counted from the start of its draw, so the
    // second draw binds the records from its first.
    pList->SetPipelineState(pFaceDepth);
    pList->SetGraphicsRootShaderResourceView(static_cast<uint32_t>(modelParameter),
                                             m_pModelData->GetGpuAddress() + hitDepth * sizeof(VoxelModelRecord));
    pList->DrawInstanced(kVerticesPerBox, instances - hitDepth, 0, 0);
}

#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"

#include <algorithm>
#include <cmath>

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

namespace
{
enum Variant : uint32_t
{
    kAllLayers = 0,
    kVoxelImageOnly = 1,
    kAllLayersScreenSized = 2,
    kVoxelImageOnlyScreenSized = 3,
};

// The sky changes only down the screen. The software device pays much the same for every pixel it
// shades, however little the shader does, and a draw wakes all of its threads; copying rows costs
// a fraction of that. The strip is as wide as one row of an upload footprint.
constexpr uint32_t kSkyStripWidth = 64;
// The gradient PostProcessing.hlsli composes under the layers, top row to bottom row.
const float kSkyTop[3] = {0.62f, 0.75f, 0.90f};
const float kSkyBottom[3] = {0.30f, 0.45f, 0.70f};

bool HaveSameSize(const dx::ResourceDesc& a, const dx::ResourceDesc& b)
{
    return a.m_uiWidth == b.m_uiWidth && a.m_uiHeight == b.m_uiHeight;
}

uint32_t ToUnorm8(float fValue)
{
    return static_cast<uint32_t>(std::lround(std::clamp(fValue, 0.0f, 1.0f) * 255.0f));
}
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
    desc.m_vVariantPixelShaders = {pixelShaders.m_pVoxelImageOnly, pixelShaders.m_pAllLayersScreenSized,
                                   pixelShaders.m_pVoxelImageOnlyScreenSized};
    desc.m_vBuffers = {pCameraData};
    desc.m_vInputViews = vInputViews;
    desc.m_vSamplers = {pLinearSampler};
    desc.m_uiVerticesPerInstance = 3;
    desc.m_uiInstanceCount = 1;
    desc.m_bClear = false;
    Build(desc);
}

void PostProcessingPass::ChooseLayers(bool bVoxelImage, bool bOverlays, float fFade)
{
    m_bSkyOnly = !bVoxelImage && !bOverlays;
    m_fFade = fFade;
    const DXView* pImage = m_Data.m_vInputViews.empty() ? nullptr : AsDXView(m_Data.m_vInputViews[0]);
    const DXView* pTarget = GetSwapChainTarget(m_pContext->GetBackBufferIndex());
    const bool bScreenSized = pImage && pTarget && pImage->GetResource() && pTarget->GetResource() &&
                              HaveSameSize(pImage->GetResource()->GetDesc(), pTarget->GetResource()->GetDesc());
    if (bScreenSized)
        SelectVariant(bOverlays ? kAllLayersScreenSized : kVoxelImageOnlyScreenSized);
    else
        SelectVariant(bOverlays ? kAllLayers : kVoxelImageOnly);
}

void PostProcessingPass::Render(CommandEngine* pEngine)
{
    if (m_bSkyOnly)
        CopySky(pEngine);
    else
        DXRenderPass::Render(pEngine);
}

void PostProcessingPass::FillSkyStrip(uint32_t uiHeight)
{
    if (!m_pSkyStrip || m_SkyStripFootprint.m_Footprint.m_uiHeight != uiHeight)
    {
        m_pSkyStrip.Reset();
        m_puiSkyStrip = nullptr;
        dx::Device* pDevice = static_cast<DX12RenderContext*>(m_pContext)->GetDevice();
        const dx::ResourceDesc strip = dx::ResourceDesc::Texture2D(dx::Format::R8G8B8A8Unorm, kSkyStripWidth, uiHeight);
        uint64_t uiBytes = 0;
        pDevice->GetCopyableFootprints(strip, 0, &m_SkyStripFootprint, &uiBytes);
        void* pMapped = nullptr;
        m_pSkyStrip = CreateMappedUploadBuffer(pDevice, uiBytes, &pMapped);
        m_puiSkyStrip = static_cast<uint32_t*>(pMapped);
    }
    const float fade = std::clamp(m_fFade, 0.0f, 1.0f);
    const uint32_t rowWords = m_SkyStripFootprint.m_Footprint.m_uiRowPitch / 4;
    for (uint32_t row = 0; row < uiHeight; ++row)
    {
        const float share = (static_cast<float>(row) + 0.5f) / static_cast<float>(uiHeight);
        uint32_t word = 0xff000000u;
        for (uint32_t channel = 0; channel < 3; ++channel)
        {
            const float sky = kSkyTop[channel] + (kSkyBottom[channel] - kSkyTop[channel]) * share;
            word |= ToUnorm8(sky * fade) << (8 * channel);
        }
        std::fill_n(m_puiSkyStrip + static_cast<size_t>(row) * rowWords, kSkyStripWidth, word);
    }
}

void PostProcessingPass::CopySky(CommandEngine* pEngine)
{
    DXView* pTarget = GetSwapChainTarget(m_pContext->GetBackBufferIndex());
    dx::Resource* pBuffer = pTarget ? pTarget->GetResource() : nullptr;
    if (!pBuffer)
        return;
    const auto width = static_cast<uint32_t>(pBuffer->GetDesc().m_uiWidth);
    const uint32_t height = pBuffer->GetDesc().m_uiHeight;
    FillSkyStrip(height);
    auto* pDXEngine = static_cast<DXCommandEngine*>(pEngine);
    dx::GraphicsCommandList* pList = pDXEngine->GetCommandList();
    std::vector<dx::ResourceBarrier>& barriers = pDXEngine->GetPendingBarriers();
    barriers.push_back(dx::ResourceBarrier::Transition(pBuffer, dx::kStateRenderTarget, dx::kStateCopyDest));
    pDXEngine->FlushBarriers();
    dx::TextureCopyLocation strip;
    strip.m_pResource = m_pSkyStrip.Get();
    strip.m_Kind = dx::TextureCopyLocation::Kind::PlacedFootprint;
    strip.m_PlacedFootprint = m_SkyStripFootprint;
    dx::TextureCopyLocation screen;
    screen.m_pResource = pBuffer;
    const uint32_t first = std::min(kSkyStripWidth, width);
    const dx::Box stripBox{0, 0, 0, first, height, 1};
    pList->CopyTextureRegion(screen, 0, 0, 0, strip, &stripBox);
    // Source and destination are columns of the same buffer that never overlap.
    for (uint32_t filled = first; filled < width;)
    {
        const uint32_t columns = std::min(filled, width - filled);
        const dx::Box box{0, 0, 0, columns, height, 1};
        pList->CopyTextureRegion(screen, filled, 0, 0, screen, &box);
        filled += columns;
    }
    barriers.push_back(dx::ResourceBarrier::Transition(pBuffer, dx::kStateCopyDest, dx::kStateRenderTarget));
    pDXEngine->FlushBarriers();
    // ImGui draws on top into the target the pass leaves bound.
    const dx::CpuDescriptorHandle target{GetDescriptorHandle(ViewKind::RenderTarget, m_pContext->GetBackBufferIndex())};
    pList->OMSetRenderTargets(1, &target, true, nullptr);
    m_bDrawn = true;
}

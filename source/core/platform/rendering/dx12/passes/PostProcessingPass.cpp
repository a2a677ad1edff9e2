/*
 * Fills the back buffer either with a full-screen draw or with plain copies. ChooseLayers runs
 * first in a frame: it compares the voxel image with the current back buffer, sets m_bSkyOnly,
 * m_bCopyImage and m_fFade, and selects the shader variant. Render then follows the flags, to the
 * base class's draw or to CopyIntoBackBuffer, which records its own barriers and binds the target
 * again. The back buffer index must not change between the choice and the copy, as each looks the
 * target up.
 */
#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"

#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"

namespace
{
// Zero is the pass's main pixel shader and 1 to 3 follow the order of m_vVariantPixelShaders in
// the constructor, so the two must be changed together.
enum Variant : uint32_t
{
    kAllLayers = 0,
    kVoxelImageOnly = 1,
    kAllLayersScreenSized = 2,
    kVoxelImageOnlyScreenSized = 3,
};

bool HaveSameSize(const dx::ResourceDesc& a, const dx::ResourceDesc& b)
{
    return a.m_uiWidth == b.m_uiWidth && a.m_uiHeight == b.m_uiHeight;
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
    // The triangle covers the whole target, so a clear would be overwritten.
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
    // The voxel image holds the sky behind its voxels, so at the screen's size and undimmed it is
    // the screen as it stands.
    m_bCopyImage = bVoxelImage && !bOverlays && bScreenSized && fFade >= 1.0f;
    // With a 1280x720 image, a 1920x1080 screen and overlays this gives variant 0; at equal sizes
    // with no overlays and a fade of 0.5, variant 3.
    if (bScreenSized)
        SelectVariant(bOverlays ? kAllLayersScreenSized : kVoxelImageOnlyScreenSized);
    else
        SelectVariant(bOverlays ? kAllLayers : kVoxelImageOnly);
}

void PostProcessingPass::Render(CommandEngine* pEngine)
{
    if (m_bSkyOnly || m_bCopyImage)
        CopyIntoBackBuffer(pEngine);
    else
        DXRenderPass::Render(pEngine);
}

void PostProcessingPass::CopyIntoBackBuffer(CommandEngine* pEngine)
{
    DXView* pTarget = GetSwapChainTarget(m_pContext->GetBackBufferIndex());
    dx::Resource* pBuffer = pTarget ? pTarget->GetResource() : nullptr;
    dx::Resource* pImage = m_Data.m_vInputViews.empty() ? nullptr : AsDXView(m_Data.m_vInputViews[0])->GetResource();
    // Returns before any barrier is queued, so no state changes; the sky alone needs no image.
    if (!pBuffer || (m_bCopyImage && !pImage))
        return;
    auto* pDXEngine = static_cast<DXCommandEngine*>(pEngine);
    dx::GraphicsCommandList* pList = pDXEngine->GetCommandList();
    std::vector<dx::ResourceBarrier>& barriers = pDXEngine->GetPendingBarriers();
    // The back buffer is expected in the render-target state here and is returned to it below.
    barriers.push_back(dx::ResourceBarrier::Transition(pBuffer, dx::kStateRenderTarget, dx::kStateCopyDest));
    if (m_bCopyImage)
        barriers.push_back(dx::ResourceBarrier::Transition(pImage, dx::kStatePixelShaderResource, dx::kStateCopySource));
    // The transitions must be in the command list before the copies that rely on them.
    pDXEngine->FlushBarriers();
    if (m_bCopyImage)
    {
        dx::TextureCopyLocation image;
        image.m_pResource = pImage;
        dx::TextureCopyLocation screen;
        screen.m_pResource = pBuffer;
        // A null box copies the whole image, which fits because ChooseLayers found the sizes
        // equal.
        pList->CopyTextureRegion(screen, 0, 0, 0, image, nullptr);
        barriers.push_back(dx::ResourceBarrier::Transition(pImage, dx::kStateCopySource, dx::kStatePixelShaderResource));
    }
    else
    {
        m_Sky.CopyInto(static_cast<DX12RenderContext*>(m_pContext)->GetDevice(), pList, pBuffer, m_fFade);
    }
    barriers.push_back(dx::ResourceBarrier::Transition(pBuffer, dx::kStateCopyDest, dx::kStateRenderTarget));
    pDXEngine->FlushBarriers();
    // ImGui draws on top into the target the pass leaves bound.
    const dx::CpuDescriptorHandle target{GetDescriptorHandle(ViewKind::RenderTarget, m_pContext->GetBackBufferIndex())};
    pList->OMSetRenderTargets(1, &target, true, nullptr);
    // Set by hand, as the base class's Render does not run on this path.
    m_bDrawn = true;
}

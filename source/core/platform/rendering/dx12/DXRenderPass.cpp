/*
 * Runs one configurable graphics pass on Direct3D 12, drawing either into its own textures or into
 * the two back buffers. Build turns a description into a root signature, render targets and
 * pipelines, taking descriptor slots that Render later binds in the same order. Per frame, Begin
 * queues the transition to render target, Render records state, bindings and the draw, and End
 * queues the transition to the output state. The queued barriers only reach the command list when
 * the engine flushes them, so a flush belongs between these steps. Begin, Render and End share two
 * flags, which let a pass with nothing to draw clear its old image once and then stay idle.
 */
#include "core/platform/rendering/dx12/DXRenderPass.h"

#include "core/Assert.h"
#include "core/platform/rendering/CommandEngine.h"
#include "core/platform/rendering/Shader.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "core/platform/rendering/Sampler.h"

namespace
{
// The input layout flag is needed for pipelines that read vertex buffers. The deny flags mean a
// resource bound here can't be read from a hull, domain or geometry shader.
constexpr uint32_t kRootSignatureFlags = dx::kRootSignatureFlagAllowInputLayout |
                                         dx::kRootSignatureFlagDenyHullRootAccess |
                                         dx::kRootSignatureFlagDenyDomainRootAccess |
                                         dx::kRootSignatureFlagDenyGeometryRootAccess;

// Unknown leaves the switch and shares the final return with values outside the enum, so a bad
// format becomes Unknown and not a random one.
dx::Format ToDxFormat(PassFormat format)
{
    switch (format)
    {
    case PassFormat::R8G8B8A8Unorm:
        return dx::Format::R8G8B8A8Unorm;
    case PassFormat::R32Float:
        return dx::Format::R32Float;
    case PassFormat::D32Float:
        return dx::Format::D32Float;
    case PassFormat::R32G32Float:
        return dx::Format::R32G32Float;
    case PassFormat::Unknown:
        break;
    }
    return dx::Format::Unknown;
}

dx::CullMode ToDxCullMode(PassCullMode mode)
{
    switch (mode)
    {
    case PassCullMode::Front:
        return dx::CullMode::Front;
    case PassCullMode::Back:
        return dx::CullMode::Back;
    case PassCullMode::None:
        break;
    }
    return dx::CullMode::None;
}

dx::PrimitiveTopology ToDxTopology(PassTopology topology)
{
    switch (topology)
    {
    case PassTopology::TriangleStrip:
        return dx::PrimitiveTopology::TriangleStrip;
    case PassTopology::LineList:
        return dx::PrimitiveTopology::LineList;
    case PassTopology::TriangleList:
        break;
    }
    return dx::PrimitiveTopology::TriangleList;
}

// End uses this to choose the state the targets are left in. Whatever isn't Present or
// RenderTarget becomes pixel shader resource, which is also the state BuildTargets gives new
// offscreen targets.
uint32_t ToDxState(PassOutputState state)
{
    switch (state)
    {
    case PassOutputState::Present:
        return dx::kStatePresent;
    case PassOutputState::RenderTarget:
        return dx::kStateRenderTarget;
    case PassOutputState::PixelShaderResource:
        break;
    }
    return dx::kStatePixelShaderResource;
}

dx::InputElementDesc ToDxInputElement(const PassVertexElement& element)
{
    // Indexed by component count minus one: 3 components read entry 2, R32G32B32Float. Counts
    // outside 1 to 4 give Unknown and never index the table.
    static const dx::Format kFloatVectors[] = {dx::Format::R32Float, dx::Format::R32G32Float,
                                               dx::Format::R32G32B32Float, dx::Format::R32G32B32A32Float};
    dx::InputElementDesc desc;
    desc.m_sSemanticName = element.m_sSemantic;
    desc.m_uiSemanticIndex = element.m_uiSemanticIndex;
    desc.m_Format = element.m_uiComponents >= 1 && element.m_uiComponents <= 4 ? kFloatVectors[element.m_uiComponents - 1]
                                                                               : dx::Format::Unknown;
    desc.m_uiInputSlot = element.m_uiSlot;
    desc.m_uiAlignedByteOffset = element.m_uiOffset;
    desc.m_Classification = element.m_bPerInstance ? dx::InputClassification::PerInstance : dx::InputClassification::PerVertex;
    // Per-vertex elements must have a step rate of 0 in Direct3D 12. With 1, per-instance data
    // advances after each instance.
    desc.m_uiInstanceDataStepRate = element.m_bPerInstance ? 1 : 0;
    return desc;
}

// Builds a descriptor table with a single range. The range starts at uiRegister and spans uiCount
// descriptors, which may also be the unbounded marker.
dx::RootParameter TableOfOne(dx::DescriptorRangeType type, uint32_t uiRegister, uint32_t uiCount, uint32_t uiFlags,
                             dx::ShaderVisibility visibility)
{
    dx::RootParameter parameter;
    parameter.m_Type = dx::RootParameterType::DescriptorTable;
    parameter.m_Visibility = visibility;
    dx::DescriptorRange range;
    range.m_Type = type;
    range.m_uiNumDescriptors = uiCount;
    range.m_uiBaseShaderRegister = uiRegister;
    range.m_uiFlags = uiFlags;
    parameter.m_vRanges.push_back(range);
    return parameter;
}

// A root descriptor carries a GPU address straight in the root signature and uses no heap slot.
// The volatile flag allows the buffer's contents to change after the address was recorded, up to
// and during execution.
dx::RootParameter RootDescriptor(dx::RootParameterType type, uint32_t uiRegister)
{
    dx::RootParameter parameter;
    parameter.m_Type = type;
    parameter.m_uiShaderRegister = uiRegister;
    parameter.m_uiFlags = dx::kRootDescriptorFlagDataVolatile;
    return parameter;
}
} // namespace

DXRenderPass::DXRenderPass(DX12RenderContext* pContext) : RenderPass(pContext), m_pDXContext(pContext) {}

DXRenderPass::~DXRenderPass()
{
    // Slots go back while the heap pointer is still valid. This matters most for a heap the pass
    // doesn't own, because it lives on and would otherwise lose those slots.
    ReleaseSlots();
    if (m_bOwnsHeap)
        delete m_pShaderResourceHeap;
    m_pShaderResourceHeap = nullptr;
    m_pRenderTargetHeap.Reset();
    m_pDepthHeap.Reset();
    m_vVariantPipelines.clear();
    m_pPipelineState.Reset();
    m_pRootSignature.Reset();
    DeleteTargets();
}

// The pass owns its views through raw pointers, so both the list and the depth pointer are emptied
// here; BuildTargets can then call this on a first build as well as on a rebuild.
void DXRenderPass::DeleteTargets()
{
    for (TextureView* pView : m_vTargets)
        delete pView;
    m_vTargets.clear();
    delete m_pDepthTarget;
    m_pDepthTarget = nullptr;
}

// Hands back the slots taken by the last BuildRootSignature. Numbers beyond the heap's capacity
// are skipped, and clearing the list keeps a second call from freeing a slot twice.
void DXRenderPass::ReleaseSlots()
{
    if (m_pShaderResourceHeap)
        for (uint32_t slot : m_vAllocatedSlots)
            if (slot < m_pShaderResourceHeap->GetMaxCount())
                m_pShaderResourceHeap->Free(slot);
    m_vAllocatedSlots.clear();
}

// Gives a new name the next free index and a known name its old one: the first name gets 0, the
// second 1. Two resources with the same name would share an index and the later one would replace
// the earlier parameter, so names must differ within a pass.
uint32_t DXRenderPass::ParameterIndex(const std::string& sName)
{
    auto [found, bNew] = m_mRootParameterIndices.emplace(sName, static_cast<uint32_t>(m_mRootParameterIndices.size()));
    return found->second;
}

// Looks a name up without adding it, and returns -1 when the last Build placed no parameter under
// that name.
int32_t DXRenderPass::GetRootParameterIndex(const std::string& sName) const
{
    auto found = m_mRootParameterIndices.find(sName);
    return found == m_mRootParameterIndices.end() ? -1 : static_cast<int32_t>(found->second);
}

// Screen-sized passes truncate to whole pixels twice, first after the resolution scale and then
// after the pass scale. A window width of 1283 at resolution 0.5 and pass scale 2 gives 641 and
// then 1282, not 1283.
glm::uvec2 DXRenderPass::GetSize() const
{
    const float scale = m_Data.m_fScale;
    if (m_Data.m_bUseScreenResolution)
    {
        const float resolution = m_pContext->GetResolutionScale();
        const auto width = static_cast<uint32_t>(static_cast<float>(m_pContext->GetWindowWidth()) * resolution);
        const auto height = static_cast<uint32_t>(static_cast<float>(m_pContext->GetWindowHeight()) * resolution);
        return {static_cast<uint32_t>(static_cast<float>(width) * scale),
                static_cast<uint32_t>(static_cast<float>(height) * scale)};
    }
    return {static_cast<uint32_t>(m_Data.m_FixedSize[0] * scale), static_cast<uint32_t>(m_Data.m_FixedSize[1] * scale)};
}

// Can be called again with another description. The order of the steps is fixed: the root
// signature takes the heap slots, the targets correct the view count of a swap chain pass, and the
// pipelines need both results.
void DXRenderPass::Build(const RenderPassDesc& desc)
{
    ReleaseSlots();
    m_Data = desc;
    m_mRootParameterIndices.clear();
    m_vBufferBindings.clear();
    m_vStructuredBindings.clear();
    m_vInputViewBindings.clear();
    m_vUnboundedParameters.clear();

    // Counts the slots for a heap of the pass's own: one per input view and unbounded table, and
    // one per copy of a structured buffer. With 2 views, 1 table and a buffer of 2 copies that is
    // 5.
    uint32_t heapSlots = static_cast<uint32_t>(m_Data.m_vInputViews.size()) + m_Data.m_uiUnboundedTables;
    for (StructuredBuffer* pBuffer : m_Data.m_vStructuredBuffers)
        heapSlots += pBuffer->GetCopyCount();
    for (Buffer* pBuffer : m_Data.m_vBuffers)
        if (pBuffer->GetKind() == BufferKind::Structured && pBuffer->GetUsage() == BufferUsage::ReadOnly)
            ++heapSlots;
    // A heap that is already set, whether given to the pass or kept from an earlier Build, is used
    // again. Only a heap created here is marked as owned and deleted by the destructor.
    if (!m_pShaderResourceHeap && heapSlots > 0)
    {
        m_pShaderResourceHeap = new DXDescriptorHeap(m_pDXContext, ToWide(m_Data.m_sName + " SRV"), heapSlots);
        m_bOwnsHeap = true;
    }

    BuildRootSignature();
    BuildTargets();

    // Descriptors follow the order in which the slots were taken.
    size_t next = 0;
    for (StructuredBuffer* pBuffer : m_Data.m_vStructuredBuffers)
    {
        // The buffer gets the slot of its first copy, and the index then moves past its remaining
        // copies. With copy counts 2 and 1, the buffers start at entries 0 and 2, and the input
        // views follow from entry 3.
        static_cast<DXStructuredBuffer*>(pBuffer)->AddView(this, m_vAllocatedSlots[next]);
        next += pBuffer->GetCopyCount();
    }
    for (TextureView* pView : m_Data.m_vInputViews)
        pView->Register(this, m_vAllocatedSlots[next++], ViewKind::ShaderResource);

    // Comes last because a pipeline description points at the root signature and uses the view
    // count that BuildTargets may have changed.
    BuildPipelineState();
}

// Gives each resource a root parameter and a shader register, in the order leading buffers,
// structured buffers, input views, unbounded tables, trailing buffers. Shaders have to declare
// their registers to match this order. It also takes the heap slots and records the binding lists
// that Render walks.
void DXRenderPass::BuildRootSignature()
{
    dx::Device* pDevice = m_pDXContext->GetDevice();
    std::vector<dx::RootParameter> parameters;
    // Puts a parameter at the index its name was given, growing the list when needed. An index
    // already in use is overwritten.
    auto place = [&parameters](uint32_t uiIndex, dx::RootParameter parameter) {
        if (parameters.size() <= uiIndex)
            parameters.resize(uiIndex + 1);
        parameters[uiIndex] = std::move(parameter);
    };
    // Next free constant buffer, shader resource and unordered access register. They run on across
    // all groups: a constant, a read-only and another constant buffer followed by one input view
    // get b0, t0, b1 and t1.
    uint32_t b = 0;
    uint32_t t = 0;
    uint32_t u = 0;

    // Shared by the leading and trailing buffers. Both end up in m_vBufferBindings, so Render
    // binds them in one loop.
    auto placeBuffers = [&](const std::vector<Buffer*>& vBuffers) {
        for (const Buffer* pStored : vBuffers)
        {
            const auto* pBuffer = static_cast<const DXBuffer*>(pStored);
            const uint32_t index = ParameterIndex(pBuffer->GetName());
            m_vBufferBindings.emplace_back(pBuffer, index);
            if (pBuffer->GetKind() == BufferKind::Constant)
                place(index, RootDescriptor(dx::RootParameterType::Cbv, b++));
            else if (pBuffer->GetUsage() == BufferUsage::ReadWrite)
                place(index, RootDescriptor(dx::RootParameterType::Uav, u++));
            else
                place(index, RootDescriptor(dx::RootParameterType::Srv, t++));
        }
    };
    placeBuffers(m_Data.m_vBuffers);

    for (StructuredBuffer* pStructured : m_Data.m_vStructuredBuffers)
    {
        const auto* pBuffer = static_cast<const DXStructuredBuffer*>(pStructured);
        const uint32_t index = ParameterIndex(pBuffer->GetName());
        // Position in m_vAllocatedSlots of this buffer's first copy. All copies take their slots
        // now, because Build registers the views by walking the same list.
        const uint32_t first = static_cast<uint32_t>(m_vAllocatedSlots.size());
        for (uint32_t copy = 0; copy < pBuffer->GetCopyCount(); ++copy)
            m_vAllocatedSlots.push_back(m_pShaderResourceHeap->Allocate());
        const bool bUav = pBuffer->GetUsage() == 1;
        // A root descriptor can't carry a format, so a buffer with a known format has to be
        // reached through a descriptor table.
        const bool bTable = pBuffer->GetFormat() != dx::Format::Unknown;
        uint32_t& counter = bUav ? u : t;
        if (bTable)
            place(index, TableOfOne(bUav ? dx::DescriptorRangeType::Uav : dx::DescriptorRangeType::Srv, counter, 1,
                                    dx::kRangeFlagDataVolatile,
                                    bUav ? dx::ShaderVisibility::All : dx::ShaderVisibility::Pixel));
        else
            place(index, RootDescriptor(bUav ? dx::RootParameterType::Uav : dx::RootParameterType::Srv, first));
        // Advances once per buffer whatever its number of copies, since the shader sees only the
        // copy bound for the current frame.
        ++counter;
        m_vStructuredBindings.push_back({index, m_vAllocatedSlots[first], bTable, bUav});
    }

    for (TextureView* pView : m_Data.m_vInputViews)
    {
        const uint32_t index = ParameterIndex(pView->GetName());
        // These slots have to follow those of the structured buffers, because Build assigns
        // descriptors by position in this list.
        m_vAllocatedSlots.push_back(m_pShaderResourceHeap->Allocate());
        place(index, TableOfOne(dx::DescriptorRangeType::Srv, t++, 1, dx::kRangeFlagDataVolatile,
                                dx::ShaderVisibility::Pixel));
        m_vInputViewBindings.emplace_back(index, m_vAllocatedSlots.back());
    }

    // An unbounded table takes no slot of its own: Render points it at slot 0 of the heap, so the
    // shader indexes from the heap's start. The volatile flag lets descriptors change after the
    // table is set, until the list is executed.
    for (uint32_t table = 0; table < m_Data.m_uiUnboundedTables; ++table)
    {
        const uint32_t index = ParameterIndex("Unbounded Resource " + std::to_string(table));
        place(index, TableOfOne(dx::DescriptorRangeType::Srv, t++, dx::kUnboundedRange,
                                dx::kRangeFlagDescriptorsVolatile, dx::ShaderVisibility::All));
        m_vUnboundedParameters.push_back(index);
    }
    placeBuffers(m_Data.m_vTrailingBuffers);

    dx::RootSignatureDesc desc;
    desc.m_Version = pDevice->GetHighestRootSignatureVersion();
    desc.m_vParameters = std::move(parameters);
    for (size_t index = 0; index < m_Data.m_vSamplers.size(); ++index)
    {
        const Sampler* pSampler = m_Data.m_vSamplers[index];
        dx::StaticSamplerDesc sampler;
        sampler.m_Filter = pSampler->GetFilter() == SamplerFilter::Linear ? dx::Filter::MinMagMipLinear
                                                                         : dx::Filter::MinMagMipPoint;
        sampler.m_AddressU = sampler.m_AddressV = sampler.m_AddressW = dx::AddressMode::Wrap;
        // The position in the sampler list is the register, so the first sampler is s0 and the
        // second s1. Reordering the list changes which sampler a shader reads.
        sampler.m_uiShaderRegister = static_cast<uint32_t>(index);
        desc.m_vStaticSamplers.push_back(sampler);
    }
    desc.m_uiFlags = kRootSignatureFlags;
    dx::Ref<dx::Blob> pBlob;
    dx::Ref<dx::Blob> pErrors;
    CheckHResult(dx::SerializeRootSignature(desc, pBlob.ReleaseAndGetAddressOf(), pErrors.ReleaseAndGetAddressOf()));
    CheckHResult(pDevice->CreateRootSignature(0, pBlob->GetBufferPointer(), pBlob->GetBufferSize(),
                                              m_pRootSignature.ReleaseAndGetAddressOf()));
    m_pRootSignature->SetName(ToWide(m_Data.m_sName));
}

// Replaces all targets. It creates the descriptor heaps before the views, since each view is
// registered in a numbered slot of those heaps.
void DXRenderPass::BuildTargets()
{
    dx::Device* pDevice = m_pDXContext->GetDevice();
    DeleteTargets();

    // A swap chain pass has to follow the window size and has one view. Both values are forced
    // after the assertion, and this has to happen before they are used for the heap size and
    // GetSize below.
    if (IsSwapChainPass())
    {
        if (!m_Data.m_bUseScreenResolution)
        {
            KM_ASSERT(m_Data.m_bUseScreenResolution, "m_Data.m_bUseScreenResolution");
            m_Data.m_bUseScreenResolution = true;
        }
        if (m_Data.m_uiRenderViewCount != 1)
        {
            KM_ASSERT(m_Data.m_uiRenderViewCount == 1, "m_Data.m_uiRenderViewCount == 1");
            m_Data.m_uiRenderViewCount = 1;
        }
    }
    // The current frame counts too: 2 extra frames and 3 views need 9 descriptors. A swap chain
    // pass needs 2 instead, one for each back buffer.
    const uint32_t frames = m_Data.m_uiExtraFrames + 1;
    const uint32_t views = m_Data.m_uiRenderViewCount;
    CheckHResult(pDevice->CreateDescriptorHeap(dx::DescriptorHeapType::Rtv, IsSwapChainPass() ? 2 : frames * views, 0,
                                               m_pRenderTargetHeap.ReleaseAndGetAddressOf()));
    m_uiRenderTargetIncrement = pDevice->GetDescriptorHandleIncrementSize(dx::DescriptorHeapType::Rtv);
    const glm::uvec2 size = GetSize();

    if (m_Data.m_bDepth)
    {
        CheckHResult(pDevice->CreateDescriptorHeap(dx::DescriptorHeapType::Dsv, 1, 0, m_pDepthHeap.ReleaseAndGetAddressOf()));
        m_pDepthHeap->SetName(ToWide(m_Data.m_sName + " DSV"));
        m_uiDepthIncrement = pDevice->GetDescriptorHandleIncrementSize(dx::DescriptorHeapType::Dsv);
        if (m_Data.m_DepthFormat != PassFormat::Unknown)
        {
            ViewDesc depth;
            depth.m_uiWidth = size.x;
            depth.m_uiHeight = size.y;
            depth.m_Format = ToDxFormat(m_Data.m_DepthFormat);
            depth.m_State = dx::kStateDepthWrite;
            depth.m_Usage = ViewUsage::DepthTarget;
            depth.m_sName = "Depth Texture";
            m_pDepthTarget = new DXView(m_pDXContext, depth);
            // One depth texture serves all frames, so it sits in slot 0, the slot that Render and
            // ClearTargets ask for.
            m_pDepthTarget->Register(this, 0, ViewKind::DepthStencil);
        }
    }

    if (!IsSwapChainPass())
    {
        m_vTargets.resize(static_cast<size_t>(frames) * views, nullptr);
        for (uint32_t view = 0; view < views; ++view)
            for (uint32_t frame = 0; frame < frames; ++frame)
            {
                ViewDesc target;
                target.m_uiWidth = size.x;
                target.m_uiHeight = size.y;
                // Views without a listed format fall back to R8G8B8A8Unorm. DescribePipelineState
                // repeats this rule, and the two must agree because a pipeline's formats have to
                // match the targets it draws to.
                target.m_Format = view < m_Data.m_vTargetFormats.size() ? ToDxFormat(m_Data.m_vTargetFormats[view])
                                                                        : dx::Format::R8G8B8A8Unorm;
                target.m_State = dx::kStatePixelShaderResource;
                target.m_Usage = ViewUsage::ColorTarget;
                target.m_sName = m_Data.m_sName + " " + std::to_string(view) + " " + std::to_string(frame);
                // Keeps the views of one frame next to each other. With 2 views, frame 1 holds
                // slots 2 and 3. Render relies on this when it binds a frame's targets as one
                // contiguous range, and GetRenderTarget uses the same formula.
                const uint32_t slot = view + frame * views;
                m_vTargets[slot] = new DXView(m_pDXContext, target);
                m_vTargets[slot]->Register(this, slot, ViewKind::RenderTarget);
            }
        return;
    }
    for (uint32_t index = 0; index < 2; ++index)
    {
        dx::Resource* pBuffer = m_pDXContext->GetBackBuffer(index);
        ViewDesc target;
        // Without a back buffer the view is still made, with the default size and format, so that
        // the list index stays equal to the back buffer index.
        if (pBuffer)
        {
            target.m_uiWidth = static_cast<uint32_t>(pBuffer->GetDesc().m_uiWidth);
            target.m_uiHeight = pBuffer->GetDesc().m_uiHeight;
            target.m_Format = pBuffer->GetDesc().m_Format;
        }
        target.m_State = dx::kStatePresent;
        target.m_Usage = ViewUsage::ColorTarget;
        target.m_sName = m_Data.m_sName + " " + std::to_string(index);
        m_vTargets.push_back(new DXView(m_pDXContext, target, pBuffer));
        m_vTargets.back()->Register(this, index, ViewKind::RenderTarget);
    }
}

// Without vertex shader code the base pipeline stays null, and Render then returns before
// recording a draw. A rebuild also goes back to variant 0, since the old number may not exist in
// the new description.
void DXRenderPass::BuildPipelineState()
{
    m_pPipelineState.Reset();
    m_vVariantPipelines.clear();
    m_uiVariant = 0;
    if (!m_Data.m_pVertexShader || m_Data.m_pVertexShader->m_vCode.empty())
    {
        KM_ASSERT(false, "A pass needs a compiled vertex shader");
        return;
    }
    m_pPipelineState = CreatePipelineState(m_Data.m_pPixelShader);
    // Variants differ from the base only in their pixel shader. Entry 0 of this list is selected
    // as variant 1.
    for (const Shader* pShader : m_Data.m_vVariantPixelShaders)
        m_vVariantPipelines.push_back(CreatePipelineState(pShader));
}

dx::Ref<dx::PipelineState> DXRenderPass::CreatePipelineState(const Shader* pPixelShader) const
{
    return CreatePipelineState(DescribePipelineState(pPixelShader));
}

dx::Ref<dx::PipelineState> DXRenderPass::CreatePipelineState(const dx::GraphicsPipelineStateDesc& desc) const
{
    dx::Ref<dx::PipelineState> pState;
    CheckHResult(m_pDXContext->GetDevice()->CreateGraphicsPipelineState(desc, pState.ReleaseAndGetAddressOf()));
    return pState;
}

// Expects a vertex shader to be present, which BuildPipelineState checks first. The result points
// into the shaders' bytecode and at the root signature without owning them, so they must live
// until the pipeline has been created.
dx::GraphicsPipelineStateDesc DXRenderPass::DescribePipelineState(const Shader* pPixelShader) const
{
    dx::GraphicsPipelineStateDesc desc;
    desc.m_pRootSignature = m_pRootSignature.Get();
    desc.m_VS = {m_Data.m_pVertexShader->m_vCode.data(), m_Data.m_pVertexShader->m_vCode.size()};
    // Without pixel shader code the stage is left empty, which suits a pass that writes only
    // depth.
    if (pPixelShader && !pPixelShader->m_vCode.empty())
        desc.m_PS = {pPixelShader->m_vCode.data(), pPixelShader->m_vCode.size()};
    // Colour is mixed by source alpha, while the target's alpha is simply replaced. A source of
    // 1.0 with alpha 0.25 over 0.0 gives colour 0.25 and alpha 0.25.
    if (m_Data.m_bAlphaBlend)
    {
        dx::RenderTargetBlendDesc& blend = desc.m_BlendState.m_RenderTarget[0];
        blend.m_bBlendEnable = true;
        blend.m_SrcBlend = dx::Blend::SrcAlpha;
        blend.m_DestBlend = dx::Blend::InvSrcAlpha;
        blend.m_BlendOp = dx::BlendOp::Add;
        blend.m_SrcBlendAlpha = dx::Blend::One;
        blend.m_DestBlendAlpha = dx::Blend::Zero;
        blend.m_BlendOpAlpha = dx::BlendOp::Add;
    }
    desc.m_RasterizerState.m_FillMode = dx::FillMode::Solid;
    desc.m_RasterizerState.m_CullMode = ToDxCullMode(m_Data.m_CullMode);
    desc.m_RasterizerState.m_bFrontCounterClockwise = false;
    desc.m_RasterizerState.m_bDepthClipEnable = true;
    desc.m_RasterizerState.m_bAntialiasedLineEnable = true;
    desc.m_DepthStencilState.m_bDepthEnable = m_Data.m_bDepth;
    // Has no effect while the depth test is disabled, so it needs no condition of its own.
    desc.m_DepthStencilState.m_bDepthWrite = true;
    // Equal depth fails the test: a second surface at the same depth doesn't replace the first,
    // and drawn depths must lie below the clear value.
    desc.m_DepthStencilState.m_DepthFunc = dx::ComparisonFunc::Less;
    for (const PassVertexElement& element : m_Data.m_vInputLayout)
        desc.m_vInputLayout.push_back(ToDxInputElement(element));
    desc.m_TopologyType = m_Data.m_TopologyType == PassTopologyType::Line ? dx::PrimitiveTopologyType::Line
                                                                          : dx::PrimitiveTopologyType::Triangle;
    desc.m_uiNumRenderTargets = m_Data.m_uiRenderViewCount;
    // Direct3D 12 allows at most 8 render targets at once, which bounds the format array.
    for (uint32_t view = 0; view < m_Data.m_uiRenderViewCount && view < 8; ++view)
        desc.m_RTVFormats[view] = IsSwapChainPass() ? dx::Format::R8G8B8A8Unorm
                                  : view < m_Data.m_vTargetFormats.size() ? ToDxFormat(m_Data.m_vTargetFormats[view])
                                                                          : dx::Format::R8G8B8A8Unorm;
    desc.m_DSVFormat = m_Data.m_bDepth ? ToDxFormat(m_Data.m_DepthFormat) : dx::Format::Unknown;
    return desc;
}

// Number 0 is the base pipeline and 1 to n are the variants. A number beyond that selects the
// base: with 2 variants, 3 becomes 0.
void DXRenderPass::SelectVariant(uint32_t uiVariant)
{
    m_uiVariant = uiVariant <= m_vVariantPipelines.size() ? uiVariant : 0;
}

// Computes the CPU address of a slot as heap start plus slot times increment: start 1000,
// increment 32 and slot 3 give 1096. A missing heap or a slot out of range yields 0, which callers
// can take as "no descriptor".
uint64_t DXRenderPass::GetDescriptorHandle(ViewKind kind, uint32_t uiSlot) const
{
    switch (kind)
    {
    case ViewKind::RenderTarget:
        if (!m_pRenderTargetHeap || uiSlot >= m_pRenderTargetHeap->GetNumDescriptors())
            return 0;
        return m_pRenderTargetHeap->GetCPUDescriptorHandleForHeapStart().m_uiPtr +
               static_cast<uint64_t>(uiSlot) * m_uiRenderTargetIncrement;
    case ViewKind::DepthStencil:
        if (!m_pDepthHeap || uiSlot >= m_pDepthHeap->GetNumDescriptors())
            return 0;
        return m_pDepthHeap->GetCPUDescriptorHandleForHeapStart().m_uiPtr + static_cast<uint64_t>(uiSlot) * m_uiDepthIncrement;
    case ViewKind::ShaderResource:
        if (!m_pShaderResourceHeap || uiSlot >= m_pShaderResourceHeap->GetMaxCount())
            return 0;
        return m_pShaderResourceHeap->GetCpuHandle(uiSlot).m_uiPtr;
    }
    return 0;
}

DXView* DXRenderPass::GetSwapChainTarget(uint32_t uiIndex)
{
    return IsSwapChainPass() && uiIndex < m_vTargets.size() ? AsDXView(m_vTargets[uiIndex]) : nullptr;
}

// Uses the layout from BuildTargets: view 1 of frame 2 in a pass with 3 views is entry 7. An index
// outside the list gives null.
DXView* DXRenderPass::GetRenderTarget(uint32_t uiView) const
{
    const size_t index = static_cast<size_t>(uiView) + static_cast<size_t>(m_Data.m_uiRenderViewCount) * m_uiFrameIndex;
    return index < m_vTargets.size() ? AsDXView(m_vTargets[index]) : nullptr;
}

// A swap chain pass picks its target by the back buffer index, an offscreen pass by its own frame
// index. Entries can be null, so callers have to check them.
std::vector<DXView*> DXRenderPass::CurrentTargets() const
{
    if (IsSwapChainPass())
    {
        const uint32_t index = m_pContext->GetBackBufferIndex();
        return {index < m_vTargets.size() ? AsDXView(m_vTargets[index]) : nullptr};
    }
    std::vector<DXView*> targets;
    for (uint32_t view = 0; view < m_Data.m_uiRenderViewCount; ++view)
        targets.push_back(GetRenderTarget(view));
    return targets;
}

// Queues barriers on the engine without recording them. With bFromTracked the state stored in the
// view is the starting point and from is ignored.
void DXRenderPass::Transition(CommandEngine* pEngine, uint32_t from, uint32_t to, bool bFromTracked)
{
    std::vector<dx::ResourceBarrier>& barriers = static_cast<DXCommandEngine*>(pEngine)->GetPendingBarriers();
    for (DXView* pView : CurrentTargets())
    {
        if (!pView || !pView->GetResource())
            continue;
        const uint32_t before = bFromTracked ? pView->GetState() : from;
        // Direct3D 12 rejects a transition between identical states, so none is queued. The view
        // still records the new state, which is correct only once the pending barriers are
        // flushed.
        if (before != to)
            barriers.push_back(dx::ResourceBarrier::Transition(pView->GetResource(), before, to));
        pView->SetState(to);
    }
}

// Does nothing when there is neither something to draw nor an old image to clear. A pass whose
// output state is RenderTarget gets no barriers here or in End, so its targets must already be in
// that state.
void DXRenderPass::Begin(CommandEngine* pEngine)
{
    if (!m_bDrawn && IsEmpty())
        return;
    if (m_Data.m_OutputState == PassOutputState::RenderTarget)
        return;
    Transition(pEngine, 0, dx::kStateRenderTarget, true);
}

// Clears the current frame's views only: with 2 views, frame 1 clears slots 2 and 3. The targets
// must already be in the render target state.
void DXRenderPass::ClearTargets(CommandEngine* pEngine)
{
    dx::GraphicsCommandList* pList = static_cast<DXCommandEngine*>(pEngine)->GetCommandList();
    const uint32_t first = IsSwapChainPass() ? m_pContext->GetBackBufferIndex() : m_uiFrameIndex * m_Data.m_uiRenderViewCount;
    const uint32_t count = IsSwapChainPass() ? 1 : m_Data.m_uiRenderViewCount;
    for (uint32_t slot = first; slot < first + count; ++slot)
        pList->ClearRenderTargetView({GetDescriptorHandle(ViewKind::RenderTarget, slot)}, m_Data.m_ClearColor.data(), 0,
                                     nullptr);
    if (m_Data.m_bDepth)
        pList->ClearDepthStencilView({GetDescriptorHandle(ViewKind::DepthStencil, 0)}, m_Data.m_fDepthClearValue, 0, 0,
                                     nullptr);
}

void DXRenderPass::Render(CommandEngine* pEngine)
{
    if (IsEmpty())
    {
        // The first empty frame after a draw wipes the old image. Clearing m_bDrawn makes later
        // empty frames free, and m_bNeedsEnd tells End that Begin's transition still has to be
        // undone.
        if (m_bDrawn)
        {
            ClearTargets(pEngine);
            m_bDrawn = false;
            m_bNeedsEnd = true;
        }
        return;
    }
    dx::PipelineState* pState = GetVariantPipeline(m_uiVariant);
    if (!pState)
        return;
    dx::GraphicsCommandList* pList = static_cast<DXCommandEngine*>(pEngine)->GetCommandList();
    pList->SetPipelineState(pState);
    // Has to precede the root arguments below, because setting a different root signature discards
    // the ones already bound.
    pList->SetGraphicsRootSignature(m_pRootSignature.Get());
    if (m_pShaderResourceHeap)
    {
        dx::DescriptorHeap* pHeap = m_pShaderResourceHeap->GetHeap();
        // The heap must be current before a table is set, since the table handles point into it.
        pList->SetDescriptorHeaps(1, &pHeap);
    }

    glm::uvec2 size = GetSize();
    if (IsSwapChainPass())
    {
        // The viewport of a swap chain pass follows the window and the resolution scale but leaves
        // out the pass scale that GetSize applies.
        const float resolution = m_pContext->GetResolutionScale();
        size = {static_cast<uint32_t>(static_cast<float>(m_pContext->GetWindowWidth()) * resolution),
                static_cast<uint32_t>(static_cast<float>(m_pContext->GetWindowHeight()) * resolution)};
    }
    const dx::Viewport viewport{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, 1.0f};
    const dx::Rect scissor{0, 0, static_cast<int32_t>(size.x), static_cast<int32_t>(size.y)};
    pList->RSSetViewports(1, &viewport);
    pList->RSSetScissorRects(1, &scissor);

    const uint32_t first = IsSwapChainPass() ? m_pContext->GetBackBufferIndex() : m_uiFrameIndex * m_Data.m_uiRenderViewCount;
    const uint32_t count = IsSwapChainPass() ? 1 : m_Data.m_uiRenderViewCount;
    const dx::CpuDescriptorHandle targets{GetDescriptorHandle(ViewKind::RenderTarget, first)};
    const dx::CpuDescriptorHandle depth{GetDescriptorHandle(ViewKind::DepthStencil, 0)};
    // The true argument says that the single handle starts a contiguous range of count
    // descriptors, which the slot layout in BuildTargets provides.
    pList->OMSetRenderTargets(count, &targets, true, m_Data.m_bDepth ? &depth : nullptr);
    if (m_Data.m_bClear)
        ClearTargets(pEngine);

    pList->IASetPrimitiveTopology(ToDxTopology(m_Data.m_Topology));
    // The kind of each call has to match the root parameter type chosen by placeBuffers. Kinds
    // other than constant and structured bind nothing and hit the assertion.
    for (const auto& [pBuffer, parameter] : m_vBufferBindings)
    {
        if (pBuffer->GetKind() == BufferKind::Constant)
            pList->SetGraphicsRootConstantBufferView(parameter, pBuffer->GetGpuAddress());
        else if (pBuffer->GetKind() == BufferKind::Structured && pBuffer->GetUsage() == BufferUsage::ReadOnly)
            pList->SetGraphicsRootShaderResourceView(parameter, pBuffer->GetGpuAddress());
        else if (pBuffer->GetKind() == BufferKind::Structured)
            pList->SetGraphicsRootUnorderedAccessView(parameter, pBuffer->GetGpuAddress());
        else
            KM_ASSERT(false, "false");
    }
    for (size_t index = 0; index < m_vStructuredBindings.size(); ++index)
    {
        // BuildRootSignature adds one binding per structured buffer, so both lists share an index.
        // Changing the buffer list without a new Build would break this pairing.
        const StructuredBinding& binding = m_vStructuredBindings[index];
        const auto* pBuffer = static_cast<const DXStructuredBuffer*>(m_Data.m_vStructuredBuffers[index]);
        if (binding.m_bTable)
        {
            // Adds the current copy to the first slot: slot 4 and copy 1 read slot 5. This needs a
            // buffer's copies to lie in consecutive slots.
            pList->SetGraphicsRootDescriptorTable(binding.m_uiParameter,
                                                  m_pShaderResourceHeap->GetGpuHandle(binding.m_uiSlot + pBuffer->GetCurrentCopy()));
            continue;
        }
        const dx::Resource* pResource = pBuffer->GetResource(pBuffer->GetCurrentCopy());
        const dx::GpuVirtualAddress address = pResource ? pResource->GetGPUVirtualAddress() : 0;
        if (binding.m_bUav)
            pList->SetGraphicsRootUnorderedAccessView(binding.m_uiParameter, address);
        else
            pList->SetGraphicsRootShaderResourceView(binding.m_uiParameter, address);
    }
    for (const auto& [parameter, slot] : m_vInputViewBindings)
        pList->SetGraphicsRootDescriptorTable(parameter, m_pShaderResourceHeap->GetGpuHandle(slot));
    for (uint32_t parameter : m_vUnboundedParameters)
        pList->SetGraphicsRootDescriptorTable(parameter, m_pShaderResourceHeap->GetGpuHandle(0));

    // Replaces an index buffer that an earlier user of the command list may have left bound with
    // an empty one.
    const dx::IndexBufferView noIndices{0, 0, dx::Format::R32Uint};
    pList->IASetIndexBuffer(&noIndices);
    Draw(pList);
    // Remembered so that a following empty frame knows there is an image to clear.
    m_bDrawn = true;
}

void DXRenderPass::Draw(dx::GraphicsCommandList* pList)
{
    pList->DrawInstanced(m_Data.m_uiVerticesPerInstance, m_Data.m_uiInstanceCount, 0, 0);
}

dx::PipelineState* DXRenderPass::GetVariantPipeline(uint32_t uiVariant) const
{
    if (uiVariant == 0)
        return m_pPipelineState.Get();
    return uiVariant <= m_vVariantPipelines.size() ? m_vVariantPipelines[uiVariant - 1].Get() : nullptr;
}

// Skips only when Begin had nothing to do either. m_bNeedsEnd covers the frame in which Render
// cleared the targets and reset m_bDrawn, which would otherwise leave them in the render target
// state.
void DXRenderPass::End(CommandEngine* pEngine)
{
    if (!m_bDrawn && !m_bNeedsEnd && IsEmpty())
        return;
    // The starting state is given outright, as Begin has already moved the targets there.
    if (m_Data.m_OutputState != PassOutputState::RenderTarget)
        Transition(pEngine, dx::kStateRenderTarget, ToDxState(m_Data.m_OutputState), false);
    m_bNeedsEnd = false;
}

// The size argument is ignored and GetSize asks the context, so the context must know the new
// window size before this is called. Passes of fixed size keep their targets.
void DXRenderPass::OnResize(const glm::uvec2&)
{
    if (!m_Data.m_bUseScreenResolution)
        return;
    const glm::uvec2 size = GetSize();
    m_Data.m_FixedSize = {static_cast<float>(size.x), static_cast<float>(size.y)};
    if (IsSwapChainPass())
    {
        // The swap chain can resize its buffers only once nothing holds them.
        for (TextureView* pView : m_vTargets)
            AsDXView(pView)->SetResource(nullptr);
        return;
    }
    for (TextureView* pView : m_vTargets)
        pView->Resize(size.x, size.y, 1);
    if (m_pDepthTarget)
        m_pDepthTarget->Resize(size.x, size.y, 1);
}

// Draws one instance with the base pipeline and then with each variant, so that all of them have
// been used once. The selected variant and the instance count are put back at the end.
void DXRenderPass::WarmUp(CommandEngine* pEngine)
{
    const uint32_t instances = m_Data.m_uiInstanceCount;
    const uint32_t selected = m_uiVariant;
    m_Data.m_uiInstanceCount = 1;
    for (uint32_t variant = 0; variant <= m_vVariantPipelines.size(); ++variant)
    {
        m_uiVariant = variant;
        DXRenderPass::Begin(pEngine);
        // The barriers must be on the list before the draw that depends on them, and End's
        // barriers before the next round starts.
        pEngine->FlushBarriers();
        Render(pEngine);
        End(pEngine);
        pEngine->FlushBarriers();
    }
    m_uiVariant = selected;
    m_Data.m_uiInstanceCount = instances;
}

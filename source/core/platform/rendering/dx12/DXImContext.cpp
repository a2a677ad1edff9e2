/*
 * Draws Dear ImGui's output with its own pipeline into a command list supplied by the caller.
 * NewFrame creates the pipeline and the font texture when there is no pipeline yet, and Render
 * then copies the frame's vertices and indices into upload buffers and records one draw per
 * command. The buffers come from a ring of frame slots, so that a new frame does not overwrite
 * what the GPU may still be reading. Textures travel through ImGui as GPU descriptor handles,
 * which must belong to the texture manager's heap. Failures here return false or skip the drawing
 * instead of stopping the program.
 */
#include "core/platform/rendering/dx12/DXImContext.h"

#include <cstdio>
#include <cstring>

#include <imgui.h>

#include "core/Settings.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXDescriptorHeap.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "standins/d3d12/ShaderCompiler.h"
#include "standins/win32/Debug.h"

namespace
{
constexpr uint32_t kVertexBytes = sizeof(ImDrawVert);
// Position takes 8 bytes, texture coordinates 8 and the packed colour 4, which gives the offsets
// 0, 8 and 16 in the input layout. A changed ImDrawVert has to fail here, or the shader would read
// shifted fields.
static_assert(sizeof(ImDrawVert) == 20, "the pipeline's input layout is 20 bytes a vertex");
static_assert(sizeof(ImDrawIdx) == 2, "indices are drawn as 16-bit");

// Returns null on failure. pFailure is a printf format that must take exactly one 32-bit value,
// the result code; the compiler's own messages go to the debugger output.
dx::Ref<dx::Blob> CompileImShader(const std::string& sPath, const char* pTarget, const char* pFailure)
{
    dx::Ref<dx::Blob> pCode;
    dx::Ref<dx::Blob> pErrors;
    const dx::Result result = dx::CompileFromFile(std::wstring(sPath.begin(), sPath.end()), nullptr, "main", pTarget, 0,
                                                  0, pCode.ReleaseAndGetAddressOf(), pErrors.ReleaseAndGetAddressOf());
    if (dx::Failed(result) || !pCode)
    {
        std::printf(pFailure, static_cast<uint32_t>(result));
        std::fflush(stdout);
        if (pErrors)
            win32::OutputDebugString(static_cast<const char*>(pErrors->GetBufferPointer()));
        return nullptr;
    }
    return pCode;
}

// Unlike CreateMappedUploadBuffer, returns null on failure and leaves the buffer unmapped, so the
// caller can give up on one frame's UI and carry on.
dx::Ref<dx::Resource> CreateUploadBuffer(dx::Device* pDevice, uint64_t uiBytes)
{
    dx::HeapProperties heap;
    heap.m_Type = dx::HeapType::Upload;
    dx::ResourceDesc desc = dx::ResourceDesc::Buffer(uiBytes);
    desc.m_Layout = dx::TextureLayout::RowMajor;
    dx::Ref<dx::Resource> pBuffer;
    if (dx::Failed(pDevice->CreateCommittedResource(heap, desc, dx::kStateGenericRead, nullptr,
                                                    pBuffer.ReleaseAndGetAddressOf())))
        return nullptr;
    return pBuffer;
}
} // namespace

// Creates nothing on the device yet. Both pointers are borrowed, so the context must already have
// its device and must outlive this object.
DXImContext::DXImContext(DX12RenderContext* pContext) : m_pContext(pContext), m_pDevice(pContext->GetDevice()) {}

DXImContext::~DXImContext() { InvalidateDeviceObjects(); }

void DXImContext::NewFrame()
{
    // The pipeline state marks whether the device objects exist. If creation fails before it is
    // made, the next frame tries again.
    if (!m_pPipelineState)
        CreateDeviceObjects();
}

// The list must be open for recording with the render target already bound, since nothing here
// binds one. It is kept in a member for the helpers that record the state and the draws.
void DXImContext::Render(ImDrawData* pDrawData, dx::GraphicsCommandList* pCommandList)
{
    m_pCommandList = pCommandList;
    RenderDrawData(pDrawData);
}

// Works in order of dependence: the pipeline needs the root signature and both shaders, and the
// font comes last. The first step that fails ends the method with false.
bool DXImContext::CreateDeviceObjects()
{
    if (!m_pDevice)
        return false;
    if (m_pPipelineState)
        InvalidateDeviceObjects();

    dx::RootSignatureDesc signature;
    signature.m_Version = dx::RootSignatureVersion::V1_0;
    dx::RootParameter projection;
    projection.m_Type = dx::RootParameterType::Constants32Bit;
    projection.m_uiShaderRegister = 0;
    // Sixteen 32-bit values hold the 4x4 projection matrix, which is written straight into the
    // command list and needs no constant buffer.
    projection.m_uiNum32BitValues = 16;
    projection.m_Visibility = dx::ShaderVisibility::Vertex;
    dx::RootParameter texture;
    texture.m_Type = dx::RootParameterType::DescriptorTable;
    texture.m_Visibility = dx::ShaderVisibility::Pixel;
    texture.m_vRanges.push_back({dx::DescriptorRangeType::Srv, 1, 0, 0, dx::kRangeFlagNone, 0});
    // The order sets the root indices used when drawing: 0 for the projection, 1 for the texture
    // table.
    signature.m_vParameters = {projection, texture};
    dx::StaticSamplerDesc sampler;
    sampler.m_Filter = dx::Filter::MinMagMipPoint;
    sampler.m_uiMaxAnisotropy = 0;
    sampler.m_ComparisonFunc = dx::ComparisonFunc::Always;
    sampler.m_BorderColor = dx::BorderColor::TransparentBlack;
    sampler.m_fMinLod = 0.0f;
    sampler.m_fMaxLod = 0.0f;
    signature.m_vStaticSamplers.push_back(sampler);
    // Without the input layout flag the pipeline could not read vertices from a vertex buffer. The
    // deny flags shut out the stages this pipeline does not use.
    signature.m_uiFlags = dx::kRootSignatureFlagAllowInputLayout | dx::kRootSignatureFlagDenyHullRootAccess |
                          dx::kRootSignatureFlagDenyDomainRootAccess | dx::kRootSignatureFlagDenyGeometryRootAccess;
    dx::Ref<dx::Blob> pBlob;
    if (dx::Failed(dx::SerializeRootSignature(signature, pBlob.ReleaseAndGetAddressOf(), nullptr)) ||
        dx::Failed(m_pDevice->CreateRootSignature(0, pBlob->GetBufferPointer(), pBlob->GetBufferSize(),
                                                  m_pRootSignature.ReleaseAndGetAddressOf())))
        return false;

    const Settings* pSettings = m_pContext->GetSettings();
    // Without settings the vertex shader, for example, is read from
    // "Engine/Assets/Shaders/imgui.vs", relative to the working directory.
    const std::string folder = (pSettings ? pSettings->m_sEngineAssetsPath : std::string("Engine/Assets")) + "/Shaders/";
    m_pVertexShaderCode = CompileImShader(folder + "imgui.vs", "vs_5_0", "Failed compiling vertex shader %08X\n");
    if (!m_pVertexShaderCode)
        return false;
    m_pPixelShaderCode = CompileImShader(folder + "imgui.ps", "ps_5_0", "Failed compiling pixel shader %08X\n");
    if (!m_pPixelShaderCode)
        return false;

    dx::GraphicsPipelineStateDesc pipeline;
    pipeline.m_pRootSignature = m_pRootSignature.Get();
    pipeline.m_VS = {m_pVertexShaderCode->GetBufferPointer(), m_pVertexShaderCode->GetBufferSize()};
    pipeline.m_PS = {m_pPixelShaderCode->GetBufferPointer(), m_pPixelShaderCode->GetBufferSize()};
    // The offsets must follow ImDrawVert. The Unorm format hands the shader each colour byte as a
    // value from 0 to 1, so 255 arrives as 1.
    pipeline.m_vInputLayout = {{"POSITION", 0, dx::Format::R32G32Float, 0, 0, dx::InputClassification::PerVertex, 0},
                               {"TEXCOORD", 0, dx::Format::R32G32Float, 0, 8, dx::InputClassification::PerVertex, 0},
                               {"COLOR", 0, dx::Format::R8G8B8A8Unorm, 0, 16, dx::InputClassification::PerVertex, 0}};
    pipeline.m_TopologyType = dx::PrimitiveTopologyType::Triangle;
    pipeline.m_uiNumRenderTargets = 1;
    // Must match the format of the target bound when Render is called.
    pipeline.m_RTVFormats[0] = m_RenderTargetFormat;
    pipeline.m_uiSampleMask = 0xffffffffu;
    pipeline.m_uiNodeMask = 1;
    dx::RenderTargetBlendDesc& blend = pipeline.m_BlendState.m_RenderTarget[0];
    blend.m_bBlendEnable = true;
    blend.m_SrcBlend = dx::Blend::SrcAlpha;
    blend.m_DestBlend = dx::Blend::InvSrcAlpha;
    blend.m_BlendOp = dx::BlendOp::Add;
    // Coverage accumulates in alpha, so the UI leaves an opaque back buffer opaque; the screen
    // ignores alpha, but read-backs and screenshots would show the UI as see-through.
    blend.m_SrcBlendAlpha = dx::Blend::One;
    // Over a destination alpha of 1, a source alpha of 0.25 gives 0.25 + 1 * 0.75 = 1; over 0 it
    // gives 0.25.
    blend.m_DestBlendAlpha = dx::Blend::InvSrcAlpha;
    blend.m_BlendOpAlpha = dx::BlendOp::Add;
    blend.m_uiWriteMask = dx::kColorWriteAll;
    pipeline.m_RasterizerState.m_FillMode = dx::FillMode::Solid;
    pipeline.m_RasterizerState.m_CullMode = dx::CullMode::None;
    pipeline.m_RasterizerState.m_bDepthClipEnable = true;
    // With depth off, the order of the draws alone decides what lies on top, so commands must be
    // recorded in ImGui's order.
    pipeline.m_DepthStencilState.m_bDepthEnable = false;
    pipeline.m_DepthStencilState.m_bDepthWrite = false;
    pipeline.m_DepthStencilState.m_DepthFunc = dx::ComparisonFunc::Always;
    if (dx::Failed(m_pDevice->CreateGraphicsPipelineState(pipeline, m_pPipelineState.ReleaseAndGetAddressOf())))
        return false;
    return CreateFontTexture();
}

// Needs the texture manager and the "Direct" engine to exist. A failure leaves m_bFontCreated
// false, so a later call makes the attempt again.
bool DXImContext::CreateFontTexture()
{
    ImGuiIO& io = ImGui::GetIO();
    // The atlas stays in the texture table until the render context goes, so it is made once even
    // when the device objects are made again.
    if (!m_bFontCreated)
    {
        unsigned char* pPixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pPixels, &width, &height);
        auto* pTextures = static_cast<DXTextureManager*>(m_pContext->GetTextureManager());
        if (!pTextures || !pPixels || width <= 0 || height <= 0)
            return false;
        const uint32_t slot = pTextures->CreateTexture(m_pContext->GetEngine("Direct"), "ImGui Font", pPixels,
                                                       static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        // A slot outside the table means that no texture was made, and a handle computed from it
        // would point past the table's slots.
        if (slot >= DXTextureManager::kSlotCount)
            return false;
        m_uiFontHandle = pTextures->GetHeap()->GetGpuHandle(slot).m_uiPtr;
        m_bFontCreated = true;
    }
    // ImGui copies this value into its draw commands, and RenderDrawData turns their TextureId
    // back into a GPU handle.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(m_uiFontHandle));
    return true;
}

// Leaves the font and the recorded buffer sizes alone: EnsureBuffers tests the pointers before the
// sizes and so creates the buffers again. Nothing here waits for the GPU, so submitted work must
// no longer use these objects.
void DXImContext::InvalidateDeviceObjects()
{
    if (!m_pDevice)
        return;
    m_pVertexShaderCode.Reset();
    m_pPixelShaderCode.Reset();
    m_pRootSignature.Reset();
    m_pPipelineState.Reset();
    for (FrameResources& frame : m_Frames)
    {
        frame.m_pIndexBuffer.Reset();
        frame.m_pVertexBuffer.Reset();
    }
}

// Maps the display rectangle to clip space with y pointing up. For left 0, top 0 and 800 by 600, x
// = 0 becomes -1 and x = 800 becomes 2 - 1 = 1, while y = 0 becomes 1 and y = 600 becomes -2 + 1 =
// -1. Width and height must not be 0, which RenderDrawData checks beforehand.
void DXImContext::BuildProjection(float fLeft, float fTop, float fWidth, float fHeight, float projection[16])
{
    const float L = fLeft;
    const float R = fLeft + fWidth;
    const float T = fTop;
    const float B = fTop + fHeight;
    const float values[16] = {2.0f / (R - L),    0.0f,  0.0f, 0.0f, 0.0f, 2.0f / (T - B), 0.0f, 0.0f, 0.0f, 0.0f, 0.5f,
                              0.0f, (R + L) / (L - R), (T + B) / (B - T), 0.5f, 1.0f};
    std::memcpy(projection, values, sizeof(values));
}

// Sizes count elements, not bytes. Buffers only grow, and the headroom spares a new allocation
// when the UI gets slightly bigger. After a failure the pointer is null, so the next call for this
// slot allocates again whatever size was recorded.
bool DXImContext::EnsureBuffers(FrameResources& frame, uint32_t uiVertices, uint32_t uiIndices)
{
    if (!frame.m_pVertexBuffer || frame.m_uiVertexBufferSize < uiVertices)
    {
        // Drops the old buffer at once, which relies on the GPU having finished the frame that
        // last used this slot.
        frame.m_pVertexBuffer.Reset();
        frame.m_uiVertexBufferSize = uiVertices + kVertexHeadroom;
        frame.m_pVertexBuffer = CreateUploadBuffer(m_pDevice, static_cast<uint64_t>(frame.m_uiVertexBufferSize) * kVertexBytes);
        if (!frame.m_pVertexBuffer)
            return false;
    }
    if (!frame.m_pIndexBuffer || frame.m_uiIndexBufferSize < uiIndices)
    {
        frame.m_pIndexBuffer.Reset();
        frame.m_uiIndexBufferSize = uiIndices + kIndexHeadroom;
        frame.m_pIndexBuffer = CreateUploadBuffer(m_pDevice, static_cast<uint64_t>(frame.m_uiIndexBufferSize) * sizeof(ImDrawIdx));
        if (!frame.m_pIndexBuffer)
            return false;
    }
    return true;
}

// Runs before the first draw and again whenever a command asks for a reset. Scissor and texture
// are left out because each draw sets its own.
void DXImContext::SetupRenderState(ImDrawData* pDrawData, FrameResources& frame, const float projection[16])
{
    const dx::Viewport viewport{0.0f, 0.0f, pDrawData->DisplaySize.x, pDrawData->DisplaySize.y, 0.0f, 1.0f};
    m_pCommandList->RSSetViewports(1, &viewport);
    const dx::VertexBufferView vertices{frame.m_pVertexBuffer->GetGPUVirtualAddress(),
                                        frame.m_uiVertexBufferSize * kVertexBytes, kVertexBytes};
    m_pCommandList->IASetVertexBuffers(0, 1, &vertices);
    const dx::IndexBufferView indices{frame.m_pIndexBuffer->GetGPUVirtualAddress(),
                                      static_cast<uint32_t>(frame.m_uiIndexBufferSize * sizeof(ImDrawIdx)),
                                      dx::Format::R16Uint};
    m_pCommandList->IASetIndexBuffer(&indices);
    m_pCommandList->IASetPrimitiveTopology(dx::PrimitiveTopology::TriangleList);
    m_pCommandList->SetPipelineState(m_pPipelineState.Get());
    // Has to come before the constants: setting a different root signature discards the root
    // arguments already set.
    m_pCommandList->SetGraphicsRootSignature(m_pRootSignature.Get());
    m_pCommandList->SetGraphicsRoot32BitConstants(0, 16, projection, 0);
    const float blendFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_pCommandList->OMSetBlendFactor(blendFactor);
}

// Copies all lists into the slot's buffers first and then records the draws, so both loops must
// walk the lists in the same order. A missing pipeline or an empty display, such as a minimized
// window, draws nothing.
void DXImContext::RenderDrawData(ImDrawData* pDrawData)
{
    if (!m_pCommandList || !pDrawData || !m_pPipelineState || pDrawData->DisplaySize.x <= 0.0f ||
        pDrawData->DisplaySize.y <= 0.0f)
        return;
    auto* pTextures = static_cast<DXTextureManager*>(m_pContext->GetTextureManager());
    dx::DescriptorHeap* pHeap = pTextures->GetHeap()->GetHeap();
    // The texture handles are addresses inside this heap, so it must be set before any descriptor
    // table is.
    m_pCommandList->SetDescriptorHeaps(1, &pHeap);
    m_pCommandList->BeginEvent("Draw imgui");

    ++m_uiFrameCounter;
    // A slot comes round again after kFramesInFlight calls. No fence is checked here, so the GPU
    // must have finished with it by then.
    FrameResources& frame = m_Frames[m_uiFrameCounter % kFramesInFlight];
    const uint32_t totalVertices = static_cast<uint32_t>(pDrawData->TotalVtxCount);
    const uint32_t totalIndices = static_cast<uint32_t>(pDrawData->TotalIdxCount);
    if (!EnsureBuffers(frame, totalVertices, totalIndices))
    {
        // Each early return from here on has to close the event opened above, or the markers in
        // the list would no longer pair up.
        m_pCommandList->EndEvent();
        return;
    }

    void* pVertexData = nullptr;
    void* pIndexData = nullptr;
    if (dx::Failed(frame.m_pVertexBuffer->Map(0, &pVertexData)) || dx::Failed(frame.m_pIndexBuffer->Map(0, &pIndexData)))
    {
        m_pCommandList->EndEvent();
        return;
    }
    auto* pVertexOut = static_cast<ImDrawVert*>(pVertexData);
    auto* pIndexOut = static_cast<ImDrawIdx*>(pIndexData);
    for (int list = 0; list < pDrawData->CmdListsCount; ++list)
    {
        const ImDrawList* pList = pDrawData->CmdLists[list];
        std::memcpy(pVertexOut, pList->VtxBuffer.Data, static_cast<size_t>(pList->VtxBuffer.Size) * sizeof(ImDrawVert));
        std::memcpy(pIndexOut, pList->IdxBuffer.Data, static_cast<size_t>(pList->IdxBuffer.Size) * sizeof(ImDrawIdx));
        // Lists are packed back to back, and their indices stay relative to their own first
        // vertex.
        pVertexOut += pList->VtxBuffer.Size;
        pIndexOut += pList->IdxBuffer.Size;
    }
    frame.m_pVertexBuffer->Unmap(0);
    frame.m_pIndexBuffer->Unmap(0);

    float projection[16];
    BuildProjection(pDrawData->DisplayPos.x, pDrawData->DisplayPos.y, pDrawData->DisplaySize.x, pDrawData->DisplaySize.y,
                    projection);
    SetupRenderState(pDrawData, frame, projection);

    // These offsets locate each draw in the packed buffers. If the first list has 4 vertices and 6
    // indices, the second list's draws start at index 6 with a base vertex of 4, so its index 0
    // reads vertex 4.
    uint32_t indexOffset = 0;
    int32_t vertexOffset = 0;
    const ImVec2 origin = pDrawData->DisplayPos;
    for (int list = 0; list < pDrawData->CmdListsCount; ++list)
    {
        const ImDrawList* pList = pDrawData->CmdLists[list];
        for (int command = 0; command < pList->CmdBuffer.Size; ++command)
        {
            const ImDrawCmd& drawCommand = pList->CmdBuffer[command];
            if (drawCommand.UserCallback)
            {
                // The reset marker is a sentinel value, not a function: it asks for the state again.
                if (drawCommand.UserCallback == ImDrawCallback_ResetRenderState)
                    SetupRenderState(pDrawData, frame, projection);
                else
                    drawCommand.UserCallback(pList, &drawCommand);
            }
            else
            {
                // ClipRect is in ImGui's display coordinates, while the scissor counts from the
                // target's corner. With the origin at (100, 50), a clip of (110, 60, 300, 200)
                // becomes (10, 10, 200, 150).
                const dx::Rect scissor{static_cast<int32_t>(drawCommand.ClipRect.x - origin.x),
                                       static_cast<int32_t>(drawCommand.ClipRect.y - origin.y),
                                       static_cast<int32_t>(drawCommand.ClipRect.z - origin.x),
                                       static_cast<int32_t>(drawCommand.ClipRect.w - origin.y)};
                m_pCommandList->RSSetScissorRects(1, &scissor);
                m_pCommandList->SetGraphicsRootDescriptorTable(
                    1, dx::GpuDescriptorHandle{reinterpret_cast<uint64_t>(drawCommand.TextureId)});
                m_pCommandList->DrawIndexedInstanced(drawCommand.ElemCount, 1, indexOffset, vertexOffset, 0);
            }
            // Runs on across lists, so every command has to be counted here, including those that
            // only call back.
            indexOffset += drawCommand.ElemCount;
        }
        // Moves on only after the whole list, because all its commands share one base vertex.
        vertexOffset += pList->VtxBuffer.Size;
    }
    m_pCommandList->EndEvent();
}

#pragma once
// The ImGui render back end on the graphics layer. Draws ImGui's lists into the "Direct" command
// list that post processing left bound to the back buffer. The font atlas is an engine texture in
// the "Texture SRV" heap, so every ImGui texture ID is a GPU descriptor handle of that heap. Its
// device objects are made by the first NewFrame; a failed shader compile is reported and retried
// the next frame, and ImGui draws nothing until they exist.
#include <cstdint>

#include "core/platform/imgui/ImContext.h"
#include "standins/d3d12/D3D12.h"

class DX12RenderContext;

class DXImContext final : public ImContext
{
public:
    static constexpr uint32_t kFramesInFlight = 2;
    static constexpr uint32_t kVertexHeadroom = 5000;
    static constexpr uint32_t kIndexHeadroom = 10000;

    explicit DXImContext(DX12RenderContext* pContext);
    ~DXImContext() override;

    void NewFrame() override;
    void RenderDrawData(ImDrawData* pDrawData) override;
    void InvalidateDeviceObjects() override;
    // Draws into the list, which stays bound to the back buffer.
    void Render(ImDrawData* pDrawData, dx::GraphicsCommandList* pCommandList);

    bool CreateDeviceObjects();
    bool HasDeviceObjects() const { return static_cast<bool>(m_pPipelineState); }
    uint64_t GetFontTextureHandle() const { return m_uiFontHandle; }
    uint32_t GetVertexBufferSize(uint32_t uiFrame) const { return m_Frames[uiFrame % kFramesInFlight].m_uiVertexBufferSize; }
    uint32_t GetIndexBufferSize(uint32_t uiFrame) const { return m_Frames[uiFrame % kFramesInFlight].m_uiIndexBufferSize; }
    // The projection of the display rectangle, 16 floats as the vertex shader reads them.
    static void BuildProjection(float fLeft, float fTop, float fWidth, float fHeight, float projection[16]);

private:
    struct FrameResources
    {
        dx::Ref<dx::Resource> m_pIndexBuffer;
        dx::Ref<dx::Resource> m_pVertexBuffer;
        uint32_t m_uiVertexBufferSize = kVertexHeadroom;
        uint32_t m_uiIndexBufferSize = kIndexHeadroom;
    };
    bool EnsureBuffers(FrameResources& frame, uint32_t uiVertices, uint32_t uiIndices);
    void SetupRenderState(ImDrawData* pDrawData, FrameResources& frame, const float projection[16]);
    bool CreateFontTexture();

    dx::GraphicsCommandList* m_pCommandList = nullptr;
    DX12RenderContext* m_pContext;
    dx::Device* m_pDevice = nullptr;
    dx::Format m_RenderTargetFormat = dx::Format::R8G8B8A8Unorm;
    FrameResources m_Frames[kFramesInFlight];
    uint32_t m_uiFrameCounter = 0xFFFFFFFFu;
    dx::Ref<dx::RootSignature> m_pRootSignature;
    dx::Ref<dx::PipelineState> m_pPipelineState;
    dx::Ref<dx::Blob> m_pVertexShaderCode;
    dx::Ref<dx::Blob> m_pPixelShaderCode;
    uint64_t m_uiFontHandle = 0;
    bool m_bFontCreated = false;
};

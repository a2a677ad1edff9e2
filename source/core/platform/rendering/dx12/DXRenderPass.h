#pragma once
// A render pass on the graphics layer: builds its root signature, pipeline state, descriptor heaps
// and targets from its description, and records its draw calls. Root parameters are keyed by the
// name of what they bind and numbered in order of first use.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/platform/rendering/RenderPass.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "standins/d3d12/D3D12.h"

class DX12RenderContext;
class DXDescriptorHeap;
class DXBuffer;
class DXStructuredBuffer;

class DXRenderPass : public RenderPass
{
public:
    explicit DXRenderPass(DX12RenderContext* pContext);
    ~DXRenderPass() override;

    void Begin(CommandEngine* pEngine) override;
    void Render(CommandEngine* pEngine) override;
    void End(CommandEngine* pEngine) override;
    void ClearTargets(CommandEngine* pEngine) override;
    DXView* GetRenderTarget(uint32_t uiView) const override;
    DXView* GetDepthTarget() const override { return AsDXView(m_pDepthTarget); }
    void OnResize(const glm::uvec2& size) override;
    glm::uvec2 GetSize() const override;
    void Build(const RenderPassDesc& desc) override;
    uint64_t GetDescriptorHandle(ViewKind kind, uint32_t uiSlot) const override;
    DXView* GetSwapChainTarget(uint32_t uiIndex) override;

    // Records one draw of a single instance with every pipeline variant so that the driver
    // compiles their code now; the next frame with nothing to draw clears the targets again.
    virtual void WarmUp(CommandEngine* pEngine);
    // The pipeline the next draws use: 0 for the pass's own pixel shader, 1 on for its variants.
    void SelectVariant(uint32_t uiVariant);
    uint32_t GetSelectedVariant() const { return m_uiVariant; }

    // Passes that bind a shared heap set it before they are built.
    void SetShaderResourceHeap(DXDescriptorHeap* pHeap) { m_pShaderResourceHeap = pHeap; }
    DXDescriptorHeap* GetShaderResourceHeap() const { return m_pShaderResourceHeap; }
    dx::RootSignature* GetRootSignature() const { return m_pRootSignature.Get(); }
    dx::PipelineState* GetPipelineState() const { return m_pPipelineState.Get(); }
    const std::vector<uint32_t>& GetAllocatedSlots() const { return m_vAllocatedSlots; }
    // The root parameter index of a bound resource; -1 when the pass does not bind it.
    int32_t GetRootParameterIndex(const std::string& sName) const;
    bool IsSwapChainPass() const { return m_Data.m_OutputState == PassOutputState::Present; }

protected:
    // Records the pass's draws once Render has bound its pipeline and resources: by default one
    // instanced draw of every instance.
    virtual void Draw(dx::GraphicsCommandList* pList);
    // The pipeline of a variant, as SelectVariant numbers them; null for one the pass does not have.
    dx::PipelineState* GetVariantPipeline(uint32_t uiVariant) const;
    // The pipeline of the pass's root signature, shaders, targets and states with the given pixel
    // stage, for a pass to alter before it creates pipelines of its own beside the variants.
    dx::GraphicsPipelineStateDesc DescribePipelineState(const Shader* pPixelShader) const;
    dx::Ref<dx::PipelineState> CreatePipelineState(const dx::GraphicsPipelineStateDesc& desc) const;

private:
    uint32_t ParameterIndex(const std::string& sName);
    // The colour targets drawn this frame: the current frame's, or the current back buffer.
    std::vector<DXView*> CurrentTargets() const;
    void Transition(CommandEngine* pEngine, uint32_t from, uint32_t to, bool bFromTracked);
    void BuildRootSignature();
    void BuildTargets();
    void DeleteTargets();
    void BuildPipelineState();
    dx::Ref<dx::PipelineState> CreatePipelineState(const Shader* pPixelShader) const;
    void ReleaseSlots();

    DX12RenderContext* m_pDXContext;
    dx::Ref<dx::RootSignature> m_pRootSignature;
    dx::Ref<dx::PipelineState> m_pPipelineState;
    std::vector<dx::Ref<dx::PipelineState>> m_vVariantPipelines;
    uint32_t m_uiVariant = 0;
    std::vector<uint32_t> m_vAllocatedSlots;
    DXDescriptorHeap* m_pShaderResourceHeap = nullptr;
    bool m_bOwnsHeap = false;
    dx::Ref<dx::DescriptorHeap> m_pRenderTargetHeap;
    dx::Ref<dx::DescriptorHeap> m_pDepthHeap;
    uint32_t m_uiRenderTargetIncrement = 0;
    uint32_t m_uiDepthIncrement = 0;
    std::unordered_map<std::string, uint32_t> m_mRootParameterIndices;

    // What Render binds, worked out once by Build.
    struct StructuredBinding
    {
        uint32_t m_uiParameter;
        uint32_t m_uiSlot;
        bool m_bTable;
        bool m_bUav;
    };
    std::vector<std::pair<const DXBuffer*, uint32_t>> m_vBufferBindings;
    std::vector<StructuredBinding> m_vStructuredBindings;
    std::vector<std::pair<uint32_t, uint32_t>> m_vInputViewBindings;
    std::vector<uint32_t> m_vUnboundedParameters;
};

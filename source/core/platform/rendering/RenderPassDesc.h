#pragma once
// The declarative description a pass is built from: what it draws with, into what, and what its
// shaders read. The pass keeps a copy.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "standins/d3d12/Types.h"

class Shader;
class DXView;
class DXBuffer;
class DXStructuredBuffer;
class Sampler;

struct RenderPassDesc
{
    std::string m_sName = "Unnamed";
    dx::PrimitiveTopology m_Topology = dx::PrimitiveTopology::TriangleList;
    dx::PrimitiveTopologyType m_TopologyType = dx::PrimitiveTopologyType::Triangle;
    // The state the colour targets are left in: present marks the pass that draws into the swap
    // chain, render target means no transitions at all.
    uint32_t m_OutputState = dx::kStatePixelShaderResource;
    std::vector<dx::Format> m_vTargetFormats{dx::Format::R8G8B8A8Unorm};
    Shader* m_pVertexShader = nullptr;
    Shader* m_pPixelShader = nullptr;
    // Further pixel shaders over the same bindings, each built into a pipeline of its own, for a
    // pass that picks one per frame (variant 0 is m_pPixelShader).
    std::vector<Shader*> m_vVariantPixelShaders;
    std::vector<DXView*> m_vInputViews;
    std::vector<DXBuffer*> m_vBuffers;
    // Bound like m_vBuffers but after every other resource, so that a pass adding one keeps the
    // numbers of the root parameters before it.
    std::vector<DXBuffer*> m_vTrailingBuffers;
    std::vector<DXStructuredBuffer*> m_vStructuredBuffers;
    std::vector<Sampler*> m_vSamplers;
    uint32_t m_uiRenderViewCount = 1;
    uint32_t m_uiInstanceCount = 1;
    uint32_t m_uiVerticesPerInstance = 0;
    std::vector<dx::InputElementDesc> m_vInputLayout;
    bool m_bClear = true;
    float m_fDepthClearValue = 1.0f;
    std::array<float, 4> m_ClearColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bDepth = false;
    dx::Format m_DepthFormat = dx::Format::D32Float;
    dx::CullMode m_CullMode = dx::CullMode::None;
    uint32_t m_uiUnboundedTables = 0;
    // The target size when the pass is not screen-sized; OnResize stores the new size here.
    std::array<float, 2> m_FixedSize{0.0f, 0.0f};
    bool m_bUseScreenResolution = true;
    float m_fScale = 1.0f;
    bool m_bAlphaBlend = false;
    // Frames minus one; every frame has its own colour targets.
    uint32_t m_uiExtraFrames = 0;
};

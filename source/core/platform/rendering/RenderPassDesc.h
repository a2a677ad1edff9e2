#pragma once
// The declarative description a pass is built from: what it draws with, into what, and what its
// shaders read. The pass keeps a copy. Topology, formats, culling and the state the targets are left
// in are the members a back end maps onto its graphics layer, kept here in the engine's own terms.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Shader;
class TextureView;
class Buffer;
class StructuredBuffer;
class Sampler;

enum class PassTopology : uint32_t
{
    TriangleList = 0,
    TriangleStrip = 1,
    LineList = 2,
};
enum class PassTopologyType : uint32_t
{
    Triangle = 0,
    Line = 1,
};
enum class PassFormat : uint32_t
{
    Unknown = 0,
    R8G8B8A8Unorm = 1,
    R32Float = 2,
    D32Float = 3,
    R32G32Float = 4,
};
enum class PassCullMode : uint32_t
{
    None = 0,
    Front = 1,
    Back = 2,
};
enum class PassOutputState : uint32_t
{
    PixelShaderResource = 0,
    Present = 1,
    RenderTarget = 2,
};
// One vertex input read from a vertex buffer: a float vector of one to four components.
struct PassVertexElement
{
    std::string m_sSemantic;
    uint32_t m_uiSemanticIndex = 0;
    uint32_t m_uiComponents = 4;
    uint32_t m_uiSlot = 0;
    uint32_t m_uiOffset = 0;
    bool m_bPerInstance = false;
};

struct RenderPassDesc
{
    std::string m_sName = "Unnamed";
    PassTopology m_Topology = PassTopology::TriangleList;
    PassTopologyType m_TopologyType = PassTopologyType::Triangle;
    // The state the colour targets are left in: present marks the pass that draws into the swap
    // chain, render target means no transitions at all.
    PassOutputState m_OutputState = PassOutputState::PixelShaderResource;
    std::vector<PassFormat> m_vTargetFormats{PassFormat::R8G8B8A8Unorm};
    Shader* m_pVertexShader = nullptr;
    Shader* m_pPixelShader = nullptr;
    // Further pixel shaders over the same bindings, each built into a pipeline of its own, for a
    // pass that picks one per frame (variant 0 is m_pPixelShader).
    std::vector<Shader*> m_vVariantPixelShaders;
    std::vector<TextureView*> m_vInputViews;
    std::vector<Buffer*> m_vBuffers;
    // Bound like m_vBuffers but after every other resource, so that a pass adding one keeps the
    // numbers of the root parameters before it.
    std::vector<Buffer*> m_vTrailingBuffers;
    std::vector<StructuredBuffer*> m_vStructuredBuffers;
    std::vector<Sampler*> m_vSamplers;
    uint32_t m_uiRenderViewCount = 1;
    uint32_t m_uiInstanceCount = 1;
    uint32_t m_uiVerticesPerInstance = 0;
    std::vector<PassVertexElement> m_vInputLayout;
    bool m_bClear = true;
    float m_fDepthClearValue = 1.0f;
    std::array<float, 4> m_ClearColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_bDepth = false;
    PassFormat m_DepthFormat = PassFormat::D32Float;
    PassCullMode m_CullMode = PassCullMode::None;
    uint32_t m_uiUnboundedTables = 0;
    // The target size when the pass is not screen-sized; OnResize stores the new size here.
    std::array<float, 2> m_FixedSize{0.0f, 0.0f};
    bool m_bUseScreenResolution = true;
    float m_fScale = 1.0f;
    bool m_bAlphaBlend = false;
    // Frames minus one; every frame has its own colour targets.
    uint32_t m_uiExtraFrames = 0;
};

/*
 * Holds the plain data that callers fill in and hand to the device, lists and queues, with little
 * behaviour of its own. Most records start with usable defaults, so a caller sets just the members
 * that differ. Several records serve more than one purpose, and a type or kind member then decides
 * which of the others count. Pointers in them are raw and keep nothing alive, so the caller must
 * keep the target valid while the record is in use.
 */
#pragma once
// Value types of the graphics layer: result codes, formats, resource states, and the description
// records that objects are created from. Numbers follow the ones the engine stores and compares
// (format 28, state 128 and so on), so that values written by the engine keep their meaning.
#include <cstdint>
#include <string>
#include <vector>

namespace dx
{
// ---------------------------------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------------------------------
using Result = int32_t;
// Codes follow the HRESULT layout: the top bit marks a failure, so casting 0x80004005 to a signed
// 32-bit value gives a negative number.
constexpr Result kOk = 0;
// A success code despite its name: it is positive, so Failed(kFalse) is false.
constexpr Result kFalse = 1;
constexpr Result kFail = static_cast<Result>(0x80004005u);
constexpr Result kNotImplemented = static_cast<Result>(0x80004001u);
constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kInvalidArg = static_cast<Result>(0x80070057u);
constexpr Result kInvalidCall = static_cast<Result>(0x887A0001u);
constexpr Result kNotFound = static_cast<Result>(0x887A0002u);
constexpr Result kDeviceRemoved = static_cast<Result>(0x887A0005u);
constexpr Result kUnsupported = static_cast<Result>(0x887A0004u);

// Tests the sign rather than comparing with kOk, so success codes other than 0 pass too.
inline bool Failed(Result result) { return result < 0; }
inline bool Succeeded(Result result) { return result >= 0; }
// The text that describes a result code, without a line break.
std::string ResultText(Result result);
// Turns an operating-system error number into a failure code (0 stays success).
Result ResultFromSystemError(uint32_t error);

// ---------------------------------------------------------------------------------------------------
// Formats and enumerations
// ---------------------------------------------------------------------------------------------------
enum class Format : uint32_t
{
    Unknown = 0,
    R32G32B32A32Float = 2,
    R32G32B32Float = 6,
    R32G32Float = 16,
    R8G8B8A8Unorm = 28,
    R8G8B8A8Uint = 30,
    D32Float = 40,
    R32Float = 41,
    R32Uint = 42,
    R16Uint = 57,
    R8Unorm = 61,
    B8G8R8A8Unorm = 87,
};
// Size of one texel. Copy code multiplies it by a width to get row bytes and divides a row pitch
// by it to get texels.
uint32_t FormatBytes(Format format);

// The major version sits in the top hex digit (0xb is 11, 0xc is 12), so a higher level also
// compares greater.
enum class FeatureLevel : uint32_t
{
    Level11_0 = 0xb000,
    Level12_0 = 0xc000,
};

// Resource states; several read states may be combined.
enum ResourceState : uint32_t
{
    kStateCommon = 0,
    // Shares the value 0 with the common state, so the two cannot be told apart once stored.
    kStatePresent = 0,
    kStateVertexAndConstantBuffer = 0x1,
    kStateIndexBuffer = 0x2,
    kStateRenderTarget = 0x4,
    kStateUnorderedAccess = 0x8,
    kStateDepthWrite = 0x10,
    kStateDepthRead = 0x20,
    kStateNonPixelShaderResource = 0x40,
    kStatePixelShaderResource = 0x80,
    kStateCopyDest = 0x400,
    kStateCopySource = 0x800,
    // The union of the read bits: 0x1, 0x2, 0x40, 0x80 and 0x800 from above, plus 0x200, the
    // indirect-argument bit, which has no name of its own here.
    kStateGenericRead = 0xac3,
};

enum class CommandListType : uint32_t
{
    Direct = 0,
    Bundle = 1,
    Compute = 2,
    Copy = 3,
};

enum class HeapType : uint32_t
{
    Default = 1,
    Upload = 2,
    // Memory the CPU reads after the GPU has written it; ReadbackTexture asks for this type.
    Readback = 3,
    Custom = 4,
};
enum class CpuPageProperty : uint32_t
{
    Unknown = 0,
    NotAvailable = 1,
    WriteCombine = 2,
    WriteBack = 3,
};
enum class MemoryPool : uint32_t
{
    Unknown = 0,
    L0 = 1,
    L1 = 2,
};

enum class ResourceDimension : uint32_t
{
    Unknown = 0,
    Buffer = 1,
    Texture1D = 2,
    Texture2D = 3,
    Texture3D = 4,
};
enum class TextureLayout : uint32_t
{
    Unknown = 0,
    RowMajor = 1,
};
// Bit flags, combined in the plain integer m_uiFlags of ResourceDesc.
enum ResourceFlags : uint32_t
{
    kResourceFlagNone = 0,
    kResourceFlagAllowRenderTarget = 0x1,
    kResourceFlagAllowDepthStencil = 0x2,
    kResourceFlagAllowUnorderedAccess = 0x4,
};

enum class DescriptorHeapType : uint32_t
{
    CbvSrvUav = 0,
    Sampler = 1,
    Rtv = 2,
    Dsv = 3,
};
enum DescriptorHeapFlags : uint32_t
{
    kDescriptorHeapFlagNone = 0,
    kDescriptorHeapFlagShaderVisible = 0x1,
};

// The values the engine's description records hold (pass topology 4 = triangle list, 5 = strip ...).
enum class PrimitiveTopology : uint32_t
{
    Undefined = 0,
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
};
// The coarse class a pipeline is built for; the exact topology, list or strip, is set on the
// command list.
enum class PrimitiveTopologyType : uint32_t
{
    Undefined = 0,
    Point = 1,
    Line = 2,
    Triangle = 3,
};

enum class Filter : uint32_t
{
    MinMagMipPoint = 0,
    MinMagMipLinear = 0x15,
};
enum class AddressMode : uint32_t
{
    Wrap = 1,
    Mirror = 2,
    Clamp = 3,
    Border = 4,
};
enum class ComparisonFunc : uint32_t
{
    Never = 1,
    Less = 2,
    Equal = 3,
    LessEqual = 4,
    Greater = 5,
    NotEqual = 6,
    GreaterEqual = 7,
    Always = 8,
};
enum class BorderColor : uint32_t
{
    TransparentBlack = 0,
    OpaqueBlack = 1,
    OpaqueWhite = 2,
};
// The gap between 1 and 5 is where Direct3D 12 numbers the hull, domain and geometry stages.
enum class ShaderVisibility : uint32_t
{
    All = 0,
    Vertex = 1,
    Pixel = 5,
};

// The numbers 11 to 13 are left out, so the values are not a dense range to index a table with.
enum class Blend : uint32_t
{
    Zero = 1,
    One = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    DestAlpha = 7,
    InvDestAlpha = 8,
    DestColor = 9,
    InvDestColor = 10,
    BlendFactor = 14,
    InvBlendFactor = 15,
};
enum class BlendOp : uint32_t
{
    Add = 1,
    Subtract = 2,
    RevSubtract = 3,
    Min = 4,
    Max = 5,
};
enum class FillMode : uint32_t
{
    Wireframe = 2,
    Solid = 3,
};
enum class CullMode : uint32_t
{
    None = 1,
    Front = 2,
    Back = 3,
};
// One bit for each of the red, green, blue and alpha channels.
constexpr uint8_t kColorWriteAll = 0xf;

// ---------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------
struct HeapProperties
{
    HeapType m_Type = HeapType::Default;
    CpuPageProperty m_CpuPage = CpuPageProperty::Unknown;
    MemoryPool m_MemoryPool = MemoryPool::Unknown;
    // Node masks have one bit for each GPU of a linked adapter; 1 means the first.
    uint32_t m_uiCreationNodeMask = 1;
    uint32_t m_uiVisibleNodeMask = 1;
};

struct SampleDesc
{
    uint32_t m_uiCount = 1;
    uint32_t m_uiQuality = 0;
};

// Describes buffers and textures alike, and starts out as a buffer.
struct ResourceDesc
{
    ResourceDimension m_Dimension = ResourceDimension::Buffer;
    uint64_t m_uiAlignment = 0;
    // Bytes for a buffer, texels for a texture. The buffer copies check their ranges against it.
    uint64_t m_uiWidth = 0;
    uint32_t m_uiHeight = 1;
    // Depth for a 3D texture, number of array layers otherwise. MipExtent halves it with each mip
    // only in the 3D case.
    uint16_t m_uiDepthOrArraySize = 1;
    // Also the divisor that splits a subresource index into mip and layer, where 0 is treated as
    // 1.
    uint16_t m_uiMipLevels = 1;
    Format m_Format = Format::Unknown;
    SampleDesc m_SampleDesc;
    TextureLayout m_Layout = TextureLayout::Unknown;
    uint32_t m_uiFlags = kResourceFlagNone;

    static ResourceDesc Buffer(uint64_t bytes, uint32_t flags = kResourceFlagNone);
    static ResourceDesc Texture2D(Format format, uint64_t width, uint32_t height, uint32_t flags = kResourceFlagNone);
};

// The colour applies to colour formats, depth and stencil to depth formats.
struct ClearValue
{
    Format m_Format = Format::Unknown;
    float m_Color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fDepth = 1.0f;
    uint8_t m_uiStencil = 0;
};

using GpuVirtualAddress = uint64_t;
// A separate type from the GPU handle, so that the compiler rejects a mix-up. Neighbouring slots
// lie kDescriptorIncrement apart.
struct CpuDescriptorHandle
{
    uint64_t m_uiPtr = 0;
};
struct GpuDescriptorHandle
{
    uint64_t m_uiPtr = 0;
};

class Resource;

// One recorded barrier: 32 bytes, so that lists of them are cheap to keep and copy.
enum class BarrierType : uint32_t
{
    Transition = 0,
    Aliasing = 1,
    UnorderedAccess = 2,
};
// Stands for the whole resource instead of one mip and layer.
constexpr uint32_t kAllSubresources = 0xffffffffu;
// The states are plain integers because read states can be combined, which an enum value would not
// express without casts.
struct ResourceBarrier
{
    BarrierType m_Type = BarrierType::Transition;
    uint32_t m_uiFlags = 0;
    Resource* m_pResource = nullptr;
    uint32_t m_uiSubresource = kAllSubresources;
    uint32_t m_StateBefore = kStateCommon;
    uint32_t m_StateAfter = kStateCommon;
    // Makes the last four bytes explicit: 4 + 4 + 8 + 4 + 4 + 4 + 4 is 32 with 64-bit pointers.
    uint32_t m_uiReserved = 0;

    static ResourceBarrier Transition(Resource* pResource, uint32_t before, uint32_t after);
    static ResourceBarrier UnorderedAccess(Resource* pResource);
};
static_assert(sizeof(ResourceBarrier) == 32, "barrier lists are sized in 32-byte records");

// Y grows downwards from the top left corner; the command list does the flip that Vulkan needs.
struct Viewport
{
    float m_fTopLeftX = 0.0f;
    float m_fTopLeftY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fMinDepth = 0.0f;
    float m_fMaxDepth = 1.0f;
};
// Right and bottom are exclusive, so a width is right minus left. Signed, since a rectangle may
// start left of or above the target.
struct Rect
{
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;
};

// A source region in texels with exclusive far edges: left 2 and right 6 cover four texels. The
// defaults describe an empty box, so a caller must set all three far edges.
struct Box
{
    uint32_t m_uiLeft = 0;
    uint32_t m_uiTop = 0;
    uint32_t m_uiFront = 0;
    uint32_t m_uiRight = 0;
    uint32_t m_uiBottom = 0;
    uint32_t m_uiBack = 0;
};

struct SubresourceFootprint
{
    Format m_Format = Format::Unknown;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    uint32_t m_uiDepth = 0;
    // Bytes from the start of one row to the start of the next, padding included; at least the
    // bytes of one row of texels.
    uint32_t m_uiRowPitch = 0;
};
struct PlacedSubresourceFootprint
{
    // Bytes from the start of the buffer to the first row.
    uint64_t m_uiOffset = 0;
    SubresourceFootprint m_Footprint;
};
// Row pitches in a buffer are multiples of this many bytes: a row of 400 bytes takes up 512.
constexpr uint32_t kTexturePitchAlignment = 256;

// A copy location: a subresource of a texture, or a buffer laid out by a footprint.
struct TextureCopyLocation
{
    // Selects which of the members below count: the index for a texture, the footprint for a
    // buffer.
    enum class Kind : uint32_t
    {
        SubresourceIndex = 0,
        PlacedFootprint = 1,
    };
    Resource* m_pResource = nullptr;
    Kind m_Kind = Kind::SubresourceIndex;
    uint32_t m_uiSubresourceIndex = 0;
    PlacedSubresourceFootprint m_PlacedFootprint;
};

// ---------------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------------
enum class ViewDimension : uint32_t
{
    Unknown = 0,
    Buffer = 1,
    Texture2D = 4,
    Texture3D = 8,
};
// Mip levels concern textures; the element fields describe a window into a buffer, counted in
// elements and not in bytes.
struct ShaderResourceViewDesc
{
    Format m_Format = Format::Unknown;
    ViewDimension m_Dimension = ViewDimension::Texture2D;
    uint32_t m_uiMipLevels = 1;
    uint64_t m_uiFirstElement = 0;
    uint32_t m_uiNumElements = 0;
    uint32_t m_uiStructureByteStride = 0;
};
struct UnorderedAccessViewDesc
{
    Format m_Format = Format::Unknown;
    ViewDimension m_Dimension = ViewDimension::Buffer;
    uint64_t m_uiFirstElement = 0;
    uint32_t m_uiNumElements = 0;
    uint32_t m_uiStructureByteStride = 0;
};
struct RenderTargetViewDesc
{
    Format m_Format = Format::Unknown;
    uint32_t m_uiMipSlice = 0;
};
struct DepthStencilViewDesc
{
    Format m_Format = Format::Unknown;
    uint32_t m_uiMipSlice = 0;
};
struct ConstantBufferViewDesc
{
    GpuVirtualAddress m_BufferLocation = 0;
    uint32_t m_uiSizeInBytes = 0;
};

// ---------------------------------------------------------------------------------------------------
// Root signatures
// ---------------------------------------------------------------------------------------------------
enum class RootSignatureVersion : uint32_t
{
    V1_0 = 1,
    V1_1 = 2,
};
enum class DescriptorRangeType : uint32_t
{
    Srv = 0,
    Uav = 1,
    Cbv = 2,
    Sampler = 3,
};
// As a descriptor count: the range covers its base register and everything above it.
constexpr uint32_t kUnboundedRange = 0xffffffffu;
// As an offset: place this item directly after the one before it. Used for descriptor ranges and
// for vertex elements. It equals kUnboundedRange in value but not in meaning.
constexpr uint32_t kAppendAligned = 0xffffffffu;
enum DescriptorRangeFlags : uint32_t
{
    kRangeFlagNone = 0,
    kRangeFlagDescriptorsVolatile = 0x1,
    kRangeFlagDataVolatile = 0x2,
};
enum RootDescriptorFlags : uint32_t
{
    kRootDescriptorFlagNone = 0,
    kRootDescriptorFlagDataVolatile = 0x2,
};
// A run of consecutive registers of one type and space, mapped to consecutive slots of a
// descriptor table.
struct DescriptorRange
{
    DescriptorRangeType m_Type = DescriptorRangeType::Srv;
    uint32_t m_uiNumDescriptors = 1;
    uint32_t m_uiBaseShaderRegister = 0;
    uint32_t m_uiRegisterSpace = 0;
    uint32_t m_uiFlags = kRangeFlagNone;
    uint32_t m_uiOffsetInDescriptorsFromTableStart = kAppendAligned;
};
enum class RootParameterType : uint32_t
{
    DescriptorTable = 0,
    Constants32Bit = 1,
    Cbv = 2,
    Srv = 3,
    Uav = 4,
};
// The type decides what counts: a table uses its ranges and ignores the register and space below;
// the other types use these two and ignore the ranges.
struct RootParameter
{
    RootParameterType m_Type = RootParameterType::Cbv;
    ShaderVisibility m_Visibility = ShaderVisibility::All;
    std::vector<DescriptorRange> m_vRanges;
    uint32_t m_uiShaderRegister = 0;
    uint32_t m_uiRegisterSpace = 0;
    // Number of words for root constants; a draw pads or cuts the values set on the list to this
    // count, with a minimum of four words.
    uint32_t m_uiNum32BitValues = 0;
    uint32_t m_uiFlags = kRootDescriptorFlagNone;
};
struct StaticSamplerDesc
{
    Filter m_Filter = Filter::MinMagMipLinear;
    AddressMode m_AddressU = AddressMode::Wrap;
    AddressMode m_AddressV = AddressMode::Wrap;
    AddressMode m_AddressW = AddressMode::Wrap;
    float m_fMipLodBias = 0.0f;
    uint32_t m_uiMaxAnisotropy = 1;
    ComparisonFunc m_ComparisonFunc = ComparisonFunc::Never;
    BorderColor m_BorderColor = BorderColor::TransparentBlack;
    float m_fMinLod = 0.0f;
    // The largest float, which leaves the upper end of the mip range unclamped.
    float m_fMaxLod = 3.402823466e38f;
    uint32_t m_uiShaderRegister = 0;
    uint32_t m_uiRegisterSpace = 0;
    ShaderVisibility m_Visibility = ShaderVisibility::Pixel;
};
// The value 0x2, which denies access to the vertex stage in Direct3D 12, has no entry here.
enum RootSignatureFlags : uint32_t
{
    kRootSignatureFlagNone = 0,
    kRootSignatureFlagAllowInputLayout = 0x1,
    kRootSignatureFlagDenyHullRootAccess = 0x4,
    kRootSignatureFlagDenyDomainRootAccess = 0x8,
    kRootSignatureFlagDenyGeometryRootAccess = 0x10,
};
// Version 1.0 has no range or root-descriptor flags; serialising a 1.0 description drops them.
struct RootSignatureDesc
{
    RootSignatureVersion m_Version = RootSignatureVersion::V1_1;
    // The position in this vector is the parameter number that the SetGraphicsRoot calls take, so
    // reordering it changes the meaning of those calls.
    std::vector<RootParameter> m_vParameters;
    std::vector<StaticSamplerDesc> m_vStaticSamplers;
    uint32_t m_uiFlags = kRootSignatureFlagNone;
};

// ---------------------------------------------------------------------------------------------------
// Pipeline states
// ---------------------------------------------------------------------------------------------------
struct ShaderBytecode
{
    const void* m_pCode = nullptr;
    size_t m_uiBytes = 0;
};
// The defaults multiply the source by one and the target by zero, so even with blending enabled
// the source colour is written unchanged.
struct RenderTargetBlendDesc
{
    bool m_bBlendEnable = false;
    Blend m_SrcBlend = Blend::One;
    Blend m_DestBlend = Blend::Zero;
    BlendOp m_BlendOp = BlendOp::Add;
    Blend m_SrcBlendAlpha = Blend::One;
    Blend m_DestBlendAlpha = Blend::Zero;
    BlendOp m_BlendOpAlpha = BlendOp::Add;
    uint8_t m_uiWriteMask = kColorWriteAll;
};
struct BlendDesc
{
    bool m_bAlphaToCoverage = false;
    // While false, entry 0 of the array applies to all targets.
    bool m_bIndependentBlend = false;
    RenderTargetBlendDesc m_RenderTarget[8];
};
struct RasterizerDesc
{
    FillMode m_FillMode = FillMode::Solid;
    CullMode m_CullMode = CullMode::Back;
    bool m_bFrontCounterClockwise = false;
    int32_t m_iDepthBias = 0;
    float m_fDepthBiasClamp = 0.0f;
    float m_fSlopeScaledDepthBias = 0.0f;
    bool m_bDepthClipEnable = true;
    bool m_bAntialiasedLineEnable = false;
};
struct DepthStencilDesc
{
    bool m_bDepthEnable = true;
    bool m_bDepthWrite = true;
    ComparisonFunc m_DepthFunc = ComparisonFunc::Less;
    bool m_bStencilEnable = false;
};
enum class InputClassification : uint32_t
{
    PerVertex = 0,
    PerInstance = 1,
};
// Elements with the append offset are packed in the order of the vector, so their order is part of
// the layout.
struct InputElementDesc
{
    std::string m_sSemanticName;
    uint32_t m_uiSemanticIndex = 0;
    Format m_Format = Format::Unknown;
    uint32_t m_uiInputSlot = 0;
    uint32_t m_uiAlignedByteOffset = kAppendAligned;
    InputClassification m_Classification = InputClassification::PerVertex;
    // For per-instance data, how many instances share one element; 0 for per-vertex data.
    uint32_t m_uiInstanceDataStepRate = 0;
};

class RootSignature;
struct GraphicsPipelineStateDesc
{
    RootSignature* m_pRootSignature = nullptr;
    ShaderBytecode m_VS;
    ShaderBytecode m_PS;
    BlendDesc m_BlendState;
    // All bits set, so no sample is masked out.
    uint32_t m_uiSampleMask = 0xffffffffu;
    RasterizerDesc m_RasterizerState;
    DepthStencilDesc m_DepthStencilState;
    std::vector<InputElementDesc> m_vInputLayout;
    PrimitiveTopologyType m_TopologyType = PrimitiveTopologyType::Triangle;
    // Says how many leading entries of m_RTVFormats are in use.
    uint32_t m_uiNumRenderTargets = 0;
    Format m_RTVFormats[8] = {};
    Format m_DSVFormat = Format::Unknown;
    SampleDesc m_SampleDesc;
    uint32_t m_uiNodeMask = 0;
};

// Address 0 marks an empty slot, for which the command list binds a placeholder buffer at draw
// time.
struct VertexBufferView
{
    GpuVirtualAddress m_BufferLocation = 0;
    uint32_t m_uiSizeInBytes = 0;
    uint32_t m_uiStrideInBytes = 0;
};
struct IndexBufferView
{
    GpuVirtualAddress m_BufferLocation = 0;
    uint32_t m_uiSizeInBytes = 0;
    // The list treats R32Uint as 32-bit indices and any other format as 16-bit.
    Format m_Format = Format::R16Uint;
};

// ---------------------------------------------------------------------------------------------------
// Adapters and the swap chain
// ---------------------------------------------------------------------------------------------------
enum AdapterFlags : uint32_t
{
    kAdapterFlagNone = 0,
    kAdapterFlagSoftware = 0x2,
};
struct AdapterDesc
{
    std::wstring m_sDescription;
    uint32_t m_uiVendorId = 0;
    uint32_t m_uiDeviceId = 0;
    uint32_t m_uiFlags = kAdapterFlagNone;
};
// Device memory held by the resources of every device made from one adapter.
struct VideoMemoryInfo
{
    uint64_t m_uiBudget = 0;
    uint64_t m_uiCurrentUsage = 0;
};
enum class GpuPreference : uint32_t
{
    Unspecified = 0,
    MinimumPower = 1,
    HighPerformance = 2,
};
enum class Feature : uint32_t
{
    PresentAllowTearing = 0,
};

enum SwapChainFlags : uint32_t
{
    kSwapChainFlagNone = 0,
    // Presenting with kPresentFlagAllowTearing requires a chain created with this flag; the two
    // have different values and are not interchangeable.
    kSwapChainFlagAllowTearing = 0x800,
};
enum PresentFlags : uint32_t
{
    kPresentFlagNone = 0,
    kPresentFlagAllowTearing = 0x200,
};
enum WindowAssociationFlags : uint32_t
{
    kWindowAssociationNoAltEnter = 0x2,
};
enum class SwapEffect : uint32_t
{
    Discard = 0,
    FlipDiscard = 4,
};
struct SwapChainDesc
{
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    Format m_Format = Format::R8G8B8A8Unorm;
    bool m_bStereo = false;
    SampleDesc m_SampleDesc;
    // Flip presentation needs at least two buffers.
    uint32_t m_uiBufferCount = 2;
    SwapEffect m_SwapEffect = SwapEffect::FlipDiscard;
    uint32_t m_uiFlags = kSwapChainFlagNone;
};
struct SwapChainFullscreenDesc
{
    // A rate is numerator over denominator, such as 60 over 1; 0 over 0 leaves it open.
    uint32_t m_uiRefreshNumerator = 0;
    uint32_t m_uiRefreshDenominator = 0;
    bool m_bWindowed = true;
};
} // namespace dx

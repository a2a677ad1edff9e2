/*
 * Turns root signature descriptions into a flat binary blob and back, and builds Vulkan graphics
 * pipelines from D3D12-style descriptions. SerializeRootSignature writes the blob, and
 * CreateRootSignature parses it and creates one Vulkan sampler per static sampler.
 * CreateGraphicsPipelineState then reflects the shaders to learn their bindings, matches sampler
 * bindings to those static samplers, and derives the descriptor layout, vertex input and fixed
 * state. The writer and the reader have to agree field by field, and a pipeline keeps its root
 * signature referenced because its layout uses the samplers.
 */
#include <algorithm>
#include <cstring>
#include <set>

#include "standins/d3d12/internal/Vulkan.h"

namespace dx
{
namespace
{
constexpr uint32_t kRootSignatureMagic = 0x4b525331; // "KRS1"

// Appends values as raw bytes in the machine's own byte order and without padding, so the size of
// a blob is just the sum of its fields.
class ByteWriter
{
public:
    void U32(uint32_t value) { Bytes(&value, 4); }
    void F32(float value) { Bytes(&value, 4); }
    void Bytes(const void* pData, size_t bytes)
    {
        const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
        m_vBytes.insert(m_vBytes.end(), pBytes, pBytes + bytes);
    }
    std::vector<uint8_t> m_vBytes;
};

// Reads back what ByteWriter wrote. A read either succeeds whole or returns false and leaves the
// offset alone, so callers can chain reads with || and stop at the first failure.
class ByteReader
{
public:
    ByteReader(const void* pData, size_t bytes) : m_pData(static_cast<const uint8_t*>(pData)), m_uiBytes(bytes) {}
    bool U32(uint32_t& value) { return Bytes(&value, 4); }
    bool F32(float& value) { return Bytes(&value, 4); }
    bool Bytes(void* pData, size_t bytes)
    {
        // The offset never passes the size, so the subtraction cannot wrap around. With 10 bytes
        // and the offset at 8, a 4-byte read finds 2 left and fails. Null data fails every read.
        if (!m_pData || m_uiBytes - m_uiOffset < bytes)
            return false;
        std::memcpy(pData, m_pData + m_uiOffset, bytes);
        m_uiOffset += bytes;
        return true;
    }
    size_t Remaining() const { return m_uiBytes - m_uiOffset; }

private:
    const uint8_t* m_pData;
    size_t m_uiBytes;
    size_t m_uiOffset = 0;
};

// Error text is optional, so a null ppBlob counts as success. The terminating zero is copied too,
// which lets the caller use the buffer as a C string.
Result MakeTextBlob(const std::string& sText, Blob** ppBlob)
{
    if (!ppBlob)
        return kOk;
    if (Failed(CreateBlob(sText.size() + 1, ppBlob)))
        return kOutOfMemory;
    std::memcpy(const_cast<void*>((*ppBlob)->GetBufferPointer()), sText.c_str(), sText.size() + 1);
    return kOk;
}

// A counted list read from an untrusted blob may not claim more entries than bytes remain.
bool ReadCount(ByteReader& reader, uint32_t& count, size_t minimumEntryBytes)
{
    // Dividing avoids the overflow that count times entry size could cause. With 100 bytes left
    // and 28-byte entries, 100 / 28 allows at most 3, so the resize that follows stays in
    // proportion to the blob.
    return reader.U32(count) && count <= reader.Remaining() / minimumEntryBytes;
}

// Mirrors SerializeRootSignature, so a field added, removed or moved in one has to change in the
// other, along with the minimum entry sizes. On failure desc may be partly filled, and
// CreateRootSignature then drops the whole signature. Bytes after the last sampler are ignored.
bool ReadRootSignature(const void* pBlob, size_t uiBytes, RootSignatureDesc& desc)
{
    ByteReader reader(pBlob, uiBytes);
    uint32_t magic = 0;
    uint32_t version = 0;
    uint32_t count = 0;
    // A parameter takes at least 28 bytes: six 32-bit fields and its range count, 7 * 4.
    if (!reader.U32(magic) || magic != kRootSignatureMagic || !reader.U32(version) || !reader.U32(desc.m_uiFlags) ||
        !ReadCount(reader, count, 28))
        return false;
    desc.m_Version = static_cast<RootSignatureVersion>(version);
    desc.m_vParameters.resize(count);
    for (RootParameter& parameter : desc.m_vParameters)
    {
        uint32_t type = 0;
        uint32_t visibility = 0;
        uint32_t ranges = 0;
        // A range is six 32-bit fields, hence 24 bytes. The type is checked before the cast so
        // that only values 0 to 4 become a RootParameterType.
        if (!reader.U32(type) || !reader.U32(visibility) || !reader.U32(parameter.m_uiShaderRegister) ||
            !reader.U32(parameter.m_uiRegisterSpace) || !reader.U32(parameter.m_uiNum32BitValues) ||
            !reader.U32(parameter.m_uiFlags) || !ReadCount(reader, ranges, 24) || type > 4)
            return false;
        parameter.m_Type = static_cast<RootParameterType>(type);
        parameter.m_Visibility = static_cast<ShaderVisibility>(visibility);
        parameter.m_vRanges.resize(ranges);
        for (DescriptorRange& range : parameter.m_vRanges)
        {
            uint32_t rangeType = 0;
            if (!reader.U32(rangeType) || !reader.U32(range.m_uiNumDescriptors) ||
                !reader.U32(range.m_uiBaseShaderRegister) || !reader.U32(range.m_uiRegisterSpace) ||
                !reader.U32(range.m_uiFlags) || !reader.U32(range.m_uiOffsetInDescriptorsFromTableStart) ||
                rangeType > 3)
                return false;
            range.m_Type = static_cast<DescriptorRangeType>(rangeType);
        }
    }
    // A static sampler is thirteen 4-byte fields, hence 52 bytes.
    if (!ReadCount(reader, count, 52))
        return false;
    desc.m_vStaticSamplers.resize(count);
    for (StaticSamplerDesc& sampler : desc.m_vStaticSamplers)
    {
        // Enum fields are read as plain integers first and cast once the whole sampler has been
        // read.
        uint32_t values[9];
        if (!reader.U32(values[0]) || !reader.U32(values[1]) || !reader.U32(values[2]) || !reader.U32(values[3]) ||
            !reader.F32(sampler.m_fMipLodBias) || !reader.U32(sampler.m_uiMaxAnisotropy) || !reader.U32(values[4]) ||
            !reader.U32(values[5]) || !reader.F32(sampler.m_fMinLod) || !reader.F32(sampler.m_fMaxLod) ||
            !reader.U32(sampler.m_uiShaderRegister) || !reader.U32(sampler.m_uiRegisterSpace) || !reader.U32(values[6]))
            return false;
        sampler.m_Filter = static_cast<Filter>(values[0]);
        sampler.m_AddressU = static_cast<AddressMode>(values[1]);
        sampler.m_AddressV = static_cast<AddressMode>(values[2]);
        sampler.m_AddressW = static_cast<AddressMode>(values[3]);
        sampler.m_ComparisonFunc = static_cast<ComparisonFunc>(values[4]);
        sampler.m_BorderColor = static_cast<BorderColor>(values[5]);
        sampler.m_Visibility = static_cast<ShaderVisibility>(values[6]);
    }
    return true;
}
} // namespace

// Validates and writes into a local buffer, and creates the output blob only at the end, so a
// rejected description leaves *ppBlob untouched. The smallest blob is 20 bytes: four header words
// and a sampler count of 0. One descriptor table with one range adds 28 + 24 and makes 72.
Result SerializeRootSignature(const RootSignatureDesc& desc, Blob** ppBlob, Blob** ppErrors)
{
    if (!ppBlob)
        return kInvalidArg;
    // The comma operator writes the message first and then returns kInvalidArg, whatever
    // MakeTextBlob returned.
    if (desc.m_Version != RootSignatureVersion::V1_0 && desc.m_Version != RootSignatureVersion::V1_1)
        return MakeTextBlob("Unknown root signature version", ppErrors), kInvalidArg;
    // Parameter and range flags count only in version 1.1. For 1.0 zeros are written, so the
    // layout of the blob is the same in both versions.
    const bool bFlags = desc.m_Version == RootSignatureVersion::V1_1;
    ByteWriter writer;
    writer.U32(kRootSignatureMagic);
    writer.U32(static_cast<uint32_t>(desc.m_Version));
    writer.U32(desc.m_uiFlags);
    writer.U32(static_cast<uint32_t>(desc.m_vParameters.size()));
    for (const RootParameter& parameter : desc.m_vParameters)
    {
        if (parameter.m_Type == RootParameterType::DescriptorTable && parameter.m_vRanges.empty())
            return MakeTextBlob("A descriptor table needs at least one range", ppErrors), kInvalidArg;
        writer.U32(static_cast<uint32_t>(parameter.m_Type));
        writer.U32(static_cast<uint32_t>(parameter.m_Visibility));
        writer.U32(parameter.m_uiShaderRegister);
        writer.U32(parameter.m_uiRegisterSpace);
        writer.U32(parameter.m_uiNum32BitValues);
        writer.U32(bFlags ? parameter.m_uiFlags : 0);
        writer.U32(static_cast<uint32_t>(parameter.m_vRanges.size()));
        for (const DescriptorRange& range : parameter.m_vRanges)
        {
            writer.U32(static_cast<uint32_t>(range.m_Type));
            writer.U32(range.m_uiNumDescriptors);
            writer.U32(range.m_uiBaseShaderRegister);
            writer.U32(range.m_uiRegisterSpace);
            writer.U32(bFlags ? range.m_uiFlags : 0);
            writer.U32(range.m_uiOffsetInDescriptorsFromTableStart);
        }
    }
    writer.U32(static_cast<uint32_t>(desc.m_vStaticSamplers.size()));
    for (const StaticSamplerDesc& sampler : desc.m_vStaticSamplers)
    {
        writer.U32(static_cast<uint32_t>(sampler.m_Filter));
        writer.U32(static_cast<uint32_t>(sampler.m_AddressU));
        writer.U32(static_cast<uint32_t>(sampler.m_AddressV));
        writer.U32(static_cast<uint32_t>(sampler.m_AddressW));
        writer.F32(sampler.m_fMipLodBias);
        writer.U32(sampler.m_uiMaxAnisotropy);
        writer.U32(static_cast<uint32_t>(sampler.m_ComparisonFunc));
        writer.U32(static_cast<uint32_t>(sampler.m_BorderColor));
        writer.F32(sampler.m_fMinLod);
        writer.F32(sampler.m_fMaxLod);
        writer.U32(sampler.m_uiShaderRegister);
        writer.U32(sampler.m_uiRegisterSpace);
        writer.U32(static_cast<uint32_t>(sampler.m_Visibility));
    }
    if (Failed(CreateBlob(writer.m_vBytes.size(), ppBlob)))
        return kOutOfMemory;
    std::memcpy(const_cast<void*>((*ppBlob)->GetBufferPointer()), writer.m_vBytes.data(), writer.m_vBytes.size());
    return kOk;
}
} // namespace dx

namespace dx::vk
{
namespace
{
// The default keeps the result a valid Vulkan mode for any number, which matters because
// ReadRootSignature casts the address modes without a range check.
VkSamplerAddressMode ToVkAddress(AddressMode mode)
{
    switch (mode)
    {
    case AddressMode::Mirror:
        return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case AddressMode::Clamp:
        return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case AddressMode::Border:
        return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    default:
        return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    }
}

// Used for both static samplers and depth tests; a value outside the listed ones compares as
// always passing.
VkCompareOp ToVkCompare(ComparisonFunc func)
{
    switch (func)
    {
    case ComparisonFunc::Never:
        return VK_COMPARE_OP_NEVER;
    case ComparisonFunc::Less:
        return VK_COMPARE_OP_LESS;
    case ComparisonFunc::Equal:
        return VK_COMPARE_OP_EQUAL;
    case ComparisonFunc::LessEqual:
        return VK_COMPARE_OP_LESS_OR_EQUAL;
    case ComparisonFunc::Greater:
        return VK_COMPARE_OP_GREATER;
    case ComparisonFunc::NotEqual:
        return VK_COMPARE_OP_NOT_EQUAL;
    case ComparisonFunc::GreaterEqual:
        return VK_COMPARE_OP_GREATER_OR_EQUAL;
    default:
        return VK_COMPARE_OP_ALWAYS;
    }
}

VkBlendFactor ToVkBlend(Blend blend)
{
    switch (blend)
    {
    case Blend::Zero:
        return VK_BLEND_FACTOR_ZERO;
    case Blend::SrcColor:
        return VK_BLEND_FACTOR_SRC_COLOR;
    case Blend::InvSrcColor:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return VK_BLEND_FACTOR_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return VK_BLEND_FACTOR_DST_ALPHA;
    case Blend::InvDestAlpha:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return VK_BLEND_FACTOR_DST_COLOR;
    case Blend::InvDestColor:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case Blend::BlendFactor:
        return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
        return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    default:
        return VK_BLEND_FACTOR_ONE;
    }
}

VkBlendOp ToVkBlendOp(BlendOp op)
{
    switch (op)
    {
    case BlendOp::Subtract:
        return VK_BLEND_OP_SUBTRACT;
    case BlendOp::RevSubtract:
        return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOp::Min:
        return VK_BLEND_OP_MIN;
    case BlendOp::Max:
        return VK_BLEND_OP_MAX;
    default:
        return VK_BLEND_OP_ADD;
    }
}

// The code is SPIR-V, made of 32-bit words, while codeSize is in bytes.
// CreateGraphicsPipelineState has already checked that the size is a multiple of 4. The caller
// owns the module and destroys it once the pipeline is built.
VkShaderModule MakeModule(VkDevice device, const ShaderBytecode& code)
{
    VkShaderModuleCreateInfo info{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    info.codeSize = code.m_uiBytes;
    info.pCode = static_cast<const uint32_t*>(code.m_pCode);
    VkShaderModule module = VK_NULL_HANDLE;
    if (vkCreateShaderModule(device, &info, nullptr, &module) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    return module;
}

// HLSL semantics ignore case, so texcoord0 in an input layout has to match TEXCOORD0 in a shader.
bool IEquals(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::toupper(x) == std::toupper(y); });
}
} // namespace

Result DeviceImpl::CreateRootSignature(uint32_t, const void* pBlob, size_t uiBytes, RootSignature** ppSignature)
{
    if (!ppSignature)
        return kInvalidArg;
    // Held by a local reference so that each early return below releases the signature.
    Ref<RootSignatureImpl> pSignature;
    pSignature.Attach(new RootSignatureImpl(this));
    if (!ReadRootSignature(pBlob, uiBytes, pSignature->m_Desc))
        return kInvalidArg;
    // One sampler is pushed per description and in the same order. Pipeline creation relies on
    // this when it uses a description's position as the index into m_vStaticSamplers.
    for (const StaticSamplerDesc& desc : pSignature->m_Desc.m_vStaticSamplers)
    {
        // The filter packs its choices in bits: bit 0 for mip, bit 2 for magnification, bit 4 for
        // minification and 0x80 for comparison. For example 0x14 sets bits 2 and 4 only, giving
        // linear minification and magnification with nearest mips, and 0x15 makes all three
        // linear.
        const uint32_t filter = static_cast<uint32_t>(desc.m_Filter);
        VkSamplerCreateInfo info{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        info.minFilter = (filter >> 4) & 1 ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
        info.magFilter = (filter >> 2) & 1 ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
        info.mipmapMode = filter & 1 ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
        info.addressModeU = ToVkAddress(desc.m_AddressU);
        info.addressModeV = ToVkAddress(desc.m_AddressV);
        info.addressModeW = ToVkAddress(desc.m_AddressW);
        info.mipLodBias = desc.m_fMipLodBias;
        info.compareEnable = (filter & 0x80) ? VK_TRUE : VK_FALSE;
        info.compareOp = ToVkCompare(desc.m_ComparisonFunc);
        info.minLod = desc.m_fMinLod;
        // Caps an open upper limit such as FLT_MAX at 1000, the value of VK_LOD_CLAMP_NONE.
        info.maxLod = std::min(desc.m_fMaxLod, 1000.0f);
        info.borderColor = desc.m_BorderColor == BorderColor::OpaqueWhite   ? VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE
                           : desc.m_BorderColor == BorderColor::OpaqueBlack ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK
                                                                             : VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
        VkSampler sampler = VK_NULL_HANDLE;
        const VkResult result = vkCreateSampler(m_Device, &info, nullptr, &sampler);
        if (result != VK_SUCCESS)
            return ToResult(result);
        pSignature->m_vStaticSamplers.push_back(sampler);
    }
    // The caller gets a reference of its own, since the local one is dropped on return.
    pSignature->AddRef();
    *ppSignature = pSignature.Get();
    return kOk;
}

PipelineStateImpl::PipelineStateImpl(DeviceImpl* pDevice) : m_pDeviceRef(pDevice) {}

// Also runs for a pipeline whose creation stopped halfway, so each handle is tested first. The
// reference to the device keeps it alive until these handles are destroyed.
PipelineStateImpl::~PipelineStateImpl()
{
    VkDevice device = m_pDeviceRef->Get();
    if (m_Pipeline)
        vkDestroyPipeline(device, m_Pipeline, nullptr);
    if (m_Layout)
        vkDestroyPipelineLayout(device, m_Layout, nullptr);
    if (m_SetLayout)
        vkDestroyDescriptorSetLayout(device, m_SetLayout, nullptr);
}

// Works in stages: reflect the shaders, merge their bindings into one descriptor set layout, match
// the input layout to the vertex shader, then translate the fixed state and create the pipeline.
// Handles are stored in pState as soon as they exist, so an early return frees them through its
// destructor.
Result DeviceImpl::CreateGraphicsPipelineState(const GraphicsPipelineStateDesc& desc, PipelineState** ppState)
{
    // A vertex shader is required and a pixel shader is optional. Both sizes must be whole 32-bit
    // words. At most 8 render targets are allowed, as the count later indexes the per-target
    // arrays.
    if (!ppState || !desc.m_pRootSignature || !desc.m_VS.m_pCode || desc.m_VS.m_uiBytes % 4 != 0 ||
        desc.m_PS.m_uiBytes % 4 != 0 || desc.m_uiNumRenderTargets > 8)
        return kInvalidArg;
    Ref<PipelineStateImpl> pState;
    pState.Attach(new PipelineStateImpl(this));
    // The descriptor set layout refers to the signature's samplers as immutable ones, so they must
    // live at least as long as the pipeline.
    pState->m_pRootSignature = Ref<RootSignatureImpl>(static_cast<RootSignatureImpl*>(desc.m_pRootSignature));
    const RootSignatureImpl& signature = *pState->m_pRootSignature.Get();

    // The bindings of both stages, merged by binding number.
    ShaderInterface vertex;
    ShaderInterface pixel;
    std::string error;
    // The length is passed in words, so 400 bytes of code are given as 100.
    if (!ReflectShader(static_cast<const uint32_t*>(desc.m_VS.m_pCode), desc.m_VS.m_uiBytes / 4, vertex, error))
        return kInvalidArg;
    const bool bPixel = desc.m_PS.m_pCode && desc.m_PS.m_uiBytes > 0;
    if (bPixel && !ReflectShader(static_cast<const uint32_t*>(desc.m_PS.m_pCode), desc.m_PS.m_uiBytes / 4, pixel, error))
        return kInvalidArg;
    // Both stages share one descriptor set, so a binding number must mean the same thing in each.
    // If the vertex shader uses binding 3 with one descriptor and the pixel shader uses it with
    // four, the merged entry is visible to both stages and holds four. Different types under one
    // number are refused.
    std::map<uint32_t, ShaderBinding> merged;
    for (const ShaderInterface* pInterface : {&vertex, &pixel})
        for (const ShaderBinding& binding : pInterface->m_vBindings)
        {
            // emplace leaves an existing entry alone and reports it, so the first stage's binding
            // stays as the base for merging.
            auto [found, bNew] = merged.emplace(binding.m_uiBinding, binding);
            if (!bNew)
            {
                if (found->second.m_Type != binding.m_Type)
                    return kInvalidArg;
                found->second.m_Stages |= binding.m_Stages;
                found->second.m_uiCount = std::max(found->second.m_uiCount, binding.m_uiCount);
            }
        }

    std::vector<VkDescriptorSetLayoutBinding> layoutBindings;
    for (auto& [number, binding] : merged)
    {
        VkDescriptorSetLayoutBinding layout{};
        layout.binding = number;
        layout.descriptorType = binding.m_Type;
        layout.descriptorCount = binding.m_uiCount;
        // Only the stages that read a binding see it: each stage's count of resources has a limit.
        layout.stageFlags = binding.m_Stages;
        if (binding.m_Type == VK_DESCRIPTOR_TYPE_SAMPLER)
        {
            // Samplers come only from the root signature's static samplers.
            const auto& samplers = signature.m_Desc.m_vStaticSamplers;
            auto found = std::find_if(samplers.begin(), samplers.end(), [&binding](const StaticSamplerDesc& s) {
                return s.m_uiShaderRegister == binding.m_uiRegister && s.m_uiRegisterSpace == binding.m_uiSpace;
            });
            // Exactly one descriptor is required because the pointer set below refers to a single
            // sampler.
            if (found == samplers.end() || binding.m_uiCount != 1)
                return kInvalidArg;
            layout.pImmutableSamplers = &signature.m_vStaticSamplers[static_cast<size_t>(found - samplers.begin())];
        }
        layoutBindings.push_back(layout);
        // Stored in ascending binding number, the order of the map and of the layout.
        pState->m_vBindings.push_back(binding);
    }
    VkDescriptorSetLayoutCreateInfo setInfo{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    setInfo.bindingCount = static_cast<uint32_t>(layoutBindings.size());
    setInfo.pBindings = layoutBindings.data();
    VkResult result = vkCreateDescriptorSetLayout(m_Device, &setInfo, nullptr, &pState->m_SetLayout);
    if (result != VK_SUCCESS)
        return ToResult(result);
    // The layout has one descriptor set and no push constant ranges, so shaders get their
    // resources through set 0 alone.
    VkPipelineLayoutCreateInfo layoutInfo{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    layoutInfo.setLayoutCount = 1;
    layoutInfo.pSetLayouts = &pState->m_SetLayout;
    result = vkCreatePipelineLayout(m_Device, &layoutInfo, nullptr, &pState->m_Layout);
    if (result != VK_SUCCESS)
        return ToResult(result);

    // Vertex inputs: each element goes to the location of the input with its semantic.
    std::vector<VkVertexInputAttributeDescription> attributes;
    std::set<uint32_t> slots;
    std::map<uint32_t, uint32_t> slotOffsets;
    std::map<uint32_t, bool> slotInstanced;
    for (const InputElementDesc& element : desc.m_vInputLayout)
    {
        // An element named TEXCOORD with index 1 looks for TEXCOORD1. Index 0 also matches the
        // bare name, so POSITION with index 0 finds either POSITION0 or POSITION.
        const std::string semantic = element.m_sSemanticName + std::to_string(element.m_uiSemanticIndex);
        auto input = std::find_if(vertex.m_vInputs.begin(), vertex.m_vInputs.end(), [&](const ShaderInterface::Input& i) {
            return IEquals(i.m_sSemantic, semantic) ||
                   (element.m_uiSemanticIndex == 0 && IEquals(i.m_sSemantic, element.m_sSemanticName));
        });
        // Each slot keeps its own running end offset, starting at 0. With append offsets, a
        // 12-byte element followed by an 8-byte one lands at 0 and 12 and leaves the running
        // offset at 20. An explicit offset restarts the count from there.
        uint32_t& running = slotOffsets[element.m_uiInputSlot];
        const uint32_t offset = element.m_uiAlignedByteOffset == kAppendAligned ? running : element.m_uiAlignedByteOffset;
        running = offset + FormatBytes(element.m_Format);
        // The rate belongs to the slot in Vulkan, not to the element, so the last element listed
        // for a slot decides it.
        slotInstanced[element.m_uiInputSlot] = element.m_Classification == InputClassification::PerInstance;
        slots.insert(element.m_uiInputSlot);
        // An element the shader does not read gets no attribute, but its size and slot were
        // recorded above, so the elements after it keep their correct offsets.
        if (input == vertex.m_vInputs.end())
            continue;
        attributes.push_back({input->m_uiLocation, element.m_uiInputSlot, ToVkFormat(element.m_Format), offset});
    }
    std::vector<VkVertexInputBindingDescription> vertexBindings;
    for (uint32_t slot : slots)
    {
        // The stride given here is the running end of the slot's last element. It is only a
        // starting value, because the stride is dynamic state whenever there are vertex slots.
        vertexBindings.push_back({slot, slotOffsets[slot],
                                  slotInstanced[slot] ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
        pState->m_vVertexSlots.push_back(slot);
    }

    VkShaderModule vertexModule = MakeModule(m_Device, desc.m_VS);
    VkShaderModule pixelModule = bPixel ? MakeModule(m_Device, desc.m_PS) : VK_NULL_HANDLE;
    if (!vertexModule || (bPixel && !pixelModule))
    {
        if (vertexModule)
            vkDestroyShaderModule(m_Device, vertexModule, nullptr);
        return kInvalidArg;
    }
    VkPipelineShaderStageCreateInfo stages[2] = {{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO},
                                                 {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO}};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertexModule;
    // The entry point has to be called main in both shaders, or pipeline creation cannot find it.
    stages[0].pName = "main";
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = pixelModule;
    stages[1].pName = "main";

    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(vertexBindings.size());
    vertexInput.pVertexBindingDescriptions = vertexBindings.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();
    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    // Only the class of the topology matters here, since the exact one is dynamic. A list stands
    // for its class, so a triangle strip can be set later on a pipeline made with the triangle
    // list.
    assembly.topology = desc.m_TopologyType == PrimitiveTopologyType::Line    ? VK_PRIMITIVE_TOPOLOGY_LINE_LIST
                        : desc.m_TopologyType == PrimitiveTopologyType::Point ? VK_PRIMITIVE_TOPOLOGY_POINT_LIST
                                                                               : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Only the counts are fixed; the rectangles are dynamic state, so no pointers are needed.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    const RasterizerDesc& raster = desc.m_RasterizerState;
    VkPipelineRasterizationStateCreateInfo rasterizer{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    // The two flags are opposites: turning on depth clamping in Vulkan turns off clipping against
    // the near and far planes.
    rasterizer.depthClampEnable = raster.m_bDepthClipEnable ? VK_FALSE : VK_TRUE;
    rasterizer.polygonMode = raster.m_FillMode == FillMode::Wireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    rasterizer.cullMode = raster.m_CullMode == CullMode::Front  ? VK_CULL_MODE_FRONT_BIT
                          : raster.m_CullMode == CullMode::Back ? VK_CULL_MODE_BACK_BIT
                                                                : VK_CULL_MODE_NONE;
    // The flipped viewport keeps screen-space winding as the description states it.
    rasterizer.frontFace = raster.m_bFrontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    // Enabled if either term is non-zero, so a purely slope-based bias works with a constant of 0.
    rasterizer.depthBiasEnable = raster.m_iDepthBias != 0 || raster.m_fSlopeScaledDepthBias != 0.0f;
    rasterizer.depthBiasConstantFactor = static_cast<float>(raster.m_iDepthBias);
    rasterizer.depthBiasClamp = raster.m_fDepthBiasClamp;
    rasterizer.depthBiasSlopeFactor = raster.m_fSlopeScaledDepthBias;
    rasterizer.lineWidth = 1.0f;
    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    const VkSampleMask sampleMask = desc.m_uiSampleMask;
    // Vulkan receives only the address, so sampleMask must stay in scope until the pipeline is
    // created.
    multisample.pSampleMask = &sampleMask;
    VkPipelineDepthStencilStateCreateInfo depth{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // Without a depth format there is no depth attachment to test against, so both the test and
    // writes are off whatever the description asks for.
    const bool bDepth = desc.m_DSVFormat != Format::Unknown && desc.m_DepthStencilState.m_bDepthEnable;
    depth.depthTestEnable = bDepth;
    depth.depthWriteEnable = bDepth && desc.m_DepthStencilState.m_bDepthWrite;
    depth.depthCompareOp = ToVkCompare(desc.m_DepthStencilState.m_DepthFunc);
    std::vector<VkPipelineColorBlendAttachmentState> blends;
    std::vector<VkFormat> colorFormats;
    for (uint32_t index = 0; index < desc.m_uiNumRenderTargets; ++index)
    {
        // Without independent blending, the settings of target 0 apply to every target.
        const RenderTargetBlendDesc& source = desc.m_BlendState.m_RenderTarget[desc.m_BlendState.m_bIndependentBlend ? index : 0];
        VkPipelineColorBlendAttachmentState blend{};
        blend.blendEnable = source.m_bBlendEnable;
        blend.srcColorBlendFactor = ToVkBlend(source.m_SrcBlend);
        blend.dstColorBlendFactor = ToVkBlend(source.m_DestBlend);
        blend.colorBlendOp = ToVkBlendOp(source.m_BlendOp);
        blend.srcAlphaBlendFactor = ToVkBlend(source.m_SrcBlendAlpha);
        blend.dstAlphaBlendFactor = ToVkBlend(source.m_DestBlendAlpha);
        blend.alphaBlendOp = ToVkBlendOp(source.m_BlendOpAlpha);
        // The low four bits go straight to Vulkan's red, green, blue and alpha write bits, and
        // higher bits are dropped.
        blend.colorWriteMask = source.m_uiWriteMask & 0xf;
        blends.push_back(blend);
        // Pushed together with the blend state so that both lists have one entry per render
        // target, in the same order.
        colorFormats.push_back(ToVkFormat(desc.m_RTVFormats[index]));
    }
    VkPipelineColorBlendStateCreateInfo blendState{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blendState.attachmentCount = static_cast<uint32_t>(blends.size());
    blendState.pAttachments = blends.data();
    // The stride is set where vertex buffers are bound; a pipeline without them has no stride to set.
    const VkDynamicState dynamics[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                       VK_DYNAMIC_STATE_PRIMITIVE_TOPOLOGY, VK_DYNAMIC_STATE_BLEND_CONSTANTS,
                                       VK_DYNAMIC_STATE_VERTEX_INPUT_BINDING_STRIDE};
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    // The stride has to remain the last entry of the array, because it is left out just by
    // lowering the count from 5 to 4.
    dynamic.dynamicStateCount = static_cast<uint32_t>(std::size(dynamics)) - (pState->m_vVertexSlots.empty() ? 1 : 0);
    dynamic.pDynamicStates = dynamics;
    // Dynamic rendering replaces a render pass object, so the attachment formats are given here
    // through pNext. They have to match the attachments in use when the pipeline draws.
    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = static_cast<uint32_t>(colorFormats.size());
    rendering.pColorAttachmentFormats = colorFormats.data();
    rendering.depthAttachmentFormat = ToVkFormat(desc.m_DSVFormat);

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering};
    // A count of 1 makes Vulkan ignore the second stage, whose module is null without a pixel
    // shader.
    info.stageCount = bPixel ? 2 : 1;
    info.pStages = stages;
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &rasterizer;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blendState;
    info.pDynamicState = &dynamic;
    info.layout = pState->m_Layout;
    result = vkCreateGraphicsPipelines(m_Device, VK_NULL_HANDLE, 1, &info, nullptr, &pState->m_Pipeline);
    // Modules are needed only during creation, so they are destroyed before the result is checked
    // and both outcomes free them.
    vkDestroyShaderModule(m_Device, vertexModule, nullptr);
    if (pixelModule)
        vkDestroyShaderModule(m_Device, pixelModule, nullptr);
    if (result != VK_SUCCESS)
        return ToResult(result);
    // Gives the caller a reference that outlasts the local one.
    pState->AddRef();
    *ppState = pState.Get();
    return kOk;
}
} // namespace dx::vk

/*
 * Turns the words of a SPIR-V module into a ShaderInterface: the stage, the inputs that have a
 * location, and the bound resources. A first pass over the instructions collects decorations,
 * types, constants and variables by id; a second pass over the variables follows each resource
 * from its pointer through an optional array to the element type. Because lookups wait for the
 * second pass, they don't depend on declaration order. Binding numbers are split back into
 * register class and register with the shift constants that CompileFromFile applies, so the two
 * must change together.
 */
#include <cstring>
#include <unordered_map>

#include "standins/d3d12/internal/Vulkan.h"

namespace dx::vk
{
namespace
{
// The few SPIR-V opcodes and enumerants the reader needs.
enum : uint32_t
{
    kOpEntryPoint = 15,
    kOpTypeImage = 25,
    kOpTypeSampler = 26,
    kOpTypeSampledImage = 27,
    kOpTypeArray = 28,
    kOpTypeRuntimeArray = 29,
    kOpTypeStruct = 30,
    kOpTypePointer = 32,
    kOpConstant = 43,
    kOpVariable = 59,
    kOpDecorate = 71,
    kOpDecorateString = 5632,

    kDecorationBlock = 2,
    kDecorationBufferBlock = 3,
    kDecorationLocation = 30,
    kDecorationBinding = 33,
    kDecorationDescriptorSet = 34,
    kDecorationUserSemantic = 5635,

    kStorageUniformConstant = 0,
    kStorageInput = 1,
    kStorageUniform = 2,
    kStorageStorageBuffer = 12,

    kDimBuffer = 5,
    kDim3D = 2,
};

// A type instruction without its result id, so indices are one lower than in the instruction
// itself. A pointer holds storage class then pointee, an array holds element type then the id of
// its length constant.
struct TypeInfo
{
    uint32_t m_uiOp = 0;
    std::vector<uint32_t> m_vOperands;
};
} // namespace

// On false, sError says why, but the interface may already hold the stage and some entries. Inputs
// and bindings are appended without clearing, so pass in a fresh interface.
bool ReflectShader(const uint32_t* pWords, size_t uiWordCount, ShaderInterface& shaderInterface, std::string& sError)
{
    // A module starts with a five-word header whose first word is the magic number. Comparing it
    // as a native word also rejects a module stored in the other byte order.
    if (!pWords || uiWordCount < 5 || pWords[0] != 0x07230203u)
    {
        sError = "not SPIR-V code";
        return false;
    }
    std::unordered_map<uint32_t, TypeInfo> types;
    std::unordered_map<uint32_t, uint32_t> constants;
    std::unordered_map<uint32_t, uint32_t> bindings;
    std::unordered_map<uint32_t, uint32_t> sets;
    std::unordered_map<uint32_t, uint32_t> locations;
    std::unordered_map<uint32_t, std::string> semantics;
    // True marks a struct decorated BufferBlock, false one decorated Block.
    std::unordered_map<uint32_t, bool> blocks;
    struct Variable
    {
        uint32_t m_uiId;
        uint32_t m_uiPointerType;
        uint32_t m_uiStorage;
    };
    std::vector<Variable> variables;
    bool bFragment = false;

    for (size_t offset = 5; offset < uiWordCount;)
    {
        // The high half is the instruction's length in words, including this one, and the low half
        // is the opcode. For example 0x0004003B is four words of opcode 59, a variable with three
        // operands.
        const uint32_t count = pWords[offset] >> 16;
        const uint32_t op = pWords[offset] & 0xffffu;
        // A zero length would keep the loop on the same word for ever, and a length past the end
        // would let the operand reads below leave the buffer.
        if (count == 0 || offset + count > uiWordCount)
        {
            sError = "truncated SPIR-V instruction";
            return false;
        }
        const uint32_t* pOperands = pWords + offset + 1;
        const uint32_t operandCount = count - 1;
        switch (op)
        {
        case kOpEntryPoint:
            // The first operand is the execution model, where 4 means Fragment. With several entry
            // points the last one decides.
            if (operandCount >= 1)
                bFragment = pOperands[0] == 4;
            break;
        case kOpDecorate:
            if (operandCount >= 2)
            {
                const uint32_t target = pOperands[0];
                const uint32_t decoration = pOperands[1];
                if (decoration == kDecorationBinding && operandCount >= 3)
                    bindings[target] = pOperands[2];
                else if (decoration == kDecorationDescriptorSet && operandCount >= 3)
                    sets[target] = pOperands[2];
                else if (decoration == kDecorationLocation && operandCount >= 3)
                    locations[target] = pOperands[2];
                else if (decoration == kDecorationBlock)
                    blocks[target] = false;
                else if (decoration == kDecorationBufferBlock)
                    blocks[target] = true;
            }
            break;
        case kOpDecorateString:
            if (operandCount >= 3 && pOperands[1] == kDecorationUserSemantic)
            {
                // The text is packed into the words after the target id and the decoration. Its
                // length is capped by the instruction, so four operands allow at most 8 bytes even
                // if no terminator is found.
                const char* pText = reinterpret_cast<const char*>(pOperands + 2);
                semantics[pOperands[0]] = std::string(pText, strnlen(pText, (operandCount - 2) * 4));
            }
            break;
        case kOpTypeImage:
        case kOpTypeSampler:
        case kOpTypeSampledImage:
        case kOpTypeArray:
        case kOpTypeRuntimeArray:
        case kOpTypeStruct:
        case kOpTypePointer:
            // Operand 0 is the result id and becomes the key; the remaining operands are kept.
            if (operandCount >= 1)
                types[pOperands[0]] = {op, std::vector<uint32_t>(pOperands + 1, pOperands + operandCount)};
            break;
        case kOpConstant:
            // The operands are result type, result id and value. One value word is enough here,
            // since constants are looked up just for array lengths.
            if (operandCount >= 3)
                constants[pOperands[1]] = pOperands[2];
            break;
        case kOpVariable:
            // The instruction gives the pointer type before the id, so the first two are swapped
            // to match Variable.
            if (operandCount >= 3)
                variables.push_back({pOperands[1], pOperands[0], pOperands[2]});
            break;
        default:
            break;
        }
        offset += count;
    }
    shaderInterface.m_Stage = bFragment ? VK_SHADER_STAGE_FRAGMENT_BIT : VK_SHADER_STAGE_VERTEX_BIT;

    for (const Variable& variable : variables)
    {
        if (variable.m_uiStorage == kStorageInput)
        {
            // Inputs without a location, such as built-in values, are left out. One without a
            // semantic is still listed, with an empty string.
            auto location = locations.find(variable.m_uiId);
            if (location != locations.end())
                shaderInterface.m_vInputs.push_back({location->second, semantics[variable.m_uiId]});
            continue;
        }
        auto binding = bindings.find(variable.m_uiId);
        // Variables with no binding, such as stage outputs, are not descriptors.
        if (binding == bindings.end())
            continue;
        auto pointer = types.find(variable.m_uiPointerType);
        if (pointer == types.end() || pointer->second.m_uiOp != kOpTypePointer || pointer->second.m_vOperands.size() < 2)
        {
            sError = "resource without a pointer type";
            return false;
        }
        uint32_t typeId = pointer->second.m_vOperands[1];
        ShaderBinding result;
        result.m_uiBinding = binding->second;
        result.m_Stages = shaderInterface.m_Stage;
        auto type = types.find(typeId);
        // A descriptor count has to be known here, and a runtime array has no length to read.
        if (type != types.end() && type->second.m_uiOp == kOpTypeRuntimeArray)
        {
            sError = "resource arrays need a fixed size";
            return false;
        }
        if (type != types.end() && type->second.m_uiOp == kOpTypeArray && type->second.m_vOperands.size() >= 2)
        {
            // The length operand is the id of a constant, not the number itself. For an array of
            // four textures it leads to a constant of 4, and typeId then moves on to the image
            // type. One array level is removed, so a nested array ends as an unsupported type.
            result.m_uiCount = constants.count(type->second.m_vOperands[1]) ? constants[type->second.m_vOperands[1]] : 1;
            typeId = type->second.m_vOperands[0];
            type = types.find(typeId);
        }
        if (type == types.end())
        {
            sError = "resource of an unknown type";
            return false;
        }
        const TypeInfo& info = type->second;
        if (info.m_uiOp == kOpTypeImage && info.m_vOperands.size() >= 6)
        {
            const uint32_t dim = info.m_vOperands[1];
            // Operand 5 is the image's Sampled field: 2 means it is read or written without a
            // sampler, which makes it a storage descriptor. Operand 1 is the dimension, which
            // separates texel buffers from images.
            const bool bStorage = info.m_vOperands[5] == 2;
            if (dim == kDimBuffer)
                result.m_Type = bStorage ? VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER : VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
            else
                result.m_Type = bStorage ? VK_DESCRIPTOR_TYPE_STORAGE_IMAGE : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
            result.m_b3D = dim == kDim3D;
        }
        else if (info.m_uiOp == kOpTypeSampler)
            result.m_Type = VK_DESCRIPTOR_TYPE_SAMPLER;
        else if (info.m_uiOp == kOpTypeStruct)
        {
            // Storage buffers come in two forms: the StorageBuffer class, or the older Uniform
            // class with a BufferBlock struct. A Uniform struct marked Block is a constant buffer.
            const bool bBufferBlock = blocks.count(typeId) && blocks[typeId];
            result.m_Type = variable.m_uiStorage == kStorageStorageBuffer || bBufferBlock
                                ? VK_DESCRIPTOR_TYPE_STORAGE_BUFFER
                                : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        }
        else
        {
            sError = "unsupported resource type";
            return false;
        }
        // A variable without a set decoration counts as space 0.
        result.m_uiSpace = sets.count(variable.m_uiId) ? sets[variable.m_uiId] : 0;
        if (result.m_uiSpace != 0)
        {
            sError = "only register space 0 is supported";
            return false;
        }
        const uint32_t number = result.m_uiBinding;
        // The tests run from the highest shift down and the first match wins, so the shifts must
        // rise in the order Cbv, Srv, Sampler, Uav. A binding of kBindingShiftSrv + 3 fails the
        // first two tests and becomes Srv register 3.
        if (number >= kBindingShiftUav)
        {
            result.m_Class = DescriptorRangeType::Uav;
            result.m_uiRegister = number - kBindingShiftUav;
        }
        else if (number >= kBindingShiftSampler)
        {
            result.m_Class = DescriptorRangeType::Sampler;
            result.m_uiRegister = number - kBindingShiftSampler;
        }
        else if (number >= kBindingShiftSrv)
        {
            result.m_Class = DescriptorRangeType::Srv;
            result.m_uiRegister = number - kBindingShiftSrv;
        }
        else
        {
            result.m_Class = DescriptorRangeType::Cbv;
            result.m_uiRegister = number - kBindingShiftCbv;
        }
        shaderInterface.m_vBindings.push_back(result);
    }
    return true;
}
} // namespace dx::vk

/*
 * Compiles an HLSL file to SPIR-V with glslang and returns the code, or an error text, in blobs.
 * CompileFromFile picks the stage from the target string, reads the source, then parses, links,
 * maps bindings and generates code, with includes going through the caller's handler. The glslang
 * part runs under one process-wide mutex, so compilations take turns. The output is shaped for
 * ReflectShader, which depends on the register shifts and semantic decorations chosen here.
 */
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "standins/d3d12/ShaderCompiler.h"
#include "standins/d3d12/internal/Vulkan.h"

namespace dx
{
namespace
{
// Hands the engine's include handler to the compiler's include interface.
class IncludeBridge final : public glslang::TShader::Includer
{
public:
    // The handler is borrowed and may be null, in which case every include fails to open.
    explicit IncludeBridge(IncludeHandler* pHandler) : m_pHandler(pHandler) {}

    IncludeResult* includeLocal(const char* pName, const char*, size_t) override { return Open(IncludeType::Local, pName); }
    IncludeResult* includeSystem(const char* pName, const char*, size_t) override
    {
        return Open(IncludeType::System, pName);
    }
    void releaseInclude(IncludeResult* pResult) override
    {
        // A failed lookup yields a null result, which can be handed back here.
        if (!pResult)
            return;
        // userData carries the pointer the handler returned from Open, so Close receives that same
        // pointer. It must come before the delete, which destroys the result holding it.
        if (m_pHandler && pResult->userData)
            m_pHandler->Close(pResult->userData);
        delete pResult;
    }

private:
    IncludeResult* Open(IncludeType type, const char* pName)
    {
        if (!m_pHandler || !pName)
            return nullptr;
        const void* pData = nullptr;
        uint32_t bytes = 0;
        if (Failed(m_pHandler->Open(type, pName, nullptr, &pData, &bytes)) || !pData)
            return nullptr;
        // The result refers to the handler's data without copying it, so the data has to stay
        // valid until releaseInclude.
        return new IncludeResult(pName, static_cast<const char*>(pData), bytes, const_cast<void*>(pData));
    }

    IncludeHandler* m_pHandler;
};

// Stores the text with its terminator, so "abc" takes a 4-byte blob. If the blob can't be created
// the text is dropped and the caller's return code still reports the failure.
void SetText(Blob** ppBlob, const std::string& sText)
{
    if (!ppBlob)
        return;
    *ppBlob = nullptr;
    if (Succeeded(CreateBlob(sText.size() + 1, ppBlob)))
        std::memcpy(const_cast<void*>((*ppBlob)->GetBufferPointer()), sText.c_str(), sText.size() + 1);
}

// Each test is a prefix match, so "ps_5_0" gives the fragment stage and the version digits are
// ignored. On false, stage is left unchanged.
bool StageFromTarget(const std::string& sTarget, EShLanguage& stage)
{
    if (sTarget.rfind("vs_", 0) == 0)
        stage = EShLangVertex;
    else if (sTarget.rfind("ps_", 0) == 0)
        stage = EShLangFragment;
    else if (sTarget.rfind("cs_", 0) == 0)
        stage = EShLangCompute;
    else
        return false;
    return true;
}

// The function-local static is created on first use, and the language makes that creation
// thread-safe.
std::mutex& CompilerMutex()
{
    static std::mutex s_Mutex;
    return s_Mutex;
}
} // namespace

// The error blob is optional and is cleared first, so a stale pointer never survives a call.
// Missing arguments return kInvalidArg without a text. The two unnamed numbers have no effect.
Result CompileFromFile(const std::wstring& sPath, IncludeHandler* pInclude, const char* pEntryPoint,
                       const char* pTarget, uint32_t, uint32_t, Blob** ppCode, Blob** ppErrors)
{
    if (ppErrors)
        *ppErrors = nullptr;
    if (!ppCode || !pEntryPoint || !pTarget)
        return kInvalidArg;
    *ppCode = nullptr;
    const std::string path(sPath.begin(), sPath.end());
    EShLanguage stage = EShLangVertex;
    if (!StageFromTarget(pTarget, stage))
    {
        SetText(ppErrors, std::string("Unknown shader target ") + pTarget + "\n");
        return kInvalidArg;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        SetText(ppErrors, path + ": cannot open the file\n");
        return ResultFromSystemError(2);
    }
    const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    std::lock_guard lock(CompilerMutex());
    // Runs once, under the lock. The outcome is kept, so a failed start makes later calls fail as
    // well.
    static const bool s_bInitialised = glslang::InitializeProcess();
    if (!s_bInitialised)
        return kFail;

    glslang::TShader shader(stage);
    // The shader keeps pointers to these locals instead of copying the text, so they have to
    // outlive the parse.
    const char* pSource = source.c_str();
    const int length = static_cast<int>(source.size());
    const char* pName = path.c_str();
    shader.setStringsWithLengthsAndNames(&pSource, &length, &pName, 1);
    // The function named by pEntryPoint is emitted as "main", so the SPIR-V entry point has the
    // same name whatever the source calls it.
    shader.setEntryPoint("main");
    shader.setSourceEntryPoint(pEntryPoint);
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_5);
    // Keeps HLSL semantics in the SPIR-V as decorations, which ReflectShader reads to name the
    // inputs.
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    // HLSL numbers each register class from zero, while Vulkan has one binding range per set. The
    // shifts keep b0, t0, s0 and u0 apart; the three writable resource kinds share the Uav shift
    // because they share the u registers.
    shader.setShiftBinding(glslang::EResUbo, vk::kBindingShiftCbv);
    shader.setShiftBinding(glslang::EResTexture, vk::kBindingShiftSrv);
    shader.setShiftBinding(glslang::EResSampler, vk::kBindingShiftSampler);
    shader.setShiftBinding(glslang::EResUav, vk::kBindingShiftUav);
    shader.setShiftBinding(glslang::EResImage, vk::kBindingShiftUav);
    shader.setShiftBinding(glslang::EResSsbo, vk::kBindingShiftUav);
    const EShMessages messages =
        static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets);
    IncludeBridge includer(pInclude);
    if (!shader.parse(GetDefaultResources(), 100, false, messages, includer))
    {
        SetText(ppErrors, shader.getInfoLog());
        return kFail;
    }
    // Declared after the shader so that it is destroyed first, since it refers to the shader it
    // was given.
    glslang::TProgram program;
    program.addShader(&shader);
    // The register shifts take effect in mapIO, which needs a linked program and has to run before
    // code generation.
    if (!program.link(messages) || !program.mapIO())
    {
        SetText(ppErrors, program.getInfoLog());
        return kFail;
    }
    std::vector<unsigned int> spirv;
    glslang::SpvOptions options;
    options.validate = false;
    // The HLSL front end would declare structured buffers the pre-1.3 way, which SPIR-V 1.5 forbids.
    glslang::TIntermediate* pIntermediate = program.getIntermediate(stage);
    pIntermediate->setUseStorageBuffer();
    glslang::GlslangToSpv(*pIntermediate, spirv, &options);
    if (spirv.empty())
    {
        SetText(ppErrors, path + ": no code was generated\n");
        return kFail;
    }
    // The blob is sized in bytes, four for each SPIR-V word, whereas ReflectShader expects a count
    // of words.
    if (Failed(CreateBlob(spirv.size() * sizeof(unsigned int), ppCode)))
        return kOutOfMemory;
    std::memcpy(const_cast<void*>((*ppCode)->GetBufferPointer()), spirv.data(), spirv.size() * sizeof(unsigned int));
    return kOk;
}
} // namespace dx

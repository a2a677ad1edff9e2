/*
 * Turns an HLSL file into a Shader that holds its own bytecode. TryCompileShader does the work and
 * reports failure as null plus text; CompileShader wraps it, sends that text to the debugger and
 * breaks. Nested includes go through a DXShaderInclude that lives only for the one call.
 */
#include "core/platform/rendering/dx12/DXShaderCompiler.h"

#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/DXShaderInclude.h"
#include "standins/win32/Debug.h"

Shader* TryCompileShader(const std::string& sPath, ShaderType type, std::string& sErrors)
{
    const char* pTarget = type == ShaderType::Vertex ? "vs_5_1" : type == ShaderType::Pixel ? "ps_5_1" : "cs_5_1";
    DXShaderInclude include;
    dx::Ref<dx::Blob> pCode;
    dx::Ref<dx::Blob> pErrors;
    const dx::Result result = dx::CompileFromFile(
        ToWide(sPath + ".hlsl"), &include, "main", pTarget,
        dx::kCompileEnableStrictness | dx::kCompileEnableUnboundedDescriptorTables, 0, pCode.ReleaseAndGetAddressOf(),
        pErrors.ReleaseAndGetAddressOf());
    if (dx::Failed(result) || !pCode)
    {
        // When the compiler hands back no message blob, the text is built from the path and the
        // result code, so a failure still says which file it concerns.
        sErrors = pErrors ? static_cast<const char*>(pErrors->GetBufferPointer())
                          : sPath + ".hlsl: " + dx::ResultText(result) + "\n";
        return nullptr;
    }
    Shader* pShader = new Shader();
    pShader->m_sPath = sPath;
    pShader->m_Type = type;
    // The bytes are copied because the blob is released when this function returns.
    const uint8_t* pBytes = static_cast<const uint8_t*>(pCode->GetBufferPointer());
    pShader->m_vCode.assign(pBytes, pBytes + pCode->GetBufferSize());
    return pShader;
}

Shader* CompileShader(const std::string& sPath, ShaderType type)
{
    std::string errors;
    Shader* pShader = TryCompileShader(sPath, type, errors);
    if (!pShader)
    {
        win32::OutputDebugString(errors);
        win32::DebugBreak();
    }
    return pShader;
}

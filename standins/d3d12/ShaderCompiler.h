#pragma once
// Compiles HLSL source files into code the pipeline states take.
#include <cstdint>
#include <string>

#include "standins/d3d12/D3D12.h"

namespace dx
{
enum class IncludeType : uint32_t
{
    Local = 0,
    System = 1,
};

// Resolves the #include lines of a shader. Open hands out a block the handler owns until Close.
class IncludeHandler
{
public:
    virtual ~IncludeHandler() = default;
    virtual Result Open(IncludeType type, const char* pFileName, const void* pParentData, const void** ppData,
                        uint32_t* pBytes) = 0;
    virtual Result Close(const void* pData) = 0;
};

constexpr uint32_t kCompileEnableStrictness = 0x800;
constexpr uint32_t kCompileEnableUnboundedDescriptorTables = 0x100000;

// Target names "vs_5_0", "vs_5_1", "ps_5_0", "ps_5_1", "cs_5_1". A failed compile gives the
// compiler's messages in the error blob when one was asked for.
Result CompileFromFile(const std::wstring& sPath, IncludeHandler* pInclude, const char* pEntryPoint,
                       const char* pTarget, uint32_t uiFlags, uint32_t uiEffectFlags, Blob** ppCode, Blob** ppErrors);
} // namespace dx

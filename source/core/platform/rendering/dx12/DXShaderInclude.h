#pragma once
// Resolves a shader's #include lines: every include, local or system, is looked up under
// "Engine/Assets/Shaders/" relative to the working directory, whatever folder the including file
// is in.
#include "standins/d3d12/ShaderCompiler.h"

class DXShaderInclude final : public dx::IncludeHandler
{
public:
    dx::Result Open(dx::IncludeType type, const char* pFileName, const void* pParentData, const void** ppData,
                    uint32_t* pBytes) override;
    // Frees a block that Open handed out.
    dx::Result Close(const void* pData) override;
};

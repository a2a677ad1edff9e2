/*
 * Feeds included shader text to the compiler from disk. Open reads the whole file into a heap
 * block and hands it out with its length; the block stays allocated until Close gets the same
 * pointer back.
 */
#include "core/platform/rendering/dx12/DXShaderInclude.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "core/Assert.h"

dx::Result DXShaderInclude::Open(dx::IncludeType type, const char* pFileName, const void*, const void** ppData,
                                 uint32_t* pBytes)
{
    if (!ppData || !pBytes || !pFileName)
        return dx::kFail;
    *ppData = nullptr;
    *pBytes = 0;
    if (type != dx::IncludeType::Local && type != dx::IncludeType::System)
    {
        KM_ASSERT(false, "false");
        return dx::kFail;
    }
    // Building the path and allocating the block can throw; the catch turns that into a failure
    // result, so no exception reaches the calling compiler.
    try
    {
        const std::string path = std::string("Engine/Assets/Shaders/") + pFileName;
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        if (!file)
            return dx::kFail;
        const std::streamoff length = file.tellg();
        // An include larger than a shader can reasonably be is refused rather than read whole.
        if (length < 0 || length > std::numeric_limits<int32_t>::max() / 2)
            return dx::kFail;
        file.seekg(0);
        char* pBlock = new char[static_cast<size_t>(length) + 1];
        if (!file.read(pBlock, length))
        {
            delete[] pBlock;
            return dx::kFail;
        }
        // The terminator is not counted in the reported length: a 10-byte file takes an 11-byte
        // block and reports 10.
        pBlock[length] = '\0';
        *ppData = pBlock;
        *pBytes = static_cast<uint32_t>(length);
        return dx::kOk;
    }
    catch (...)
    {
        return dx::kFail;
    }
}

dx::Result DXShaderInclude::Close(const void* pData)
{
    delete[] static_cast<const char*>(pData);
    return dx::kOk;
}

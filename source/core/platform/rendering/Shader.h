#pragma once
// A compiled shader: its source path without extension, its stage and its code.
#include <cstdint>
#include <string>
#include <vector>

enum class ShaderType : uint32_t
{
    Vertex = 0,
    Pixel = 1,
    Compute = 2,
};

class Shader
{
public:
    std::string m_sPath;
    ShaderType m_Type = ShaderType::Vertex;
    std::vector<uint8_t> m_vCode;
};

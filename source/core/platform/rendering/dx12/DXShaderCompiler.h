#pragma once
// Compiles one HLSL shader file at start-up. A failed compile is fatal: the compiler's messages go
// to the debugger output and the program stops.
#include <string>

#include "core/platform/rendering/Shader.h"

// The file is the path with ".hlsl" appended; entry point "main", shader model 5.1. The caller
// owns the result.
Shader* CompileShader(const std::string& sPath, ShaderType type);
// The same without stopping: null on failure, with the compiler's messages in the text.
Shader* TryCompileShader(const std::string& sPath, ShaderType type, std::string& sErrors);

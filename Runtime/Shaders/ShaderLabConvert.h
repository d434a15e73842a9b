#pragma once
// Shader creation: ShaderLab text parsed, converted into a run-time shader
// (passes, grab passes, borrowed passes, defaults, fallback, dependencies) and
// its stage programs made from the text or the shader's binary sub-programs.
#include <memory>
#include <vector>

#include "Runtime/Shaders/ShaderLabParser.h"

class Shader;

namespace ShaderLab
{
    // Null when nothing usable results (the reasons are in errors).
    RuntimeShader* CreateShaderFromSource(const char* text, size_t length, std::vector<int32_t>& dependencies, uint32_t flags,
                                          std::unique_ptr<ParserShader>* outParserShader, ShaderErrors& errors, int rendererType,
                                          Shader* shaderObject);
    Program* CreateProgram(const ParserSubProgramList& subPrograms, int programType, int gpuProgramID, std::vector<int32_t>& usedProperties,
                           Shader* shader);
    SubProgram* CreateSubProgram(const GpuProgramDescription& parsed, std::vector<int32_t>& usedProperties, Shader* shader);
    // 0 supported, 1 unusable on this device, 2 obsolete.
    int GetGpuProgramTypeSupport(int programType);
}

#pragma once
// GLSL programs on the OpenGL ES device: the combined source cut into stages
// and adapted to the device, compiled and linked with the engine's attribute
// names at fixed locations, reflected into a parameter record, and values
// applied through a cache so unchanged uniforms cost no GL call.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GLInterfaceGLES;
class GLStateCacheGLES;
class GpuProgramParameters;
class ConstantBuffersGLES;


struct GlslStages
{
    std::string vertex, fragment, geometry, hull, domain;
};
GlslStages SplitGlslStages(const std::string& source);
// Prefix of leading blank and #version / #extension lines, the insertion, then the rest.
std::string InsertAfterDirectives(const std::string& text, const std::string& insertion);
bool UsesVertexTextures(const std::string& text);
// Empty when the vertex stage must not be compiled (vertex textures without units).
struct GlslDeviceTraits
{
    int contextLevel = 2;
    int vertexTextureUnits = 16;
    bool fragmentHighp = true;
    bool isAdreno = false;
    bool retryCubeLod = false;
};
std::string PrepareGlslVertex(const std::string& text, const GlslDeviceTraits& device);
std::string PrepareGlslFragment(const std::string& text, bool retry, const GlslDeviceTraits& device);

// Binds the attribute table's names found in the vertex text; false (and an error) past the device's attribute count.
bool BindGlslAttributes(const GLInterfaceGLES& gl, const std::string& vertexText, ChannelAssignments& channels, uint32_t program);
// Reads the program's uniforms, blocks and samplers into the record.
void ReflectGlslProgram(const GLInterfaceGLES& gl, uint32_t program, GpuProgramParameters& params);

class GlslGpuProgramGLES final : public GpuProgram
{
public:
    // Uniform blocks are registered with (and their members written into) the device's constant buffers.
    GlslGpuProgramGLES(GLStateCacheGLES& state, const char* source, GpuProgramCreationOutput* output, ConstantBuffersGLES* constantBuffers = nullptr);
    ~GlslGpuProgramGLES() override;

    uint32_t Program() const { return m_Program; }
    // Applies the loose values and texture bindings of a value buffer; returns the position after them.
    const uint8_t* ApplyParameters(const GpuProgramParameters& params, const uint8_t* buffer);

private:
    bool Create(const GlslStages& stages, ChannelAssignments& channels);

    GLStateCacheGLES& m_State;
    ConstantBuffersGLES* m_ConstantBuffers = nullptr;
    std::vector<uint32_t> m_BlockSizes;   // per constant buffer of the record
    std::vector<uint32_t> m_CacheOffsets;
    std::vector<uint32_t> m_Cache;
    // What one uniform's values are packed into for GL: as long as its longest array.
    std::vector<float> m_Packed;
    std::vector<int32_t> m_PackedInts;
    uint32_t m_Shaders[5] = {};
    uint32_t m_Program = 0;
};

// The compile and link checks (logging what failed; the object is deleted and zeroed on failure).
bool CheckGlslShader(const GLInterfaceGLES& gl, uint32_t& shader, const std::string& text, int stage);
bool CheckGlslProgram(GLStateCacheGLES& state, uint32_t& program);

// The device's factory entry for GLSL program types.
GpuProgram* CreateGlslGpuProgramGLES(int type, const char* source, void* output);

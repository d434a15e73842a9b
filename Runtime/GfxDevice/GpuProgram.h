#pragma once
// The device-side program base, the factory that decides which stored program
// types the running device can create, and the cut of one stage's section
// out of a combined GLSL source.
#include <cstdint>
#include <string>

struct ChannelAssignments;
class GpuProgramParameters;

// What program creation fills in for the caller (the output argument of the factories).
struct GpuProgramCreationOutput
{
    ChannelAssignments* channels = nullptr;
    GpuProgramParameters* params = nullptr;
    const char* shaderName = nullptr;   // for messages
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return !m_NotSupported; }
    // Its parameters list more textures than the device can bind at once.
    bool ExceedsTextureLimit() const { return m_ExceedsTextureLimit; }
    void SetExceedsTextureLimit(bool exceeds) { m_ExceedsTextureLimit = exceeds; }

    int32_t programKind = -1;
    int32_t implementationKind = 1;

protected:
    bool m_NotSupported = false;
    bool m_ExceedsTextureLimit = false;
};

// Program types as stored in shader assets.
enum GpuProgramType : int32_t
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramGLES31AEP = 2,
    kShaderGpuProgramGLES31 = 3,
    kShaderGpuProgramGLES3 = 4,
    kShaderGpuProgramGLES = 5,
    kShaderGpuProgramGLCore32 = 6,
    kShaderGpuProgramGLCore41 = 7,
    kShaderGpuProgramGLCore43 = 8,
    kShaderGpuProgramMetalVS = 23,
    kShaderGpuProgramMetalFS = 24,
};

// Back ends install their program constructors here.
struct GpuProgramFactories
{
    GpuProgram* (*createGLSL)(int type, const char* source, void* output) = nullptr;
    GpuProgram* (*createMetal)(int type, const char* source, void* output) = nullptr;
};
GpuProgramFactories& GetGpuProgramFactories();

GpuProgram* CreateGpuProgramForType(int type, const char* source, void* output);
// Whether the shader code should skip variants of this type on the main device.
bool IsGpuProgramTypeUnsupported(int type);

// Every block of source opened by "#ifdef <name>" and closed by its matching
// "#endif", concatenated; rest (optional) receives everything else.
std::string ExtractShaderSection(const char* name, const std::string& source, std::string* rest);

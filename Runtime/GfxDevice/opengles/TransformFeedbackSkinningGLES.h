#pragma once
// GPU skinning with transform feedback: a generated vertex shader blends each
// vertex by its bones and writes position, normal and tangent into the
// destination buffer with rasterisation off. Bones reach the shader as
// uniforms, a uniform buffer or a float texture, chosen by their count.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DataBufferGLES;
class GLStateCacheGLES;

struct SkinningLimitsGLES
{
    int maxVertexUniformComponents = 1024;
    bool hasUniformBuffers = false;
    int maxUniformBlockSize = 0;
    int maxTextureSize = 2048;
};

class TFMethod
{
public:
    enum Kind : int { kUniforms = 0, kUniformBuffer = 1, kTexture = 2 };
    explicit TFMethod(int kind) : kind(kind) {}
    virtual ~TFMethod() = default;
    virtual float* Prepare(int floatCount) = 0;
    virtual void Upload() = 0;
    virtual void Bind(int location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHandle(int boneCount) const = 0;
    const int kind;
};

class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    ~TransformFeedbackSkinPoseBuffer() override = default;
    std::unique_ptr<TFMethod> method;
};

// Bones that the uniform method can carry for the device's vertex uniform components.
int MaxUniformSkinningBones(const SkinningLimitsGLES& limits);
std::unique_ptr<TFMethod> CreateTFMethod(int kind, GLStateCacheGLES& state, const SkinningLimitsGLES& limits);
// The vertex text for the given bone count, bones per vertex, channel mask and method kind.
std::string BuildSkinningVertexShader(bool es, int boneCount, int bonesPerVertex, uint32_t channelMask, int kind);
std::string BuildSkinningFragmentShader(bool es);
inline uint64_t SkinningProgramKey(uint32_t channelMask, int bonesPerVertex, int kind, int boneCount)
{
    return static_cast<uint64_t>(channelMask) + (static_cast<uint64_t>(bonesPerVertex) << 16) + (static_cast<uint64_t>(kind) << 19) +
           (static_cast<uint64_t>(boneCount) << 25);
}

// Programs by key, one shared fragment shader, and the jobs queued until a flush.
class TransformFeedbackSkinningGLES
{
public:
    explicit TransformFeedbackSkinningGLES(GLStateCacheGLES& state) : m_State(state) {}
    ~TransformFeedbackSkinningGLES() { Clear(); }

    struct Program
    {
        uint32_t program = 0, vertexShader = 0;
        int location = -1;
    };
    struct Job
    {
        const Program* program = nullptr;
        uint32_t sourceBuffer = 0, sourceStride = 0;
        uint32_t destination = 0;
        size_t destinationSize = 0;
        TransformFeedbackSkinPoseBuffer* pose = nullptr;
        uint32_t boneWeights = 0;
        uint32_t vertexCount = 0;
        int bonesPerVertex = 0;
        uint32_t channelMask = 0;
        uint32_t order = 0; // set by Queue
    };

    // Null when the program does not build (the message is printed; the next call tries again).
    const Program* FindOrBuild(int boneCount, int bonesPerVertex, uint32_t channelMask, int kind);
    // Put in program order at the flush, each program's jobs in their queued order; the
    // list keeps its room between flushes so a steady frame allocates nothing here.
    void Queue(const Job& job)
    {
        m_Pending.push_back(job);
        m_Pending.back().order = static_cast<uint32_t>(m_Pending.size());
    }
    // Runs every queued job grouped by program; the destination buffers must have storage.
    void Flush(int maxUniformBufferBindings);
    size_t ProgramCount() const { return m_Programs.size(); }
    size_t PendingCount() const { return m_Pending.size(); }
    void Clear();

private:
    GLStateCacheGLES& m_State;
    std::map<uint64_t, Program> m_Programs;
    uint32_t m_FragmentShader = 0;
    std::vector<Job> m_Pending;
};

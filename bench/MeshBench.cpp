// bench-deps: OrvanGraphics OrvanPlatform
// Mesh work against its references in the same run: CPU skinning of 10,000 vertices with four
// bones (the skinning job, the landed vector kernel it calls, a plain scalar loop) and the upload
// of a 100,000-vertex mesh through the device layer against a bare glBufferData of the same bytes.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Runtime/Core/Math/VertexKernels.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "bench/BenchPair.h"

namespace
{
// Skinning and upload are measured separately and share no data. Both skinning benchmarks read one
// process-wide set of inputs, and both sides of each pair overwrite the same output array, so
// neither side gains from a different memory layout. Their scalar reference blends four matrices
// per vertex and then transforms position, normal and tangent with the result. The upload
// benchmark makes a GL context, installs its own device, uploads one mesh repeatedly and takes
// everything down again before the device leaves scope.
constexpr int kSkinVertices = 10000;
constexpr int kBones = 32;

struct SkinInputs
{
    // Ten floats a vertex: position at 0 to 2, normal at 3 to 5, tangent at 6 to 9. The job's
    // offsets and stride and the scalar loops all rely on this layout.
    std::vector<float> in, out;
    std::vector<BoneInfluence4> influences;
    std::vector<Matrix4x4f> bones;
    SkinInputs() : in(kSkinVertices * 10), out(kSkinVertices * 10), influences(kSkinVertices), bones(kBones)
    {
        for (int i = 0; i < kSkinVertices; ++i)
        {
            const float v[10] = {(float)i * 0.01f, 1.0f, -(float)i * 0.02f, 0, 1, 0, 1, 0, 0, 1};
            std::memcpy(&in[i * 10], v, 40);
            // The weights add up to 1 and the indices wrap at the bone count, so vertex 30 uses
            // bones 30, 5, 11 and 19. The four bones of a vertex always differ.
            influences[i] = {{0.4f, 0.3f, 0.2f, 0.1f}, {i % kBones, (i + 7) % kBones, (i + 13) % kBones, (i + 21) % kBones}};
        }
        for (int b = 0; b < kBones; ++b)
        {
            // Each bone gets its own matrix: the x scale rises from 1 at bone 0 to 1.31 at bone
            // 31, while the z scale falls to 0.69.
            bones[b].SetScale(Vector3f(1.0f + 0.01f * b, 1.0f, 1.0f - 0.01f * b));
            bones[b].SetPosition(Vector3f((float)b, 0.5f * b, -0.25f * b));
        }
    }
};
SkinInputs& Inputs()
{
    // Built on first use, which both benchmarks do before timing. The vectors must not be resized
    // afterwards, because the skinning job holds raw pointers into them.
    static SkinInputs inputs;
    return inputs;
}

void BM_CpuSkinning4Bones_SkinningJobAgainstAScalarLoop(benchmark::State& state)
{
    SkinInputs& s = Inputs();
    SkinMeshInfo* job = CreateSkinningJob(kBones, 0, 0);
    // The matrices are copied into the job's own array. The influences and vertices below are only
    // pointed to, so the inputs must outlive the job.
    std::memcpy(job->boneMatrices, s.bones.data(), sizeof(Matrix4x4f) * kBones);
    // The same job runs again in every call, so it must not release itself. It is freed by hand
    // after the pair has run.
    job->releaseWhenDone = false;
    job->skin = true;
    job->bonesPerVertex = 4;
    job->influences = s.influences.data();
    job->inVertices = s.in.data();
    job->outVertices = s.out.data();
    job->hasNormals = job->hasTangents = true;
    // Byte offsets into the 40-byte vertex: three floats come before the normal and six before the
    // tangent.
    job->normalOffset = 12;
    job->tangentOffset = 24;
    job->vertexCount = kSkinVertices;
    job->inStride = job->outStride = 40;
    auto ours = [&]
    {
        RunSkinningJob(job);
        // Makes the compiler treat the output as read, so the writes can't be dropped. The
        // reference does the same.
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    };
    {
        auto reference = [&]
        {
            for (int v = 0; v < kSkinVertices; ++v)
            {
                const BoneInfluence4& b = s.influences[v];
                // Weighted sum of the four bone matrices, stored by columns with the translation
                // in m[12] to m[14]. Vertex 0 uses bones 0, 7, 13 and 21, so its x translation is
                // 0.3 * 7 + 0.2 * 13 + 0.1 * 21 = 6.8.
                float m[16] = {};
                for (int k = 0; k < 4; ++k)
                {
                    const float* bone = s.bones[b.boneIndex[k]].GetPtr();
                    for (int e = 0; e < 16; ++e)
                        m[e] += b.weight[k] * bone[e];
                }
                const float* in = &s.in[v * 10];
                float* out = &s.out[v * 10];
                for (int r = 0; r < 3; ++r)
                {
                    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
                    // Normals and tangents are directions, so the translation column is left out.
                    out[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
                    out[6 + r] = m[r] * in[6] + m[4 + r] * in[7] + m[8 + r] * in[8];
                }
                // The tangent's fourth component is copied through, not transformed.
                out[9] = in[9];
            }
            benchmark::DoNotOptimize(s.out.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
    // The closure above uses the job, so it can go only once the pair has finished.
    FreeSkinningJob(job);
}
void BM_CpuSkinning4Bones_VectorKernelAgainstAScalarLoop(benchmark::State& state)
{
    SkinInputs& s = Inputs();
    // Looked up once outside the timed closure, for four bones and the position, normal and
    // tangent layout.
    SkinVerticesFunc kernel = GetSkinVerticesFunc(4, kSkinPositionNormalTangent);
    auto ours = [&]
    {
        // The kernel gets no vertex count: the second input pointer marks the end, 100,000 floats
        // on, which is 10,000 vertices of ten.
        kernel(s.bones.data(), s.in.data(), s.in.data() + s.in.size(), s.influences.data(), s.out.data());
        benchmark::DoNotOptimize(s.out.data());
        benchmark::ClobberMemory();
    };
    {
        // The same loop as in the job benchmark. Change both together, or the two ratios no longer
        // have a common reference.
        auto reference = [&]
        {
            for (int v = 0; v < kSkinVertices; ++v)
            {
                const BoneInfluence4& b = s.influences[v];
                float m[16] = {};
                for (int k = 0; k < 4; ++k)
                {
                    const float* bone = s.bones[b.boneIndex[k]].GetPtr();
                    for (int e = 0; e < 16; ++e)
                        m[e] += b.weight[k] * bone[e];
                }
                const float* in = &s.in[v * 10];
                float* out = &s.out[v * 10];
                for (int r = 0; r < 3; ++r)
                {
                    out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
                    out[3 + r] = m[r] * in[3] + m[4 + r] * in[4] + m[8 + r] * in[5];
                    out[6 + r] = m[r] * in[6] + m[4 + r] * in[7] + m[8 + r] * in[8];
                }
                out[9] = in[9];
            }
            benchmark::DoNotOptimize(s.out.data());
            benchmark::ClobberMemory();
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}
BENCHMARK(BM_CpuSkinning4Bones_VectorKernelAgainstAScalarLoop);

BENCHMARK(BM_CpuSkinning4Bones_SkinningJobAgainstAScalarLoop);

// ---------------------------------------------------------------- upload

constexpr uint32_t kUploadVertices = 100000;

class GLVertexBuffer : public VertexBuffer
{
public:
    GLuint id = 0;
};
class GLIndexBuffer : public IndexBuffer
{
public:
    GLuint id = 0;
};

// The logging device with real GL buffers behind its buffer calls.
class GLBufferDevice : public LoggingGfxDevice
{
public:
    // Recording in the base device is turned off so that it doesn't add to the measured upload.
    GLBufferDevice() { recording = false; }
    VertexBuffer* CreateVertexBuffer() override
    {
        auto* b = new GLVertexBuffer;
        glGenBuffers(1, &b->id);
        return b;
    }
    IndexBuffer* CreateIndexBuffer() override
    {
        auto* b = new GLIndexBuffer;
        glGenBuffers(1, &b->id);
        return b;
    }
    void UpdateBuffer(GfxBuffer* buffer, int usage, int, size_t size, const void* data, uint32_t) override
    {
        // The buffer's target selects both the GL binding and the class it is cast to, so it must
        // agree with the Create call that made the buffer.
        const GLenum target = buffer->target == GfxBuffer::kIndex ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        const GLuint id = buffer->target == GfxBuffer::kIndex ? static_cast<GLIndexBuffer*>(buffer)->id : static_cast<GLVertexBuffer*>(buffer)->id;
        glBindBuffer(target, id);
        // Respecifies the whole store on each update, the same GL call the reference makes.
        glBufferData(target, (GLsizeiptr)size, data, usage == GfxBuffer::kDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        buffer->size = size;
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        // The GL name is read out first, because it is stored in the object deleted below.
        GLuint id = buffer->target == GfxBuffer::kIndex ? static_cast<GLIndexBuffer*>(buffer)->id : static_cast<GLVertexBuffer*>(buffer)->id;
        glDeleteBuffers(1, &id);
        delete buffer;
    }
};

// Keeps a context current for its lifetime. Without a driver the pointer stays null and the caller
// has to check it.
struct GLSetup
{
    std::shared_ptr<pal::GLContext> context;
    GLSetup()
    {
        context = pal::GLContext::Create(pal::kGLApiES3);
        if (context)
            pal::GLContext::SetCurrent(context.get());
    }
    ~GLSetup()
    {
        if (context)
            pal::GLContext::SetCurrent(nullptr);
    }
};

void BM_MeshUpload100kVerticesAgainstGLBufferData(benchmark::State& state)
{
    // Declared before the device, so the context outlasts it and is still current for the GL calls
    // made during teardown.
    GLSetup gl;
    if (!gl.context)
    {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    static const bool classes = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        InitializeGraphicsModuleClasses();
        return true;
    }();
    (void)classes;
    GLBufferDevice device;
    SetGfxDevice(&device);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // Positions, normals and one texture coordinate: 32 bytes a vertex, in one stream.
    mesh->ResizeVertices(kUploadVertices, 0x0B);
    // Written straight into the vertex data with the byte value the reference buffer holds, so
    // both sides send the same contents.
    std::memset(mesh->GetSharedMeshData()->m_VertexData.GetData(), 0x3F, mesh->GetVertexData().GetDataSize());
    auto ours = [&]
    {
        // Marks the data as changed before each upload, so that repeated calls have something to
        // send.
        mesh->SetChannelsDirty(1u, false);
        mesh->UploadMeshData(false);
        // Both sides flush, which submits the queued commands but doesn't wait for the GPU to
        // finish them.
        glFlush();
    };
    {
        // The same bytes straight into a GL buffer of its own.
        std::vector<uint8_t> bytes((size_t)kUploadVertices * 32, 0x3F);
        GLuint id = 0;
        glGenBuffers(1, &id);
        auto reference = [&]
        {
            glBindBuffer(GL_ARRAY_BUFFER, id);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)bytes.size(), bytes.data(), GL_STATIC_DRAW);
            glFlush();
        };
        benchpair::RunPair(state, 1, ours, reference);
        glDeleteBuffers(1, &id);
    }
    // The order matters: the mesh and the cached vertex formats go while the device is still
    // installed, and the device, a local object, is uninstalled before it goes out of scope.
    DestroyObject(mesh);
    GetMeshVertexFormatManager().Clear();
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_MeshUpload100kVerticesAgainstGLBufferData)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

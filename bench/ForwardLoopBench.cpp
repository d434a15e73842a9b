// bench-deps: OrvanCamera OrvanShaderBlob OrvanGfxDeviceGLES OrvanPlatform
// The forward loop on the headless OpenGL ES device: 1,000 small meshes of one
// material drawn into a 64x64 target, CPU time per frame, with and without
// dynamic batching, against the same draws as direct GL calls in the same run
// (one program, the same buffers, one matrix upload and one glDrawElements each).
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshNodeBatcher.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kObjects = 1000;
constexpr int kSize = 64;

struct Scene
{
    std::shared_ptr<pal::GLContext> context;
    GLuint fb = 0, color = 0, depth = 0;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<BuiltShaderSource> sources;
    Shader* shader = nullptr;
    Material* material = nullptr;
    MeshBatchData mesh;
    std::vector<MeshRenderNode> meshNodes;
    RenderNodeQueue queue;
    CullResults results;
    RenderLoopContext loop;
    uint32_t frame = 0;

    bool Init()
    {
        setenv("LP_NUM_THREADS", "0", 0);
        context = pal::GLContext::Create(pal::kGLApiES3);
        if (!context || !pal::GLContext::SetCurrent(context.get()))
            return false;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        static GLuint s_Fb;
        s_Fb = fb;
        GetGfxDeviceGLESHooks().backBuffer = [](uint32_t* f, int* w, int* h) {
            *f = s_Fb;
            *w = kSize;
            *h = kSize;
            return true;
        };
        GetGfxDeviceHooks().selectedRenderingAPI = [] { return 3; };
        // The detection's report would land in the benchmark's table.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x)));
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        InitializeGlobalPassContext();
        std::string error;
        const bool built = BuildShaderFolder(GetBuiltinShaderSourceFolder(), sources, error);
        for (const BuiltShaderSource& s : sources)
            if (s.assetName == "Unlit-Color.shader")
                shader = CreateBuiltShader(s, CreateObjectFromCode<Shader>());
        if (shader)
        {
            shader->AwakeOnLoadingThread();
            shader->AwakeAfterLoad(0);
        }
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
        if (!built || !shader || !shader->IsSupported())
            return false;
        material = Material::CreateMaterial(shader, 0);

        // A small triangle a few pixels wide, so the rasteriser costs little next to the calls.
        static const float vertices[] = {0, 0, 0, 0.06f, 0, 0, 0, 0.09f, 0};
        static const uint16_t indices[] = {0, 2, 1};
        mesh.layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        mesh.stride = 12;
        mesh.vertices = reinterpret_cast<const uint8_t*>(vertices);
        mesh.vertexCount = 3;
        mesh.indices = indices;
        mesh.subMeshes.push_back(MeshSubMesh{0, 3, kPrimitiveTriangles, 0, 3});
        mesh.vertexBuffer = device->CreateVertexBuffer();
        mesh.indexBuffer = device->CreateIndexBuffer();
        device->UpdateBuffer(mesh.vertexBuffer, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
        device->UpdateBuffer(mesh.indexBuffer, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);

        meshNodes.resize(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            meshNodes[i].mesh = &mesh;
            RenderNode node;
            const float x = -0.9f + 1.8f * static_cast<float>(i % 32) / 31.0f;
            const float y = -0.9f + 1.8f * static_cast<float>(i / 32) / 31.0f;
            node.worldMatrix.SetTranslate(Vector3f(x, y, 0));
            node.worldBounds = AABB(Vector3f(x, y, 0), Vector3f(0.05f, 0.05f, 0.05f));
            node.materials.push_back(material->GetInstanceID());
            node.subMeshes.push_back(0);
            node.customData = &meshNodes[i];
            node.draw = &MeshBatchNodeRender;
            node.drawBatch = &MeshBatchNodeBatchRender;
            node.batchFlags = 1;
            node.geometryID = 1;
            queue.AddNode(std::move(node));
        }
        loop.m_Nodes = &queue;
        loop.m_CullResults = &results;
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->BeginFrame();
        return true;
    }

    // As a player frame: the dynamic vertex buffer starts over and the figures count this frame.
    void Frame(bool dynamicBatching)
    {
        device->ResetDynamicVBO(static_cast<uint16_t>(++frame));
        device->ResetFrameStats();
        BuildRenderObjectLists(loop);
        RunForwardRenderLoop(loop, loop.m_OpaqueObjects, true, !dynamicBatching, false, false);
        glFinish();
    }
};

Scene& GetScene()
{
    static Scene s;
    static bool ok = s.Init();
    if (!ok)
    {
        std::fprintf(stderr, "no OpenGL ES device or shader\n");
        std::abort();
    }
    return s;
}

// The forward loop (without dynamic batching, and with it) against the same draws by hand (the
// program the loop bound, the same buffers, one matrix and one draw each), alternately in one
// run, each timed by the process's CPU: the driver rasterises on threads of its own.
void BM_ForwardLoopAgainstDirectGLDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    const bool batching = state.range(0) != 0;
    s.Frame(false);
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint mvp = glGetUniformLocation(static_cast<GLuint>(program), "glstate_matrix_mvp");
    GfxDeviceStats stats{};
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        s.Frame(batching);
        watch.Stop();
        stats = s.device->GetFrameStats();
    };
    auto reference = [&](benchpair::Stopwatch& watch)
    {
        // The reference's GL state is its own: set before, and the device told after.
        s.device->InvalidateState();
        glUseProgram(static_cast<GLuint>(program));
        glBindBuffer(GL_ARRAY_BUFFER, s.device->GetBufferName(s.mesh.vertexBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.device->GetBufferName(s.mesh.indexBuffer));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        watch.Start();
        for (int i = 0; i < kObjects; ++i)
        {
            glUniformMatrix4fv(mvp, 1, GL_FALSE, s.queue.GetNode(static_cast<size_t>(i)).worldMatrix.GetPtr());
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        watch.Stop();
        s.device->InvalidateState();
    };
    benchpair::RunTimedPair(state, 1, ours, reference, benchpair::Timing::ProcessCpu);
    state.counters["draws"] = stats.drawCalls;
    if (batching)
        state.counters["batches"] = stats.dynamicBatches;
}
BENCHMARK(BM_ForwardLoopAgainstDirectGLDraws)->ArgName("batching")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
}

int main(int argc, char** argv)
{
    // As the player's start-up: the memory manager and the classes first.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    InitializeCameraModuleClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

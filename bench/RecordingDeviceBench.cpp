// bench-deps: OrvanGfxDeviceThreaded OrvanCamera OrvanShaderBlob OrvanGfxDeviceGLES OrvanPlatform
// The threaded recording device. First 100,000 calls (state changes, parameter
// uploads, draws) through it to a logging device that keeps no log, main-thread
// time, against the same calls made directly on a logging device in the same
// run; the worker's replay rate in MB/s. Then the forward loop's frame of 1,000
// small meshes over the headless OpenGL ES device, through the threaded device
// against the direct device, main-thread CPU time per frame, each device in a
// child process of its own, both in each round of the same run.
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <sys/wait.h>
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
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/LoggingGfxDevice.h"
#include "Runtime/GfxDevice/MeshNodeBatcher.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"
#include "bench/BenchPair.h"
#include "bench/ChildMeasure.h"
#include "bench/BenchSmoke.h"

namespace
{
constexpr int kCalls = 100000;
constexpr int kObjects = 1000;
constexpr int kSize = 64;

struct OneVector : ShaderPropertyLookup
{
    float v[4] = {1, 0.5f, 0.25f, 1};
    Value FindValue(int, int32_t) const override { return {v, 1, kPropertyFromSheet, 0}; }
    Texture FindTexture(int32_t, int) const override { return {}; }
    Value FindBuffer(int32_t) const override { return {}; }
};

// One quarter of the calls each: a blend state, a world matrix, a program with one vector, a draw.
struct CallMix
{
    GpuProgram program;
    GpuProgramParameters params;
    std::vector<uint8_t> values;
    VertexBuffer* vb = nullptr;
    VertexDeclaration* declaration = nullptr;
    DeviceBlendState* blend[2] = {};
    ChannelAssignments channels;

    void Init(GfxDevice& d)
    {
        program.programKind = 0;
        params.AddVectorParameter("_BenchColor", 0, 0, 0, 4, -1);
        params.Finish();
        OneVector lookup;
        params.PrepareValues(lookup, values);
        vb = d.CreateVertexBuffer();
        const float vertices[9] = {};
        d.UpdateBuffer(vb, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
        ChannelLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        declaration = d.GetVertexDeclaration(layout);
        GfxBlendState a, b;
        b.srcBlend = 5;
        blend[0] = d.CreateBlendState(a);
        blend[1] = d.CreateBlendState(b);
    }
    void Run(GfxDevice& d)
    {
        GpuProgram* programs[kShaderStageCount] = {&program};
        const GpuProgramParameters* paramSets[kShaderStageCount] = {&params};
        const uint8_t* blocks[kShaderStageCount] = {values.data()};
        auto& threadable = static_cast<GfxThreadableDevice&>(d);
        Matrix4x4f world = Matrix4x4f::identity;
        VertexStreamSource stream{vb, 12};
        DrawBuffersRange range;
        range.vertexCount = 3;
        for (int i = 0; i < kCalls / 4; ++i)
        {
            d.SetBlendState(blend[i & 1]);
            world[12] = static_cast<float>(i);
            d.SetWorldMatrix(world);
            threadable.SetShadersThreadable(programs, paramSets, blocks);
            d.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
        }
    }
};

GfxDeviceClient* MakeThreadedClientOver(GfxDevice* real) { return static_cast<GfxDeviceClient*>(CreateRecordingGfxDeviceOver(real, true)); }

// The calls through the threaded recording device (the main thread's time: the worker's
// replay is waited for off the clock) against the same calls made directly on the device
// it records for, alternately in one run.
void BM_CallsThroughThreadedRecordingDeviceAgainstDirect(benchmark::State& state)
{
    auto* real = new LoggingGfxDevice;
    real->recording = false;
    GfxDeviceClient* client = MakeThreadedClientOver(real);
    CallMix mix;
    mix.Init(*client);
    // The bytes one pass writes, measured once in a display list's growable stream.
    client->BeginRecording();
    const uint32_t start = client->GetCurrentStream()->GetDataSize();
    mix.Run(*client);
    const double passBytes = client->GetCurrentStream()->GetDataSize() - start;
    client->EndRecording(nullptr, nullptr);
    client->FinishCommands();
    double replaySeconds = 0;
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        const auto t0 = std::chrono::steady_clock::now();
        watch.Start();
        mix.Run(*client);
        watch.Stop();
        client->FinishCommands(); // the worker's share, outside the main thread's figure
        replaySeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    LoggingGfxDevice direct;
    direct.recording = false;
    CallMix directMix;
    directMix.Init(direct);
    auto reference = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        directMix.Run(direct);
        watch.Stop();
    };
    benchpair::RunTimedPair(state, 1, ours, reference);
    state.counters["replay_MBps"] = passBytes * double(state.iterations()) / replaySeconds / 1e6;
    state.counters["bytes_per_call"] = passBytes / kCalls;
    direct.DeleteBuffer(directMix.vb);
    client->DeleteBuffer(mix.vb);
    delete client;
}
BENCHMARK(BM_CallsThroughThreadedRecordingDeviceAgainstDirect)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the forward frame over OpenGL ES

pal::GLContext* s_Context = nullptr;
GLuint s_Framebuffer = 0;

struct ForwardScene
{
    std::shared_ptr<pal::GLContext> context;
    GLuint color = 0, depth = 0;
    GfxDevice* device = nullptr;
    std::vector<BuiltShaderSource> sources;
    Shader* shader = nullptr;
    Material* material = nullptr;
    MeshBatchData mesh;
    std::vector<MeshRenderNode> meshNodes;
    RenderNodeQueue queue;
    CullResults results;
    RenderLoopContext loop;
    uint32_t frame = 0;

    bool Init(bool threadedDevice)
    {
        threaded = threadedDevice;
        setenv("LP_NUM_THREADS", "0", 0);
        context = pal::GLContext::Create(pal::kGLApiES3);
        if (!context || !pal::GLContext::SetCurrent(context.get()))
            return false;
        s_Context = context.get();
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize, kSize);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
        glGenFramebuffers(1, &s_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        GfxDeviceGLESHooks& gles = GetGfxDeviceGLESHooks();
        gles.backBuffer = [](uint32_t* f, int* w, int* h) {
            *f = s_Framebuffer;
            *w = kSize;
            *h = kSize;
            return true;
        };
        gles.makeMainContextCurrent = [](int) { return pal::GLContext::SetCurrent(s_Context); };
        gles.releaseContext = [] { pal::GLContext::SetCurrent(nullptr); };
        gles.finishCommands = [] { glFinish(); };
        // What a window's buffer swap does to the queued work, without a window.
        gles.present = [] { glFlush(); };
        GetGfxDeviceHooks().selectedRenderingAPI = [] { return 3; };
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        GfxDevice* real = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        if (threaded)
        {
            device = MakeThreadedClientOver(real);
            SetGfxDevice(device);
        }
        else
        {
            device = real;
            SetGfxDevice(device);
            SetRealGfxDevice(device);
        }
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
        return true;
    }

    // A player frame, the same calls on both devices: the direct device's GL work is
    // paid where the driver does it (at its flushes and the present), the threaded one's
    // on the worker, which runs at most one frame behind (the present handshake).
    bool threaded = false;
    void Frame()
    {
        device->BeginFrame();
        device->ResetDynamicVBO(static_cast<uint16_t>(++frame));
        device->ResetFrameStats();
        BuildRenderObjectLists(loop);
        RunForwardRenderLoop(loop, loop.m_OpaqueObjects, true, true, false, false);
        device->EndFrame();
        device->PresentFrame();
    }
};

// A brief run (CI's) times fewer frames in a single round.
const int s_WarmFrames = benchsmoke::SmokeOr(20, 3), s_Frames = benchsmoke::SmokeOr(200, 20);

// The main thread's CPU seconds a frame on one device, measured in a child process of its
// own (the device and the shader classes are process-wide); negative when the scene cannot
// be made.
double ForwardFrameInChild(bool threaded)
{
    return benchchild::InChild([threaded] {
        double perFrame = -1;
        auto* scene = new ForwardScene;   // stays with the process, as the player's device does
        if (scene->Init(threaded))
        {
            perFrame = benchchild::ThreadSecondsPerFrame(s_WarmFrames, s_Frames, [scene] { scene->Frame(); });
            scene->device->FinishCommands();
        }
        return perFrame;
    });
}

// The forward frame through the threaded device against the same frame on the direct
// device: each round one child of each, in alternating order, the same frames timed.
void BM_Pair_ForwardFrameThreadedVsDirectGLES(benchmark::State& state)
{
    double threadedSeconds = 0, directSeconds = 0;
    bool threadedFirst = true;
    for (auto _ : state)
    {
        double threaded = 0, direct = 0;
        if (threadedFirst)
        {
            threaded = ForwardFrameInChild(true);
            direct = ForwardFrameInChild(false);
        }
        else
        {
            direct = ForwardFrameInChild(false);
            threaded = ForwardFrameInChild(true);
        }
        threadedFirst = !threadedFirst;
        if (threaded <= 0 || direct <= 0)
        {
            state.SkipWithError("no OpenGL ES device or shader");
            return;
        }
        threadedSeconds += threaded;
        directSeconds += direct;
        state.SetIterationTime(threaded * s_Frames);
    }
    const double rounds = double(state.iterations());
    state.counters["orvan_ms"] = threadedSeconds * 1e3 / rounds;
    state.counters["ref_ms"] = directSeconds * 1e3 / rounds;
    state.counters["ratio"] = threadedSeconds / directSeconds;
    state.counters["frames"] = s_Frames;
}
BENCHMARK(BM_Pair_ForwardFrameThreadedVsDirectGLES)->Iterations(benchsmoke::SmokeOr(4, 1))->UseManualTime()->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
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

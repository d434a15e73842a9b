// bench-deps: OrvanGfxDeviceThreaded OrvanGfxDeviceMetal OrvanMetal OrvanCamera OrvanShaderBlob OrvanGfxDeviceGLES OrvanPlatform
// A forward-path frame through the Metal back end, behind the threaded recording
// device as the player runs it, over the Metal stand-in's OpenGL ES executor,
// against the same frame on the OpenGL ES back end drawing directly, in the same
// run: main-thread CPU time per frame (CLOCK_THREAD_CPUTIME_ID around the frames),
// the ratio as a counter. The frame is the forward loop over N small meshes of one
// material (Unlit-Color through its "gles3 " or "metal " program): 8, the size of the
// lit sample scene's frame, and 1,000. Each device runs in a child process of its
// own (the device, caps and shader classes are process-wide), forked before either
// makes a thread.
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalGLESExecutor.h"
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
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"
#include "bench/ChildMeasure.h"

namespace
{
constexpr int kSize = 64;
// CI's brief run (a minimum time under 0.1 s) measures a tenth as many frames.
int s_WarmFrames = 30;
int s_Frames = 300;

pal::GLContext* s_Context = nullptr;
GLuint s_Framebuffer = 0;
mtl::Device* s_MetalDevice = nullptr;
mtl::Bundle* s_MetalBundle = nullptr;

struct FrameScene
{
    bool metal = false, validating = false;
    std::shared_ptr<pal::GLContext> context;
    mtl::Ref<mtl::Device> metalDevice;
    mtl::Ref<mtl::Bundle> metalBundle;
    GfxDeviceMetal* realMetal = nullptr;
    GfxDevice* device = nullptr;
    RenderTargetSetup targets;
    std::vector<BuiltShaderSource> sources;
    Shader* shader = nullptr;
    Material* material = nullptr;
    MeshBatchData mesh;
    std::vector<MeshRenderNode> meshNodes;
    RenderNodeQueue queue;
    CullResults results;
    RenderLoopContext loop;
    uint32_t frame = 0;

    bool InitGLES()
    {
        context = pal::GLContext::Create(pal::kGLApiES3);
        if (!context || !pal::GLContext::SetCurrent(context.get()))
            return false;
        s_Context = context.get();
        GLuint color = 0, depth = 0;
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
        device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
        if (!device)
            return false;
        SetGfxDevice(device);
        SetRealGfxDevice(device);
        return true;
    }

    bool InitMetal()
    {
        mtl::Device::Options o;
        if (!validating)
            o.executor = std::make_shared<mtl::GLESExecutor>();
        metalDevice = mtl::Make<mtl::Device>(o);
        metalBundle = mtl::Bundle::Load();
        s_MetalDevice = metalDevice.Get();
        s_MetalBundle = metalBundle.Get();
        GfxDeviceMetalShell& shell = GetGfxDeviceMetalShell();
        shell.bundle = [] { return s_MetalBundle; };
        shell.device = [] { return s_MetalDevice; };
        shell.screenSize = [](int* w, int* h) { *w = *h = kSize; };
        realMetal = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        if (!realMetal)
            return false;
        // As the player runs Metal: behind the recording device, its worker replaying.
        SetGfxThreadingMode(kGfxThreadingModeClientWorkerThread);
        device = CreateRecordingGfxDeviceOver(realMetal, true);
        SetGfxDevice(device);
        targets.color[0] = device->CreateRenderColorSurface(0, kSize, kSize, 1, 1, kTexDim2D, 0, 0);
        targets.depth = device->CreateRenderDepthSurface(0, kSize, kSize, 1, kTexDim2D, 2, 0);
        targets.colorCount = 1;
        return targets.color[0] && targets.depth;
    }

    // device: 0 OpenGL ES, 1 Metal over the OpenGL ES executor, 2 Metal over the validating executor.
    bool Init(int which, int objects)
    {
        metal = which != 0;
        validating = which == 2;
        setenv("LP_NUM_THREADS", "2", 0);
        // The devices' reports would land in the benchmark's table.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const bool made = metal ? InitMetal() : InitGLES();
        if (made)
        {
            InitializeGlobalPassContext();
            std::string error;
            if (BuildShaderFolder(GetBuiltinShaderSourceFolder(), sources, error))
                for (const BuiltShaderSource& s : sources)
                    if (s.assetName == "Unlit-Color.shader")
                        shader = CreateBuiltShader(s, CreateObjectFromCode<Shader>());
            if (shader)
            {
                shader->AwakeOnLoadingThread();
                shader->AwakeAfterLoad(0);
            }
        }
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
        if (!made || !shader || !shader->IsSupported())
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
        meshNodes.resize(size_t(objects));
        for (int i = 0; i < objects; ++i)
        {
            meshNodes[size_t(i)].mesh = &mesh;
            RenderNode node;
            const float x = -0.9f + 1.8f * static_cast<float>(i % 32) / 31.0f;
            const float y = -0.9f + 1.8f * static_cast<float>(i / 32) / 31.0f;
            node.worldMatrix.SetTranslate(Vector3f(x, y, 0));
            node.worldBounds = AABB(Vector3f(x, y, 0), Vector3f(0.05f, 0.05f, 0.05f));
            node.materials.push_back(material->GetInstanceID());
            node.subMeshes.push_back(0);
            node.customData = &meshNodes[size_t(i)];
            node.draw = &MeshBatchNodeRender;
            node.drawBatch = &MeshBatchNodeBatchRender;
            node.batchFlags = 1;
            node.geometryID = 1;
            queue.AddNode(std::move(node));
        }
        loop.m_Nodes = &queue;
        loop.m_CullResults = &results;
        return true;
    }

    // A player frame: the same calls on both devices.
    void Frame()
    {
        device->BeginFrame();
        if (metal)
            device->SetRenderTargets(targets);
        device->Clear(kGfxClearAll, ColorRGBAf(0.2f, 0.4f, 0.6f, 1), 1.0f, 0);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->ResetDynamicVBO(static_cast<uint16_t>(++frame));
        device->ResetFrameStats();
        BuildRenderObjectLists(loop);
        RunForwardRenderLoop(loop, loop.m_OpaqueObjects, true, true, false, false);
        device->EndFrame();
        device->PresentFrame();
        // The stand-in has no drawables here to pace the frames: the main thread waits
        // while the GPU timeline is three frames behind, looking again each millisecond as
        // the layer's nextDrawable does.
        if (realMetal)
            while (realMetal->FrameCounter() > realMetal->LastCompletedFrame() + 3)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// In a child: main-thread CPU seconds per frame, or a negative number when the scene cannot be made.
double MeasureInChild(int device, int objects)
{
    return benchchild::InChild([device, objects] {
        Thread::SetCurrentThreadAsMainThread();
        GetMemoryManager().ThreadInitialize(1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        ExecuteStaticInitializers();
        InitializeCameraModuleClasses();
        double perFrame = -1;
        auto* scene = new FrameScene;   // stays with the process, as the player's device does
        if (scene->Init(device, objects))
        {
            perFrame = benchchild::ThreadSecondsPerFrame(s_WarmFrames, s_Frames, [scene] { scene->Frame(); });
            scene->device->FinishCommands();
        }
        return perFrame;
    });
}

void RunAgainstGLES(benchmark::State& state, int device)
{
    const int objects = int(state.range(0));
    double gles = 0, metal = 0;
    for (auto _ : state)
    {
        gles = MeasureInChild(0, objects);
        metal = MeasureInChild(device, objects);
        if (gles <= 0 || metal <= 0)
        {
            state.SkipWithError("a device, its context or the shader could not be made");
            return;
        }
        state.SetIterationTime(metal);
    }
    // Metal is ours, OpenGL ES the reference: the pair's counters.
    state.counters["orvan_ms"] = metal * 1e3;
    state.counters["ref_ms"] = gles * 1e3;
    state.counters["ratio"] = metal / gles;
}

void BM_ForwardFrameMetalAgainstGLES(benchmark::State& state) { RunAgainstGLES(state, 1); }
BENCHMARK(BM_ForwardFrameMetalAgainstGLES)->Arg(8)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The same Metal frame over the validating executor, which draws nothing: the GPU timeline costs
// almost nothing, so what is left is the main thread's own share.
void BM_ForwardFrameMetalValidatingAgainstGLES(benchmark::State& state) { RunAgainstGLES(state, 2); }
BENCHMARK(BM_ForwardFrameMetalValidatingAgainstGLES)->Arg(8)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && std::atof(argv[i] + 21) < 0.1)
            s_WarmFrames = 3, s_Frames = 30;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

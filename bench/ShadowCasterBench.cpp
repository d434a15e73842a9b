// bench-deps: OrvanCamera OrvanShaderBlob OrvanGfxDeviceGLES OrvanPlatform
// The shadow-caster pass on the headless OpenGL ES device: 1,000 small casters of
// one lit material drawn into a 1024 shadow map with the lit shader's caster pass,
// CPU time per map, against the same casters drawn by direct GL calls into a
// depth-only framebuffer with one program in the same run (the caster program,
// the same buffers, one matrix upload and one glDrawElements each).
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterPass.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshNodeBatcher.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"
#include "bench/BenchPair.h"

namespace
{
// Laid out 32 to a row, this gives 31 full rows and a last one of 8.
constexpr int kCasters = 1000;
constexpr int kMapSize = 1024;

// Holds what both sides draw with. Members are destroyed in reverse order, so the device goes
// before the context it issues its calls to; keep context declared first.
struct CasterBench
{
    std::shared_ptr<pal::GLContext> context;
    GLuint fb = 0, color = 0, depth = 0, depthFb = 0, depthTexture = 0;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<BuiltShaderSource> sources;
    Shader* shader = nullptr;
    Material* material = nullptr;
    MeshBatchData mesh;
    std::vector<MeshRenderNode> meshNodes;
    SharedLightData* light = nullptr;
    ShadowMapJobHeader* header = nullptr;

    // The header was built from the light, so it is released first. Both are still null when Init
    // gave up early.
    ~CasterBench()
    {
        if (header)
            header->Release();
        if (light)
            light->Release();
    }

    // Returns false when there is no context or the lit shader can't be built or isn't supported.
    // Nothing is undone on that path, because GetCasterBench then aborts the process.
    bool Init()
    {
        // Comes before the context because Mesa's llvmpipe reads its thread count from the
        // environment when it starts. The last argument, 0, leaves a value that is already set
        // alone.
        setenv("LP_NUM_THREADS", "0", 0);
        context = pal::GLContext::Create(pal::kGLApiES3);
        if (!context || !pal::GLContext::SetCurrent(context.get()))
            return false;
        // A 64 x 64 offscreen framebuffer stands in for the window's back buffer, as a headless
        // context has none to present.
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 64, 64);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 64, 64);
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        // The hook below captures nothing, so it reaches the framebuffer's name through a static.
        // The size it reports has to match the 64 x 64 storage above.
        static GLuint s_Fb;
        s_Fb = fb;
        GetGfxDeviceGLESHooks().backBuffer = [](uint32_t* f, int* w, int* h) {
            *f = s_Fb;
            *w = 64;
            *h = 64;
            return true;
        };
        GetGfxDeviceHooks().selectedRenderingAPI = [] { return 3; };
        // Flushed first so that text already buffered reaches the real stdout and not /dev/null.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        // Silences what the device and the shader build print, since the benchmark's own report
        // goes to stdout. The saved descriptor is put back before the result is checked, so the
        // failing path has its output again too.
        dup2(null, 1);
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x)));
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        InitializeGlobalPassContext();
        std::string error;
        const bool built = BuildShaderFolder(GetBuiltinShaderSourceFolder(), sources, error);
        // shader stays null when no source has this name, and the check after stdout is restored
        // catches that.
        for (const BuiltShaderSource& s : sources)
            if (s.assetName == "Lit.shader")
                shader = CreateBuiltShader(s, CreateObjectFromCode<Shader>());
        if (shader)
        {
            // The two load steps run in this order, and IsSupported is asked only after both.
            shader->AwakeOnLoadingThread();
            shader->AwakeAfterLoad(0);
        }
        // Flushed again while descriptor 1 still points at /dev/null; otherwise the buffered text
        // would appear after the switch back.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
        if (!built || !shader || !shader->IsSupported())
            return false;
        material = Material::CreateMaterial(shader, 0);

        static const float vertices[] = {0, 0, 0, 0.06f, 0, 0, 0, 0.09f, 0};
        static const float normals[] = {0, 0, -1, 0, 0, -1, 0, 0, -1};
        // Position (12 bytes) then normal (12 bytes) per vertex: vertex 1 has its position at byte
        // 24 and its normal at 36. The channel offsets, mesh.stride and the reference's
        // glVertexAttribPointer must agree with this. The arrays are static because mesh keeps
        // pointers to them after Init returns.
        static uint8_t interleaved[3 * 24];
        for (int v = 0; v < 3; ++v)
        {
            std::memcpy(interleaved + v * 24, vertices + v * 3, 12);
            std::memcpy(interleaved + v * 24 + 12, normals + v * 3, 12);
        }
        static const uint16_t indices[] = {0, 2, 1};
        mesh.layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        mesh.layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        mesh.stride = 24;
        mesh.vertices = interleaved;
        mesh.vertexCount = 3;
        mesh.indices = indices;
        mesh.subMeshes.push_back(MeshSubMesh{0, 3, kPrimitiveTriangles, 0, 3});
        mesh.vertexBuffer = device->CreateVertexBuffer();
        mesh.indexBuffer = device->CreateIndexBuffer();
        device->UpdateBuffer(mesh.vertexBuffer, GfxBuffer::kStatic, 0, sizeof(interleaved), interleaved, 0);
        device->UpdateBuffer(mesh.indexBuffer, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);

        // A directional light straight down on a 32 x 32 grid of casters.
        light = new SharedLightData();
        light->m_Type = kLightDirectional;
        light->m_Shadows.m_Type = 1;
        // Right is +X, up is +Z and forward is -Y. header->lightRight, lightUp and lightForward
        // repeat these axes and must change with them.
        light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        header = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
        ShadowQuality quality;
        ShadowCullCamera camera;
        // Puts the camera at the origin looking along world +Z, with view space facing -Z.
        // Flipping one axis is its own inverse, so the same matrix serves as cameraToWorld.
        camera.worldToCamera.SetScale(Vector3f(1, 1, -1));
        camera.cameraToWorld = camera.worldToCamera;
        camera.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        camera.viewportWidth = camera.viewportHeight = 256;
        camera.farClip = 100.0f;
        quality.shadowDistance = 40.0f;
        PrepareShadowCullData(camera, quality, header->cull);
        header->projection = 0;
        // The reference's depth texture and viewport use the same kMapSize, so both sides cover
        // the same number of texels.
        header->width = header->height = kMapSize;
        header->format = 3;
        header->lightType = kLightDirectional;
        header->lightRight = Vector3f(1, 0, 0);
        header->lightUp = Vector3f(0, 0, 1);
        header->lightForward = Vector3f(0, -1, 0);
        header->splitFractions[1] = 1.0f;
        // Sized in one go before the loop: the nodes keep pointers to these elements in
        // customData, and growing the vector later would leave them dangling.
        meshNodes.resize(kCasters);
        for (int i = 0; i < kCasters; ++i)
        {
            meshNodes[static_cast<size_t>(i)].mesh = &mesh;
            RenderNode node;
            // Caster 0 stands at (-8, 0.5, 1), caster 31 at (8, 0.5, 1) and caster 999, in column
            // 7 of row 31, at about (-4.4, 0.5, 17). They are all in front of the camera and well
            // within the shadow distance of 40.
            const Vector3f p(-8.0f + 16.0f * static_cast<float>(i % 32) / 31.0f, 0.5f, 1.0f + 16.0f * static_cast<float>(i / 32) / 31.0f);
            node.worldMatrix.SetTranslate(p);
            node.worldBounds = AABB(p, Vector3f(0.1f, 0.1f, 0.1f));
            node.materials.push_back(material->GetInstanceID());
            node.subMeshes.push_back(0);
            node.customData = &meshNodes[static_cast<size_t>(i)];
            node.draw = &MeshBatchNodeRender;
            node.drawBatch = &MeshBatchNodeBatchRender;
            node.batchFlags = 1;
            node.geometryID = 1;
            node.rendererFlags = 1u << kNodeShadowCastingShift;
            // Nodes go in by rising i, so i is also the node's index. c.nodeIndex and the
            // reference's GetNode(i) depend on that.
            header->nodes.AddNode(std::move(node));
            ShadowCaster c;
            c.bounds = AABB(p, Vector3f(0.1f, 0.1f, 0.1f));
            c.nodeIndex = i;
            // A half-open range into casterPasses: caster 5 owns entry 5, with its end at 6. This
            // holds because the loop appends exactly one pass per caster.
            c.firstPass = i;
            c.endPass = i + 1;
            header->casters.push_back(c);
            ShadowCasterPass pass;
            pass.shader = shader;
            pass.material = material;
            header->casterPasses.push_back(pass);
            // Both corners are added, so the bounds end up enclosing the whole caster and not just
            // its centre.
            header->visibleCasterBounds.Encapsulate(c.bounds.GetMin());
            header->visibleCasterBounds.Encapsulate(c.bounds.GetMax());
        }
        header->receiverBounds = MinMaxAABB(Vector3f(-10, -0.1f, 0), Vector3f(10, 0, 20));
        // Runs after the light's axes, the casters and the receiver bounds are in the header. The
        // reference takes its view-projection matrix from cascades[0].
        CalculateShadowMatrices(*header);

        glGenTextures(1, &depthTexture);
        glBindTexture(GL_TEXTURE_2D, depthTexture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH_COMPONENT16, kMapSize, kMapSize);
        // This framebuffer has a depth attachment and no colour one, so the direct draws write
        // depth alone.
        glGenFramebuffers(1, &depthFb);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        // The raw GL calls above changed bindings behind the device's back; without this it could
        // skip a bind it believes is still in place.
        device->InvalidateState();
        device->BeginFrame();
        return true;
    }

    void Map()
    {
        // Starting the statistics afresh makes the draw counter stand for one map, however many
        // iterations ran.
        device->ResetFrameStats();
        RenderTexture* map = RenderShadowMap(*header, *GetGlobalPassContext());
        // Waits until the driver has finished, so rasterising falls inside the timing and doesn't
        // spill into the other side's turn.
        glFinish();
        if (map)
            GetTempBufferManager().ReleaseTempBuffer(map);
    }
};

CasterBench& GetCasterBench()
{
    // Both statics are set up once, though the library may call the benchmark several times. A
    // failed Init aborts, so callers don't get a half-built scene.
    static CasterBench s;
    static bool ok = s.Init();
    if (!ok)
    {
        std::fprintf(stderr, "no OpenGL ES device or shader\n");
        std::abort();
    }
    return s;
}

// The device's caster pass against the same casters by hand (the caster program, the same
// buffers, one matrix and one draw each), alternately, each timed by the process's CPU: the
// driver rasterises on threads of its own.
void BM_ShadowCasterPassAgainstDirectGLDepthDraws(benchmark::State& state)
{
    CasterBench& s = GetCasterBench();
    // An untimed first map. Besides warming up, it leaves the caster program bound, and the query
    // below picks that program up for the reference; no other program may be bound in between.
    s.Map();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Both names must be plain uniforms of this program: GL ignores uploads to location -1 without
    // raising an error.
    const GLint world = glGetUniformLocation(static_cast<GLuint>(program), "orvan_ObjectToWorld");
    const GLint vp = glGetUniformLocation(static_cast<GLuint>(program), "orvan_MatrixVP");
    const Matrix4x4f viewProjection = s.header->cascades[0].worldToClip;
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        s.Map();
        watch.Stop();
    };
    auto reference = [&](benchpair::Stopwatch& watch)
    {
        // The reference's GL state is its own: set before, and the device told after.
        s.device->InvalidateState();
        glUseProgram(static_cast<GLuint>(program));
        glBindBuffer(GL_ARRAY_BUFFER, s.device->GetBufferName(s.mesh.vertexBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.device->GetBufferName(s.mesh.indexBuffer));
        // Attribute 0 reads the positions, 24 bytes apart, and the normals are not fed. The null
        // pointer is an offset into the bound vertex buffer, so that bind has to come first.
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        // The setup above stays outside the timing; binding the target, clearing, uploads, draws
        // and the wait are counted.
        watch.Start();
        glBindFramebuffer(GL_FRAMEBUFFER, s.depthFb);
        glViewport(0, 0, kMapSize, kMapSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(vp, 1, GL_FALSE, viewProjection.GetPtr());
        for (int i = 0; i < kCasters; ++i)
        {
            glUniformMatrix4fv(world, 1, GL_FALSE, s.header->nodes.GetNode(static_cast<size_t>(i)).worldMatrix.GetPtr());
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        watch.Stop();
        glBindFramebuffer(GL_FRAMEBUFFER, s.fb);
        s.device->InvalidateState();
    };
    benchpair::RunTimedPair(state, 1, ours, reference, benchpair::Timing::ProcessCpu);
    // The count comes from the last Map. The reference's direct calls bypass the device and add
    // nothing to it.
    state.counters["draws"] = s.device->GetFrameStats().drawCalls;
}
BENCHMARK(BM_ShadowCasterPassAgainstDirectGLDepthDraws)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    // The engine's classes are set up before the benchmark creates its shader and material
    // objects.
    InitializeCameraModuleClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The context and device are made on the benchmark's first call, so a rejected argument or a
    // filter that matches nothing needs no GL at all.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

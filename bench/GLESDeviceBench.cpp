// bench-deps: OrvanGfxDeviceGLES OrvanPlatform
// The OpenGL ES device on the headless driver against the same GL calls issued
// directly in the same run: 10,000 draws of a small indexed mesh with a blend
// change, a colour uniform and an object matrix per draw; and a 1136x640 frame
// read back through the device against a bare glReadPixels.
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "bench/BenchPair.h"

namespace
{
// Two benchmarks share one Scene, which GetScene builds on first use: a GL context, an offscreen
// framebuffer that the device takes as its back buffer, a program and a tiny triangle. The first
// draws that triangle through the device and then by direct GL calls, with even and odd draws
// using different blend states, colours and matrices. The second reads the frame back both ways.
// Since the reference sides change GL state without the device knowing, they call InvalidateState
// before the device is used again.
constexpr int kDraws = 10000;
constexpr int kWidth = 1136, kHeight = 640;

const char kShader[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
)";

// Supplies the shader's one material property, _Color, when the parameter buffers are prepared;
// other lookups get default-constructed results. The value returned points into this object, so it
// must stay alive while the result is read.
struct Values : ShaderPropertyLookup
{
    float color[4] = {1, 0, 0, 1};
    int32_t name = ShaderPropertyName::FromName("_Color");
    Value FindValue(int, int32_t nameID) const override
    {
        Value v;
        if (nameID == name)
        {
            v.data = color;
            v.count = 1;
            v.source = kPropertyFromSheet;
        }
        return v;
    }
    Texture FindTexture(int32_t, int) const override { return Texture(); }
    Value FindBuffer(int32_t) const override { return Value(); }
};

// One context, back buffer, device, program and mesh for the whole run.
struct Scene
{
    // Members are destroyed in reverse order, so the program goes before the device, and both go
    // before the context they were made with.
    std::shared_ptr<pal::GLContext> context;
    GLuint fb = 0, color = 0;
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<GlslGpuProgramGLES> program;
    GpuProgramParameters params;
    ChannelAssignments channels;
    std::vector<uint8_t> buffers[2];
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    VertexDeclaration* declaration = nullptr;
    DeviceBlendState* blends[2] = {};
    Matrix4x4f worlds[2];

    // Returns false if there is no usable context or the program is not supported. The order
    // matters: the context must be current before any GL call, and the hooks are set before the
    // device is created.
    bool Init()
    {
        // The final 0 keeps a value already set in the environment, so a run can choose its own.
        setenv("LP_NUM_THREADS", "0", 0);
        context = pal::GLContext::Create(pal::kGLApiES3);
        if (!context || !pal::GLContext::SetCurrent(context.get()))
            return false;
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        // The hook lambda captures nothing, so the framebuffer name reaches it through a static.
        static GLuint s_Fb;
        s_Fb = fb;
        GetGfxDeviceGLESHooks().backBuffer = [](uint32_t* f, int* w, int* h) {
            *f = s_Fb;
            *w = kWidth;
            *h = kHeight;
            return true;
        };
        GetGfxDeviceHooks().selectedRenderingAPI = [] { return 3; };
        // The detection's report would land in the benchmark's table.
        std::fflush(stdout);
        // Keeps the real stdout under a second descriptor while descriptor 1 points at /dev/null.
        // The flush before this sends out earlier text that would otherwise be lost with the
        // report.
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x)));
        // The program's creation is handed channels and params here; PrepareValues and DrawBuffers
        // use them later, so it has to come first.
        GpuProgramCreationOutput out{&channels, &params, "bench"};
        program = std::make_unique<GlslGpuProgramGLES>(device->State(), kShader, &out);
        // Flushed while descriptor 1 still points at /dev/null; text left in the buffer would
        // otherwise appear once stdout is restored.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
        if (!program->IsSupported())
            return false;
        Values v;
        params.PrepareValues(v, buffers[0]);
        // Turns red (1, 0, 0, 1) into yellow (1, 1, 0, 1), so the two buffers match the
        // reference's colors array.
        v.color[1] = 1;
        params.PrepareValues(v, buffers[1]);
        // A small triangle a few pixels wide, so the rasteriser costs little next to the calls.
        const float vertices[] = {0, 0, 0, 0.004f, 0, 0, 0, 0.006f, 0};
        // With identity view and projection the positions are clip coordinates: 0.004 * 1136 / 2
        // is about 2.3 pixels wide, and 0.006 * 640 / 2 about 1.9 high.
        const uint16_t indices[] = {0, 2, 1};
        vb = device->CreateVertexBuffer();
        ib = device->CreateIndexBuffer();
        device->UpdateBuffer(vb, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
        device->UpdateBuffer(ib, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
        ChannelLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
        GfxBlendState alpha;
        alpha.srcBlend = 5;
        alpha.dstBlend = 10;
        // Even draws use this default state, for which the reference disables blending; odd draws
        // use the second, for which it enables blending and sets the factors.
        blends[0] = device->CreateBlendState(GfxBlendState());
        blends[1] = device->CreateBlendState(alpha);
        worlds[0] = Matrix4x4f::identity;
        worlds[1] = Matrix4x4f::identity;
        // Element 12 is the x translation in GL's column-major order, so odd draws land 0.5 * 1136
        // / 2 = 284 pixels to the left.
        worlds[1].GetPtr()[12] = -0.5f;
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->BeginFrame();
        return true;
    }
};

Scene& GetScene()
{
    // Both statics are initialised once, on the first call, and later calls reuse the scene. A
    // failed Init ends the process, as neither benchmark can run without it.
    static Scene s;
    static bool ok = s.Init();
    if (!ok)
        std::abort();
    return s;
}

// Both sides alternately in one run, each timed by the process's CPU (the driver
// rasterises on threads of its own). The reference's GL state is its own: set before its
// timed part, and the device told afterwards.
void BM_DeviceDrawsAgainstDirectGLDraws(benchmark::State& state)
{
    Scene& s = GetScene();
    GfxDeviceGLES& d = *s.device;
    // Only the first stage has an entry; the rest of the array is null.
    GpuProgram* programs[kShaderStageCount] = {s.program.get()};
    const GpuProgramParameters* params[kShaderStageCount] = {&s.params};
    // The stride is 12 bytes, three floats a vertex, as in the reference's glVertexAttribPointer
    // call.
    VertexStreamSource stream{s.vb, 12};
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        for (int i = 0; i < kDraws; ++i)
        {
            // Consecutive draws always differ in blend state, colour and matrix. As kDraws is
            // even, a pass ends on 1 and the next starts on 0, so the change holds across passes
            // too.
            const int k = i & 1;
            const uint8_t* buffers[kShaderStageCount] = {s.buffers[k].data()};
            d.SetBlendState(s.blends[k]);
            d.SetShadersThreadable(programs, params, buffers);
            d.SetWorldMatrix(s.worlds[k]);
            d.DrawBuffers(s.ib, &stream, 1, &range, 1, s.declaration, s.channels);
        }
        // Waits for the draws to complete inside the timed part, so that their execution is
        // counted and not just their submission; the reference does the same.
        glFinish();
        watch.Stop();
    };
    // The same GL calls, written by hand: what the device reduces each draw to.
    const GLuint program = s.program->Program();
    const GLint mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
    const GLint color = glGetUniformLocation(program, "_Color");
    const float colors[2][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}};
    auto reference = [&](benchpair::Stopwatch& watch)
    {
        s.device->InvalidateState();
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, s.device->GetBufferName(s.vb));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.device->GetBufferName(s.ib));
        glEnableVertexAttribArray(0);
        // The null pointer means offset 0 in the buffer bound to GL_ARRAY_BUFFER, so that binding
        // must come first.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
        watch.Start();
        for (int i = 0; i < kDraws; ++i)
        {
            const int k = i & 1;
            if (k)
            {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            else
                glDisable(GL_BLEND);
            glUniform4fv(color, 1, colors[k]);
            // View and projection are identity, so the world matrix is already the whole product
            // and needs no multiplication here.
            glUniformMatrix4fv(mvp, 1, GL_FALSE, s.worlds[k].GetPtr());
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
        watch.Stop();
        s.device->InvalidateState();
    };
    benchpair::RunTimedPair(state, 1, ours, reference, benchpair::Timing::ProcessCpu);
}
BENCHMARK(BM_DeviceDrawsAgainstDirectGLDraws)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DeviceReadbackAgainstBareReadPixels(benchmark::State& state)
{
    Scene& s = GetScene();
    // Four bytes a pixel, 2,908,160 in all. A row is 4,544 bytes, a multiple of 8, so no GL pack
    // alignment adds padding.
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    auto ours = [&](benchpair::Stopwatch& watch)
    {
        watch.Start();
        s.device->CaptureScreenshot(0, 0, kWidth, kHeight, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        watch.Stop();
    };
    auto reference = [&](benchpair::Stopwatch& watch)
    {
        // Bound before the watch starts, so only the read itself is timed on this side.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fb);
        watch.Start();
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        watch.Stop();
        s.device->InvalidateState();
    };
    benchpair::RunTimedPair(state, 1, ours, reference, benchpair::Timing::ProcessCpu);
}
BENCHMARK(BM_DeviceReadbackAgainstBareReadPixels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
}

BENCHMARK_MAIN();

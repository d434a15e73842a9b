// bench-deps: OrvanCamera OrvanGfxDeviceGLES OrvanPlatform
// 10,000 sprite renderers drawn as one batch through the OpenGL ES device on the
// headless driver, against direct GL calls drawing the same quads from one
// vertex buffer in the same run: the same 24-byte vertices (position, colour,
// texture coordinate) written by a plain loop, uploaded into one buffer and
// drawn with one call. Both sides end with glFinish; the driver rasterises on
// the calling thread, so each side's thread CPU time holds its whole cost.
#include <benchmark/benchmark.h>

#include <GLES3/gl32.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "BenchPair.h"
#include "Platform/GL/GLContext.h"
#include "Runtime/Camera/CameraClasses.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Sprites/SpriteRenderer.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Four vertices for each sprite make 40,000, which 16-bit indices can still address. Above 16,384
// sprites the index buffer built in Init would overflow.
constexpr int kSprites = 10000;
constexpr int kColumns = 100;
constexpr int kWidth = 1136, kHeight = 640;
constexpr float kHalfSize = 0.005f;   // in clip space: about 6 x 3 pixels

// One source holds both stages, chosen by the VERTEX and FRAGMENT defines. The texture coordinate
// is multiplied by 0, so it leaves the colour alone, and a compiler may remove the attribute
// altogether.
const char kShader[] = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
attribute vec4 _glesColor;
attribute vec4 _glesMultiTexCoord0;
uniform mat4 glstate_matrix_mvp;
varying lowp vec4 v_Color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_Color = _glesColor + _glesMultiTexCoord0 * 0.0; }
#endif
#ifdef FRAGMENT
varying lowp vec4 v_Color;
void main() { gl_FragColor = v_Color; }
#endif
)";

// Answers every lookup with an empty value: the shader's one uniform is the matrix, and it has no
// material properties to fill.
struct NoValues : ShaderPropertyLookup
{
    Value FindValue(int, int32_t) const override { return Value(); }
    Texture FindTexture(int32_t, int) const override { return Texture(); }
    Value FindBuffer(int32_t) const override { return Value(); }
};

// The position starts at byte 0, the colour at 12 and the texture coordinate at 16. DirectFrame
// passes these offsets to GL as plain numbers, so a change in the layout has to be made there too.
struct QuadVertex
{
    float x, y, z;
    uint8_t color[4];
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24, "the sprite batch's vertex");

Vector3f SpritePosition(int i)
{
    // Lays the sprites out row by row from the lower left. Sprite 5051 is in column 51 of row 50,
    // at x = -0.95 + 1.9 * 0.51 = 0.019 and y = 0. Neighbours are 0.019 apart and a sprite is 0.01
    // wide, so none overlap.
    return Vector3f(-0.95f + 1.9f * float(i % kColumns) / kColumns, -0.95f + 1.9f * float(i / kColumns) / (kSprites / kColumns), 0.0f);
}

// Everything both sides draw with, built once and reused every frame. Members are destroyed in
// reverse order, so the program goes before the device and the device before the context.
struct Scene
{
    std::shared_ptr<pal::GLContext> context;
    GLuint fb = 0, color = 0;
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<GlslGpuProgramGLES> program;
    GpuProgramParameters params;
    ChannelAssignments channels;
    std::vector<uint8_t> values;
    DeviceRasterState* noCull = nullptr;

    RenderNodeQueue queue;
    // Indices of the nodes in the queue. Both are filled in Init, so making the nodes is not part
    // of the timed frame.
    std::vector<RenderNodeBatchEntry> entries;

    // The direct side: its buffers, and the vertices its loop writes.
    GLuint vbo = 0, ibo = 0;
    GLint mvpLocation = -1, positionAttrib = -1, colorAttrib = -1, uvAttrib = -1;
    std::vector<QuadVertex> quads;
    // Points into the sprite's own render data, so the sprite has to stay alive as long as the
    // scene is used.
    const SharedSpriteRenderData* shared = nullptr;

    bool Init()
    {
        // Mesa's software rasteriser reads this when it starts, so it has to be set before the
        // context is created. With 0 threads it draws on the calling thread. The last argument
        // keeps a value already set in the environment.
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
        // The hook is a lambda without captures and cannot reach the member, so the framebuffer's
        // name is copied to a static.
        static GLuint s_Fb;
        s_Fb = fb;
        // Tells the device to treat this framebuffer as its back buffer. The hook is in place
        // before the device is created.
        GetGfxDeviceGLESHooks().backBuffer = [](uint32_t* f, int* w, int* h) {
            *f = s_Fb;
            *w = kWidth;
            *h = kHeight;
            return true;
        };
        GetGfxDeviceHooks().selectedRenderingAPI = [] { return 3; };
        // The detection's report would land in the benchmark's table.
        std::fflush(stdout);
        // Standard output is pointed at /dev/null while the device and program are created. The
        // flush before it lets earlier text out, and the flush after it sends the report to
        // /dev/null before the real output is restored.
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        device.reset(static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x)));
        // Creating the program fills the scene's channels and parameters through these pointers.
        // EngineFrame hands both on when it draws.
        GpuProgramCreationOutput out{&channels, &params, "bench"};
        program = std::make_unique<GlslGpuProgramGLES>(device->State(), kShader, &out);
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
        if (!program->IsSupported())
            return false;
        // The engine's globals get a plain pointer; the scene keeps ownership of the device.
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
        NoValues none;
        params.PrepareValues(none, values);
        // With both matrices at identity, sprite positions are clip-space coordinates directly,
        // which PixelOf counts on.
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->BeginFrame();
        GfxRasterState raster;
        raster.cullMode = 0;   // sprites draw both faces
        noCull = device->CreateRasterState(raster);

        // One sprite, a small quad, shared by all the renderers.
        Sprite* sprite = CreateObjectFromCode<Sprite>();
        sprite->SetMesh({Vector3f(-kHalfSize, -kHalfSize, 0), Vector3f(kHalfSize, -kHalfSize, 0), Vector3f(kHalfSize, kHalfSize, 0),
                         Vector3f(-kHalfSize, kHalfSize, 0)},
                        {0, 1, 2, 0, 2, 3});
        const char* const components[] = {"Transform", "SpriteRenderer", nullptr};
        std::vector<SpriteRenderer*> renderers;
        for (int i = 0; i < kSprites; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("sprite", components);
            SpriteRenderer* r = go->QueryComponent<SpriteRenderer>();
            r->SetSprite(sprite->GetInstanceID());
            // Even sprites are red and odd ones yellow. DirectFrame writes the same colours as
            // bytes.
            r->SetColor(ColorRGBAf(1, float(i % 2), 0, 1));
            go->GetComponentTransform().SetPosition(SpritePosition(i));
            renderers.push_back(r);
        }
        // The renderers have just been given a sprite, a colour and a place. Pending changes are
        // worked off before the nodes are made from them.
        Renderer::ProcessPendingSceneRefreshes(true);
        for (SpriteRenderer* r : renderers)
        {
            // A negative index means that the renderer gave no node. The batch would then be short
            // of a sprite, so the set-up fails.
            const int index = r->AddAsRenderNode(queue, 0);
            if (index < 0)
                return false;
            entries.push_back({uint32_t(index), 0});
        }

        shared = &sprite->GetRenderData().GetShared();
        // Sized here once, because DirectFrame writes through a bare pointer without checking for
        // room.
        quads.resize(size_t(kSprites) * 4);
        std::vector<uint16_t> indices(size_t(kSprites) * 6);
        // Repeats the sprite's six indices, moved on by four vertices per sprite. With 0, 1, 2, 0,
        // 2, 3, sprite 2 gets 8, 9, 10, 8, 10, 11.
        for (int i = 0; i < kSprites; ++i)
            for (int k = 0; k < 6; ++k)
                indices[size_t(i) * 6 + size_t(k)] = uint16_t(i * 4 + shared->indices[size_t(k)]);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // The indices do not change between frames, so they are uploaded once here, outside the
        // timed part.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        const GLuint name = program->Program();
        mvpLocation = glGetUniformLocation(name, "glstate_matrix_mvp");
        positionAttrib = glGetAttribLocation(name, "_glesVertex");
        colorAttrib = glGetAttribLocation(name, "_glesColor");
        uvAttrib = glGetAttribLocation(name, "_glesMultiTexCoord0");   // -1 when the compiler drops it
        // The GL calls above changed bindings without the device knowing. This makes it forget
        // what it believes is set.
        device->InvalidateState();
        return positionAttrib >= 0 && colorAttrib >= 0;
    }
};

Scene& GetScene()
{
    // Built on the first call and kept for the process. The second static makes Init run once, and
    // a failure ends the program, as nothing could be measured.
    static Scene s;
    static bool ok = s.Init();
    if (!ok)
        std::abort();
    return s;
}

// Sets the raster state and the program, then has the sprite renderer draw all entries as one
// batch. The nodes were made in Init, so collecting them is not measured.
void EngineFrame(Scene& s)
{
    // The arrays have a slot for each shader stage. One GLSL program holds both stages here, so
    // the first slot is filled and the rest stay null.
    GpuProgram* programs[kShaderStageCount] = {s.program.get()};
    const GpuProgramParameters* params[kShaderStageCount] = {&s.params};
    const uint8_t* buffers[kShaderStageCount] = {s.values.data()};
    s.device->SetRasterState(s.noCull);
    s.device->SetShadersThreadable(programs, params, buffers);
    RenderNodeBatch batch;
    batch.entries = s.entries.data();
    batch.count = uint32_t(s.entries.size());
    SpriteRenderer::DrawSpriteBatch(s.queue, batch, s.channels);
    // Waits until the drawing is done, so its cost falls inside the measured time.
    glFinish();
}

// What the batch comes down to, by hand: the quads written at their places, one upload, one draw.
void DirectFrame(Scene& s, const SharedSpriteRenderData& shared)
{
    s.device->InvalidateState();
    glUseProgram(s.program->Program());
    glDisable(GL_CULL_FACE);
    // The same identity transform the device was given in Init.
    glUniformMatrix4fv(s.mvpLocation, 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
    QuadVertex* out = s.quads.data();
    for (int i = 0; i < kSprites; ++i)
    {
        const Vector3f p = SpritePosition(i);
        const uint8_t g = i % 2 ? 255 : 0;
        // Moving a sprite comes down to adding its position, as the sprites are neither turned nor
        // scaled. The loop has to yield four vertices per sprite, which is the room the vector has
        // and what the indices expect.
        for (const SpriteVertex& v : shared.vertices)
            *out++ = QuadVertex{v.pos.x + p.x, v.pos.y + p.y, v.pos.z + p.z, {255, g, 0, 255}, v.uv.x, v.uv.y};
    }
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    // Replaces the whole store every frame, 40,000 * 24 = 960,000 bytes, so the driver may hand
    // out new memory instead of waiting for the old.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(s.quads.size() * sizeof(QuadVertex)), s.quads.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    const GLint position = s.positionAttrib, color = s.colorAttrib, uv = s.uvAttrib;
    glEnableVertexAttribArray(GLuint(position));
    glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(GLuint(color));
    // Normalized, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLuint(color), 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    // The location is -1 when the compiler removed the attribute, and -1 must not reach GL as an
    // unsigned index.
    if (uv >= 0)
    {
        glEnableVertexAttribArray(GLuint(uv));
        glVertexAttribPointer(GLuint(uv), 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    }
    // With an element buffer bound, the null pointer is an offset of 0 into it.
    glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
    glFinish();
    // The device has to forget its cached state after these direct calls, or the next EngineFrame
    // could leave out changes it still needs.
    s.device->InvalidateState();
}

// The colour at the centre of sprite i.
uint32_t PixelOf(Scene& s, int i)
{
    const Vector3f p = SpritePosition(i);
    // From clip space, -1 to 1, to pixels. Sprite 0 at (-0.95, -0.95) gives x = 0.025 * 1136 = 28
    // and y = 16. Both clip space and glReadPixels count upwards from the bottom, so y is not
    // flipped.
    const int x = int((p.x * 0.5f + 0.5f) * kWidth), y = int((p.y * 0.5f + 0.5f) * kHeight);
    uint32_t pixel = 0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fb);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    s.device->InvalidateState();
    return pixel;
}

void Clear(Scene& s)
{
    glBindFramebuffer(GL_FRAMEBUFFER, s.fb);
    // Clears to zero in all four channels, which matches neither expected colour, so a sprite that
    // was not drawn is noticed.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    s.device->InvalidateState();
}

// Draws once with each side and checks two pixels before timing anything, so that two sides
// drawing different pictures are not compared.
void BM_Pair_TenThousandSpritesInOneBatchVsDirectGL(benchmark::State& state)
{
    Scene& s = GetScene();
    const SharedSpriteRenderData& shared = *s.shared;
    // Both sides put the same sprites on the same pixels: red, and yellow for odd ones.
    for (int side = 0; side < 2; ++side)
    {
        // Cleared for each side, or the second could pass on the pixels the first one left.
        Clear(s);
        side == 0 ? EngineFrame(s) : DirectFrame(s, shared);
        const uint32_t red = 0xff0000ffu, yellow = 0xff00ffffu;   // RGBA bytes read as one little-endian word
        // Sprite 0 checks the start of the batch and an even colour. Sprite 5051 checks an odd one
        // well into the buffers, from vertex 20,204 on.
        if (PixelOf(s, 0) != red || PixelOf(s, 5051) != yellow)
        {
            state.SkipWithError(side == 0 ? "the batch did not draw the sprites" : "the direct draw did not draw the sprites");
            return;
        }
    }
    benchpair::RunPair(state, 1, [&] { EngineFrame(s); }, [&] { DirectFrame(s, shared); });
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_Pair_TenThousandSpritesInOneBatchVsDirectGL)->Unit(benchmark::kMillisecond);
} // namespace

// Written out instead of using the library's macro, because the engine's thread, memory and
// classes have to be ready before a benchmark runs.
int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // Blocks below 32 MiB come from the heap instead of a fresh mapping, and up to 256 MiB of free
    // memory at its top is kept. Otherwise buffers of about a megabyte could be mapped and
    // returned every frame, and page faults would blur the timing.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // Static initializers run before the camera module's classes are set up, and both before the
    // library starts a benchmark.
    ExecuteStaticInitializers();
    InitializeCameraModuleClasses();
    benchmark::Initialize(&argc, argv);
    // An unknown argument ends the program with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

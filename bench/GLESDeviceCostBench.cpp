// bench-deps: OrvanGfxDeviceGLES
// The OpenGL ES device's own CPU per draw: the device runs over a stub driver
// whose every GL entry is an empty function (the queries answer what the device
// needs to start), issuing draws of a small indexed mesh with a blend change, a
// colour uniform and an object matrix per draw; the reference issues the same GL
// calls directly to the same stub functions. Before timing, both sides run once
// over recording stubs and their call sequences must be equal.
#include "BenchPair.h"

#include <GLES3/gl32.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

namespace
{
constexpr int kDraws = 1000;   // draws per round and side

// One source holds both stages, picked by the VERTEX and FRAGMENT defines. The stub driver never
// parses it, so the uniform names here have to be repeated by hand in StubGetActiveUniform and
// StubGetUniformLocation; rename a uniform in one place and the others must follow.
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

// ---------------------------------------------------------------- the stub driver

// Every entry without an answer: does nothing, returns 0 (GL_NO_ERROR for glGetError).
// Called through pointers of every GL signature; the arguments are left unread.
uintptr_t GL_APIENTRY Empty() { return 0; }

// Handed to the device by StubGetUniformLocation and used directly by DirectDraw, so both sides
// address the same two uniforms.
constexpr GLint kMvpLocation = 0, kColorLocation = 1;
// Starts at 1 because GL reserves name 0 for "no object". One counter serves programs, shaders,
// buffers, textures and the rest, so no two stub objects share a name.
GLuint s_NextName = 1;

const GLubyte* GL_APIENTRY StubGetString(GLenum name)
{
    // The version text has to agree with the major 3 and minor 2 that StubGetIntegerv answers,
    // since a caller may read either.
    const char* s = name == GL_VERSION ? "OpenGL ES 3.2 Stub" : name == GL_EXTENSIONS ? "" : "Stub";
    return reinterpret_cast<const GLubyte*>(s);
}
// The extension count falls into StubGetIntegerv's default of 0, so there is no valid index to ask
// for here.
const GLubyte* GL_APIENTRY StubGetStringi(GLenum, GLuint) { return nullptr; }
void GL_APIENTRY StubGetIntegerv(GLenum pname, GLint* v)
{
    switch (pname)
    {
        case GL_MAJOR_VERSION: *v = 3; break;
        case GL_MINOR_VERSION: *v = 2; break;
        case GL_MAX_TEXTURE_SIZE:
        case GL_MAX_CUBE_MAP_TEXTURE_SIZE:
        case GL_MAX_RENDERBUFFER_SIZE: *v = 8192; break;
        case GL_MAX_ARRAY_TEXTURE_LAYERS: *v = 256; break;
        case GL_MAX_SAMPLES: *v = 4; break;
        case GL_MAX_VERTEX_ATTRIBS: *v = 16; break;
        case GL_MAX_COLOR_ATTACHMENTS: *v = 8; break;
        case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: *v = 32; break;
        case GL_MAX_VERTEX_UNIFORM_VECTORS: *v = 256; break;
        case GL_MAX_VERTEX_UNIFORM_COMPONENTS: *v = 1024; break;
        case GL_MAX_UNIFORM_BLOCK_SIZE: *v = 16384; break;
        case GL_MAX_TRANSFORM_FEEDBACK_SEPARATE_ATTRIBS: *v = 4; break;
        default: *v = 0;   // counts, bindings and the rest
    }
}
// Any query but the compile status gives 0, so the info log length reads as "no log".
void GL_APIENTRY StubGetShaderiv(GLuint, GLenum pname, GLint* v) { *v = pname == GL_COMPILE_STATUS ? GL_TRUE : 0; }
// The uniform count of 2 must match the uniforms StubGetActiveUniform describes. Everything else,
// active attributes included, is reported as 0.
void GL_APIENTRY StubGetProgramiv(GLuint, GLenum pname, GLint* v)
{
    *v = pname == GL_LINK_STATUS ? GL_TRUE : pname == GL_ACTIVE_UNIFORMS ? 2 : 0;
}
// The program's two uniforms, as the benchmark's shader declares them.
void GL_APIENTRY StubGetActiveUniform(GLuint, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type, GLchar* name)
{
    const char* n = index == 0 ? "glstate_matrix_mvp" : "_Color";
    *type = index == 0 ? GL_FLOAT_MAT4 : GL_FLOAT_VEC4;
    *size = 1;
    // Cuts the name to bufSize and terminates it; the length reported below is measured on the cut
    // text, without the terminator, as GL defines it.
    std::snprintf(name, static_cast<size_t>(bufSize), "%s", n);
    // GL allows a null length when the caller does not want it.
    if (length)
        *length = static_cast<GLsizei>(std::strlen(name));
}
// Unknown names give -1, GL's answer for a uniform that is not active.
GLint GL_APIENTRY StubGetUniformLocation(GLuint, const GLchar* name)
{
    return std::strcmp(name, "glstate_matrix_mvp") == 0 ? kMvpLocation : std::strcmp(name, "_Color") == 0 ? kColorLocation : -1;
}
// The shader has a single attribute, so location 0 answers for it.
GLint GL_APIENTRY StubGetAttribLocation(GLuint, const GLchar*) { return 0; }
GLuint GL_APIENTRY StubCreate() { return s_NextName++; }
GLuint GL_APIENTRY StubCreateShader(GLenum) { return s_NextName++; }
void GL_APIENTRY StubGen(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; ++i)
        names[i] = s_NextName++;
}
GLenum GL_APIENTRY StubCheckFramebufferStatus(GLenum) { return GL_FRAMEBUFFER_COMPLETE; }
// The values of a 32-bit float: range is the base-2 logarithm of the smallest and largest
// magnitude, precision the number of mantissa bits. Every precision qualifier gets the same
// answer.
void GL_APIENTRY StubGetShaderPrecisionFormat(GLenum, GLenum, GLint* range, GLint* precision)
{
    range[0] = range[1] = 127;
    *precision = 23;
}
void GL_APIENTRY StubGetFramebufferAttachmentParameteriv(GLenum, GLenum, GLenum, GLint* v) { *v = 8; }
// Non-null, because glFenceSync returns 0 to signal failure. The pointer is only a token and must
// not be dereferenced.
GLsync GL_APIENTRY StubFenceSync(GLenum, GLbitfield) { return reinterpret_cast<GLsync>(uintptr_t(1)); }
// Every fence counts as already passed, so a wait ends at its first call and adds no waiting time
// to the measurement.
GLenum GL_APIENTRY StubClientWaitSync(GLsync, GLbitfield, GLuint64) { return GL_ALREADY_SIGNALED; }
// One block serves every mapping and only grows. Mapping 64 bytes and then 256 resizes it and may
// move it, so a pointer from an earlier mapping holds only until a larger one is asked for.
// Contents are left over from the previous mapping.
void* GL_APIENTRY StubMapBufferRange(GLenum, GLintptr, GLsizeiptr length, GLbitfield)
{
    static std::vector<unsigned char> memory;
    if (memory.size() < static_cast<size_t>(length))
        memory.resize(static_cast<size_t>(length));
    return memory.data();
}
GLboolean GL_APIENTRY StubUnmapBuffer(GLenum) { return GL_TRUE; }

// Resolves a GL entry by name. A name outside the table gets Empty, so no lookup returns null.
// RecordSequences relies on that one shared address to tell entries that merely do nothing from
// those that answer.
void* StubLookup(const char* name)
{
    static const std::pair<const char*, void*> kAnswers[] = {
        {"glGetString", reinterpret_cast<void*>(&StubGetString)},
        {"glGetStringi", reinterpret_cast<void*>(&StubGetStringi)},
        {"glGetIntegerv", reinterpret_cast<void*>(&StubGetIntegerv)},
        {"glGetShaderiv", reinterpret_cast<void*>(&StubGetShaderiv)},
        {"glGetProgramiv", reinterpret_cast<void*>(&StubGetProgramiv)},
        {"glGetActiveUniform", reinterpret_cast<void*>(&StubGetActiveUniform)},
        {"glGetUniformLocation", reinterpret_cast<void*>(&StubGetUniformLocation)},
        {"glGetAttribLocation", reinterpret_cast<void*>(&StubGetAttribLocation)},
        {"glCreateProgram", reinterpret_cast<void*>(&StubCreate)},
        {"glCreateShader", reinterpret_cast<void*>(&StubCreateShader)},
        {"glGenBuffers", reinterpret_cast<void*>(&StubGen)},
        {"glGenTextures", reinterpret_cast<void*>(&StubGen)},
        {"glGenFramebuffers", reinterpret_cast<void*>(&StubGen)},
        {"glGenRenderbuffers", reinterpret_cast<void*>(&StubGen)},
        {"glGenVertexArrays", reinterpret_cast<void*>(&StubGen)},
        {"glGenQueries", reinterpret_cast<void*>(&StubGen)},
        {"glGenSamplers", reinterpret_cast<void*>(&StubGen)},
        {"glGenTransformFeedbacks", reinterpret_cast<void*>(&StubGen)},
        {"glCheckFramebufferStatus", reinterpret_cast<void*>(&StubCheckFramebufferStatus)},
        {"glGetShaderPrecisionFormat", reinterpret_cast<void*>(&StubGetShaderPrecisionFormat)},
        {"glGetFramebufferAttachmentParameteriv", reinterpret_cast<void*>(&StubGetFramebufferAttachmentParameteriv)},
        {"glFenceSync", reinterpret_cast<void*>(&StubFenceSync)},
        {"glClientWaitSync", reinterpret_cast<void*>(&StubClientWaitSync)},
        {"glMapBufferRange", reinterpret_cast<void*>(&StubMapBufferRange)},
        {"glUnmapBuffer", reinterpret_cast<void*>(&StubUnmapBuffer)},
    };
    for (const auto& a : kAnswers)
        if (std::strcmp(a.first, name) == 0)
            return a.second;
    return reinterpret_cast<void*>(&Empty);
}

// ---------------------------------------------------------------- recording stubs

// Stand in for the empty entries while the two sides' sequences are compared: each
// notes which entry it is.
std::vector<int> s_Calls;
// A GL function is not told through which pointer it was called, so each entry needs a function of
// its own with its number compiled in as E.
template <int E>
uintptr_t GL_APIENTRY Record()
{
    s_Calls.push_back(E);
    return 0;
}
// Expands 0, 1, 2 and so on into one Record instance each, so element e of the array is the
// recorder that notes e.
template <int... E>
constexpr std::array<void*, sizeof...(E)> MakeRecorders(std::integer_sequence<int, E...>)
{
    return {reinterpret_cast<void*>(&Record<E>)...};
}
const std::array<void*, kGLEntryCount> kRecorders = MakeRecorders(std::make_integer_sequence<int, kGLEntryCount>());

// The entry list is included with GL_ENTRY turning each name into a string. The array is indexed
// by GLEntry, so the list's order must be the enum's order; Init resolves the reference's
// functions through these names.
const char* const kEntryNames[kGLEntryCount] = {
#define GL_ENTRY(name) #name,
#include "Runtime/GfxDevice/opengles/GLEntryPoints.inc"
#undef GL_ENTRY
};

// ---------------------------------------------------------------- the scene

struct Values : ShaderPropertyLookup
{
    float color[4] = {1, 0, 0, 1};
    // The id is looked up once here, so FindValue compares integers rather than strings.
    int32_t name = ShaderPropertyName::FromName("_Color");
    // Returns a pointer to this object's own color, not a copy: the object must outlive the use of
    // the result, and a later change to color shows through it. Other ids get a default Value.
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

// The reference's entries: the stub functions the device resolved too.
struct DirectGL
{
    // GL_APIENTRY carries the platform's calling convention and must stay on each pointer, as the
    // calls go to functions declared with it.
    void(GL_APIENTRY* enable)(GLenum);
    void(GL_APIENTRY* disable)(GLenum);
    void(GL_APIENTRY* blendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);
    void(GL_APIENTRY* blendEquationSeparate)(GLenum, GLenum);
    void(GL_APIENTRY* uniform4fv)(GLint, GLsizei, const GLfloat*);
    void(GL_APIENTRY* uniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*);
    void(GL_APIENTRY* drawElements)(GLenum, GLsizei, GLenum, const void*);

    // Takes any callable that turns a GLEntry into an address. Init passes the stub lookup,
    // RecordSequences the recorders, so the same draw code can run over either.
    template <class Resolve>
    void Load(Resolve resolve)
    {
        enable = reinterpret_cast<decltype(enable)>(resolve(kGL_glEnable));
        disable = reinterpret_cast<decltype(disable)>(resolve(kGL_glDisable));
        blendFuncSeparate = reinterpret_cast<decltype(blendFuncSeparate)>(resolve(kGL_glBlendFuncSeparate));
        blendEquationSeparate = reinterpret_cast<decltype(blendEquationSeparate)>(resolve(kGL_glBlendEquationSeparate));
        uniform4fv = reinterpret_cast<decltype(uniform4fv)>(resolve(kGL_glUniform4fv));
        uniformMatrix4fv = reinterpret_cast<decltype(uniformMatrix4fv)>(resolve(kGL_glUniformMatrix4fv));
        drawElements = reinterpret_cast<decltype(drawElements)>(resolve(kGL_glDrawElements));
    }
};

struct Scene
{
    // Declared before program, which is built on this device's state: members are destroyed in
    // reverse order, so the program goes first.
    std::unique_ptr<GfxDeviceGLES> device;
    std::unique_ptr<GlslGpuProgramGLES> program;
    // Filled by the program's creation through the output structure in Init, as are the channels
    // below. The draw inputs keep the address of params, so a Scene must not be copied or moved
    // once Init has run.
    GpuProgramParameters params;
    ChannelAssignments channels;
    std::vector<uint8_t> buffers[2];
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    VertexDeclaration* declaration = nullptr;
    DeviceBlendState* blends[2] = {};
    Matrix4x4f worlds[2];
    // Must equal the colours Init packs into buffers: red for 0, and yellow for 1 after the green
    // component is raised to 1.
    float colors[2][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}};
    DirectGL direct;

    bool Init()
    {
        static const int kWidth = 1136, kHeight = 640;
        // Both hooks are in place before the device is constructed and started. Framebuffer 0 is
        // GL's default framebuffer.
        GetGfxDeviceGLESHooks().backBuffer = [](uint32_t* f, int* w, int* h) {
            *f = 0;
            *w = kWidth;
            *h = kHeight;
            return true;
        };
        GetGfxDeviceHooks().selectedRenderingAPI = [] { return 3; };
        // The detection's report would land in the benchmark's table.
        std::fflush(stdout);
        // Keeps the real standard output on a second descriptor so it can be put back after
        // descriptor 1 has been pointed at /dev/null.
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        device = std::make_unique<GfxDeviceGLES>();
        // Has to come before Init, which needs the stub entries to start the device.
        device->GL().SetSymbolLookup(&StubLookup);
        const bool started = device->Init(4);
        GpuProgramCreationOutput out{&channels, &params, "bench"};
        if (started)
            program = std::make_unique<GlslGpuProgramGLES>(device->State(), kShader, &out);
        // Flushes while descriptor 1 still leads to /dev/null; text left in the buffer would
        // otherwise come out after the real output is restored.
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        close(null);
        // The order matters: program is null when the device did not start.
        if (!started || !program->IsSupported())
            return false;
        Values v;
        params.PrepareValues(v, buffers[0]);
        // Only the green component changes between the two calls, so buffers[0] carries red and
        // buffers[1] yellow.
        v.color[1] = 1;
        params.PrepareValues(v, buffers[1]);
        const float vertices[] = {0, 0, 0, 0.004f, 0, 0, 0, 0.006f, 0};
        const uint16_t indices[] = {0, 2, 1};
        vb = device->CreateVertexBuffer();
        ib = device->CreateIndexBuffer();
        device->UpdateBuffer(vb, GfxBuffer::kStatic, 0, sizeof(vertices), vertices, 0);
        device->UpdateBuffer(ib, GfxBuffer::kStatic, 0, sizeof(indices), indices, 0);
        ChannelLayout layout;
        // Stream 0, offset 0, three floats: 12 bytes per vertex, the stride PrepareDrawInputs
        // gives the stream.
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        declaration = device->GetVertexDeclaration(layout);
        GfxBlendState alpha;
        alpha.srcBlend = 5;
        alpha.dstBlend = 10;
        // Index 0 is the default state and index 1 the blended one; DirectDraw's branch on k
        // follows the same order.
        blends[0] = device->CreateBlendState(GfxBlendState());
        blends[1] = device->CreateBlendState(alpha);
        worlds[0] = Matrix4x4f::identity;
        worlds[1] = Matrix4x4f::identity;
        // Element 12 opens the fourth column of a column-major matrix, so this moves the second
        // object by -0.5 in x and makes the two matrices differ.
        worlds[1].GetPtr()[12] = -0.5f;
        // View and projection are the identity: each draw's MVP is its world matrix.
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetProjectionMatrix(Matrix4x4f::identity);
        device->BeginFrame();
        direct.Load([](GLEntry e) { return StubLookup(kEntryNames[e]); });
        // Comes last because it stores the buffer handles and the addresses of the packed values
        // made above.
        PrepareDrawInputs();
        return true;
    }

    // What a caller hands the device per draw, built once.
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* programParams[kShaderStageCount] = {};
    const uint8_t* values[2][kShaderStageCount] = {};
    VertexStreamSource stream{};
    DrawBuffersRange range;

    void PrepareDrawInputs()
    {
        programs[kShaderStageVertex] = program.get();
        programParams[kShaderStageVertex] = &params;
        // Raw pointers into the vectors: resizing either one after this would leave the draws
        // reading freed memory.
        values[0][kShaderStageVertex] = buffers[0].data();
        values[1][kShaderStageVertex] = buffers[1].data();
        stream = VertexStreamSource{vb, 12};
        range.indexCount = 3;
        range.vertexCount = 3;
    }

    // k is 0 or 1 and picks blend state, packed values and matrix together. Callers alternate it
    // so that each draw changes all three and no state is set twice in a row.
    void DeviceDraw(int k)
    {
        GfxDeviceGLES& d = *device;
        d.SetBlendState(blends[k]);
        d.SetShadersThreadable(programs, programParams, values[k]);
        d.SetWorldMatrix(worlds[k]);
        d.DrawBuffers(ib, &stream, 1, &range, 1, declaration, channels);
    }

    // What the device reduces a draw to once its program, buffers and attributes are bound.
    void DirectDraw(int k)
    {
        // An unblended draw takes four calls in all and a blended one six, so a pair costs ten and
        // a round of 1,000 alternating draws 5,000.
        if (k)
        {
            direct.enable(GL_BLEND);
            direct.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            direct.blendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        }
        else
            direct.disable(GL_BLEND);
        // Colour goes before matrix because RecordSequences compares the calls in order.
        direct.uniform4fv(kColorLocation, 1, colors[k]);
        direct.uniformMatrix4fv(kMvpLocation, 1, GL_FALSE, worlds[k].GetPtr());
        // With an index buffer bound the last argument is a byte offset, so null means the first
        // index.
        direct.drawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    }

    // Both sides over recording stubs, from the device's steady state: their call sequences.
    std::pair<std::vector<int>, std::vector<int>> RecordSequences()
    {
        // Only the identity of the calls is compared, not their arguments, so locations, colours
        // and matrices have to be kept equal by hand.
        GLInterfaceGLES& gl = device->GL();
        void* saved[kGLEntryCount];
        for (int e = 0; e < kGLEntryCount; ++e)
        {
            saved[e] = gl.Entry(GLEntry(e));
            // Entries that answer stay as they are, since the device needs their results; calls to
            // them do not appear in the sequence.
            if (saved[e] == reinterpret_cast<void*>(&Empty))
                gl.SetEntry(GLEntry(e), kRecorders[e]);
        }
        const DirectGL kept = direct;
        direct.Load([](GLEntry e) { return kRecorders[e]; });
        // Four unrecorded draws get first-time binding out of the way. They end on k = 1, so the
        // first recorded draw, k = 0, is again a change of state.
        for (int i = 0; i < 4; ++i)
            DeviceDraw(i & 1);
        s_Calls.clear();
        for (int i = 0; i < 4; ++i)
            DeviceDraw(i & 1);
        std::vector<int> ours = std::move(s_Calls);
        // A moved-from vector has unspecified contents, so it is emptied before the reference
        // records into it.
        s_Calls.clear();
        for (int i = 0; i < 4; ++i)
            DirectDraw(i & 1);
        std::vector<int> reference = std::move(s_Calls);
        // Both sides must be back on the plain stubs before timing, or each call would also pay
        // for a push_back.
        direct = kept;
        for (int e = 0; e < kGLEntryCount; ++e)
            gl.SetEntry(GLEntry(e), saved[e]);
        return {ours, reference};
    }
};

std::string Names(const std::vector<int>& calls)
{
    std::string s;
    for (int e : calls)
        s += std::string(s.empty() ? "" : " ") + kEntryNames[e];
    return s;
}

Scene& GetScene()
{
    static Scene s;
    // The static initialiser runs the start-up and the comparison once per process, however often
    // the benchmark function is called.
    static bool ok = [] {
        if (!s.Init())
        {
            std::fprintf(stderr, "the device did not start on the stub driver\n");
            return false;
        }
        auto [ours, reference] = s.RecordSequences();
        if (ours != reference)
        {
            std::fprintf(stderr, "the two sides issue different GL calls\n  device:    %s\n  reference: %s\n", Names(ours).c_str(),
                         Names(reference).c_str());
            return false;
        }
        return true;
    }();
    if (!ok)
        std::abort();
    return s;
}

void BM_DeviceOwnCostPerDraw(benchmark::State& state)
{
    Scene& s = GetScene();
    // Shared by both sides and flipped after each draw. kDraws is even, so a full round leaves k
    // as it found it.
    int k = 0;
    benchpair::RunPair(
        state, kDraws,
        [&] {
            s.DeviceDraw(k);
            k ^= 1;
        },
        [&] {
            s.DirectDraw(k);
            k ^= 1;
        });
    state.counters["draws"] = double(kDraws);
}
BENCHMARK(BM_DeviceOwnCostPerDraw);
}

BENCHMARK_MAIN();

/*
 * Replays a recorded Metal command buffer on an OpenGL ES 3 context and brings the colour results
 * back into the textures' CPU bytes. GLESExecutor::Execute makes the context on its first call,
 * then hands the commands in order to a Run that lives for that one buffer. State-setting commands
 * are merely noted; BeginPass builds a framebuffer, Draw turns what was noted into GL calls, and
 * EndPass reads the pixels back. Programs, depth storage and multisample storage sit in State and
 * outlast a Run, while uploaded buffers and sampled copies go with it. All GL calls rely on the
 * context being current on the calling thread, and TimelineEnding has to release the GL objects
 * while it still is.
 */
#include "Platform/Metal/MetalGLESExecutor.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GL/GLContext.h"
#include "Platform/Metal/MetalInternal.h"

namespace mtl
{
namespace
{
    // Argument slots per stage that a draw binds. Fragment textures take units 0 to 15 and vertex
    // textures 16 to 31, which fits the 32 combined units ES 3.0 guarantees. The shadow mask packs
    // both stages into one 32-bit word on the same count, so a larger value would need a wider
    // mask too.
    constexpr int kDrawnArguments = 16;
    // Both stages share one set of uniform binding points in GL, so fragment blocks start after
    // the 16 vertex ones. With a limit of 24 points, fragment buffers 0 to 7 land on 16 to 23 and
    // higher ones are skipped by the checks against maxBlockBindings.
    constexpr GLuint kFragmentBlockBase = 16;

    bool IsColor32(PixelFormat f)
    {
        // These four share one GL layout, RGBA8 with four bytes a texel, which the upload,
        // SwapRedBlue and the byte readback in EndPass count on.
        return f == PixelFormat::RGBA8Unorm || f == PixelFormat::RGBA8Unorm_sRGB || f == PixelFormat::BGRA8Unorm || f == PixelFormat::BGRA8Unorm_sRGB;
    }
    bool IsBGRA(PixelFormat f) { return f == PixelFormat::BGRA8Unorm || f == PixelFormat::BGRA8Unorm_sRGB; }
    bool IsFloat4(PixelFormat f) { return f == PixelFormat::RGBA16Float || f == PixelFormat::RGBA32Float; }
    // The colour formats a pass draws into here.
    bool IsDrawnColor(PixelFormat f) { return IsColor32(f) || IsFloat4(f); }

    // A level's bytes as GL takes them for a drawn colour format (BGRA turned into RGBA first).
    void ColorImage(GLenum image, GLint level, GLsizei w, GLsizei h, PixelFormat f, const void* bytes)
    {
        // Null bytes allocate the level without filling it, which suits a target that is about to
        // be cleared or drawn over. The last branch takes whatever is not a float format, so
        // callers check IsDrawnColor first. The internal formats must stay equal to those in
        // MultisampledFor, because GL refuses a multisample resolve between different formats.
        if (f == PixelFormat::RGBA16Float)
            glTexImage2D(image, level, GL_RGBA16F, w, h, 0, GL_RGBA, GL_HALF_FLOAT, bytes);
        else if (f == PixelFormat::RGBA32Float)
            glTexImage2D(image, level, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, bytes);
        else
            glTexImage2D(image, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    }

    // Round to nearest; values past the half range become infinity, tiny ones zero.
    uint16_t HalfOf(float f)
    {
        // Works on the bits, fetched with memcpy to respect aliasing rules. For 1.0f the bits are
        // 0x3F800000: the exponent field 127 becomes 15, the mantissa is 0, and the result is
        // 0x3C00.
        uint32_t x;
        std::memcpy(&x, &f, 4);
        const uint32_t sign = (x >> 16) & 0x8000u;
        const int32_t exponent = int32_t((x >> 23) & 0xFF) - 127 + 15;
        uint32_t mantissa = x & 0x7FFFFFu;
        // An all-ones exponent is infinity or NaN. A NaN gets mantissa bit 0x200 so that it does
        // not turn into infinity when its low bits are dropped.
        if (((x >> 23) & 0xFF) == 0xFF)
            return uint16_t(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
        // Anything below 2^-14 becomes a zero that keeps its sign; half denormals are not
        // produced. 2^-15, for instance, has exponent field 112, which rebases to 0.
        if (exponent <= 0)
            return uint16_t(sign);
        // Ten mantissa bits are kept, and bit 0x1000 is the highest of the thirteen dropped, so an
        // exact tie rounds away from zero. 65520.0f has rebased exponent 30 and mantissa 0x7FF000:
        // h starts as 0x7BFF, the rounding bit is set, and the carry gives 0x7C00, infinity.
        uint32_t h = uint32_t(exponent) << 10 | (mantissa >> 13);
        if (mantissa & 0x1000u)
            ++h;   // carries into the exponent when the mantissa overflows
        // From a rebased exponent of 31 on, h can exceed 0x7C00 and would read as a NaN or run
        // into the sign bit; the clamp makes it infinity. 100000.0f takes this way.
        return uint16_t(sign | std::min<uint32_t>(h, 0x7C00u));
    }
    // Decides where a texture's contents live: for these formats in GL storage owned by State, for
    // the others in the texture's own CPU bytes. Copies, sampling and attachments all branch on
    // it.
    bool IsDepthOrStencil(PixelFormat f)
    {
        return f == PixelFormat::Depth32Float || f == PixelFormat::Stencil8 || f == PixelFormat::Depth24Unorm_Stencil8 || f == PixelFormat::Depth32Float_Stencil8;
    }

    // GL keeps RGBA; the texture's bytes are in its own order.
    void SwapRedBlue(uint8_t* p, size_t bytes)
    {
        // The swap undoes itself, so the same routine serves uploads and readbacks. A tail shorter
        // than four bytes is left as it is.
        for (size_t i = 0; i + 4 <= bytes; i += 4)
            std::swap(p[i], p[i + 2]);
    }

    GLenum Primitive(PrimitiveType t)
    {
        switch (t)
        {
            case PrimitiveType::Point: return GL_POINTS;
            case PrimitiveType::Line: return GL_LINES;
            case PrimitiveType::LineStrip: return GL_LINE_STRIP;
            case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
            default: return GL_TRIANGLES;
        }
    }

    // GL's comparison constants run without gaps from GL_NEVER (0x200) to GL_ALWAYS (0x207), so a
    // value of 3 gives 0x203, GL_LEQUAL. The argument has to be within 0 to 7.
    GLenum Compare(CompareFunction f) { return GL_NEVER + GLenum(f); }   // the two orders agree

    GLenum StencilOp(StencilOperation o)
    {
        // Indexed by the enum's number, so the order of the entries is the mapping. GL_INCR and
        // GL_DECR clamp at the ends of the range; the two _WRAP entries go round. Numbers past the
        // table keep the stencil value.
        static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
        return uint32_t(o) < 8 ? table[uint32_t(o)] : GL_KEEP;
    }

    GLenum Factor(BlendFactor f)
    {
        // Also indexed by the enum's number. Factors numbered above 10 have no entry and act as
        // GL_ONE.
        static const GLenum table[] = {GL_ZERO,      GL_ONE,          GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,          GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};
        return uint32_t(f) < sizeof(table) / sizeof(table[0]) ? table[uint32_t(f)] : GL_ONE;
    }

    GLenum Operation(BlendOperation o)
    {
        // GL_MIN and GL_MAX ignore the blend factors, so for those two the Factor values passed
        // along with them have no effect.
        static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
        return uint32_t(o) < 5 ? table[uint32_t(o)] : GL_FUNC_ADD;
    }

    GLenum Wrap(SamplerAddressMode m)
    {
        switch (m)
        {
            case SamplerAddressMode::Repeat: return GL_REPEAT;
            case SamplerAddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
            // Remaining modes clamp to the edge; core ES 3.0 has no border clamp to map one to.
            default: return GL_CLAMP_TO_EDGE;
        }
    }

    // The three arguments of glVertexAttribPointer that follow from a vertex format; stride and
    // offset come from the layout and the binding instead.
    struct AttributeFormat
    {
        GLint components;
        GLenum type;
        GLboolean normalized;
    };
    // Returns false and leaves out untouched for a format not listed, and Draw then switches that
    // attribute off. The normalized flag makes a byte of 255 reach the shader as 1.0, where the
    // other formats arrive as their own values.
    bool Format(VertexFormat f, AttributeFormat& out)
    {
        switch (f)
        {
            case VertexFormat::Float: out = {1, GL_FLOAT, GL_FALSE}; return true;
            case VertexFormat::Float2: out = {2, GL_FLOAT, GL_FALSE}; return true;
            case VertexFormat::Float3: out = {3, GL_FLOAT, GL_FALSE}; return true;
            case VertexFormat::Float4: out = {4, GL_FLOAT, GL_FALSE}; return true;
            case VertexFormat::Half2: out = {2, GL_HALF_FLOAT, GL_FALSE}; return true;
            case VertexFormat::Half4: out = {4, GL_HALF_FLOAT, GL_FALSE}; return true;
            case VertexFormat::UChar4Normalized: out = {4, GL_UNSIGNED_BYTE, GL_TRUE}; return true;
            default: return false;
        }
    }

    // An entry as GL takes it: its main renamed, and for the vertex stage Metal's clip
    // space turned into GL's (depth -1..1) and the picture flipped, so that GL's rows
    // come out in Metal's order (row 0 at the top).
    std::string GLSource(const Function& f)
    {
        // The search is for the exact text "void main()". A source that spells it otherwise gives
        // an empty string, which ProgramFor treats as a stage that did not build.
        std::string s = f.Source();
        const size_t main = s.find("void main()");
        if (main == std::string::npos)
            return {};
        // 11 is the length of "void main()". The original body stays whole under its new name, so
        // an early return in it still comes back to the wrapper and the position fix below is not
        // skipped.
        s.replace(main, 11, "void orvan_entry()");
        // Metal's clip z runs from 0 to w and GL's from -w to w. With w = 1, z * 2 - w takes 0 to
        // -1, 0.5 to 0 and 1 to 1. The y flip also reverses the winding of each triangle, which
        // Draw makes up for in glFrontFace; the two must change together.
        if (f.GetFunctionType() == FunctionType::Vertex)
            s += "\nvoid main() { orvan_entry(); gl_Position.y = -gl_Position.y; gl_Position.z = gl_Position.z * 2.0 - gl_Position.w; }\n";
        else
            s += "\nvoid main() { orvan_entry(); }\n";
        return s;
    }

    // Returns a shader the caller has to delete, or 0 with the compiler's message appended to log.
    // Appending lets one log carry the messages of both stages.
    GLuint CompileStage(GLenum stage, const std::string& source, std::string& log)
    {
        GLuint shader = glCreateShader(stage);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            // Zeroed and filled to one byte less than its size, so the text ends in a null
            // whatever GL writes.
            char buffer[1024] = {};
            glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
            log += buffer;
            glDeleteShader(shader);
            return 0;
        }
        return shader;
    }
}

// What lasts from one command buffer to the next. Entries are found by the Metal object's address,
// and each holds a reference so the address cannot be reused while the entry exists.
struct GLESExecutor::State
{
    std::shared_ptr<pal::GLContext> context;
    // Set by the first Execute whether or not a context came of it. Creation is thus attempted
    // once, and a failure leaves the executor on the copies-only path.
    bool tried = false;
    GLuint vao = 0;
    // 24 is the least ES 3.0 allows; Execute replaces it with the context's own limit before a
    // program is built.
    GLint maxBlockBindings = 24;
    // Programs by pipeline; the pipeline is held so that its address is never another's.
    std::map<const RenderPipelineState*, std::pair<Ref<RenderPipelineState>, GLuint>> programs;
    // Per program, the fragment and vertex texture arguments its source samples with a
    // comparison (sampler2DShadow): bit n for argument n, bit 16 + n for vertex argument n.
    std::map<GLuint, uint32_t> shadowArguments;
    // Depth and stencil live on the GL side only: Metal never hands their bytes to the CPU
    // here, and GL ES cannot read depth back. One GL depth-stencil texture per Metal depth
    // (or stencil-only) texture, kept while anyone else holds the Metal texture.
    struct DepthTexture
    {
        // This reference counts in RetainCount, which is how DropUnusedDepth recognises a texture
        // nobody else holds. In the multisampled map the name beside it is a renderbuffer, not a
        // texture, so the two maps need different delete calls.
        Ref<Texture> texture;
        GLuint name = 0;
    };
    std::map<const Texture*, DepthTexture> depthTextures;
    // A multisampled texture's samples live in a GL multisample renderbuffer of their own, kept
    // from pass to pass while anyone else holds the texture; only a resolve reaches the CPU.
    std::map<const Texture*, DepthTexture> multisampled;

    // Finds or makes the GL storage for a single-sample depth or stencil texture. Making it leaves
    // the new texture bound on the active unit, while finding it binds nothing, so callers bind or
    // attach the returned name themselves.
    GLuint DepthFor(Texture* t)
    {
        auto found = depthTextures.find(t);
        if (found != depthTextures.end())
            return found->second.name;
        DepthTexture d;
        d.texture = Ref<Texture>::Retained(t);
        glGenTextures(1, &d.name);
        glBindTexture(GL_TEXTURE_2D, d.name);
        // 24-bit fixed-point depth, as the OpenGL ES back end keeps its depth: a comparison's reference
        // then clamps to [0, 1], so points past a light's far plane read as lit on both.
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH24_STENCIL8, GLsizei(t->Width()), GLsizei(t->Height()));
        // Without a comparison, ES 3 treats a depth texture with linear filtering as incomplete,
        // and GL's default minifying filter expects mipmaps. Nearest makes it usable from the
        // start; BindTexture sets the filters again for each use.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        depthTextures[t] = d;
        return d.name;
    }

    // The multisample counterpart of DepthFor, for colour as well as depth. The storage belongs to
    // State, so a later pass with a load action finds the samples of the earlier one still there.
    GLuint MultisampledFor(Texture* t)
    {
        auto found = multisampled.find(t);
        if (found != multisampled.end())
            return found->second.name;
        DepthTexture d;
        d.texture = Ref<Texture>::Retained(t);
        // Each depth or stencil format gets the same combined storage, because BeginPass attaches
        // it at the joint depth-stencil point. The colour formats mirror those of ColorImage, as
        // the resolve blit in EndPass needs them to match.
        const PixelFormat f = t->GetPixelFormat();
        const GLenum format = IsDepthOrStencil(f)              ? GL_DEPTH24_STENCIL8
                              : f == PixelFormat::RGBA16Float ? GL_RGBA16F
                              : f == PixelFormat::RGBA32Float ? GL_RGBA32F
                                                              : GL_RGBA8;
        glGenRenderbuffers(1, &d.name);
        glBindRenderbuffer(GL_RENDERBUFFER, d.name);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(t->SampleCount()), format, GLsizei(t->Width()), GLsizei(t->Height()));
        multisampled[t] = d;
        return d.name;
    }

    // Depth textures only this executor still holds are dropped.
    void DropUnusedDepth()
    {
        // A count of 1 means the map's own reference is the last. The GL name is deleted before
        // the erase, since the entry that holds it goes then. Erase returns the following entry,
        // so the iterator is advanced by hand just when nothing was removed.
        for (auto it = multisampled.begin(); it != multisampled.end();)
            if (it->second.texture->RetainCount() == 1)
            {
                glDeleteRenderbuffers(1, &it->second.name);
                it = multisampled.erase(it);
            }
            else
                ++it;
        for (auto it = depthTextures.begin(); it != depthTextures.end();)
            if (it->second.texture->RetainCount() == 1)
            {
                glDeleteTextures(1, &it->second.name);
                it = depthTextures.erase(it);
            }
            else
                ++it;
    }

    // Builds a pipeline's program on first use and returns the stored one afterwards. The result
    // is 0 when it did not build, and Draw then does nothing.
    GLuint ProgramFor(const RenderPipelineState& pipeline)
    {
        auto found = programs.find(&pipeline);
        if (found != programs.end())
            return found->second.second;
        GLuint program = 0;
        std::string log;
        // A pipeline without a vertex function leaves this empty, so no vertex shader is made and
        // the build fails. A missing fragment function is allowed: an empty fragment shader stands
        // in, because ES needs both stages even for a depth-only pass.
        const std::string vertex = pipeline.vertexFunction ? GLSource(*pipeline.vertexFunction) : std::string();
        const std::string fragment = pipeline.fragmentFunction ? GLSource(*pipeline.fragmentFunction)
                                                               : std::string("#version 300 es\nvoid main() {}\n");
        GLuint vs = vertex.empty() ? 0 : CompileStage(GL_VERTEX_SHADER, vertex, log);
        GLuint fs = fragment.empty() ? 0 : CompileStage(GL_FRAGMENT_SHADER, fragment, log);
        if (vs && fs)
        {
            program = glCreateProgram();
            glAttachShader(program, vs);
            glAttachShader(program, fs);
            glLinkProgram(program);
            GLint ok = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &ok);
            if (!ok)
            {
                char buffer[1024] = {};
                glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
                log += buffer;
                glDeleteProgram(program);
                program = 0;
            }
        }
        // GL only marks an attached shader for deletion and frees it with its program, so the
        // linked program keeps working. This also frees the one stage that compiled when the other
        // did not.
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        if (program)
        {
            // glUniform1i writes to the program in use, so the program must be current before the
            // sampler units are set further down.
            glUseProgram(program);
            uint32_t shadow = 0;
            GLint uniforms = 0;
            glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
            for (GLint u = 0; u < uniforms; ++u)
            {
                char name[64] = {};
                GLint size = 0;
                GLenum type = 0;
                // GL lists the active uniforms, so a sampler the linker removed does not show up.
                // The buffer is zeroed and one byte is held back, which keeps a long name
                // terminated for the comparisons and atoi.
                glGetActiveUniform(program, GLuint(u), sizeof(name) - 1, nullptr, &size, &type, name);
                if (type != GL_SAMPLER_2D_SHADOW && type != GL_SAMPLER_CUBE_SHADOW && type != GL_SAMPLER_2D_ARRAY_SHADOW)
                    continue;
                // Both prefixes are nine characters long, so the argument number starts at name +
                // 9. The name vtexture_2 sets bit 16 + 2 = 18, and ftexture_2 sets bit 2; Draw
                // takes them apart with the same shifts.
                const bool vertexArgument = std::strncmp(name, "vtexture_", 9) == 0;
                if (vertexArgument || std::strncmp(name, "ftexture_", 9) == 0)
                {
                    const int n = std::atoi(name + 9);
                    if (n >= 0 && n < kDrawnArguments)
                        shadow |= 1u << (vertexArgument ? 16 + n : n);
                }
            }
            shadowArguments[program] = shadow;
            for (int n = 0; n < kDrawnArguments; ++n)
            {
                const std::string v = "vbuffer_" + std::to_string(n), f = "fbuffer_" + std::to_string(n);
                // The argument number in the block's name fixes its binding point: vbuffer_3 goes
                // to point 3 and fbuffer_3 to 19, the points Draw binds the buffers to. A block
                // the program does not have comes back as GL_INVALID_INDEX.
                const GLuint vi = glGetUniformBlockIndex(program, v.c_str()), fi = glGetUniformBlockIndex(program, f.c_str());
                if (vi != GL_INVALID_INDEX && GLint(n) < maxBlockBindings)
                    glUniformBlockBinding(program, vi, GLuint(n));
                if (fi != GL_INVALID_INDEX && GLint(kFragmentBlockBase + n) < maxBlockBindings)
                    glUniformBlockBinding(program, fi, kFragmentBlockBase + GLuint(n));
                // A location of -1 means the program has no such sampler. Units are set once here,
                // because uniform values stay with the program, and different arguments get
                // different units, as GL does not allow two sampler types on one unit in a draw.
                const GLint vt = glGetUniformLocation(program, ("vtexture_" + std::to_string(n)).c_str());
                const GLint ft = glGetUniformLocation(program, ("ftexture_" + std::to_string(n)).c_str());
                if (vt >= 0)
                    glUniform1i(vt, kDrawnArguments + n);
                if (ft >= 0)
                    glUniform1i(ft, n);
            }
        }
        else
            std::fprintf(stderr, "Metal stand-in: the pipeline '%s' does not build for OpenGL ES: %s\n", pipeline.label.c_str(), log.c_str());
        // A failed build is stored as well, with program 0, so a broken pipeline is compiled and
        // reported once and not at each draw. The const_cast is there because the reference type
        // holds a non-const pointer.
        programs[&pipeline] = {Ref<RenderPipelineState>::Retained(const_cast<RenderPipelineState*>(&pipeline)), program};
        return program;
    }
};

// No GL work happens here. The context is made by the first Execute, so that it becomes current on
// the thread that runs the commands.
GLESExecutor::GLESExecutor() : m_State(std::make_unique<State>()) {}

// Defined where State is a complete type, which unique_ptr needs to destroy it. It deletes no GL
// objects itself; TimelineEnding does that.
GLESExecutor::~GLESExecutor() = default;

// Releases the GL objects and then the context, in that order, because the delete calls need it
// current on this thread. As tried stays set, an Execute after this makes no new context and
// carries out copies alone.
void GLESExecutor::TimelineEnding()
{
    State& s = *m_State;
    if (!s.context)
        return;
    // Entries of pipelines that failed to build hold 0 and have nothing to delete.
    for (auto& p : s.programs)
        if (p.second.second)
            glDeleteProgram(p.second.second);
    s.programs.clear();
    s.shadowArguments.clear();
    for (auto& d : s.depthTextures)
        glDeleteTextures(1, &d.second.name);
    s.depthTextures.clear();
    for (auto& d : s.multisampled)
        glDeleteRenderbuffers(1, &d.second.name);
    s.multisampled.clear();
    glDeleteVertexArrays(1, &s.vao);
    // The context is no thread's current one when it goes.
    pal::GLContext::SetCurrent(nullptr);
    s.context.reset();
}

// False until the first Execute has made a context, and false again after TimelineEnding.
bool GLESExecutor::IsAvailable() const { return m_State->context != nullptr; }

namespace
{
    // What EndPass needs to bring one colour attachment back: where its pixels go and under which
    // store action. The textures are not owned here.
    struct Target
    {
        Texture* texture = nullptr;
        uint32_t level = 0, slice = 0;
        StoreAction store = StoreAction::DontCare;
        Texture* resolve = nullptr;
        uint32_t resolveLevel = 0, resolveSlice = 0;
        // The pass's own single-level GL texture for the attachment. It stays 0 for a multisampled
        // one, whose renderbuffer belongs to State and must not be deleted with the pass.
        GLuint name = 0;
        bool multisampled = false;   // drawn into the texture's multisample renderbuffer
    };

    struct Binding
    {
        Buffer* buffer = nullptr;
        uint64_t offset = 0;
    };

    // One command buffer's run: GL objects made for it and dropped after it.
    class Run
    {
    public:
        // Holds State by reference and keeps raw pointers taken from the commands, so both State
        // and the command buffer must outlive it. Execute makes it a local for that reason.
        explicit Run(GLESExecutor::State& state) : m_State(state) {}
        ~Run()
        {
            // Comes first so that a pass left open by the commands still stores its results,
            // before the GL objects it may have used are deleted.
            EndPass();
            for (auto& b : m_Buffers)
                glDeleteBuffers(1, &b.second);
            DropSampled();
        }

        void Execute(const Command& c)
        {
            // Setters change members and make no GL call; Draw applies them all. Their order
            // within a pass therefore does not matter as long as they come before the draw. The
            // kind decides which type the object is cast to, so the two have to agree in the
            // recorded command, and the index must be within the argument arrays.
            switch (c.kind)
            {
                case Command::kBeginRenderPass: BeginPass(static_cast<const RenderPassDescriptor&>(*c.object)); break;
                case Command::kEndEncoder: EndPass(); break;
                case Command::kSetPipeline: m_Pipeline = static_cast<const RenderPipelineState*>(c.object.Get()); break;
                case Command::kSetDepthStencil: m_DepthStencil = static_cast<const DepthStencilState*>(c.object.Get()); break;
                case Command::kSetStencilReference: m_StencilReference = uint32_t(c.values[0]); break;
                case Command::kSetCullMode: m_Cull = CullMode(c.values[0]); break;
                case Command::kSetWinding: m_Winding = Winding(c.values[0]); break;
                case Command::kSetDepthBias: m_Bias = float(c.reals[0]), m_Slope = float(c.reals[1]); break;
                case Command::kSetViewport: std::copy(c.reals, c.reals + 6, m_Viewport); break;
                case Command::kSetScissor:
                    // The flag tells a rectangle that was set from none at all; without it Draw
                    // turns the scissor test off.
                    m_Scissor = true;
                    std::copy(c.values, c.values + 4, m_ScissorRect);
                    break;
                case Command::kSetVertexBuffer: m_Vertex[c.index] = {static_cast<Buffer*>(c.object.Get()), c.offset}; break;
                // Changes the offset and keeps the bound buffer, so moving through one large
                // buffer needs no new binding.
                case Command::kSetVertexBufferOffset: m_Vertex[c.index].offset = c.offset; break;
                case Command::kSetFragmentBufferOffset: m_Fragment[c.index].offset = c.offset; break;
                case Command::kSetFragmentBuffer: m_Fragment[c.index] = {static_cast<Buffer*>(c.object.Get()), c.offset}; break;
                case Command::kSetVertexTexture: m_VertexTextures[c.index] = static_cast<Texture*>(c.object.Get()); break;
                case Command::kSetFragmentTexture: m_FragmentTextures[c.index] = static_cast<Texture*>(c.object.Get()); break;
                case Command::kSetVertexSampler: m_VertexSamplers[c.index] = static_cast<const SamplerState*>(c.object.Get()); break;
                case Command::kSetFragmentSampler: m_FragmentSamplers[c.index] = static_cast<const SamplerState*>(c.object.Get()); break;
                case Command::kDraw:
                case Command::kDrawIndexed: Draw(c); break;
                case Command::kCopyTexture:
                    // Depth contents are not in the textures' CPU bytes, so a CPU copy would miss
                    // them. Other copies work on those bytes, and the next BeginPass drops the
                    // sampled copies, so later passes see the result.
                    if (IsDepthOrStencil(static_cast<const Texture&>(*c.object).GetPixelFormat()))
                        CopyDepth(c);
                    else
                        ExecuteBlitCommand(c);
                    break;
                case Command::kCopyBuffer:
                case Command::kGenerateMipmaps: ExecuteBlitCommand(c); break;
                default: break;
            }
        }

    private:
        void BeginPass(const RenderPassDescriptor& pass)
        {
            // Ends a pass that is still open, so its pixels are stored before this one loads or
            // samples them.
            EndPass();
            // What earlier passes drew is in the textures' bytes now; sampled copies are remade.
            DropSampled();
            ResetEncoderState();
            // A pass's size is its own attachments' (a depth-only pass takes its depth texture's).
            m_Width = m_Height = 0;
            glGenFramebuffers(1, &m_Framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
            // ES demands that entry i be either GL_NONE or colour attachment i. Unused slots
            // therefore stay in the list as GL_NONE, and count reaches one past the last used
            // slot: attachments 0 and 2 give three entries with GL_NONE in the middle.
            GLenum drawn[RenderPassDescriptor::kColorAttachments] = {};
            int count = 0;
            for (int i = 0; i < RenderPassDescriptor::kColorAttachments; ++i)
            {
                const RenderPassColorAttachmentDescriptor* a = pass.colorAttachments[i].Get();
                drawn[i] = GL_NONE;
                // A slot without a texture or with a format not drawn here is passed over, and
                // what the shader writes to it is discarded.
                if (!a || !a->texture || !IsDrawnColor(a->texture->GetPixelFormat()))
                    continue;
                Target t;
                t.texture = a->texture.Get(), t.level = a->level, t.slice = a->slice, t.store = a->storeAction;
                t.resolve = a->resolveTexture.Get(), t.resolveLevel = a->resolveLevel, t.resolveSlice = a->resolveSlice;
                // Each attachment overwrites the size, so the last one decides; the colour
                // attachments of a pass are expected to agree.
                m_Width = t.texture->LevelWidth(t.level), m_Height = t.texture->LevelHeight(t.level);
                if (t.texture->SampleCount() > 1)
                {
                    // The samples stay on the GL side: a load keeps them, as Metal's would.
                    t.multisampled = true;
                    m_Samples = t.texture->SampleCount();
                    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_RENDERBUFFER, m_State.MultisampledFor(t.texture));
                    drawn[i] = GL_COLOR_ATTACHMENT0 + GLenum(i);
                    count = i + 1;
                    m_Targets.push_back(t);
                    // Noted now and done later, because clearing needs the complete framebuffer
                    // and its draw buffers in place. The number is the draw buffer index that
                    // glClearBufferfv expects.
                    if (a->loadAction == LoadAction::Clear)
                        m_Clears.push_back({i, a->clearColor});
                    continue;
                }
                glGenTextures(1, &t.name);
                glBindTexture(GL_TEXTURE_2D, t.name);
                std::vector<uint8_t> bytes;
                // With a load action the earlier pixels are copied in, by way of a separate vector
                // so the channel swap does not touch the texture's own bytes. Otherwise the vector
                // stays empty and the storage is allocated without contents.
                if (a->loadAction == LoadAction::Load)
                {
                    const uint8_t* p = t.texture->LevelData(t.level, t.slice);
                    bytes.assign(p, p + t.texture->BytesPerImage(t.level));
                    if (IsBGRA(t.texture->GetPixelFormat()))
                        SwapRedBlue(bytes.data(), bytes.size());
                }
                // The attachment's level and slice become level 0 of a fresh 2D texture, whichever
                // they are in the Metal texture. EndPass uses the noted level and slice to put the
                // pixels back in their place.
                ColorImage(GL_TEXTURE_2D, 0, GLsizei(m_Width), GLsizei(m_Height), t.texture->GetPixelFormat(), bytes.empty() ? nullptr : bytes.data());
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + GLenum(i), GL_TEXTURE_2D, t.name, 0);
                drawn[i] = GL_COLOR_ATTACHMENT0 + GLenum(i);
                count = i + 1;
                m_Targets.push_back(t);
                if (a->loadAction == LoadAction::Clear)
                    m_Clears.push_back({i, a->clearColor});
            }
            glDrawBuffers(count, drawn);
            const bool depth = pass.depthAttachment && pass.depthAttachment->texture;
            const bool stencil = pass.stencilAttachment && pass.stencilAttachment->texture;
            // No colour attachment gave a size, so the depth or stencil texture does.
            if ((depth || stencil) && m_Width == 0)
            {
                Texture* t = depth ? pass.depthAttachment->texture.Get() : pass.stencilAttachment->texture.Get();
                m_Width = t->Width(), m_Height = t->Height();
            }
            if (depth || stencil)
            {
                // The depth texture's GL storage holds depth and stencil, kept from pass to pass.
                Texture* t = depth ? pass.depthAttachment->texture.Get() : pass.stencilAttachment->texture.Get();
                if (m_Samples == 0)
                    m_Samples = t->SampleCount();
                const bool sameSize = t->Width() == m_Width && t->Height() == m_Height;
                // Three cases follow. Matching size and sample count above one uses the kept
                // renderbuffer; matching size with single samples uses the kept texture, which
                // later passes can sample; anything else gets a buffer that is deleted at EndPass.
                // A 1024 by 1024 depth texture beside a 512 by 512 colour target takes the last
                // way, because the kept storage would not match the target, and its depth is lost
                // after the pass.
                if (sameSize && t->SampleCount() > 1 && t->SampleCount() == m_Samples)
                {
                    m_Depth = m_State.MultisampledFor(t);
                    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
                }
                else if (sameSize && t->SampleCount() <= 1 && m_Samples <= 1)
                {
                    m_Depth = m_State.DepthFor(t);
                    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, m_Depth, 0);
                }
                else
                {
                    // Another size or sample count than the colour: a depth buffer for this pass only.
                    glGenRenderbuffers(1, &m_DepthBuffer);
                    glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
                    glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_Samples > 1 ? GLsizei(m_Samples) : 0, GL_DEPTH24_STENCIL8, GLsizei(m_Width),
                                                     GLsizei(m_Height));
                    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
                    m_Depth = m_DepthBuffer;
                }
            }
            // Clears obey the scissor test and the write masks, and those still hold what the last
            // draw left. They are opened up here and below, or part of the target would keep its
            // old contents.
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, GLsizei(m_Width), GLsizei(m_Height));
            // The viewport covers the whole target until a command sets another. ResetEncoderState
            // has zeroed these, so this has to come after it.
            m_Viewport[2] = m_Width, m_Viewport[3] = m_Height;
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            for (const auto& clear : m_Clears)
            {
                const GLfloat rgba[4] = {GLfloat(clear.second.red), GLfloat(clear.second.green), GLfloat(clear.second.blue), GLfloat(clear.second.alpha)};
                // Clears one draw buffer at a time, since each attachment can have its own colour,
                // which a single glClear could not give.
                glClearBufferfv(GL_COLOR, clear.first, rgba);
            }
            if (m_Depth)
            {
                // Loaded contents stay; anything else starts cleared (its clear value, or far and 0).
                const bool loadDepth = depth && pass.depthAttachment->loadAction == LoadAction::Load && !m_DepthBuffer;
                // A buffer made for this pass has no earlier contents, so a load action on it is
                // treated as a clear.
                const bool loadStencil = stencil && pass.stencilAttachment->loadAction == LoadAction::Load && !m_DepthBuffer;
                glDepthMask(GL_TRUE);
                glStencilMask(0xFF);
                // Depth and stencil share storage but are loaded or cleared separately. The
                // temporary array lives until the end of the full statement, so the pointer from
                // data() is good for the call.
                if (!loadDepth)
                    glClearBufferfv(GL_DEPTH, 0, std::array<GLfloat, 1>{depth ? GLfloat(pass.depthAttachment->clearDepth) : 1.0f}.data());
                if (!loadStencil)
                    glClearBufferiv(GL_STENCIL, 0, std::array<GLint, 1>{stencil ? GLint(pass.stencilAttachment->clearStencil) : 0}.data());
            }
            m_InPass = true;
        }

        void EndPass()
        {
            // Makes a second call harmless. BeginPass, the end-encoder command and the destructor
            // each call this without knowing whether a pass is open.
            if (!m_InPass)
                return;
            m_InPass = false;
            std::vector<uint8_t> pixels;
            for (size_t i = 0; i < m_Targets.size(); ++i)
            {
                Target& t = m_Targets[i];
                bool store = t.store == StoreAction::Store || t.store == StoreAction::StoreAndMultisampleResolve;
                // Needs both a resolve texture and a store action that asks for a resolve; either
                // one alone does nothing.
                const bool resolve = t.resolve && (t.store == StoreAction::MultisampleResolve || t.store == StoreAction::StoreAndMultisampleResolve);
                // Samples are never stored to the CPU; a resolve reads them through a single-sample copy.
                if (t.multisampled)
                    store = false;
                // The framebuffer and the texture of the single-sample copy. They stay 0 when no
                // copy is made, and the code below tests the first to know which case it is in.
                GLuint resolved[2] = {};
                // glReadPixels cannot read a multisampled framebuffer, so the blit first merges
                // the samples into a plain texture. GL requires equal rectangles and equal formats
                // for that, hence the full size on both sides and the texture's own format in
                // ColorImage.
                if (t.multisampled && resolve)
                {
                    glGenFramebuffers(1, &resolved[0]);
                    glGenTextures(1, &resolved[1]);
                    glBindTexture(GL_TEXTURE_2D, resolved[1]);
                    ColorImage(GL_TEXTURE_2D, 0, GLsizei(m_Width), GLsizei(m_Height), t.texture->GetPixelFormat(), nullptr);
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved[0]);
                    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolved[1], 0);
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
                    glReadBuffer(GL_COLOR_ATTACHMENT0 + GLenum(i));
                    glBlitFramebuffer(0, 0, GLsizei(m_Width), GLsizei(m_Height), 0, 0, GLsizei(m_Width), GLsizei(m_Height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
                    // From here reading goes to the merged copy instead of the multisampled
                    // framebuffer.
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved[0]);
                }
                // With neither asked for, the slow readback is skipped and the texture's bytes
                // stay as they were before the pass.
                if (store || resolve)
                {
                    const PixelFormat format = t.texture->GetPixelFormat();
                    const size_t texels = size_t(m_Width) * m_Height;
                    glReadBuffer(resolved[0] ? GL_COLOR_ATTACHMENT0 : GL_COLOR_ATTACHMENT0 + GLenum(i));
                    if (IsFloat4(format))
                    {
                        // Float targets read back as floats, stored as the texture keeps them.
                        std::vector<float> values(texels * 4);
                        // RGBA with GL_FLOAT is the pairing GL offers for reading float targets,
                        // so half-float ones also arrive as 32-bit values and are narrowed below.
                        glReadPixels(0, 0, GLsizei(m_Width), GLsizei(m_Height), GL_RGBA, GL_FLOAT, values.data());
                        if (format == PixelFormat::RGBA32Float)
                            pixels.assign(reinterpret_cast<const uint8_t*>(values.data()), reinterpret_cast<const uint8_t*>(values.data() + values.size()));
                        else
                        {
                            // Eight bytes a texel, two for each channel. The green of the second
                            // texel is value 5 and goes to byte 10.
                            pixels.resize(texels * 8);
                            for (size_t k = 0; k < values.size(); ++k)
                            {
                                const uint16_t h = HalfOf(values[k]);
                                std::memcpy(pixels.data() + k * 2, &h, 2);
                            }
                        }
                    }
                    else
                    {
                        pixels.resize(texels * 4);
                        glReadPixels(0, 0, GLsizei(m_Width), GLsizei(m_Height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                    }
                    // Rows already come in the texture's order (the vertex stage flipped the picture).
                    auto put = [&](Texture* into, uint32_t level, uint32_t slice) {
                        // Rejects a destination the pixels do not fit: byte against float formats,
                        // two different float formats, or a level of another size. RGBA8 into
                        // BGRA8 is let through, because the channel order is settled after this
                        // check.
                        if (!into || IsFloat4(into->GetPixelFormat()) != IsFloat4(format) || !IsDrawnColor(into->GetPixelFormat()) ||
                            (IsFloat4(format) && into->GetPixelFormat() != format) || into->LevelWidth(level) != m_Width || into->LevelHeight(level) != m_Height)
                            return;
                        // A copy for each destination, since the swap works in place and the same
                        // pixels may go to both the texture and its resolve texture, which can
                        // differ in channel order.
                        std::vector<uint8_t> own = pixels;
                        if (IsBGRA(into->GetPixelFormat()))
                            SwapRedBlue(own.data(), own.size());
                        // A level without bytes is passed over, and the smaller of the two sizes
                        // bounds the copy.
                        if (uint8_t* p = into->LevelData(level, slice))
                            std::memcpy(p, own.data(), std::min(own.size(), into->BytesPerImage(level)));
                    };
                    if (store)
                        put(t.texture, t.level, t.slice);
                    if (resolve)
                        put(t.resolve, t.resolveLevel, t.resolveSlice);
                }
                if (resolved[0])
                {
                    // The next target is read from the pass's framebuffer, so it is bound again
                    // before the temporary one is deleted.
                    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
                    glDeleteFramebuffers(1, &resolved[0]);
                    glDeleteTextures(1, &resolved[1]);
                }
                if (t.name)
                    glDeleteTextures(1, &t.name);
            }
            m_Targets.clear();
            m_Clears.clear();
            // Only the buffer made for this pass is deleted. When m_Depth names storage from
            // State, it is merely forgotten below and the contents stay for later passes.
            if (m_DepthBuffer)
                glDeleteRenderbuffers(1, &m_DepthBuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &m_Framebuffer);
            m_Depth = m_DepthBuffer = m_Framebuffer = 0;
            // Zero lets the next pass take its sample count from its own attachments.
            m_Samples = 0;
        }

        // Depth and stencil are copied on the GL side, where they live.
        void CopyDepth(const Command& c)
        {
            auto& source = static_cast<Texture&>(*c.object);
            auto& destination = static_cast<Texture&>(*c.second);
            // A destination that is not depth or stencil has no storage DepthFor could supply, so
            // nothing is copied.
            if (!IsDepthOrStencil(destination.GetPixelFormat()))
                return;
            // Two 32-bit numbers share each 64-bit field, the first in the low half. A region of
            // 256 by 128 arrives in c.offset as 0x0000008000000100. values[4] holds the source
            // origin and values[5] the destination origin in the same way.
            const GLint w = GLint(uint32_t(c.offset)), h = GLint(uint32_t(c.offset >> 32));
            const GLint sx = GLint(uint32_t(c.values[4])), sy = GLint(uint32_t(c.values[4] >> 32));
            const GLint dx = GLint(uint32_t(c.values[5])), dy = GLint(uint32_t(c.values[5] >> 32));
            // Both names refer to the same GL format whatever the Metal formats are, which the
            // blit needs: GL copies depth and stencil only between equal formats and with nearest
            // filtering.
            const GLuint from = m_State.DepthFor(&source), to = m_State.DepthFor(&destination);
            GLuint framebuffers[2] = {};
            glGenFramebuffers(2, framebuffers);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, from, 0);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, to, 0);
            // A blit is clipped by the scissor test as well, so one left on by an earlier draw
            // would cut the copy short.
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(sx, sy, sx + w, sy + h, dx, dy, dx + w, dy + h, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
            // Puts back the open pass's framebuffer, so that draws after the copy still reach
            // their targets.
            glBindFramebuffer(GL_FRAMEBUFFER, m_InPass ? m_Framebuffer : 0);
            glDeleteFramebuffers(2, framebuffers);
        }

        // Uploads a buffer whole, once per run, and returns the same name for each later use.
        // Offsets are applied where it is bound, so one upload serves vertices, indices and
        // constants.
        GLuint BufferFor(Buffer* b)
        {
            auto found = m_Buffers.find(b);
            if (found != m_Buffers.end())
                return found->second;
            GLuint name = 0;
            glGenBuffers(1, &name);
            // The array target is used even for index data. Binding to the element target would
            // change the vertex array object that is bound, whereas a GL ES buffer is not tied to
            // the target it was filled through.
            glBindBuffer(GL_ARRAY_BUFFER, name);
            // The bytes as they are now, when the "GPU" reads them.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b->Length()), b->Contents(), GL_STREAM_DRAW);
            m_Buffers[b] = name;
            return name;
        }

        // Gives the GL texture to sample from, uploading each level on first use. Making one binds
        // it on the active unit, so BindTexture selects the unit before calling.
        GLuint TextureFor(Texture* t)
        {
            auto found = m_Sampled.find(t);
            if (found != m_Sampled.end())
                return found->second;
            // Returned without being entered in m_Sampled, because DropSampled deletes what is
            // listed there and this storage belongs to State.
            if (IsDepthOrStencil(t->GetPixelFormat()))
                return m_State.DepthFor(t);
            GLuint name = 0;
            glGenTextures(1, &name);
            const GLenum target = TargetOf(*t);
            glBindTexture(target, name);
            // A cube's six faces in Metal's order, which is GL's.
            const uint32_t faces = target == GL_TEXTURE_CUBE_MAP ? 6u : 1u;
            for (uint32_t face = 0; face < faces; ++face)
                for (uint32_t level = 0; level < t->MipmapLevelCount(); ++level)
                {
                    const GLenum image = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
                    const uint8_t* p = t->LevelData(level, face);
                    // A copy, so that swapping red and blue leaves the texture's own bytes alone.
                    std::vector<uint8_t> bytes(p, p + t->BytesPerImage(level));
                    if (IsDrawnColor(t->GetPixelFormat()))
                    {
                        if (IsBGRA(t->GetPixelFormat()))
                            SwapRedBlue(bytes.data(), bytes.size());
                        ColorImage(image, GLint(level), GLsizei(t->LevelWidth(level)), GLsizei(t->LevelHeight(level)), t->GetPixelFormat(), bytes.data());
                    }
                    else if (t->GetPixelFormat() == PixelFormat::R8Unorm || t->GetPixelFormat() == PixelFormat::A8Unorm)
                    {
                        // Rows of one-byte texels need not be a multiple of four long. At GL's
                        // default alignment of 4, a level 5 wide would be read 8 bytes a row; 1
                        // reads it tightly packed. The default is restored for the other uploads.
                        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                        glTexImage2D(image, GLint(level), GL_R8, GLsizei(t->LevelWidth(level)), GLsizei(t->LevelHeight(level)), 0, GL_RED, GL_UNSIGNED_BYTE,
                                     bytes.data());
                        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                    }
                }
            // Tells GL where the chain ends. An 8 by 8 texture with a single level would otherwise
            // count as incomplete under a mipmapped filter, as GL would look for the 4, 2 and 1
            // levels.
            glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(t->MipmapLevelCount() - 1));
            // The byte was uploaded as red, because core ES 3.0 has no sized alpha-only format;
            // the swizzle moves it to alpha.
            if (t->GetPixelFormat() == PixelFormat::A8Unorm)
            {
                // Metal samples an alpha-only texture as (0, 0, 0, a).
                const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
                glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
            }
            // Kept until the next BeginPass or the end of the run, so draws within one pass share
            // the upload.
            m_Sampled[t] = name;
            return name;
        }

        void DropSampled()
        {
            for (auto& t : m_Sampled)
                glDeleteTextures(1, &t.second);
            m_Sampled.clear();
        }

        // Types other than a cube are sampled as a plain 2D texture, and TextureFor uploads their
        // slice 0.
        static GLenum TargetOf(const Texture& t) { return t.GetTextureType() == TextureType::TypeCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

        // shadow: the program samples this argument with a comparison.
        void BindTexture(GLuint unit, Texture* t, const SamplerState* s, bool shadow)
        {
            // Everything after this acts on the selected unit, including the bind TextureFor may
            // do, so it has to come first.
            glActiveTexture(GL_TEXTURE0 + unit);
            if (!t)
            {
                // Clears both targets, so that an argument left empty does not sample what an
                // earlier draw bound on this unit.
                glBindTexture(GL_TEXTURE_2D, 0);
                glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
                return;
            }
            const bool depth = IsDepthOrStencil(t->GetPixelFormat());
            const GLenum target = depth ? GL_TEXTURE_2D : TargetOf(*t);
            glBindTexture(target, TextureFor(t));
            if (depth)
            {
                // A comparison reads 1 where the reference is nearer or as near (as the GL ES back end samples
                // shadows); raw depth reads GL ES can only point-sample.
                glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, shadow ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
                glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
                // Linear needs the comparison as well as a sampler that asks for it; a raw depth
                // read stays nearest whatever the sampler says. Without a sampler the texture is
                // read nearest and clamped to its edges.
                const GLint filter = shadow && s && s->magFilter == SamplerMinMagFilter::Linear ? GL_LINEAR : GL_NEAREST;
                glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
                glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
                glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(Wrap(s ? s->sAddressMode : SamplerAddressMode::ClampToEdge)));
                glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(Wrap(s ? s->tAddressMode : SamplerAddressMode::ClampToEdge)));
                return;
            }
            const bool linear = s && s->magFilter == SamplerMinMagFilter::Linear;
            // The minifying filter joins two Metal settings into one GL constant. Linear within a
            // level and nearest between levels gives GL_LINEAR_MIPMAP_NEAREST; without a mip
            // filter the plain constant stays and level 0 alone is read. These settings live in
            // the texture object, so they are written again at each bind for the sampler in use.
            GLenum min = s && s->minFilter == SamplerMinMagFilter::Linear ? GL_LINEAR : GL_NEAREST;
            if (s && s->mipFilter != SamplerMipFilter::NotMipmapped)
                min = min == GL_LINEAR ? (s->mipFilter == SamplerMipFilter::Linear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (s->mipFilter == SamplerMipFilter::Linear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(min));
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(Wrap(s ? s->sAddressMode : SamplerAddressMode::ClampToEdge)));
            glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(Wrap(s ? s->tAddressMode : SamplerAddressMode::ClampToEdge)));
        }

        // Turns everything noted since the pass began into GL state, then issues the draw. No
        // state is assumed from the draw before, so each setting is written both when on and when
        // off.
        void Draw(const Command& c)
        {
            // A draw outside a pass has no framebuffer to go to, and one without a pipeline has no
            // program.
            if (!m_InPass || !m_Pipeline)
                return;
            const GLuint program = m_State.ProgramFor(*m_Pipeline);
            if (!program)
                return;
            glUseProgram(program);
            glBindVertexArray(m_State.vao);
            // Vertex streams from the pipeline's vertex descriptor.
            const VertexDescriptor* layout = m_Pipeline->vertexDescriptor.Get();
            for (int i = 0; i < 16; ++i)
            {
                AttributeFormat f;
                const VertexAttributeDescriptor* a = layout ? layout->attributes[i].Get() : nullptr;
                const int index = a ? int(a->bufferIndex) : -1;
                // An attribute is switched off when it is absent, has a format Format does not
                // know, or names a buffer slot that is out of range or empty. This has to be
                // explicit, since the single vertex array object still carries the last draw's
                // attributes.
                if (!a || !Format(a->format, f) || index < 0 || index >= kMaxBufferArguments || !m_Vertex[index].buffer)
                {
                    glDisableVertexAttribArray(GLuint(i));
                    continue;
                }
                const VertexBufferLayoutDescriptor& l = *layout->layouts[index];
                glBindBuffer(GL_ARRAY_BUFFER, BufferFor(m_Vertex[index].buffer));
                glEnableVertexAttribArray(GLuint(i));
                // With a buffer bound, the pointer argument is a byte offset into it: a buffer
                // bound at 256 with an attribute at 12 gives 268. GL takes the buffer bound to
                // GL_ARRAY_BUFFER at this moment, so the bind above must come just before.
                glVertexAttribPointer(GLuint(i), f.components, f.type, f.normalized, GLsizei(l.stride),
                                      reinterpret_cast<const void*>(uintptr_t(m_Vertex[index].offset + a->offset)));
                // A divisor of 0 means one step per vertex, so a per-instance rate of 0 is raised
                // to 1 to remain per instance.
                glVertexAttribDivisor(GLuint(i), l.stepFunction == VertexStepFunction::PerInstance ? std::max(l.stepRate, 1u) : 0u);
            }
            const uint32_t shadow = m_State.shadowArguments[program];
            // Constants: each bound buffer from its offset on, as the stage's block.
            for (int n = 0; n < kDrawnArguments; ++n)
            {
                auto bind = [&](const Binding& b, GLuint point) {
                    // An offset at or past the end would leave an empty range, which GL rejects,
                    // so the binding is left alone. An offset inside has to meet GL's uniform
                    // buffer offset alignment.
                    if (!b.buffer || GLint(point) >= m_State.maxBlockBindings || b.offset >= b.buffer->Length())
                        return;
                    glBindBufferRange(GL_UNIFORM_BUFFER, point, BufferFor(b.buffer), GLintptr(b.offset), GLsizeiptr(b.buffer->Length() - b.offset));
                };
                // A slot that feeds vertex streams is not bound as constants too; the attribute
                // loop has already used it.
                if (!(layout && layout->IsVertexBufferIndex(n)))
                    bind(m_Vertex[n], GLuint(n));
                bind(m_Fragment[n], kFragmentBlockBase + GLuint(n));
                BindTexture(GLuint(n), m_FragmentTextures[n], m_FragmentSamplers[n], (shadow >> n) & 1u);
                // The same unit numbers that ProgramFor wrote into the samplers: vertex argument n
                // reads unit 16 + n.
                BindTexture(GLuint(kDrawnArguments + n), m_VertexTextures[n], m_VertexSamplers[n], (shadow >> (16 + n)) & 1u);
            }
            // Fixed state.
            const RenderPipelineState::Blend& blend = m_Pipeline->blend[0];
            // ES 3.0 has one blend state for all draw buffers, so the first attachment's settings
            // apply to the whole pass.
            if (blend.enabled)
            {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(Factor(blend.sourceRGB), Factor(blend.destinationRGB), Factor(blend.sourceAlpha), Factor(blend.destinationAlpha));
                glBlendEquationSeparate(Operation(blend.rgbOperation), Operation(blend.alphaOperation));
            }
            else
                glDisable(GL_BLEND);
            // The mask's bits run from red at 8 down to alpha at 1, so 15 writes all channels and
            // 7 leaves red unchanged.
            glColorMask(blend.writeMask & 8 ? GL_TRUE : GL_FALSE, blend.writeMask & 4 ? GL_TRUE : GL_FALSE, blend.writeMask & 2 ? GL_TRUE : GL_FALSE,
                        blend.writeMask & 1 ? GL_TRUE : GL_FALSE);
            // Both a state object and a depth buffer are needed. With the depth test off GL writes
            // no depth either, so the mask needs no setting in the other branch.
            if (m_DepthStencil && m_Depth)
            {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(Compare(m_DepthStencil->depthCompareFunction));
                glDepthMask(m_DepthStencil->depthWriteEnabled ? GL_TRUE : GL_FALSE);
            }
            else
                glDisable(GL_DEPTH_TEST);
            // Metal's front face is GL's here: the winding below sets glFrontFace to match.
            if (m_DepthStencil && m_Depth && m_DepthStencil->stencilEnabled)
            {
                glEnable(GL_STENCIL_TEST);
                // The stencil buffer has eight bits, so the reference and both masks are cut to
                // that width.
                const GLint reference = GLint(m_StencilReference & 0xFFu);
                const std::pair<GLenum, const DepthStencilState::Face*> faces[] = {{GL_FRONT, &m_DepthStencil->frontStencil},
                                                                                   {GL_BACK, &m_DepthStencil->backStencil}};
                for (const auto& [side, face] : faces)
                {
                    glStencilFuncSeparate(side, Compare(face->compare), reference, face->readMask & 0xFFu);
                    glStencilOpSeparate(side, StencilOp(face->stencilFailure), StencilOp(face->depthFailure), StencilOp(face->depthStencilPass));
                    // This mask also limits clears, which is why BeginPass sets it back to 0xFF
                    // before clearing.
                    glStencilMaskSeparate(side, face->writeMask & 0xFFu);
                }
            }
            else
                glDisable(GL_STENCIL_TEST);
            if (m_Cull == CullMode::None)
                glDisable(GL_CULL_FACE);
            else
            {
                glEnable(GL_CULL_FACE);
                glCullFace(m_Cull == CullMode::Front ? GL_FRONT : GL_BACK);
            }
            // The flipped picture turns the winding round.
            glFrontFace(m_Winding == Winding::Clockwise ? GL_CCW : GL_CW);
            if (m_Bias != 0 || m_Slope != 0)
            {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // GL takes the slope factor first and the constant second, the reverse of the
                // order in which the command records them.
                glPolygonOffset(m_Slope, m_Bias);
            }
            else
                glDisable(GL_POLYGON_OFFSET_FILL);
            // Rows are Metal's: a rectangle from the top is the same numbers here.
            glViewport(GLint(m_Viewport[0]), GLint(m_Viewport[1]), GLsizei(m_Viewport[2]), GLsizei(m_Viewport[3]));
            // Undoes the depth change made in the vertex stage. Metal depth 0.25 becomes -0.5 in
            // GL's range, and with the default range of 0 to 1 lands at 0.25 again.
            glDepthRangef(GLfloat(m_Viewport[4]), GLfloat(m_Viewport[5]));
            if (m_Scissor)
            {
                glEnable(GL_SCISSOR_TEST);
                glScissor(GLint(m_ScissorRect[0]), GLint(m_ScissorRect[1]), GLsizei(m_ScissorRect[2]), GLsizei(m_ScissorRect[3]));
            }
            else
                glDisable(GL_SCISSOR_TEST);
            const GLenum mode = Primitive(PrimitiveType(c.values[0]));
            // A recorded instance count of 0 is drawn as one instance.
            const GLsizei instances = GLsizei(std::max<uint64_t>(c.values[3], 1));
            // The two kinds use the values differently: a plain draw has first vertex and vertex
            // count in values[1] and [2], an indexed one has index count and index type there, and
            // c.offset as the byte offset into the index buffer.
            if (c.kind == Command::kDraw)
                glDrawArraysInstanced(mode, GLint(c.values[1]), GLsizei(c.values[2]), instances);
            else
            {
                // The index binding is stored in the vertex array object, so it relies on the one
                // bound at the top of Draw.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BufferFor(static_cast<Buffer*>(c.object.Get())));
                glDrawElementsInstanced(mode, GLsizei(c.values[1]), IndexType(c.values[2]) == IndexType::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                        reinterpret_cast<const void*>(uintptr_t(c.offset)), instances);
            }
        }

        // A new pass starts from the encoder's defaults; the run's buffers stay.
        void ResetEncoderState()
        {
            // The m_ScissorRect values are left as they are, since nothing reads them while
            // m_Scissor is false.
            m_Pipeline = nullptr, m_DepthStencil = nullptr, m_Cull = CullMode::None, m_Winding = Winding::Clockwise;
            m_StencilReference = 0;
            m_Bias = m_Slope = 0, m_Scissor = false;
            std::fill(m_Viewport, m_Viewport + 6, 0.0);
            // The far end of the depth range; the near end stays 0. Width and height remain 0
            // until BeginPass knows the target's size.
            m_Viewport[5] = 1;
            for (int i = 0; i < kMaxBufferArguments; ++i)
                m_Vertex[i] = m_Fragment[i] = Binding(), m_VertexTextures[i] = m_FragmentTextures[i] = nullptr;
            for (int i = 0; i < kMaxSamplerArguments; ++i)
                m_VertexSamplers[i] = m_FragmentSamplers[i] = nullptr;
        }

        GLESExecutor::State& m_State;
        // Keyed by address without a reference, which holds because the commands keep the buffers
        // during the run.
        std::map<Buffer*, GLuint> m_Buffers;
        std::map<Texture*, GLuint> m_Sampled;
        std::vector<Target> m_Targets;
        std::vector<std::pair<int, ClearColor>> m_Clears;
        // m_Depth is 0 when the pass has no depth or stencil, and Draw then turns both tests off.
        // Otherwise it names storage from State or equals m_DepthBuffer.
        GLuint m_Framebuffer = 0, m_Depth = 0, m_DepthBuffer = 0;   // m_DepthBuffer: a pass-only one
        uint32_t m_Samples = 0;                                      // the pass's sample count (0 before its first attachment)
        uint32_t m_Width = 0, m_Height = 0;
        bool m_InPass = false;
        const RenderPipelineState* m_Pipeline = nullptr;
        const DepthStencilState* m_DepthStencil = nullptr;
        uint32_t m_StencilReference = 0;
        CullMode m_Cull = CullMode::None;
        Winding m_Winding = Winding::Clockwise;
        float m_Bias = 0, m_Slope = 0;
        double m_Viewport[6] = {0, 0, 0, 0, 0, 1};
        bool m_Scissor = false;
        uint64_t m_ScissorRect[4] = {};
        Binding m_Vertex[kMaxBufferArguments], m_Fragment[kMaxBufferArguments];
        Texture* m_VertexTextures[kMaxTextureArguments] = {};
        Texture* m_FragmentTextures[kMaxTextureArguments] = {};
        const SamplerState* m_VertexSamplers[kMaxSamplerArguments] = {};
        const SamplerState* m_FragmentSamplers[kMaxSamplerArguments] = {};
    };
}

// Runs one command buffer to its end; when it returns, the colour results are in the textures'
// bytes.
void GLESExecutor::Execute(CommandBuffer& buffer)
{
    State& s = *m_State;
    if (!s.tried)
    {
        s.tried = true;
        s.context = pal::GLContext::Create(pal::kGLApiES3);
        // The context is made current here and not again for later buffers, so those have to come
        // in on the same thread. If this fails the context is dropped, and the executor acts as if
        // there were none.
        if (s.context && pal::GLContext::SetCurrent(s.context.get()))
        {
            glGenVertexArrays(1, &s.vao);
            glGetIntegerv(GL_MAX_UNIFORM_BUFFER_BINDINGS, &s.maxBlockBindings);
        }
        else
            s.context = nullptr;
    }
    if (!s.context)
    {
        // No GL here: the copies still happen, nothing is drawn.
        for (const Command& c : buffer.Commands())
            ExecuteBlitCommand(c);
        return;
    }
    // Done before the Run exists, when no framebuffer of a pass can still refer to the storage
    // being deleted.
    s.DropUnusedDepth();
    // Its destructor runs as this function returns, while the commands it points into are still
    // alive and the context is current.
    Run run(s);
    for (const Command& c : buffer.Commands())
        run.Execute(c);
}
}

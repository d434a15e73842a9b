/*
 * Draws a texture over the current viewport with one oversized triangle, for copies that need
 * shader work such as forcing alpha or converting to sRGB. Prepare must succeed first: it builds
 * the program, two small buffers and the fixed render states once, and Draw does nothing without
 * them. DrawWhole and DrawRegion only work out the texture offset and scale, then go through Draw.
 * GL objects are bound and deleted through the device's state cache, so the cache stays in step
 * with GL.
 */
#include "Runtime/GfxDevice/opengles/CopyProgramGLES.h"

#include <GLES3/gl32.h>

#include <cstdio>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

namespace
{
    // Each vertex is clip position xy, then texture coordinate zw. The corners lie outside the
    // view so that one triangle covers it: x runs from -1 to 3 while u runs from 0 to 2, so the
    // visible edge x = 1 gets u = 1.
    const float kCopyTriangle[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
    const uint16_t kCopyIndices[3] = {0, 1, 2};

    const char* const kCopyVertex =
        "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 texCoord;\nvoid main()\n{\n"
        "    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
    const char* const kCopyFragment =
        "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\n"
        "uniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n";
    // step picks the branch per channel: 0.002 is below 0.00313 and becomes 0.002 * 12.92 =
    // 0.0258, while larger values take the power curve.
    const char* const kLinearToSRGB =
        "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";

    GLuint CompileCopyStage(const GLInterfaceGLES& gl, GLenum type, const char* text)
    {
        // Compile errors are not looked at here; Prepare passes the returned name to
        // CheckGlslShader with the same text.
        const GLuint shader = gl.Fn<GLuint(GL_APIENTRY*)(GLenum)>(kGL_glCreateShader)(type);
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(kGL_glShaderSource)(shader, 1, &text, nullptr);
        gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glCompileShader)(shader);
        return shader;
    }
}

void CopyProgramGLES::BuildSources(int level, int mode, bool toSRGB, char* vertex, int vertexSize, char* fragment, int fragmentSize)
{
    // Level 1 gets no version line and leaves DECLARE_FRAG_COLOR undefined, so the #ifdef in the
    // fragment text drops the output declaration and gl_FragColor is used.
    const char* version = level >= 2 && level <= 4 ? "#version 300 es" : level == 1 ? "" : "#version 150";
    const char* defines = level == 1 ? "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n#define FRAG_COLOR "
                                       "gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n"
                                     : "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define DECLARE_FRAG_COLOR out vec4 "
                                       "fragColor\n#define FRAG_COLOR fragColor\n#define SAMPLE_TEXTURE_2D texture\n";
    const char* output = toSRGB ? (mode == 0 ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(LinearToSRGB(c.rgb), c.a)") : (mode == 0 ? "vec4(c.rgb, 1.0)" : "c");
    // The arguments must follow the order of the %s marks in the templates. snprintf cuts a text
    // that does not fit, so longer templates need larger arrays in Prepare.
    std::snprintf(vertex, static_cast<size_t>(vertexSize), kCopyVertex, version, defines);
    std::snprintf(fragment, static_cast<size_t>(fragmentSize), kCopyFragment, version, defines, toSRGB ? kLinearToSRGB : "", output);
}

bool CopyProgramGLES::Prepare(GfxDeviceGLES& device, int mode, bool toSRGB)
{
    // The flag is set before any work, so a failed build is not retried on each call; later calls
    // just report whether a program exists. Destroy clears it.
    if (m_Prepared)
        return m_Program != 0;
    m_Prepared = true;
    m_Device = &device;
    const GLInterfaceGLES& gl = device.GL();
    char vertex[1024], fragment[1536];
    BuildSources(device.GetContextLevel(), mode, toSRGB, vertex, sizeof(vertex), fragment, sizeof(fragment));
    uint32_t vsName = CompileCopyStage(gl, GL_VERTEX_SHADER, vertex);
    uint32_t fsName = CompileCopyStage(gl, GL_FRAGMENT_SHADER, fragment);
    const bool compiled = CheckGlslShader(gl, vsName, vertex, kShaderStageVertex) && CheckGlslShader(gl, fsName, fragment, kShaderStageFragment);
    const GLuint vs = vsName, fs = fsName;
    uint32_t program = 0;
    if (compiled)
    {
        program = gl.Fn<GLuint(GL_APIENTRY*)()>(kGL_glCreateProgram)();
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLuint)>(kGL_glAttachShader)(program, vs);
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLuint)>(kGL_glAttachShader)(program, fs);
        // Takes effect at link time, so it has to come before glLinkProgram. Draw relies on
        // location 0.
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLuint, const GLchar*)>(kGL_glBindAttribLocation)(program, 0, "vertex");
        gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glLinkProgram)(program);
    }
    // A shader still attached to a program is only marked for deletion and goes away with the
    // program, so this is right after a failed compile and a good link alike.
    gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(vs);
    gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(fs);
    if (!program || !CheckGlslProgram(device.State(), program))
        return false;
    m_Program = program;
    m_TexLocation = gl.Fn<GLint(GL_APIENTRY*)(GLuint, const GLchar*)>(kGL_glGetUniformLocation)(program, "tex");
    m_UVLocation = gl.Fn<GLint(GL_APIENTRY*)(GLuint, const GLchar*)>(kGL_glGetUniformLocation)(program, "uvOffsetAndScale");
    GLStateCacheGLES& state = device.State();
    auto makeBuffer = [&](int target, const void* data, GLsizeiptr size) {
        GLuint name = 0;
        gl.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenBuffers)(1, &name);
        if (target == 0)
            state.BindElementBuffer(name);
        else
            state.BindBuffer(name, 1);
        // The cache may bind the buffer on another target than the one asked for, so the upload
        // has to name the target really in use.
        const GLenum glTarget = target == 0 ? GL_ELEMENT_ARRAY_BUFFER : gl.Tables().BufferTarget(GetGfxDeviceCaps().isMali ? 1 : state.UpdateTarget());
        gl.Fn<void(GL_APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum)>(kGL_glBufferData)(glTarget, size, data, GL_STATIC_DRAW);
        return name;
    };
    m_VertexBuffer = makeBuffer(1, kCopyTriangle, sizeof(kCopyTriangle));
    m_IndexBuffer = makeBuffer(0, kCopyIndices, sizeof(kCopyIndices));
    state.BindElementBuffer(0);
    GfxDepthState depth;
    depth.depthFunc = 0;
    depth.depthWrite = false;
    m_Depth = device.CreateDepthState(depth);
    m_Stencil = device.CreateStencilState(GfxStencilState());
    m_Blend = device.CreateBlendState(GfxBlendState());
    GfxRasterState raster;
    raster.cullMode = 0;
    m_Raster = device.CreateRasterState(raster);
    return true;
}

void CopyProgramGLES::Draw(GfxDeviceGLES& device, TextureID texture, const float uv[4])
{
    if (!m_Program)
        return;
    GLStateCacheGLES& state = device.State();
    const GLInterfaceGLES& gl = device.GL();
    state.UseProgram(m_Program);
    state.SetVertexAttribute(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    // Arrays left enabled by an earlier mesh would still be fetched by this draw, so all but
    // attribute 0 are switched off.
    for (int a = 1; a < GLStateCacheGLES::kAttributeCount; ++a)
        if (state.EnabledAttributeMask() & (1u << a))
            state.DisableVertexAttribute(a);
    state.BindElementBuffer(m_IndexBuffer);
    const GLTextureGLES* t = device.FindTexture(texture);
    state.BindTextureToUnit(0, t ? t->name : 0, kTexDim2D);
    // A bound sampler object would override the texture's own filter and wrap settings. Level 1
    // skips the call.
    if (device.GetContextLevel() != 1)
        state.BindSampler(0, 0);
    gl.Fn<void(GL_APIENTRY*)(GLint, GLint)>(kGL_glUniform1i)(m_TexLocation, 0);
    gl.Fn<void(GL_APIENTRY*)(GLint, GLsizei, const GLfloat*)>(kGL_glUniform4fv)(m_UVLocation, 1, uv);
    // These states stay set after the draw; nothing here puts the caller's back.
    device.SetBlendState(m_Blend);
    device.SetDepthState(m_Depth);
    device.SetStencilState(m_Stencil, 0);
    device.SetRasterState(m_Raster);
    state.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    state.BindElementBuffer(0);
    // The program was bound straight through the cache, so the device must not go on assuming that
    // its own program is current.
    device.ForgetCurrentProgram();
}

void CopyProgramGLES::DrawWhole(GfxDeviceGLES& device, TextureID texture)
{
    const float uv[4] = {0, 0, 1, 1};
    Draw(device, texture, uv);
}

void CopyProgramGLES::DrawRegion(GfxDeviceGLES& device, int sourceWidth, int sourceHeight, TextureID texture, int x, int y, int width, int height,
                                 int destX, int destY, int destWidth, int destHeight)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    // Offset, then scale, as fractions of the source. With a source 256 wide, x = 64 and width =
    // 128 give 0.25 and 0.5, so u runs from 0.25 to 0.75. A negative height with y at the far edge
    // flips the image.
    const float uv[4] = {static_cast<float>(x) / sourceWidth, static_cast<float>(y) / sourceHeight, static_cast<float>(width) / sourceWidth,
                         static_cast<float>(height) / sourceHeight};
    const bool scissor = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    const RectInt savedViewport = device.GetViewport();
    RectInt target;
    target.x = destX;
    target.y = destY;
    target.width = destWidth;
    target.height = destHeight;
    // The viewport is what confines the oversized triangle to the destination. The scissor is
    // turned off because it could cut that rectangle, and is put back below only if it was on.
    device.SetViewport(target);
    device.DisableScissor();
    Draw(device, texture, uv);
    device.SetViewport(savedViewport);
    if (scissor)
        device.SetScissorRect(savedScissor);
}

void CopyProgramGLES::Destroy()
{
    // A null device means nothing was prepared or all is already released, so repeated calls,
    // including the destructor's, do nothing. Otherwise the device must still be alive here.
    if (!m_Device)
        return;
    GLStateCacheGLES& state = m_Device->State();
    if (m_Program)
        state.DeleteProgram(m_Program);
    state.DeleteBuffer(m_VertexBuffer);
    state.DeleteBuffer(m_IndexBuffer);
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_Depth = nullptr, m_Stencil = nullptr, m_Blend = nullptr, m_Raster = nullptr;
    m_Device = nullptr;
    m_Prepared = false;
}

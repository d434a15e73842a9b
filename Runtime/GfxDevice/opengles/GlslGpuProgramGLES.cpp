/*
 * Turns one combined GLSL source text into a linked GL program and feeds it uniform values for
 * draws. Construction splits the text by stage, patches each stage for the driver, compiles, fixes
 * attribute locations, links, then reflects the uniforms into GpuProgramParameters.
 * ApplyParameters later walks a packed value buffer against those same parameters, sending loose
 * uniforms to GL and block members to the constant buffers. Reflection and the later uniform calls
 * act on the current program, so UseProgram precedes both. A failure at any stage leaves the
 * object alive but marked as not supported.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GLInterfaceGLES.h"
#include "Runtime/GfxDevice/opengles/GLStateCacheGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
    // Strips blanks from both ends in place. A text of nothing but blanks becomes empty, which
    // Create relies on when it tests whether a stage is present.
    void Trim(std::string& s)
    {
        const char* blanks = " \t\r\n";
        const size_t b = s.find_first_not_of(blanks);
        if (b == std::string::npos)
        {
            s.clear();
            return;
        }
        // The length runs from the first to the last non-blank character inclusive: for " ab\n" b
        // is 1 and the last is 2, so two characters are kept.
        s = s.substr(b, s.find_last_not_of(blanks) - b + 1);
    }

    // One vertex input: the two spellings a shader may use for it, the GL location both are bound
    // to, and the mesh channel that feeds it. A channel of -1 means the name gets its location but
    // no channel is assigned.
    struct AttributeRow
    {
        const char* name;
        const char* alternative;
        int location;
        int channel;
    };
    // The row number is the input slot passed to AssignChannel, so the order matters. The unused
    // row 3 shifts what follows: slots 0 to 2 equal their location, and from slot 4 on the
    // location is slot - 1, so in_TEXCOORD0 is slot 4 at location 3. The tangent code in
    // BindGlslAttributes uses the same slot - 1 rule.
    const AttributeRow kAttributes[12] = {
        {"_glesVertex", "in_POSITION0", 0, kShaderChannelVertex},
        {"_glesColor", "in_COLOR0", 1, kShaderChannelColor},
        {"_glesNormal", "in_NORMAL0", 2, kShaderChannelNormal},
        {"_gles_unused__", "_gles_unused__", -1, -1},
        {"_glesMultiTexCoord0", "in_TEXCOORD0", 3, kShaderChannelTexCoord0},
        {"_glesMultiTexCoord1", "in_TEXCOORD1", 4, kShaderChannelTexCoord1},
        {"_glesMultiTexCoord2", "in_TEXCOORD2", 5, kShaderChannelTexCoord2},
        {"_glesMultiTexCoord3", "in_TEXCOORD3", 6, kShaderChannelTexCoord3},
        {"_glesMultiTexCoord4", "in_TEXCOORD4", 7, -1},
        {"_glesMultiTexCoord5", "in_TEXCOORD5", 8, -1},
        {"_glesMultiTexCoord6", "in_TEXCOORD6", 9, -1},
        {"_glesMultiTexCoord7", "in_TEXCOORD7", 10, -1},
    };

    const struct
    {
        const char* gl;
        const char* engine;
    } kBuiltinRenames[] = {{"gl_ProjectionMatrix", "glstate_matrix_projection"},
                           {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
                           {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
                           {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
                           {"gl_ModelViewMatrix", "glstate_matrix_modelview0"}};

    bool StartsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

    // Occurs at least twice (the second search one character after the first match).
    bool OccursTwice(const std::string& text, const char* what)
    {
        const size_t first = text.find(what);
        return first != std::string::npos && text.find(what, first + 1) != std::string::npos;
    }

    // Signatures for the entry points fetched through GLInterfaceGLES::Fn. The type is chosen at
    // each call site, so it has to match the entry named beside it, GL_APIENTRY calling convention
    // included.
    typedef GLuint(GL_APIENTRY* CreateShaderFn)(GLenum);
    typedef void(GL_APIENTRY* ShaderSourceFn)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    typedef void(GL_APIENTRY* UintFn)(GLuint);
    typedef void(GL_APIENTRY* GetivFn)(GLuint, GLenum, GLint*);
    typedef void(GL_APIENTRY* GetLogFn)(GLuint, GLsizei, GLsizei*, GLchar*);
    typedef void(GL_APIENTRY* AttachFn)(GLuint, GLuint);
    typedef void(GL_APIENTRY* BindAttribFn)(GLuint, GLuint, const GLchar*);
    typedef void(GL_APIENTRY* ActiveUniformFn)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);
    typedef GLint(GL_APIENTRY* UniformLocationFn)(GLuint, const GLchar*);
    typedef void(GL_APIENTRY* Uniform1iFn)(GLint, GLint);
    typedef void(GL_APIENTRY* UniformfvFn)(GLint, GLsizei, const GLfloat*);
    typedef void(GL_APIENTRY* UniformivFn)(GLint, GLsizei, const GLint*);
    typedef void(GL_APIENTRY* UniformMatrixFn)(GLint, GLsizei, GLboolean, const GLfloat*);
    typedef void(GL_APIENTRY* BlockNameFn)(GLuint, GLuint, GLsizei, GLsizei*, GLchar*);
    typedef void(GL_APIENTRY* BlockivFn)(GLuint, GLuint, GLenum, GLint*);
    typedef void(GL_APIENTRY* BlockBindingFn)(GLuint, GLuint, GLuint);

    // Reads the compile status and, on failure, prints the source with the driver's log. The
    // shader is then deleted and the caller's name set to 0, so the destructor does not delete it
    // a second time.
    bool CheckShader(const GLInterfaceGLES& gl, uint32_t& shader, const std::string& text, int stage)
    {
        GLint ok = 0;
        gl.Fn<GetivFn>(kGL_glGetShaderiv)(shader, GL_COMPILE_STATUS, &ok);
        if (ok)
            return true;
        GLint length = 0;
        gl.Fn<GetivFn>(kGL_glGetShaderiv)(shader, GL_INFO_LOG_LENGTH, &length);
        // GL counts the terminating null in the log length, so a length of 1 is an empty log and
        // gets the plain message instead.
        if (length > 1)
        {
            std::string log(static_cast<size_t>(length), '\0');
            gl.Fn<GetLogFn>(kGL_glGetShaderInfoLog)(shader, length, nullptr, &log[0]);
            // Cuts the string at the first null, dropping the terminator and any padding the
            // driver counted in the length.
            log.resize(std::strlen(log.c_str()));
            PrintConsole("-------- Shader compilation failed\n");
            PrintConsoleLines(text.c_str(), 1023);
            PrintConsole("-------- failed compiling:\n%s\n%s\n", GLShaderStageName(stage), log.c_str());
        }
        else
            ErrorString("GLSL compilation failed, no infolog provided");
        gl.Fn<UintFn>(kGL_glDeleteShader)(shader);
        shader = 0;
        return false;
    }

    // The link counterpart of CheckShader. The failed program is deleted through the state cache,
    // not by a direct GL call, and the caller's name becomes 0, which ApplyParameters takes as
    // nothing to apply.
    bool CheckProgram(GLStateCacheGLES& state, uint32_t& program)
    {
        const GLInterfaceGLES& gl = state.GL();
        GLint ok = 0;
        gl.Fn<GetivFn>(kGL_glGetProgramiv)(program, GL_LINK_STATUS, &ok);
        if (ok)
            return true;
        GLint length = 0;
        gl.Fn<GetivFn>(kGL_glGetProgramiv)(program, GL_INFO_LOG_LENGTH, &length);
        if (length > 1)
        {
            std::string log(static_cast<size_t>(length), '\0');
            gl.Fn<GetLogFn>(kGL_glGetProgramInfoLog)(program, length, nullptr, &log[0]);
            log.resize(std::strlen(log.c_str()));
            ErrorString(("-------- GLSL link error: " + log + "\n\n").c_str());
        }
        else
            ErrorString("-------- GLSL link failed, no info log provided.");
        state.DeleteProgram(program);
        program = 0;
        return false;
    }

    // Gathers what source preparation depends on from the live context and the device caps, so it
    // needs a current context.
    GlslDeviceTraits TraitsOf(const GLInterfaceGLES& gl)
    {
        GlslDeviceTraits t;
        const GfxDeviceCaps& caps = GetGfxDeviceCaps();
        t.contextLevel = gl.GetContextLevel();
        t.vertexTextureUnits = gl.GetInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS);
        t.isAdreno = caps.isAdreno;
        if (gl.Entry(kGL_glGetShaderPrecisionFormat))
        {
            GLint range[2] = {0, 0}, precision = 0;
            gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint*, GLint*)>(kGL_glGetShaderPrecisionFormat)(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
            // GL reports a precision of 0 for highp floats when the fragment stage does not
            // support them. PrepareGlslFragment then falls back to mediump as the default.
            t.fragmentHighp = precision > 0;
        }
        return t;
    }
}

// ---------------------------------------------------------------- source preparation

GlslStages SplitGlslStages(const std::string& source)
{
    // Each extraction hands its remaining text to the next one. The two buffers take turns, so no
    // call reads from the string it is writing to.
    GlslStages s;
    std::string rest, rest2;
    const std::string vertex = ExtractShaderSection("VERTEX", source, &rest);
    const std::string fragment = ExtractShaderSection("FRAGMENT", rest, &rest2);
    s.geometry = ExtractShaderSection("GEOMETRY", rest2, &rest);
    s.domain = ExtractShaderSection("DOMAIN", rest, &rest2);
    s.hull = ExtractShaderSection("HULL", rest2, &rest);
    // What remains after the last extraction belongs to no stage and is put in front of the
    // stages. This is a reference to rest, so rest must not be reused below this point.
    const std::string& shared = rest;
    s.vertex = shared + vertex;
    s.fragment = shared + fragment;
    // The optional stages get the shared text only when they hold more than two characters, enough
    // to ignore a bare line break such as "\r\n". Prefixing an absent stage would make it
    // non-empty, and Create rejects any program that has one of these stages.
    for (std::string* t : {&s.geometry, &s.domain, &s.hull})
        if (t->size() > 2)
            *t = shared + *t;
    for (std::string* t : {&s.vertex, &s.fragment, &s.geometry, &s.domain, &s.hull})
        Trim(*t);
    return s;
}

// Puts text after the leading #version and #extension lines. GLSL wants #version first and
// #extension ahead of ordinary code, so a define or precision statement cannot simply go at the
// start. For "#version 300 es\nvoid main()" the insertion lands just before "void". With no
// leading directive it goes in front of the first non-blank character.
std::string InsertAfterDirectives(const std::string& text, const std::string& insertion)
{
    size_t pos = 0;
    size_t prefixEnd = 0;
    while (pos < text.size())
    {
        size_t p = pos;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\n' || text[p] == '\r'))
            ++p;
        if (p >= text.size())
        {
            // Only blanks were left, so the whole text is prefix and the insertion goes at its
            // end.
            prefixEnd = p;
            break;
        }
        // Four characters are enough to recognise the two directives. Anything else, a comment or
        // a #define included, ends the prefix, so directives further down are not looked at.
        if (text.compare(p, 4, "#ext") != 0 && text.compare(p, 4, "#ver") != 0)
        {
            prefixEnd = pos;
            // Blanks after the last directive line belong to the prefix.
            prefixEnd = p;
            break;
        }
        // Either line-end character finishes a directive line. With "\r\n" the scan stops at the
        // '\r', and the '\n' is skipped as a blank on the next round.
        const size_t end = text.find_first_of("\n\r", p);
        pos = end == std::string::npos ? text.size() : end + 1;
        prefixEnd = pos;
    }
    return text.substr(0, prefixEnd) + insertion + text.substr(prefixEnd);
}

// A plain text search over the stage, so a mention in a comment or in the shared prefix counts as
// use. Both spellings are needed because "tex2D" does not occur inside "texture2D".
bool UsesVertexTextures(const std::string& text) { return text.find("texture2D") != std::string::npos || text.find("tex2D") != std::string::npos; }

// Returns an empty string when the shader samples in the vertex stage and the device has no vertex
// texture units. Create then makes no vertex shader, and ES does not link a program without one.
std::string PrepareGlslVertex(const std::string& text, const GlslDeviceTraits& device)
{
    if (device.vertexTextureUnits <= 0 && UsesVertexTextures(text))
    {
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return std::string();
    }
    return device.isAdreno ? InsertAfterDirectives(text, "#define ORVAN_ADRENO_ES3 1\n") : text;
}

std::string PrepareGlslFragment(const std::string& text, bool retry, const GlslDeviceTraits& device)
{
    std::string out = text;
    // ES gives fragment floats no default precision, so a shader that declares none would fail to
    // compile. Context levels outside 1 to 4 are left as they are.
    const bool es = device.contextLevel >= 1 && device.contextLevel <= 4;
    if (es && out.find("precision highp float") == std::string::npos && out.find("precision mediump float") == std::string::npos)
        out = InsertAfterDirectives(out, device.fragmentHighp ? "precision highp float;\n" : "precision mediump float;\n");
    // This goes in after the precision line was added and so ends up above it; both stay below the
    // directives.
    if (device.isAdreno)
        out = InsertAfterDirectives(out, "#define ORVAN_ADRENO_ES3 1\n");
    if (retry && device.retryCubeLod && (out.find("textureCubeLodEXT") != std::string::npos || out.find("textureCubeGradEXT") != std::string::npos))
    {
        PrintConsole("textureCubeLodEXT or textureCubeGradEXT usage detected.\n");
        PrintConsole("GL_EXT_shader_texture_lod extension is buggy on PowerVR drivers.\n");
        PrintConsole("replacing textureCubeLodEXT->textureCubeLod and textureCubeGradEXT->textureCubeGradARB as a workaround.\n");
        // Every replacement has the same length as what it replaces, so the search position stays
        // valid. "textureCube" is 11 characters, which puts the EXT of LodEXT at p + 14 and that
        // of GradEXT at p + 15. Names with neither suffix are left alone.
        for (size_t p = out.find("textureCube"); p != std::string::npos; p = out.find("textureCube", p + 1))
        {
            if (out.compare(p + 11, 6, "LodEXT") == 0)
                out.replace(p + 14, 3, "   ");
            else if (out.compare(p + 11, 7, "GradEXT") == 0)
                out.replace(p + 15, 3, "ARB");
        }
    }
    return out;
}

// ---------------------------------------------------------------- attributes and reflection

bool BindGlslAttributes(const GLInterfaceGLES& gl, const std::string& text, ChannelAssignments& channels, uint32_t program)
{
    // Without a reported limit 11 is assumed, which just fits the table's highest location, 10.
    const int attributeCount = GetGfxDeviceCaps().maxVertexAttribs > 0 ? GetGfxDeviceCaps().maxVertexAttribs : 11;
    // Attribute bindings take effect only at the next link, so this function has to run before
    // glLinkProgram.
    auto bind = gl.Fn<BindAttribFn>(kGL_glBindAttribLocation);
    for (int row = 0; row < 12; ++row)
    {
        const AttributeRow& a = kAttributes[row];
        // Both spellings are tried independently, and a name counts as used when it appears
        // anywhere in the text. Binding a name that turns out not to be an active attribute is
        // harmless in GL.
        for (const char* name : {a.name, a.alternative})
        {
            if (text.find(name) == std::string::npos || a.location < 0)
                continue;
            // Fails the whole program, since GL rejects a location at or beyond the limit. Create
            // then deletes the program object.
            if (a.location >= attributeCount)
            {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return false;
            }
            bind(program, static_cast<GLuint>(a.location), name);
            if (a.channel >= 0)
                AssignChannel(channels, a.channel, row);
        }
    }
    // Two occurrences are asked for, as a declaration and a use would give; a single mention binds
    // nothing. The position channel feeds this input through slot 0, the same slot and location as
    // the ordinary vertex position.
    if (OccursTwice(text, "INTERNALTESSPOS"))
    {
        AssignChannel(channels, kShaderChannelVertex, 0);
        bind(program, 0, text.find("in_INTERNALTESSPOS0") != std::string::npos ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    if (OccursTwice(text, "TANGENT"))
    {
        // Tangents have no row of their own and take the first slot from 6 up that has no channel.
        // With texture coordinates 0 to 2 in use, slots 4 to 6 are taken, so the tangent gets slot
        // 7 and location 6.
        int slot = -1;
        for (int s = 6; s <= 26 && slot < 0; ++s)
            if (channels.channelForInput[s] < 0)
                slot = s;
        // No free slot is not an error: the tangent is left unbound and the program is still
        // linked.
        if (slot < 0)
            return true;
        AssignChannel(channels, kShaderChannelTangent, slot);
        bind(program, static_cast<GLuint>(slot - 1), text.find("in_TANGENT0") != std::string::npos ? "in_TANGENT0" : "_glesTANGENT");
    }
    return true;
}

// Lists the linked program's uniforms and blocks into params. The program must be current, because
// sampler units are written with glUniform1i on the way.
void ReflectGlslProgram(const GLInterfaceGLES& gl, uint32_t program, GpuProgramParameters& params)
{
    const bool blocks = gl.GetContextLevel() >= 2 && gl.Entry(kGL_glGetActiveUniformBlockiv);
    GLint count = 0;
    char name[1024];
    if (blocks)
    {
        // The parameters may belong to the caller, so block entries from earlier use are dropped
        // before this program's are added.
        params.constantBuffers.clear();
        gl.Fn<GetivFn>(kGL_glGetProgramiv)(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
        for (int i = 0; i < count; ++i)
        {
            GLsizei length = 0;
            gl.Fn<BlockNameFn>(kGL_glGetActiveUniformBlockName)(program, i, sizeof(name), &length, name);
            params.AddConstantBuffer(name, i);
            // Block i is tied to binding point i, so one number serves as both. The constructor
            // depends on this when it passes cb.binding to GL as a block index.
            gl.Fn<BlockBindingFn>(kGL_glUniformBlockBinding)(program, i, i);
        }
    }
    count = 0;
    gl.Fn<GetivFn>(kGL_glGetProgramiv)(program, GL_ACTIVE_UNIFORMS, &count);
    int textures = 0;
    for (int i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        name[0] = 0;
        gl.Fn<ActiveUniformFn>(kGL_glGetActiveUniform)(program, i, sizeof(name), &length, &size, &type, name);
        std::string n(name, static_cast<size_t>(std::clamp<GLsizei>(length, 0, sizeof(name) - 1)));
        if (StartsWith(n, "gl_"))
            continue;
        GLint location = gl.Fn<UniformLocationFn>(kGL_glGetUniformLocation)(program, n.c_str());
        int block = -1;
        // Members of a uniform block have no location. For them location becomes the byte offset
        // inside the block and block the block's index, and ApplyParameters later uses that offset
        // as the write position. For a loose uniform block stays -1.
        if (location == -1 && blocks)
        {
            const GLuint index = static_cast<GLuint>(i);
            GLint offset = -1, blockIndex = -1;
            gl.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, const GLuint*, GLenum, GLint*)>(kGL_glGetActiveUniformsiv)(program, 1, &index, GL_UNIFORM_OFFSET,
                                                                                                                 &offset);
            gl.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, const GLuint*, GLenum, GLint*)>(kGL_glGetActiveUniformsiv)(program, 1, &index,
                                                                                                                 GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            location = offset;
            block = blockIndex;
        }
        bool asVectors = false;
        // Matrices that arrive as arrays of vectors are turned back into matrices: a vec4 array of
        // 8 becomes two 4x4 matrices. The vector form is remembered in asVectors because GL
        // accepts only vector calls for such a uniform.
        if (StartsWith(n, "hlslcc_mtx"))
        {
            if (type == GL_FLOAT_VEC4)
            {
                type = GL_FLOAT_MAT4;
                size /= 4;
            }
            else if (type == GL_FLOAT_VEC3)
            {
                type = GL_FLOAT_MAT3;
                size /= 3;
            }
            // Removes the 10-character prefix and the one character after it.
            // "hlslcc_mtx4World[0]" with four vec4 becomes "World[0]", and as that is a single
            // matrix the "[0]" goes too, leaving "World" as a non-array.
            n = n.substr(std::min<size_t>(11, n.size()));
            if (size == 1 && n.size() >= 3 && n.compare(n.size() - 3, 3, "[0]") == 0)
                n.resize(n.size() - 3);
            asVectors = true;
        }
        const size_t bracket = n.find('[');
        int arraySize = size;
        if (bracket != std::string::npos)
        {
            // GL names an array by its first element, so only a trailing "[0]" is accepted. A
            // struct member such as "lights[0].color" has more after the bracket and is reported
            // and left out.
            if (n.compare(bracket, std::string::npos, "[0]") != 0)
            {
                ErrorString(("GLSL: unsupported array parameter '" + n + "'").c_str());
                continue;
            }
            n.resize(bracket);
        }
        else
        {
            if (StartsWith(n, "hlslcc_zcmp"))
                n = n.substr(11);
            for (const auto& r : kBuiltinRenames)
                if (n == r.gl)
                    n = r.engine;
            // 0 marks a uniform that is not an array; an array of one element keeps the size 1.
            arraySize = 0;
        }
        // The fourth argument is the data type: 0 float, 1 int, 2 bool, 5 unsigned.
        // ApplyParameters only separates 0 from the rest. For matrices the last argument records
        // whether the shader declared them as vectors.
        switch (type)
        {
            case GL_FLOAT: params.AddVectorParameter(n.c_str(), location, arraySize, 0, 1, block); break;
            case GL_FLOAT_VEC2: params.AddVectorParameter(n.c_str(), location, arraySize, 0, 2, block); break;
            case GL_FLOAT_VEC3: params.AddVectorParameter(n.c_str(), location, arraySize, 0, 3, block); break;
            case GL_FLOAT_VEC4: params.AddVectorParameter(n.c_str(), location, arraySize, 0, 4, block); break;
            case GL_INT: params.AddVectorParameter(n.c_str(), location, arraySize, 1, 1, block); break;
            case GL_INT_VEC2: params.AddVectorParameter(n.c_str(), location, arraySize, 1, 2, block); break;
            case GL_INT_VEC3: params.AddVectorParameter(n.c_str(), location, arraySize, 1, 3, block); break;
            case GL_INT_VEC4: params.AddVectorParameter(n.c_str(), location, arraySize, 1, 4, block); break;
            case GL_BOOL: params.AddVectorParameter(n.c_str(), location, arraySize, 2, 1, block); break;
            case GL_BOOL_VEC2: params.AddVectorParameter(n.c_str(), location, arraySize, 2, 2, block); break;
            case GL_BOOL_VEC3: params.AddVectorParameter(n.c_str(), location, arraySize, 2, 3, block); break;
            case GL_BOOL_VEC4: params.AddVectorParameter(n.c_str(), location, arraySize, 2, 4, block); break;
            case GL_UNSIGNED_INT: params.AddVectorParameter(n.c_str(), location, arraySize, 5, 1, block); break;
            case GL_UNSIGNED_INT_VEC2: params.AddVectorParameter(n.c_str(), location, arraySize, 5, 2, block); break;
            case GL_UNSIGNED_INT_VEC3: params.AddVectorParameter(n.c_str(), location, arraySize, 5, 3, block); break;
            case GL_UNSIGNED_INT_VEC4: params.AddVectorParameter(n.c_str(), location, arraySize, 5, 4, block); break;
            case GL_FLOAT_MAT3: params.AddMatrixParameter(n.c_str(), location, arraySize, 0, 3, 3, block, asVectors ? 3 : 1); break;
            case GL_FLOAT_MAT4: params.AddMatrixParameter(n.c_str(), location, arraySize, 0, 4, 4, block, asVectors ? 3 : 1); break;
            default:
            {
                int dim = -1;
                switch (type)
                {
                    case GL_SAMPLER_2D: case GL_SAMPLER_2D_SHADOW: case GL_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_2D: dim = kTexDim2D; break;
                    case GL_SAMPLER_CUBE: case GL_SAMPLER_CUBE_SHADOW: case GL_INT_SAMPLER_CUBE: case GL_UNSIGNED_INT_SAMPLER_CUBE: dim = kTexDimCUBE; break;
                    case GL_SAMPLER_3D: case GL_INT_SAMPLER_3D: case GL_UNSIGNED_INT_SAMPLER_3D: dim = kTexDim3D; break;
                    case GL_SAMPLER_2D_ARRAY: dim = kTexDim2DArray; break;
                    default: break;
                }
                // A sampler type without a case above gets neither a parameter nor a texture unit.
                if (dim < 0)
                    break;
                // Units are handed out in reflection order. The program keeps the value, so
                // samplers need no uniform call at draw time; textures only have to be bound to
                // the unit recorded here.
                gl.Fn<Uniform1iFn>(kGL_glUniform1i)(location, textures);
                params.AddTextureParameter(n.c_str(), textures, -1, dim);
                ++textures;
            }
        }
    }
    params.Finish();
}

// ---------------------------------------------------------------- the program

bool CheckGlslShader(const GLInterfaceGLES& gl, uint32_t& shader, const std::string& text, int stage) { return CheckShader(gl, shader, text, stage); }
bool CheckGlslProgram(GLStateCacheGLES& state, uint32_t& program) { return CheckProgram(state, program); }

// Builds everything up front, so a draw only has to apply values. Without a source it returns at
// once and leaves an object with no program.
GlslGpuProgramGLES::GlslGpuProgramGLES(GLStateCacheGLES& state, const char* source, GpuProgramCreationOutput* output, ConstantBuffersGLES* constantBuffers)
    : m_State(state), m_ConstantBuffers(constantBuffers)
{
    programKind = 6;
    if (!source)
        return;
    // Set before the work begins and cleared on the last line, so each early return below leaves
    // the program marked as unsupported.
    m_NotSupported = true;
    ChannelAssignments scratchChannels;
    // The output record and its members may be absent; local scratch objects then receive the
    // results and are discarded.
    ChannelAssignments& channels = output && output->channels ? *output->channels : scratchChannels;
    if (!Create(SplitGlslStages(source), channels))
    {
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n", output && output->shaderName ? output->shaderName : "<unknown>");
        return;
    }
    // Reflection writes sampler units into the current program, so it has to be this one.
    m_State.UseProgram(m_Program);
    GpuProgramParameters scratch;
    GpuProgramParameters& params = output && output->params ? *output->params : scratch;
    ReflectGlslProgram(m_State.GL(), m_Program, params);
    // Each block gets its CPU copy and buffer now, so draws only write and upload.
    for (const ConstantBufferParameters& cb : params.constantBuffers)
    {
        GLint size = 0;
        if (m_State.GL().Entry(kGL_glGetActiveUniformBlockiv))
            m_State.GL().Fn<BlockivFn>(kGL_glGetActiveUniformBlockiv)(m_Program, static_cast<GLuint>(cb.binding), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        // Pushed even when the size is 0, to keep m_BlockSizes parallel to params.constantBuffers;
        // ApplyParameters indexes both with the same number.
        m_BlockSizes.push_back(static_cast<uint32_t>(std::max(size, 0)));
        if (m_ConstantBuffers && size > 0)
            m_ConstantBuffers->CreateOrUpdate(cb.nameID, static_cast<size_t>(size), nullptr);
    }
    m_CacheOffsets = params.BuildUniformCacheLayout(m_Cache);
    // Each sampler holds its own unit, so more samplers than units cannot all be bound. The linked
    // program stays in place and is released by the destructor.
    if (static_cast<int>(params.textureParams.size()) > GetGfxDeviceCaps().maxTexUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     output && output->shaderName ? output->shaderName : "<unknown>");
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    // Entries are 0 for stages never created or already deleted by CheckShader. GL keeps a shader
    // that is still attached until its program goes, so deleting shaders first is fine.
    for (uint32_t& s : m_Shaders)
        if (s)
            m_State.GL().Fn<UintFn>(kGL_glDeleteShader)(s);
    m_State.DeleteProgram(m_Program);
}

// Compiles, binds attributes and links, in that order. On false m_Program is 0, while a shader
// that did compile stays in m_Shaders for the destructor.
bool GlslGpuProgramGLES::Create(const GlslStages& stages, ChannelAssignments& channels)
{
    const GLInterfaceGLES& gl = m_State.GL();
    if (!stages.geometry.empty() || !stages.hull.empty() || !stages.domain.empty())
    {
        // Geometry and tessellation stages are not driven by this device.
        return false;
    }
    const GlslDeviceTraits traits = TraitsOf(gl);
    auto compile = [&](GLenum type, const std::string& text) -> uint32_t {
        const GLuint shader = gl.Fn<CreateShaderFn>(kGL_glCreateShader)(type);
        const char* t = text.c_str();
        // GL copies the source during this call, so the string may go afterwards. The null length
        // array tells GL that the text is null-terminated.
        gl.Fn<ShaderSourceFn>(kGL_glShaderSource)(shader, 1, &t, nullptr);
        gl.Fn<UintFn>(kGL_glCompileShader)(shader);
        return shader;
    };
    const std::string vertex = PrepareGlslVertex(stages.vertex, traits);
    const std::string fragment = PrepareGlslFragment(stages.fragment, false, traits);
    if (!vertex.empty())
        m_Shaders[0] = compile(GL_VERTEX_SHADER, vertex);
    m_Shaders[1] = compile(GL_FRAGMENT_SHADER, fragment);
    // Both stages are checked before giving up, so one failed attempt prints the errors of both.
    bool ok = true;
    if (m_Shaders[0] && !CheckShader(gl, m_Shaders[0], vertex, kShaderStageVertex))
        ok = false;
    if (!CheckShader(gl, m_Shaders[1], fragment, kShaderStageFragment))
        ok = false;
    if (!ok)
        return false;
    m_Program = gl.Fn<GLuint(GL_APIENTRY*)()>(kGL_glCreateProgram)();
    for (uint32_t s : m_Shaders)
        if (s)
            gl.Fn<AttachFn>(kGL_glAttachShader)(m_Program, s);
    // Scans the unprepared vertex text. That is enough, because preparation adds at most a define
    // and no attribute names.
    if (!BindGlslAttributes(gl, stages.vertex, channels, m_Program))
    {
        m_State.DeleteProgram(m_Program);
        m_Program = 0;
        return false;
    }
    gl.Fn<UintFn>(kGL_glLinkProgram)(m_Program);
    return CheckProgram(m_State, m_Program);
}

// Reads a packed stream: one run of loose values, then one run per constant buffer. Each entry is
// a 4-byte header, the parameter index in the low 16 bits and the element count in the high 16,
// followed by the values; index 0xFFFF ends a run. Header 0x00020005 means two elements of
// parameter 5, and if that is a vector 32 bytes follow. Returns the position after the last run,
// or the buffer unchanged when there is no program.
const uint8_t* GlslGpuProgramGLES::ApplyParameters(const GpuProgramParameters& params, const uint8_t* buffer)
{
    if (!m_Program || !buffer)
        return buffer;
    // glUniform calls write to the current program, so it must be bound before the first value
    // goes out.
    m_State.UseProgram(m_Program);
    if (m_ConstantBuffers)
        m_ConstantBuffers->ResetBindings();
    const GLInterfaceGLES& gl = m_State.GL();
    const uint8_t* p = buffer;
    for (;;)
    {
        uint32_t header = 0;
        std::memcpy(&header, p, 4);
        p += 4;
        if ((header & 0xFFFF) == 0xFFFF)
            break;
        const uint32_t index = header & 0xFFFF;
        const int count = static_cast<int>(header >> 16);
        if (index >= params.valueParams.size())
            break;
        const ValueParameter& v = params.valueParams[index];
        // Parameters are ordered as scalars, then vectors, then matrices, and the kind follows
        // from the index alone. With group counts 3 and 4, indices 0 to 2 are scalars, 3 to 6
        // vectors and 7 upwards matrices.
        const uint32_t scalars = static_cast<uint32_t>(params.groupCounts[0]);
        const bool matrix = index >= scalars + static_cast<uint32_t>(params.groupCounts[1]);
        const bool vector = !matrix && index >= scalars;
        // Stream elements have a fixed size per kind: a vec2 still occupies four words and a 3x3
        // matrix sixteen. The read position advances by this size, not by what GL will take.
        const int elementWords = matrix ? 16 : vector ? 4 : 1;
        const float* values = reinterpret_cast<const float*>(p);
        p += static_cast<size_t>(count) * elementWords * 4;
        // Pack what GL takes: columns of each element (3x3 from the upper left of 4x4).
        const int columns = matrix ? v.rowCount * v.columnCount : v.columnCount;
        // GL reads count elements: the whole array is packed, however long.
        const int words = count * columns;
        const float* packed = values;
        // Values already laid out as GL takes them (one element, or whole elements of 4x4 and vec4) go as they are.
        if (!((count == 1 || columns == elementWords) && !(matrix && v.rowCount == 3)))
        {
            // The scratch array only grows and is reused for the next parameter, so packed is
            // valid just for this round of the loop.
            if (m_Packed.size() < static_cast<size_t>(words))
                m_Packed.resize(static_cast<size_t>(words));
            float* out = m_Packed.data();
            for (int e = 0, w = 0; e < count; ++e)
                for (int c = 0; c < columns; ++c, ++w)
                {
                    // Skips the fourth entry of each group of four: for a 3x3 matrix c = 3 reads
                    // word 4 and c = 8 reads word 10. Vectors just lose their tail, so two vec3
                    // take words 0 to 2 and 4 to 6.
                    const int source = matrix && v.rowCount == 3 ? (c / 3) * 4 + c % 3 : c;
                    out[w] = values[e * elementWords + source];
                }
            packed = out;
        }
        // The uniform cache: unchanged values make no call (arrays past 64 words always go).
        if (index < m_CacheOffsets.size() && words <= 64 && m_CacheOffsets[index] + words <= m_Cache.size())
        {
            // GL stores uniform values per program, so this copy stays valid while other programs
            // are in use. The comparison is by bits and before any integer conversion. Four 4x4
            // matrices are exactly 64 words and are still cached; five are not.
            uint32_t* cached = &m_Cache[m_CacheOffsets[index]];
            if (std::memcmp(cached, packed, static_cast<size_t>(words) * 4) == 0)
                continue;
            std::memcpy(cached, packed, static_cast<size_t>(words) * 4);
        }
        const GLint location = v.index;
        if (matrix)
        {
            // A matrix the shader declared as an array of vectors has to be set by a vector call,
            // with one vector per column in the count: two 4x4 matrices go out as eight vec4. GL
            // would reject the matrix call for such a uniform.
            const bool asVectors = (v.flags & 2) != 0;
            if (v.rowCount == 4)
                asVectors ? gl.Fn<UniformfvFn>(kGL_glUniform4fv)(location, count * 4, packed)
                          : gl.Fn<UniformMatrixFn>(kGL_glUniformMatrix4fv)(location, count, GL_FALSE, packed);
            else
                asVectors ? gl.Fn<UniformfvFn>(kGL_glUniform3fv)(location, count * 3, packed)
                          : gl.Fn<UniformMatrixFn>(kGL_glUniformMatrix3fv)(location, count, GL_FALSE, packed);
            continue;
        }
        if (v.dataType == 0)
        {
            static const GLEntry kFloat[4] = {kGL_glUniform1fv, kGL_glUniform2fv, kGL_glUniform3fv, kGL_glUniform4fv};
            gl.Fn<UniformfvFn>(kFloat[std::clamp(columns, 1, 4) - 1])(location, count, packed);
        }
        else
        {
            // The stream carries every value as a float, so the other types are converted here;
            // the cast drops the fraction, turning 2.9 into 2.
            if (m_PackedInts.size() < static_cast<size_t>(words))
                m_PackedInts.resize(static_cast<size_t>(words));
            GLint* ints = m_PackedInts.data();
            for (int w = 0; w < words; ++w)
                ints[w] = static_cast<GLint>(packed[w]);
            static const GLEntry kInt[4] = {kGL_glUniform1iv, kGL_glUniform2iv, kGL_glUniform3iv, kGL_glUniform4iv};
            gl.Fn<UniformivFn>(kInt[std::clamp(columns, 1, 4) - 1])(location, count, ints);
        }
    }
    // Constant-buffer runs follow the loose run (one per block): members are written into the
    // block's CPU copy (unchanged bytes leave it clean) and uploaded before the draw.
    for (size_t cb = 0; cb < params.constantBuffers.size(); ++cb)
    {
        const ConstantBufferParameters& block = params.constantBuffers[cb];
        const uint32_t blockSize = cb < m_BlockSizes.size() ? m_BlockSizes[cb] : 0;
        // The record is -1 when there are no constant buffers or the block has no known size. The
        // run is then still read to its end, only without writing.
        const int record = m_ConstantBuffers && blockSize ? m_ConstantBuffers->FindAndBind(block.nameID, block.binding, blockSize) : -1;
        for (;;)
        {
            uint32_t header = 0;
            std::memcpy(&header, p, 4);
            p += 4;
            if ((header & 0xFFFF) == 0xFFFF)
                break;
            const uint32_t index = header & 0xFFFF;
            if (index >= block.params.size())
                break;
            const ValueParameter& v = block.params[index];
            const uint32_t scalars = static_cast<uint32_t>(block.groupCounts[0]);
            const bool matrix = index >= scalars + static_cast<uint32_t>(block.groupCounts[1]);
            const bool vector = !matrix && index >= scalars;
            const int elementWords = matrix ? 16 : vector ? 4 : 1;
            const int count = static_cast<int>(header >> 16);
            const float* values = reinterpret_cast<const float*>(p);
            // Advances before the record is tested, so a skipped block leaves the position right
            // for the block after it.
            p += static_cast<size_t>(count) * elementWords * 4;
            if (record < 0)
                continue;
            const bool integer = v.dataType != 0;
            for (int e = 0; e < count; ++e)
            {
                // Zeroed for each element, so the unused tail of a 16-byte array slot is written
                // as zeros and not as leftovers.
                uint32_t words[16] = {};
                size_t bytes = 0, stride = 0;
                const float* in = values + e * elementWords;
                if (matrix && v.rowCount == 3)
                {
                    for (int c = 0; c < 9; ++c)
                        std::memcpy(&words[c], &in[(c / 3) * 4 + c % 3], 4);
                    bytes = stride = 36;
                }
                else if (matrix)
                {
                    std::memcpy(words, in, 64);
                    bytes = stride = 64;
                }
                else
                {
                    // An array of three floats at offset 32 writes 16 bytes each at 32, 48 and 64.
                    // A lone vec3 writes only 12 bytes, because the block layout may place another
                    // float directly behind it.
                    const int columns = vector ? std::clamp<int>(v.columnCount, 1, 4) : 1;
                    for (int c = 0; c < columns; ++c)
                    {
                        if (integer)
                        {
                            // Integer members need the integer's bit pattern in the block, so the
                            // float is converted first and its bits copied.
                            const int32_t i = static_cast<int32_t>(in[c]);
                            std::memcpy(&words[c], &i, 4);
                        }
                        else
                            std::memcpy(&words[c], &in[c], 4);
                    }
                    // Array elements sit 16 bytes apart; a single element takes only its own size.
                    bytes = count > 1 ? 16 : static_cast<size_t>(columns) * 4;
                    stride = 16;
                }
                // For block members v.index is the byte offset found during reflection, not a
                // uniform location.
                m_ConstantBuffers->SetValue(record, static_cast<size_t>(v.index) + stride * static_cast<size_t>(e), words, bytes);
            }
        }
    }
    return p;
}

// Returns null when the real device is not the GLES one. Otherwise the caller gets a new object
// even if compilation failed, so it has to look at the support mark. The program keeps a pointer
// to the device's constant buffers and must not be used after the device is gone.
GpuProgram* CreateGlslGpuProgramGLES(int, const char* source, void* output)
{
    GfxDeviceGLES* device = dynamic_cast<GfxDeviceGLES*>(GetUncheckedRealGfxDevice());
    if (!device)
        return nullptr;
    return new GlslGpuProgramGLES(device->State(), source, static_cast<GpuProgramCreationOutput*>(output), &device->ConstantBuffers());
}

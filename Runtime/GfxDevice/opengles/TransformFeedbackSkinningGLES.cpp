/*
 * Skins meshes on the GPU: a generated vertex shader transforms each source vertex by its bones,
 * and transform feedback captures the result in the destination vertex buffer.
 * UpdateSkinPoseBuffer packs a pose's bones as three rows each and hands them to one of three
 * methods (plain uniforms, a uniform buffer or a float texture), chosen by bone count and device
 * limits. SkinOnGPU then finds or builds the program for that pose and vertex layout and queues a
 * job; a job with its flush flag set runs the whole queue. A pose has to be updated before a job
 * uses it, because its method and rounded bone count select the program. The channel mask decides
 * the vertex attributes, the captured outputs and the destination stride, so these places must
 * change together.
 */
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESInternal.h"

namespace
{
    // Bits of a job's channel mask. The source and the destination both hold the channels in this
    // order: position (12 bytes), normal (12), tangent (16).
    constexpr uint32_t kTFChannelPosition = 1u << 0, kTFChannelNormal = 1u << 1, kTFChannelTangent = 1u << 7;

    // Keeps the bones on the CPU and sends them as an array of vec4 with each draw. Uniform values
    // belong to a program, so they cannot be uploaded ahead of the draw; that is why Upload has
    // nothing to do.
    class UniformTFMethod : public TFMethod
    {
    public:
        UniformTFMethod(GLStateCacheGLES& state, const SkinningLimitsGLES& limits) : TFMethod(kUniforms), m_State(state), m_Limits(limits) {}
        float* Prepare(int n) override
        {
            m_Data.assign(static_cast<size_t>(n), 0.0f);
            return m_Data.data();
        }
        void Upload() override {}
        void Bind(int location) override
        {
            // glUniform4fv writes to the program in use, so Flush has to call UseProgram first.
            // The count is in vec4: 40 bones are 480 floats, hence 120 vectors.
            m_State.GL().Fn<void(GL_APIENTRY*)(GLint, GLsizei, const GLfloat*)>(kGL_glUniform4fv)(location, static_cast<GLsizei>(m_Data.size() / 4),
                                                                                                 m_Data.data());
        }
        void AfterDraw() override {}
        bool CanHandle(int bones) const override { return bones < MaxUniformSkinningBones(m_Limits); }

    private:
        GLStateCacheGLES& m_State;
        SkinningLimitsGLES m_Limits;
        std::vector<float> m_Data;
    };

    // Keeps the bones in a pooled constant buffer, taken anew for each pose update. Prepare maps
    // it, or falls back to staging memory, and Upload has to follow before a draw reads it.
    class UniformBufferTFMethod : public TFMethod
    {
    public:
        UniformBufferTFMethod(GLStateCacheGLES& state, const SkinningLimitsGLES& limits) : TFMethod(kUniformBuffer), m_State(state), m_Limits(limits) {}
        ~UniformBufferTFMethod() override
        {
            // A pose can be destroyed after the buffer manager is gone, and then there is no pool
            // to give the buffer back to.
            if (m_Buffer && BufferManagerGLES::Exists())
                BufferManagerGLES::Get().ReleaseBuffer(m_Buffer);
        }
        float* Prepare(int n) override
        {
            BufferManagerGLES& pool = BufferManagerGLES::Get();
            pool.ReleaseBuffer(m_Buffer);
            m_Buffer = pool.AcquireBuffer(static_cast<size_t>(n) * 4, kBufferUsageConstant, false);
            m_Buffer->EnsureSize(static_cast<size_t>(n) * 4);
            // The mapping is write-only and discards the old contents, so callers may only write
            // through the returned pointer, never read it back.
            m_Mapped = static_cast<float*>(m_Buffer->Map(0, static_cast<size_t>(n) * 4, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
            if (!m_Mapped)
            {
                // No mapping: stage on the CPU and upload.
                m_Staging.assign(static_cast<size_t>(n), 0.0f);
                return m_Staging.data();
            }
            // An empty staging vector tells Upload that there is nothing to copy from the CPU.
            m_Staging.clear();
            return m_Mapped;
        }
        void Upload() override
        {
            // GL does not draw from a buffer that is still mapped this way, so the mapping ends
            // here, before the job is queued.
            if (m_Mapped)
                m_Buffer->Unmap();
            else if (m_Buffer && !m_Staging.empty())
                m_Buffer->Upload(0, m_Staging.size() * 4, m_Staging.data());
            m_Mapped = nullptr;
            if (m_Buffer)
                m_Buffer->MarkUpdated();
        }
        void Bind(int) override
        {
            // The location is not needed: FindOrBuild ties the program's block to binding point 0,
            // the one used here.
            if (m_Buffer)
                m_State.BindUniformBufferBase(0, m_Buffer->GetBuffer());
        }
        void AfterDraw() override
        {
            if (m_Buffer)
                m_Buffer->MarkUsed();
        }
        // A bone takes three vec4 of 16 bytes, 48 in all. A block limit of 16384 bytes gives 341
        // bones, so the largest count rounded to eight that fits is 336.
        bool CanHandle(int bones) const override { return m_Limits.hasUniformBuffers && m_Limits.maxUniformBlockSize / 48 >= bones; }

    private:
        GLStateCacheGLES& m_State;
        SkinningLimitsGLES m_Limits;
        DataBufferGLES* m_Buffer = nullptr;
        float* m_Mapped = nullptr;
        std::vector<float> m_Staging;
    };

    // Keeps the bones in a float texture three texels wide with one row per bone, each texel being
    // one matrix row. Three textures take turns, so an update following a draw does not write to
    // the texture that draw reads.
    class TextureTFMethod : public TFMethod
    {
    public:
        TextureTFMethod(GLStateCacheGLES& state, const SkinningLimitsGLES& limits) : TFMethod(kTexture), m_State(state), m_Limits(limits) {}
        ~TextureTFMethod() override
        {
            for (uint32_t& t : m_Textures)
                if (t)
                    m_State.DeleteTexture(t);
        }
        float* Prepare(int n) override
        {
            // Twelve floats make a bone. The vector below only grows, so this count, not its size,
            // says how many rows Upload sends.
            m_BoneCount = n / 12;
            if (m_Data.size() < static_cast<size_t>(n))
                m_Data.resize(static_cast<size_t>(n));
            return m_Data.data();
        }
        void Upload() override
        {
            const GLInterfaceGLES& gl = m_State.GL();
            uint32_t& texture = m_Textures[m_Current];
            if (texture && m_Heights[m_Current] < m_BoneCount)
            {
                m_State.DeleteTexture(texture);
                texture = 0;
            }
            // Uploads happen outside the skinning draws, so the unit that was active is put back
            // afterwards; the binding of unit 0 itself is changed.
            const int previousUnit = m_State.ActiveUnit();
            if (!texture)
            {
                gl.Fn<void(GL_APIENTRY*)(GLsizei, GLuint*)>(kGL_glGenTextures)(1, &texture);
                m_State.BindTextureToUnit(0, texture, kTexDim2D);
                // Float textures are sampled at texel centres only.
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>(kGL_glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                gl.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>(kGL_glTexImage2D)(
                    GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_BoneCount, 0, GL_RGBA, GL_FLOAT, nullptr);
                m_Heights[m_Current] = m_BoneCount;
            }
            else
                m_State.BindTextureToUnit(0, texture, kTexDim2D);
            gl.Fn<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)>(kGL_glTexSubImage2D)(
                GL_TEXTURE_2D, 0, 0, 0, 3, m_BoneCount, GL_RGBA, GL_FLOAT, m_Data.data());
            if (previousUnit >= 0 && previousUnit < GLStateCacheGLES::kUnitCount)
                m_State.ActiveTexture(previousUnit);
        }
        void Bind(int) override { m_State.BindTextureToUnit(0, m_Textures[m_Current], kTexDim2D); }
        void AfterDraw() override
        {
            m_State.BindTextureToUnit(0, 0, kTexDim2D);
            // Moves on only after a draw: several updates without a draw in between overwrite the
            // same texture.
            m_Current = (m_Current + 1) % 3;
        }
        // One row per bone makes the texture's height the limit.
        bool CanHandle(int bones) const override { return bones <= m_Limits.maxTextureSize; }

    private:
        GLStateCacheGLES& m_State;
        SkinningLimitsGLES m_Limits;
        std::vector<float> m_Data;
        uint32_t m_Textures[3] = {};
        int m_Heights[3] = {};
        int m_Current = 0;
        int m_BoneCount = 0;
    };

    // Returns 0 when compilation fails, with the shader object already deleted; the caller reports
    // the error.
    GLuint CompileSkinningShader(const GLInterfaceGLES& gl, GLenum type, const std::string& text)
    {
        const GLuint shader = gl.Fn<GLuint(GL_APIENTRY*)(GLenum)>(kGL_glCreateShader)(type);
        const char* t = text.c_str();
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(kGL_glShaderSource)(shader, 1, &t, nullptr);
        gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glCompileShader)(shader);
        GLint ok = 0;
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint*)>(kGL_glGetShaderiv)(shader, GL_COMPILE_STATUS, &ok);
        if (!ok)
        {
            gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(shader);
            return 0;
        }
        return shader;
    }
}

// Bones that fit in plain uniforms, at three vec4 each, after ten vectors are set aside. With 1024
// components: 256 vectors, less 10 is 246, and a third of that is 82. The callers compare with
// less-than, so 81 is the most they accept.
int MaxUniformSkinningBones(const SkinningLimitsGLES& limits) { return (limits.maxVertexUniformComponents / 4 - 10) / 3; }

std::unique_ptr<TFMethod> CreateTFMethod(int kind, GLStateCacheGLES& state, const SkinningLimitsGLES& limits)
{
    switch (kind)
    {
        case TFMethod::kUniforms: return std::make_unique<UniformTFMethod>(state, limits);
        case TFMethod::kUniformBuffer: return std::make_unique<UniformBufferTFMethod>(state, limits);
        default: return std::make_unique<TextureTFMethod>(state, limits);
    }
}

// Its output is never seen, since Flush discards rasterization; it exists so that the program has
// a fragment stage.
std::string BuildSkinningFragmentShader(bool es)
{
    std::string s = "#version ";
    s += es ? "300 es" : "150";
    s += "\n\n";
    // ES fragment shaders have no default precision for floats, so one must be declared.
    if (es)
        s += "precision lowp float;\n";
    s += "out vec4 outcol;\n";
    s += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    return s;
}

// Writes the source for one combination of channels, bones per vertex and bone storage. The
// attribute locations must match those Flush sets up: 0 position, 2 normal, 3 tangent, 4 bone
// indices, 5 weights.
std::string BuildSkinningVertexShader(bool es, int boneCount, int bonesPerVertex, uint32_t mask, int kind)
{
    const bool normal = (mask & kTFChannelNormal) != 0, tangent = (mask & kTFChannelTangent) != 0;
    // Carries its own spaces, because it is pasted directly between two words of the source.
    const char* qualifier = es ? " highp " : " ";
    std::string s = "#version ";
    s += es ? "300 es\n" : "150\n";
    s += "\n";
    // In GLSL 1.50, attribute locations in the source come from this extension; ES 3.00 has them
    // built in.
    if (!es)
        s += "#extension GL_ARB_explicit_attrib_location : enable\n";
    // The bone count becomes a constant of the shader, which is why it is part of the program key.
    // The two values derived from it address texel centres: in a texture 40 rows high, bone 2 is
    // read at 2/40 + 0.5/40 = 0.0625, the middle of its row.
    s += "const int max_bone_count = " + std::to_string(boneCount) + ";\nconst";
    s += qualifier;
    s += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    s += qualifier;
    s += "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normal)
        s += "layout(location=2) in vec3 in_normal;\n";
    if (tangent)
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        s += "layout(location=4) in int in_boneIndices;\n";
    // Declared even when the mask has no position, since gl_Position is computed from it; the list
    // of varyings decides what is captured.
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (kind == TFMethod::kUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == TFMethod::kTexture)
    {
        // A vertex-stage sampler is low precision by default on ES: the bones need full floats.
        s += "uniform";
        s += qualifier;
        s += "sampler2D bones;\n";
    }
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    // Each variant reads three consecutive vec4 and leaves the mat4 call open; the text appended
    // after the branches adds the fourth vector and closes it. In the texture variant, 0.166, 0.5
    // and 0.833 are the centres of the three texels across.
    s += "#define GET_MATRIX(idx) ";
    if (kind == TFMethod::kUniformBuffer)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == TFMethod::kTexture)
        s += "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    // Bones are blended as matrices, weighted one by one. The first is always read; the others
    // only when their weight is above zero, which saves the fetches. A single bone has no weight
    // attribute and is used as it is.
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        s += "\tif(in_boneWeights[1] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
        {
            s += "\tif(in_boneWeights[2] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n ";
            s += "\tif(in_boneWeights[3] > 0.0)\n\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
        }
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    // The stored rows became the columns of the mat4, so the vector stands on the left: each
    // result is its dot product with one row. A row (1, 0, 0, 5) gives x + 5. Swapping the
    // operands would transpose the transform.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With w at 0 the translation drops out, so directions are only rotated and scaled, then
    // normalized again. The tangent's own w is passed on unchanged.
    if (normal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

// Returns null when a shader does not compile or the program does not link. Failures are not
// remembered, so the next job with the same key tries again.
const TransformFeedbackSkinningGLES::Program* TransformFeedbackSkinningGLES::FindOrBuild(int boneCount, int bonesPerVertex, uint32_t mask, int kind)
{
    const uint64_t key = SkinningProgramKey(mask, bonesPerVertex, kind, boneCount);
    auto it = m_Programs.find(key);
    if (it != m_Programs.end())
        return &it->second;
    const GLInterfaceGLES& gl = m_State.GL();
    const int level = gl.GetContextLevel();
    const bool es = level >= 1 && level <= 4;
    // One fragment shader serves every program and is compiled at the first need.
    if (!m_FragmentShader)
    {
        m_FragmentShader = CompileSkinningShader(gl, GL_FRAGMENT_SHADER, BuildSkinningFragmentShader(es));
        if (!m_FragmentShader)
        {
            PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            return nullptr;
        }
    }
    Program p;
    p.vertexShader = CompileSkinningShader(gl, GL_VERTEX_SHADER, BuildSkinningVertexShader(es, boneCount, bonesPerVertex, mask, kind));
    if (!p.vertexShader)
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    p.program = gl.Fn<GLuint(GL_APIENTRY*)()>(kGL_glCreateProgram)();
    gl.Fn<void(GL_APIENTRY*)(GLuint, GLuint)>(kGL_glAttachShader)(p.program, p.vertexShader);
    gl.Fn<void(GL_APIENTRY*)(GLuint, GLuint)>(kGL_glAttachShader)(p.program, m_FragmentShader);
    // Interleaved capture writes these in list order, which must stay the order SkinOnGPU sums up
    // for the destination stride.
    const char* varyings[3];
    int count = 0;
    if (mask & kTFChannelPosition)
        varyings[count++] = "out_pos";
    if (mask & kTFChannelNormal)
        varyings[count++] = "out_normal";
    if (mask & kTFChannelTangent)
        varyings[count++] = "out_tangent";
    // The list takes effect when the program is linked, so it has to be set before glLinkProgram.
    gl.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, const GLchar* const*, GLenum)>(kGL_glTransformFeedbackVaryings)(p.program, count, varyings,
                                                                                                            GL_INTERLEAVED_ATTRIBS);
    gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glLinkProgram)(p.program);
    GLint ok = 0;
    gl.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint*)>(kGL_glGetProgramiv)(p.program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        PrintConsole("ERROR: Unable to link Transform Feedback shader!\n");
        m_State.DeleteProgram(p.program);
        gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(p.vertexShader);
        return nullptr;
    }
    if (kind == TFMethod::kUniformBuffer)
    {
        p.location = static_cast<int>(gl.Fn<GLuint(GL_APIENTRY*)(GLuint, const GLchar*)>(kGL_glGetUniformBlockIndex)(p.program, "MtxBlock"));
        gl.Fn<void(GL_APIENTRY*)(GLuint, GLuint, GLuint)>(kGL_glUniformBlockBinding)(p.program, static_cast<GLuint>(p.location), 0);
    }
    else
    {
        p.location = gl.Fn<GLint(GL_APIENTRY*)(GLuint, const GLchar*)>(kGL_glGetUniformLocation)(p.program, "bones");
        if (kind == TFMethod::kTexture)
        {
            // glUniform1i acts on the program in use. Sampler values stay with the program, so
            // setting unit 0 once is enough.
            m_State.UseProgram(p.program);
            gl.Fn<void(GL_APIENTRY*)(GLint, GLint)>(kGL_glUniform1i)(p.location, 0);
        }
    }
    // Queued jobs keep this pointer until the flush, so adding further programs must not move the
    // entries.
    return &m_Programs.emplace(key, p).first->second;
}

// Runs the queued jobs grouped by program, which saves program switches; jobs of different
// programs may therefore run in another order than they were queued. The bones come from the pose
// at this point, so a pose has to live until its jobs have run.
void TransformFeedbackSkinningGLES::Flush(int maxUniformBufferBindings)
{
    const GLInterfaceGLES& gl = m_State.GL();
    // A plain sort on (program, queued order): a stable sort would take a buffer each flush.
    std::sort(m_Pending.begin(), m_Pending.end(), [](const Job& a, const Job& b) {
        return a.program->program != b.program->program ? a.program->program < b.program->program : a.order < b.order;
    });
    // Only the captured vertices matter. This has to be switched off again at the end, or later
    // draws would produce no pixels.
    gl.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glEnable)(GL_RASTERIZER_DISCARD);
    for (const Job& job : m_Pending)
    {
        m_State.BindTransformFeedbackBufferBase(0, job.destination);
        m_State.UseProgram(job.program->program);
        job.pose->method->Bind(job.program->location);
        const bool normal = (job.channelMask & kTFChannelNormal) != 0, tangent = (job.channelMask & kTFChannelTangent) != 0;
        // Bits of the attributes this job reads; position and bone indices are always among them.
        // Position and normal with four bones give bits 0, 2, 4 and 5, which is 0x35.
        uint32_t used = 1u << 0 | 1u << 4;
        m_State.SetVertexAttribute(0, job.sourceBuffer, 0, 3, 0, static_cast<int>(job.sourceStride), 0);
        if (normal)
        {
            m_State.SetVertexAttribute(2, job.sourceBuffer, 0, 3, 0, static_cast<int>(job.sourceStride), 12);
            used |= 1u << 2;
        }
        // The tangent follows the normal in the source vertex, or the position when there is no
        // normal.
        if (tangent)
        {
            m_State.SetVertexAttribute(3, job.sourceBuffer, 0, 4, 0, static_cast<int>(job.sourceStride), normal ? 24 : 12);
            used |= 1u << 3;
        }
        const int bones = job.bonesPerVertex;
        // Weights come first and indices after them, four bytes per value: 16 + 16 bytes for four
        // bones, 8 + 8 for two. With one bone the buffer holds just a four-byte index per vertex.
        if (bones == 2 || bones == 4)
        {
            const int stride = bones == 4 ? 32 : 16;
            m_State.SetVertexAttribute(5, job.boneWeights, 0, bones, 0, stride, 0);
            m_State.SetVertexAttribute(4, job.boneWeights, 2, bones, 4, stride, bones == 4 ? 16 : 8);
            used |= 1u << 5;
        }
        else
            m_State.SetVertexAttribute(4, job.boneWeights, 2, 1, 4, 4, 0);
        // Attributes left enabled by earlier draws may point at buffers unrelated to this job, so
        // those it does not read are turned off.
        for (int a = 0; a < GLStateCacheGLES::kAttributeCount; ++a)
            if (!(used & (1u << a)) && (m_State.EnabledAttributeMask() & (1u << a)))
                m_State.DisableVertexAttribute(a);
        // As points, each source vertex is processed once and captured once, in order, so the
        // destination keeps the source's vertex numbering.
        m_State.DrawTransformFeedback(kPrimitivePoints, static_cast<int>(job.vertexCount));
        job.pose->method->AfterDraw();
    }
    m_Pending.clear();
    gl.Fn<void(GL_APIENTRY*)(GLenum)>(kGL_glDisable)(GL_RASTERIZER_DISCARD);
    if (maxUniformBufferBindings > 0)
        m_State.BindUniformBufferBase(0, 0);
    m_State.BindTransformFeedbackBufferBase(0, 0);
}

void TransformFeedbackSkinningGLES::Clear()
{
    const GLInterfaceGLES& gl = m_State.GL();
    // Jobs point into the program table, so they go before it does; their destinations are not
    // written.
    m_Pending.clear();
    for (auto& entry : m_Programs)
    {
        m_State.DeleteProgram(entry.second.program);
        if (entry.second.vertexShader)
            gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(entry.second.vertexShader);
    }
    m_Programs.clear();
    if (m_FragmentShader)
        gl.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(m_FragmentShader);
    // Zero makes FindOrBuild compile the shader again when skinning is next used.
    m_FragmentShader = 0;
}

// ---------------------------------------------------------------- the device's skinning operations

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    // Null tells the caller that this device cannot skin this way; the update and skinning calls
    // below return early for such a pose.
    if (!GetGfxDeviceCaps().hasTransformFeedback)
        return nullptr;
    return new TransformFeedbackSkinPoseBuffer();
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) { delete static_cast<TransformFeedbackSkinPoseBuffer*>(buffer); }

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int count)
{
    TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(buffer);
    if (!pose || count < 0 || (count > 0 && !bones))
        return;
    // Rounded up to a multiple of eight, 33 to 40 while 40 stays 40, so that poses of similar size
    // share programs instead of building one per bone count.
    const int rounded = (count + 7) / 8 * 8;
    // A method is replaced only when the new count no longer fits it; a pose that shrinks keeps
    // the one it has.
    if (rounded != pose->boneCount && pose->method && !pose->method->CanHandle(rounded))
        pose->method.reset();
    pose->boneCount = rounded;
    // Plain uniforms come first, then a uniform buffer, then a texture. With 1024 uniform
    // components and 16 KB blocks, 80 bones go to uniforms, 88 to a buffer and 344 to a texture.
    // The tests mirror CanHandle of the methods and should change with them.
    if (!pose->method)
    {
        int kind = TFMethod::kTexture;
        if (rounded < MaxUniformSkinningBones(m_SkinningLimits))
            kind = TFMethod::kUniforms;
        else if (m_SkinningLimits.hasUniformBuffers && m_SkinningLimits.maxUniformBlockSize / 48 >= rounded)
            kind = TFMethod::kUniformBuffer;
        pose->method = CreateTFMethod(kind, m_State, m_SkinningLimits);
    }
    float* out = pose->method->Prepare(rounded * 12);
    for (int b = 0; b < std::min(rounded, count); ++b)
    {
        const float* m = bones[b].GetPtr();
        // The matrix is stored column by column, so a row takes every fourth element and ends with
        // its translation (12, 13, 14). The last row is left out: the shader supplies 0, 0, 0, 1.
        const float rows[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
        std::memcpy(out + b * 12, rows, sizeof(rows));
    }
    // Each Prepare needs this call: until then the bones may sit in mapped or staging memory.
    pose->method->Upload();
}

void GfxDeviceGLES::SkinOnGPU(const void* skinJob, VertexBuffer* destination, GPUSkinPoseBuffer* buffer)
{
    const GPUSkinningJob* job = static_cast<const GPUSkinningJob*>(skinJob);
    TransformFeedbackSkinPoseBuffer* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(buffer);
    if (!job || !pose || !destination || !job->source.buffer || !job->boneWeights)
        return;
    // A pose never updated has no method and queues nothing, but the flush below still runs for
    // the jobs already waiting.
    if (pose->method)
    {
        // Any count other than 2 or 4 is treated as one bone, matching the layouts the shader and
        // Flush know.
        const int bones = job->bonesPerVertex == 2 || job->bonesPerVertex == 4 ? job->bonesPerVertex : 1;
        // A job whose program does not build is dropped: the destination keeps what it held.
        if (const TransformFeedbackSkinningGLES::Program* program = m_Skinning->FindOrBuild(pose->boneCount, bones, job->channelMask, pose->method->kind))
        {
            // All three channels make 12 + 12 + 16 = 40 bytes per vertex, so 1000 vertices need
            // 40000 bytes.
            const size_t outStride = ((job->channelMask & kTFChannelPosition) ? 12 : 0) + ((job->channelMask & kTFChannelNormal) ? 12 : 0) +
                                     ((job->channelMask & kTFChannelTangent) ? 16 : 0);
            const size_t size = outStride * job->vertexCount;
            // The storage is only defined when there is none or it is too small. This comes before
            // the job takes the buffer's GL name, which may not exist until then.
            if (!GetBufferName(destination) || destination->size < size)
                UpdateBuffer(destination, GfxBuffer::kDynamic, 0, size, nullptr, 0);
            TransformFeedbackSkinningGLES::Job j;
            j.program = program;
            j.sourceBuffer = GetBufferName(job->source.buffer);
            j.sourceStride = job->source.stride;
            j.destination = GetBufferName(destination);
            j.destinationSize = size;
            j.pose = pose;
            j.boneWeights = GetBufferName(job->boneWeights);
            j.vertexCount = job->vertexCount;
            j.bonesPerVertex = bones;
            j.channelMask = job->channelMask;
            m_Skinning->Queue(j);
        }
    }
    // Without the flag the job stays queued, so that a caller can gather several and run them
    // together with the last.
    if (!job->flush)
        return;
    // Transform feedback draws too: GL refuses it against an incomplete framebuffer (as the one
    // left bound before any target is, or one of a target not yet bound), so the active one goes first.
    BindActiveFramebuffer();
    m_Skinning->Flush(m_GL.GetInteger(GL_MAX_UNIFORM_BUFFER_BINDINGS));
    // The draws set vertex input and programs of their own.
    m_CurrentProgram = nullptr;
}

/*
 * Runs compute kernels on OpenGL ES: it builds programs, reads their bindings back by name,
 * manages the buffers and counters they use, and issues dispatches and procedural draws. Shared
 * state lives in m_Compute, where buffers are looked up by integer id. Binding a resource compares
 * its last-write stamp with the barrier tracker and queues the memory barriers it needs, and the
 * next dispatch issues those relevant to it. Resources must therefore be bound before the dispatch
 * that uses them. Atomic counters live in one shared counter buffer while bound, and are copied
 * back to their own buffer when another one needs the slot.
 */
#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TextureStorageGLES.h"

namespace
{
    // The position in this table is the barrier kind, so the order has to follow the numbering of
    // the kinds. IssuePending also maps bits back to kinds through it, which needs a distinct bit
    // for each kind.
    const uint32_t kBarrierBits[kBarrierKindCount] = {
        GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT, GL_UNIFORM_BARRIER_BIT,        GL_TEXTURE_FETCH_BARRIER_BIT,
        GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,       GL_PIXEL_BUFFER_BARRIER_BIT,   GL_TEXTURE_UPDATE_BARRIER_BIT,
        GL_BUFFER_UPDATE_BARRIER_BIT,       GL_FRAMEBUFFER_BARRIER_BIT,   GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT,
        GL_SHADER_STORAGE_BARRIER_BIT};

    // GL entries are fetched untyped by id and cast at the call, so this signature must match
    // glMemoryBarrier exactly, calling convention included.
    typedef void(GL_APIENTRY* MemoryBarrierFn)(GLbitfield);

    // Below ES 3.1 no shader writes anything a barrier would order (and the entry may be a refusing stub).
    bool HasMemoryBarrier(const GLInterfaceGLES& gl) { return GetGfxDeviceCaps().hasCompute && gl.Entry(kGL_glMemoryBarrier); }
    // A buffer bound with this value gets no storage slot in BindComputeBuffer, while its write
    // stamp and its counter are still handled.
    constexpr int kUnboundBinding = 0x7FFFFFFF;
}

// ---------------------------------------------------------------- barriers

void BarrierTrackerGLES::Reset()
{
    // The counter starts one above the cleared issue stamps. Each stamp in m_LastIssue stays below
    // m_WriteCounter from here on, so a write stamped with the current counter counts as not yet
    // covered by a barrier of any kind.
    m_WriteCounter = 1;
    for (uint64_t& v : m_LastIssue)
        v = 0;
    m_Pending = 0;
    // Draws are the default consumer. Dispatches and indirect draws widen or change the mask just
    // before they issue, and IssuePending puts it back.
    m_Relevant = kBarrierMaskDraw;
}

void BarrierTrackerGLES::Request(int kind, uint64_t lastWritten)
{
    // A barrier is needed when the last one of this kind is older than the write. With the last
    // issue at 3, a write stamped 5 queues the bit and a write stamped 3 does not. A stamp of 0
    // never queues anything, because no issue stamp is below zero.
    if (m_LastIssue[kind] < lastWritten)
        m_Pending |= kBarrierBits[kind];
}

void BarrierTrackerGLES::Immediate(int kind, uint64_t lastWritten)
{
    // Equal stamps count as covered: the barrier took the counter's value and the counter then
    // moved on, so a write made after the barrier carries a higher stamp.
    if (m_LastIssue[kind] >= lastWritten)
        return;
    // Without the entry the GL call is skipped but the stamps below still advance, so the
    // bookkeeping is the same on devices with no memory barriers.
    if (HasMemoryBarrier(m_State.GL()))
    {
        m_State.GL().Fn<MemoryBarrierFn>(kGL_glMemoryBarrier)(kBarrierBits[kind]);
        ++m_Issued;
        m_LastBits = kBarrierBits[kind];
    }
    // Stamp first, then advance. At counter 5 the barrier is recorded as 5 and the next write gets
    // 6, which compares as newer. Advancing first would give both the same stamp and the write
    // would look covered.
    m_LastIssue[kind] = m_WriteCounter;
    ++m_WriteCounter;
    // The barrier just made also satisfies an earlier request of this kind, so it is not issued a
    // second time at the next dispatch or draw.
    m_Pending &= ~kBarrierBits[kind];
}

void BarrierTrackerGLES::IssuePending()
{
    // Bits outside the relevant mask are not lost: they stay in m_Pending until a later command
    // for which they matter.
    const uint32_t bits = m_Pending & m_Relevant;
    if (bits != 0)
    {
        if (HasMemoryBarrier(m_State.GL()))
        {
            m_State.GL().Fn<MemoryBarrierFn>(kGL_glMemoryBarrier)(bits);
            ++m_Issued;
            m_LastBits = bits;
        }
        // Only the kinds really issued get a new stamp. Stamping one that was masked out would
        // make later requests believe its writes are already visible.
        for (int k = 0; k < kBarrierKindCount; ++k)
            if (bits & kBarrierBits[k])
                m_LastIssue[k] = m_WriteCounter;
        m_Pending &= ~bits;
    }
    // The counter advances even when no barrier was due, since the command that follows may write.
    // BindImageTexture and BindComputeBuffer count on this step when they stamp a write one ahead.
    ++m_WriteCounter;
    m_Relevant = kBarrierMaskDraw;
}

// ---------------------------------------------------------------- programs

void* GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // Returning null is the failure result throughout; the methods that take a program test for it
    // and do nothing.
    if (!GetGfxDeviceCaps().hasCompute || !code || size == 0 || !m_GL.Entry(kGL_glDispatchCompute))
        return nullptr;
    // The code arrives as bytes with a length. The copy adds the terminating zero that
    // glShaderSource relies on when it is given no length array.
    const std::string text(reinterpret_cast<const char*>(code), size);
    const GLuint shader = m_GL.Fn<GLuint(GL_APIENTRY*)(GLenum)>(kGL_glCreateShader)(GL_COMPUTE_SHADER);
    const char* t = text.c_str();
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>(kGL_glShaderSource)(shader, 1, &t, nullptr);
    m_GL.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glCompileShader)(shader);
    GLint ok = 0;
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint*)>(kGL_glGetShaderiv)(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        // Zero filled, so the message is a valid string even if GL writes nothing; logs longer
        // than the array are cut off.
        char log[2048] = {};
        m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLsizei, GLsizei*, GLchar*)>(kGL_glGetShaderInfoLog)(shader, sizeof(log), nullptr, log);
        ErrorString((std::string("-------- failed compiling compute shader:\n") + log).c_str());
        m_GL.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(shader);
        return nullptr;
    }
    uint32_t program = m_GL.Fn<GLuint(GL_APIENTRY*)()>(kGL_glCreateProgram)();
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLuint)>(kGL_glAttachShader)(program, shader);
    m_GL.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glLinkProgram)(program);
    // The shader is still attached, so GL only marks it for deletion and frees it together with
    // the program. This way neither outcome of the link check has to clean it up.
    m_GL.Fn<void(GL_APIENTRY*)(GLuint)>(kGL_glDeleteShader)(shader);
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint*)>(kGL_glGetProgramiv)(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        ErrorString("ERROR: Unable to link compute shader!");
        m_State.DeleteProgram(program);
        return nullptr;
    }
    // The caller owns this holder through an opaque pointer and gives it back to
    // DestroyComputeProgram, which deletes the GL program and the holder and clears the caller's
    // pointer.
    return new ComputeProgramGLES{program};
}

void GfxDeviceGLES::DestroyComputeProgram(void*& program)
{
    if (!program)
        return;
    ComputeProgramGLES* p = static_cast<ComputeProgramGLES*>(program);
    m_State.DeleteProgram(p->program);
    delete p;
    program = nullptr;
}

// Fills the kernel's tables from the linked program. A full resolve clears and rebuilds them; with
// updateOnly the entries stay and only bindings and locations are refreshed, matched by name, so
// names the kernel doesn't know are ignored.
void GfxDeviceGLES::ResolveComputeProgramResources(void* program, ComputeKernelResources& kernel, bool updateOnly)
{
    if (!program || !m_GL.Entry(kGL_glGetProgramResourceiv))
        return;
    const GLuint p = static_cast<ComputeProgramGLES*>(program)->program;
    m_State.UseProgram(p);
    // GL writes three integers here, so threadGroupSize must have room for x, y and z.
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLint*)>(kGL_glGetProgramiv)(p, GL_COMPUTE_WORK_GROUP_SIZE, kernel.threadGroupSize);
    if (!updateOnly)
    {
        kernel.uniforms.clear();
        kernel.constantBuffers.clear();
        kernel.images.clear();
        kernel.samplers.clear();
        kernel.buffers.clear();
    }
    auto interfaceCount = [&](GLenum iface) {
        GLint n = 0;
        m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLenum, GLint*)>(kGL_glGetProgramInterfaceiv)(p, iface, GL_ACTIVE_RESOURCES, &n);
        return n;
    };
    auto nameOf = [&](GLenum iface, GLuint index) {
        char name[1024] = {};
        GLsizei length = 0;
        m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLuint, GLsizei, GLsizei*, GLchar*)>(kGL_glGetProgramResourceName)(p, iface, index, sizeof(name),
                                                                                                                     &length, name);
        std::string s(name, static_cast<size_t>(std::max(length, 0)));
        // GL reports arrays with a subscript, so "weights[0]" is stored as "weights". Lookups by
        // name have to use the bare form.
        const size_t bracket = s.find('[');
        return bracket == std::string::npos ? s : s.substr(0, bracket);
    };
    // Writes one integer for each wanted property, in the order asked for, so out must be at least
    // as long as the list.
    auto props = [&](GLenum iface, GLuint index, std::initializer_list<GLenum> wanted, GLint* out) {
        std::vector<GLenum> list(wanted);
        m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLenum, GLuint, GLsizei, const GLenum*, GLsizei, GLsizei*, GLint*)>(kGL_glGetProgramResourceiv)(
            p, iface, index, static_cast<GLsizei>(list.size()), list.data(), static_cast<GLsizei>(list.size()), nullptr, out);
    };
    // Refreshes the binding of an entry with this name, or appends a new one in a full resolve.
    // Repeated names end up as one entry holding the last binding.
    auto upsert = [&](std::vector<ComputeKernelBinding>& table, const std::string& name, int binding) {
        for (ComputeKernelBinding& b : table)
            if (b.name == name)
            {
                b.binding = binding;
                return;
            }
        if (!updateOnly)
            table.push_back({name, binding});
    };

    // Uniform blocks become constant buffers with their members.
    const GLint blocks = interfaceCount(GL_UNIFORM_BLOCK);
    // The uniform loop below uses GL_BLOCK_INDEX as a position in constantBuffers, so entries must
    // be appended in the order GL numbers the blocks.
    for (GLint i = 0; i < blocks; ++i)
    {
        GLint v[2] = {};
        props(GL_UNIFORM_BLOCK, static_cast<GLuint>(i), {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE}, v);
        const std::string name = nameOf(GL_UNIFORM_BLOCK, static_cast<GLuint>(i));
        auto it = std::find_if(kernel.constantBuffers.begin(), kernel.constantBuffers.end(), [&](const ComputeKernelConstantBuffer& c) { return c.name == name; });
        if (it != kernel.constantBuffers.end())
            it->binding = v[0];
        else if (!updateOnly)
            kernel.constantBuffers.push_back({name, v[1], v[0], {}});
    }
    const GLint uniforms = interfaceCount(GL_UNIFORM);
    for (GLint i = 0; i < uniforms; ++i)
    {
        GLint v[4] = {};   // type, array size, location, block index
        props(GL_UNIFORM, static_cast<GLuint>(i), {GL_TYPE, GL_ARRAY_SIZE, GL_LOCATION, GL_BLOCK_INDEX}, v);
        const std::string name = nameOf(GL_UNIFORM, static_cast<GLuint>(i));
        const GLenum type = static_cast<GLenum>(v[0]);
        auto isImage = [](GLenum t) {
            switch (t)
            {
                case GL_IMAGE_2D: case GL_IMAGE_3D: case GL_IMAGE_CUBE: case GL_IMAGE_2D_ARRAY: case GL_INT_IMAGE_2D: case GL_INT_IMAGE_3D:
                case GL_INT_IMAGE_CUBE: case GL_INT_IMAGE_2D_ARRAY: case GL_UNSIGNED_INT_IMAGE_2D: case GL_UNSIGNED_INT_IMAGE_3D:
                case GL_UNSIGNED_INT_IMAGE_CUBE: case GL_UNSIGNED_INT_IMAGE_2D_ARRAY: return true;
                default: return false;
            }
        };
        auto isSampler = [](GLenum t) {
            switch (t)
            {
                case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE: case GL_SAMPLER_2D_ARRAY: case GL_SAMPLER_2D_SHADOW:
                case GL_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_2D: return true;
                default: return false;
            }
        };
        // Atomic counters are not settable uniforms and get no entry in any table. Their binding
        // and offset reach BindComputeBuffer packed in its counter argument.
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
            continue;
        if (isImage(type) || isSampler(type))
        {
            // For images and samplers the value of the uniform is the unit it reads from, so the
            // table stores that value and not the uniform's location.
            GLint unit = 0;
            m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLint, GLint*)>(kGL_glGetUniformiv)(p, v[2], &unit);
            upsert(isImage(type) ? kernel.images : kernel.samplers, name, unit);
            continue;
        }
        ComputeKernelParam param;
        param.name = name;
        param.arraySize = std::max(v[1], 1);
        // Relies on a new param being a single float: each case sets only what differs, as with a
        // uvec3, which gets base type 2 and 3 columns. The base types 0, 1 and 2 are the row
        // numbers of the vector table in SetComputeUniform. In the default case, continue acts on
        // the enclosing loop, so a uniform of an unlisted type, such as a bool, is left out.
        switch (type)
        {
            case GL_FLOAT: break;
            case GL_FLOAT_VEC2: param.columns = 2; break;
            case GL_FLOAT_VEC3: param.columns = 3; break;
            case GL_FLOAT_VEC4: param.columns = 4; break;
            case GL_INT: param.baseType = 1; break;
            case GL_INT_VEC2: param.baseType = 1, param.columns = 2; break;
            case GL_INT_VEC3: param.baseType = 1, param.columns = 3; break;
            case GL_INT_VEC4: param.baseType = 1, param.columns = 4; break;
            case GL_UNSIGNED_INT: param.baseType = 2; break;
            case GL_UNSIGNED_INT_VEC2: param.baseType = 2, param.columns = 2; break;
            case GL_UNSIGNED_INT_VEC3: param.baseType = 2, param.columns = 3; break;
            case GL_UNSIGNED_INT_VEC4: param.baseType = 2, param.columns = 4; break;
            case GL_FLOAT_MAT2: param.rows = param.columns = 2; break;
            case GL_FLOAT_MAT3: param.rows = param.columns = 3; break;
            case GL_FLOAT_MAT4: param.rows = param.columns = 4; break;
            // GLSL names matrices columns first: a mat2x3 has 2 columns of 3 rows.
            // SetComputeUniform picks its upload function by the same convention.
            case GL_FLOAT_MAT2x3: param.columns = 2, param.rows = 3; break;
            case GL_FLOAT_MAT2x4: param.columns = 2, param.rows = 4; break;
            case GL_FLOAT_MAT3x2: param.columns = 3, param.rows = 2; break;
            case GL_FLOAT_MAT3x4: param.columns = 3, param.rows = 4; break;
            case GL_FLOAT_MAT4x2: param.columns = 4, param.rows = 2; break;
            case GL_FLOAT_MAT4x3: param.columns = 4, param.rows = 3; break;
            default: continue;
        }
        // Uniforms in the default block have a block index of -1, so zero and up means a member of
        // a uniform block.
        if (v[3] >= 0)
        {
            // A member of a uniform block: its location is the byte offset.
            GLint offset = 0;
            props(GL_UNIFORM, static_cast<GLuint>(i), {GL_OFFSET}, &offset);
            param.location = offset;
            // Members are added only in a full resolve; an update keeps the list, because
            // appending again would duplicate every member. The size test guards against a block
            // index with no entry in the table.
            if (v[3] < static_cast<GLint>(kernel.constantBuffers.size()) && !updateOnly)
                kernel.constantBuffers[static_cast<size_t>(v[3])].members.push_back(param);
            continue;
        }
        param.location = v[2];
        auto it = std::find_if(kernel.uniforms.begin(), kernel.uniforms.end(), [&](const ComputeKernelParam& u) { return u.name == name; });
        // An update changes the location alone; type, dimensions and array size stay as the full
        // resolve found them.
        if (it != kernel.uniforms.end())
            it->location = param.location;
        else if (!updateOnly)
            kernel.uniforms.push_back(param);
    }
    const GLint storage = interfaceCount(GL_SHADER_STORAGE_BLOCK);
    for (GLint i = 0; i < storage; ++i)
    {
        GLint binding = 0;
        props(GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), {GL_BUFFER_BINDING}, &binding);
        upsert(kernel.buffers, nameOf(GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i)), binding);
    }
}

// Sets a default-block uniform directly on the program, without making it current. The data is
// checked against the reflected shape first: too much is cut with a warning, too little is
// refused.
void GfxDeviceGLES::SetComputeUniform(void* program, const ComputeKernelParam& uniform, size_t byteSize, const void* data)
{
    if (!program || !data || uniform.location < 0)
        return;
    // Counted in 4-byte scalars. An array of two vec3 expects 1 * 3 * 2 = 6: 32 bytes give 8,
    // which warns and uploads the first 6, while 20 bytes give 5 and nothing is set.
    const int expected = uniform.rows * uniform.columns * uniform.arraySize;
    const int given = static_cast<int>(byteSize / 4);
    if (given > expected)
        WarningString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The excess data is being discarded.",
                             given, expected).c_str());
    else if (given < expected)
    {
        ErrorString(FormatString("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.", given, expected).c_str());
        return;
    }
    const GLuint p = static_cast<ComputeProgramGLES*>(program)->program;
    const GLint location = uniform.location;
    // The upload length comes from the reflected array size, not from byteSize, which is how the
    // excess data gets dropped.
    const GLsizei count = uniform.arraySize;
    // One signature serves the float, int and unsigned variants, which differ only in the
    // pointed-to type of the last argument.
    typedef void(GL_APIENTRY * VecFn)(GLuint, GLint, GLsizei, const void*);
    typedef void(GL_APIENTRY * MatFn)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
    const int size = std::clamp(uniform.columns, 1, 4);
    if (uniform.baseType == 0 && uniform.columns > 1 && uniform.rows > 1)
    {
        // [columns][rows]
        static const GLEntry kMatrix[3][3] = {{kGL_glProgramUniformMatrix2fv, kGL_glProgramUniformMatrix2x3fv, kGL_glProgramUniformMatrix2x4fv},
                                              {kGL_glProgramUniformMatrix3x2fv, kGL_glProgramUniformMatrix3fv, kGL_glProgramUniformMatrix3x4fv},
                                              {kGL_glProgramUniformMatrix4x2fv, kGL_glProgramUniformMatrix4x3fv, kGL_glProgramUniformMatrix4fv}};
        // Both indexes start at size 2, so 4 columns by 3 rows gives [2][1], the 4x3 function.
        // GL_FALSE below means the data must already be in column order.
        const GLEntry e = kMatrix[std::clamp(uniform.columns, 2, 4) - 2][std::clamp(uniform.rows, 2, 4) - 2];
        if (m_GL.Entry(e))
            m_GL.Fn<MatFn>(e)(p, location, count, GL_FALSE, static_cast<const GLfloat*>(data));
        return;
    }
    static const GLEntry kVectors[3][4] = {
        {kGL_glProgramUniform1fv, kGL_glProgramUniform2fv, kGL_glProgramUniform3fv, kGL_glProgramUniform4fv},
        {kGL_glProgramUniform1iv, kGL_glProgramUniform2iv, kGL_glProgramUniform3iv, kGL_glProgramUniform4iv},
        {kGL_glProgramUniform1uiv, kGL_glProgramUniform2uiv, kGL_glProgramUniform3uiv, kGL_glProgramUniform4uiv}};
    // The row is the base type and the column is the component count less one: an unsigned vec3
    // gives [2][2], the 3uiv function.
    const GLEntry e = kVectors[std::clamp(uniform.baseType, 0, 2)][size - 1];
    if (m_GL.Entry(e))
        m_GL.Fn<VecFn>(e)(p, location, count, data);
}

// ---------------------------------------------------------------- buffers

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, int* ids)
{
    for (int i = 0; i < count; ++i)
    {
        // An id of 0 stands for no buffer; it is what the caller keeps when the device has no
        // compute support.
        ids[i] = 0;
        if (!GetGfxDeviceCaps().hasCompute)
            continue;
        ids[i] = CreateComputeBufferID();
        m_Compute->constantBuffers[ids[i]] = BufferManagerGLES::Get().AcquireBuffer(sizes[i], kBufferUsageConstant, false);
    }
}

// Ids with no buffer behind them are skipped, and each id is zeroed, so calling this twice on the
// same array does no harm.
void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, int* ids)
{
    for (int i = 0; i < count; ++i)
    {
        auto it = m_Compute->constantBuffers.find(ids[i]);
        if (it != m_Compute->constantBuffers.end())
        {
            BufferManagerGLES::Get().ReleaseBuffer(it->second);
            m_Compute->constantBuffers.erase(it);
        }
        ids[i] = 0;
    }
}

void GfxDeviceGLES::CreateComputeBuffer(int id, uint64_t count, uint64_t stride, uint32_t flags)
{
    if (!GetGfxDeviceCaps().hasCompute || id == 0)
        return;
    // The GL size is a signed pointer-sized value; sizes past 2 GB are not made.
    if (stride != 0 && count > (uint64_t(1) << 31) / stride)
    {
        ErrorString(FormatString("Compute buffer of %llu elements of %llu bytes is too large", static_cast<unsigned long long>(count),
                           static_cast<unsigned long long>(stride)).c_str());
        return;
    }
    // An id can be created again: the old buffers are released first. This comes after the size
    // check, so a refused request leaves the existing buffer as it was.
    DestroyComputeBuffer(id);
    ComputeBufferGLES& b = m_Compute->buffers[id];
    b.count = count;
    b.stride = stride;
    b.flags = flags;
    BufferManagerGLES& pool = BufferManagerGLES::Get();
    b.data = pool.AcquireBuffer(static_cast<size_t>(count * stride), kBufferUsageCompute, true);
    // Append and counter buffers get a separate 4-byte buffer that holds the counter while it has
    // no slot in the shared counter buffer.
    if (flags & (kComputeBufferAppend | kComputeBufferCounter))
        b.counter = pool.AcquireBuffer(4, kBufferUsageCompute, true);
}

void GfxDeviceGLES::DestroyComputeBuffer(int id)
{
    auto it = m_Compute->buffers.find(id);
    if (it == m_Compute->buffers.end())
        return;
    BufferManagerGLES& pool = BufferManagerGLES::Get();
    pool.ReleaseBuffer(it->second.data);
    pool.ReleaseBuffer(it->second.counter);
    if (it->second.counterSlot >= 0)
        m_Compute->counterOwners[it->second.counterSlot] = 0;
    m_Compute->buffers.erase(it);
}

void GfxDeviceGLES::SetComputeBufferData(int id, const void* data, size_t size)
{
    auto it = m_Compute->buffers.find(id);
    if (it == m_Compute->buffers.end() || !data)
        return;
    ComputeBufferGLES& b = it->second;
    BufferManagerGLES& pool = BufferManagerGLES::Get();
    // Storage the GPU still uses is swapped for another buffer from the pool rather than
    // overwritten, and so is storage that is too small. The new one holds at least count * stride
    // bytes, even for a shorter upload.
    if (b.data->IsInUseByGPU() || b.data->GetSize() < size)
    {
        pool.ReleaseBuffer(b.data);
        b.data = pool.AcquireBuffer(std::max(size, static_cast<size_t>(b.count * b.stride)), kBufferUsageCompute, false);
    }
    else
        m_Compute->barriers.Immediate(kBarrierBufferUpdate, b.lastWritten);
    b.data->Upload(0, size, data);
    // Stamped with the current counter, which is above every earlier issue, so the request on the
    // next line does queue a barrier.
    b.lastWritten = m_Compute->barriers.WriteCounter();
    m_Compute->barriers.Request(kBarrierBufferUpdate, b.lastWritten);
}

void GfxDeviceGLES::GetComputeBufferData(int id, void* destination, size_t size)
{
    auto it = m_Compute->buffers.find(id);
    if (it == m_Compute->buffers.end() || !destination)
        return;
    ComputeBufferGLES& b = it->second;
    // Reads past the end are cut to what the buffer holds, and an empty range returns before
    // mapping, since GL rejects a mapping of zero length.
    size = std::min(size, b.data->GetSize());
    if (size == 0)
        return;
    // Shader writes become visible to a mapping only after a buffer update barrier, so it must be
    // issued now and not left pending.
    m_Compute->barriers.Immediate(kBarrierBufferUpdate, b.lastWritten);
    const void* p = b.data->Map(0, size, GL_MAP_READ_BIT);
    // If the mapping fails, the destination keeps its old contents.
    if (p)
        std::memcpy(destination, p, size);
    b.data->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(int id, uint32_t value)
{
    auto it = m_Compute->buffers.find(id);
    if (it == m_Compute->buffers.end() || !it->second.counter)
        return;
    it->second.counter->Upload(0, 4, &value);
    // A counter that holds a slot has its live value in the shared buffer, where shaders count, so
    // the new value goes there as well as to the buffer's own copy.
    if (it->second.counterSlot >= 0 && m_Compute->counterBuffer)
        m_Compute->counterBuffer->Upload(static_cast<size_t>(it->second.counterSlot) * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(int source, int destination, uint32_t offset)
{
    auto s = m_Compute->buffers.find(source);
    auto d = m_Compute->buffers.find(destination);
    // counterBinding is set when BindComputeBuffer binds the counter; while it is negative there
    // is no count to copy.
    if (s == m_Compute->buffers.end() || d == m_Compute->buffers.end() || s->second.counterBinding < 0)
        return;
    BarrierTrackerGLES& barriers = m_Compute->barriers;
    barriers.Immediate(kBarrierBufferUpdate, s->second.lastWritten);
    barriers.Immediate(kBarrierAtomicCounter, s->second.lastAtomicUse);
    barriers.Immediate(kBarrierBufferUpdate, d->second.lastWritten);
    // The shared slot holds the current value as long as the buffer owns one. After eviction the
    // value is back in the buffer's own counter. For slot 3 the source is bytes 12 to 15.
    if (s->second.counterSlot >= 0 && m_Compute->counterBuffer)
        d->second.data->CopyFrom(*m_Compute->counterBuffer, static_cast<size_t>(s->second.counterSlot) * 4, offset, 4);
    else if (s->second.counter)
        d->second.data->CopyFrom(*s->second.counter, 0, offset, 4);
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, const int* ids, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int* bindings)
{
    for (int i = 0; i < count; ++i)
    {
        if (bindings[i] < 0)
            continue;
        auto it = m_Compute->constantBuffers.find(ids[i]);
        if (it == m_Compute->constantBuffers.end())
            continue;
        // The mask has 32 bits, and shifting by 32 or more is undefined, so buffers from index 32
        // on are bound without an upload.
        if (i < 32 && (dirtyMask & (1u << i)))
        {
            // Earlier commands may still read the old constants, so a busy buffer goes back to the
            // pool and the data is written to another one.
            if (it->second->IsInUseByGPU())
            {
                BufferManagerGLES::Get().ReleaseBuffer(it->second);
                it->second = BufferManagerGLES::Get().AcquireBuffer(sizes[i], kBufferUsageConstant, false);
            }
            it->second->Upload(0, sizes[i], data + offsets[i]);
        }
        // Done for clean buffers too, since the binding point may have changed or been taken by
        // another kernel.
        m_State.BindUniformBufferBase(bindings[i], it->second->GetBuffer());
    }
}

// ---------------------------------------------------------------- random-write targets

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // A slot holds either a texture or a buffer, so setting one clears the other. The highest
    // index used tells ClearRandomWriteTargets how far to go, and -1 means no target was set.
    m_Compute->randomWriteTextures[index] = texture;
    m_Compute->randomWriteBuffers[index] = 0;
    m_Compute->highestRandomWrite = std::max(m_Compute->highestRandomWrite, index);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, int buffer)
{
    if (index < 0 || index > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_Compute->randomWriteBuffers[index] = buffer;
    m_Compute->randomWriteTextures[index] = 0;
    m_Compute->highestRandomWrite = std::max(m_Compute->highestRandomWrite, index);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_Compute->highestRandomWrite; ++i)
    {
        m_Compute->randomWriteTextures[i] = 0;
        m_Compute->randomWriteBuffers[i] = 0;
    }
    m_Compute->highestRandomWrite = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets() const { return m_Compute->highestRandomWrite != -1; }

void GfxDeviceGLES::BindImageTexture(int unit, TextureID texture)
{
    GLTextureGLES* t = FindTexture(texture);
    if (!t || !m_GL.Entry(kGL_glBindImageTexture))
        return;
    // The request must read the old stamp before the next line replaces it; otherwise it would ask
    // for a barrier against the write that is still to come.
    m_Compute->barriers.Request(kBarrierImageAccess, t->lastWritten);
    // The write happens in the coming command, after its barriers. At counter 5 the image gets
    // stamp 6; IssuePending records its barriers as 5 and moves the counter to 6, so a later use
    // sees 5 below 6 and asks for a new barrier.
    t->lastWritten = m_Compute->barriers.WriteCounter() + 1;
    const GLenum internal = m_GL.Tables().FormatRow(std::max(t->formatRow, 0)).internalFormat;
    // Binds mip level 0 with all its layers, for writing only.
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLuint, GLint, GLboolean, GLint, GLenum, GLenum)>(kGL_glBindImageTexture)(unit, t->name, 0, GL_TRUE, 0,
                                                                                                              GL_WRITE_ONLY, internal);
}

// Binds the buffer to its storage slot, queues the barriers for its earlier writes and, if it has
// a counter, moves that counter into the shared counter buffer. A negative counter argument means
// the kernel uses none.
void GfxDeviceGLES::BindComputeBuffer(int id, int binding, int counter, bool markUsed, bool written)
{
    auto it = m_Compute->buffers.find(id);
    if (it == m_Compute->buffers.end())
        return;
    ComputeBufferGLES& b = it->second;
    BarrierTrackerGLES& barriers = m_Compute->barriers;
    if (binding != kUnboundBinding && binding >= 0 && binding < GLStateCacheGLES::kStorageSlots)
    {
        b.data->EnsureSize(b.data->GetSize());
        m_State.BindShaderStorageBufferBase(binding, b.data->GetBuffer());
    }
    if (markUsed)
        b.data->MarkUsed();
    barriers.Request(kBarrierStorage, b.lastWritten);
    if (b.flags & kComputeBufferIndirectArgs)
        barriers.Request(kBarrierCommand, b.lastWritten);
    // Read bindings leave the stamp alone. A written one is stamped one ahead, for the same reason
    // as in BindImageTexture, and after the requests above have used the old value.
    if (written)
    {
        b.lastWritten = barriers.WriteCounter() + 1;
        b.data->MarkUpdated();
    }
    if (counter < 0 || !b.counter)
        return;
    // The binding point is in the upper 16 bits and the byte offset in the lower 16. For
    // 0x00020008 that is binding 2 and offset 8, which becomes slot 2.
    const int counterBinding = counter >> 16, offset = counter & 0xFFFF;
    b.counterBinding = counterBinding;
    b.counterOffset = offset;
    // Made on first use: 1024 bytes hold 256 counters of 4 bytes, which is why the slot is limited
    // to 0 to 255.
    if (!m_Compute->counterBuffer)
        m_Compute->counterBuffer = BufferManagerGLES::Get().AcquireBuffer(1024, kBufferUsageCounter, true);
    const int slot = std::clamp(offset / 4, 0, 255);
    int& owner = m_Compute->counterOwners[slot];
    if (owner != 0 && owner != id)
    {
        // The slot's counter goes home before this buffer's moves in.
        auto o = m_Compute->buffers.find(owner);
        if (o != m_Compute->buffers.end())
        {
            // The copy back must see the increments shaders made, so the barrier comes before it.
            barriers.Immediate(kBarrierAtomicCounter, o->second.lastAtomicUse);
            if (o->second.counter)
                o->second.counter->CopyFrom(*m_Compute->counterBuffer, static_cast<size_t>(slot) * 4, 0, 4);
            o->second.counterSlot = -1;
        }
        owner = 0;
    }
    // If the buffer already owns this slot, its value is in place and reloading it from the
    // buffer's own copy would undo the counting done since.
    if (owner != id)
    {
        barriers.Immediate(kBarrierAtomicCounter, b.lastAtomicUse);
        // A buffer moving between slots has its live value in the old slot, not in its own
        // counter. Going from slot 1 to slot 2 copies bytes 4 to 7 onto 8 to 11.
        if (b.counterSlot >= 0 && m_Compute->counterOwners[b.counterSlot] == id)
            m_Compute->counterBuffer->CopyFrom(*m_Compute->counterBuffer, static_cast<size_t>(b.counterSlot) * 4, static_cast<size_t>(slot) * 4, 4);
        else
            m_Compute->counterBuffer->CopyFrom(*b.counter, 0, static_cast<size_t>(slot) * 4, 4);
    }
    else
        barriers.Request(kBarrierAtomicCounter, b.lastAtomicUse);
    b.lastAtomicUse = barriers.WriteCounter();
    // Keeps one slot per buffer: the old one is freed before the new one is recorded, so that
    // counterSlot and counterOwners agree.
    if (b.counterSlot >= 0 && b.counterSlot != slot && m_Compute->counterOwners[b.counterSlot] == id)
        m_Compute->counterOwners[b.counterSlot] = 0;
    b.counterSlot = slot;
    owner = id;
    if (m_GL.Entry(kGL_glBindBufferBase))
        m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint, GLuint)>(kGL_glBindBufferBase)(GL_ATOMIC_COUNTER_BUFFER, counterBinding,
                                                                                  m_Compute->counterBuffer->GetBuffer());
}

// Read bindings go first and writes last. A write binding stamps its resource for the coming
// dispatch, so a read of the same resource has to queue its barrier from the earlier stamp before
// that.
void GfxDeviceGLES::UpdateComputeResources(const ComputeResourceBindings& r)
{
    for (int i = 0; i < r.textureCount; ++i)
    {
        const ComputeResourceBindings::Texture& t = r.textures[i];
        if (!t.texture)
            continue;
        const GLTextureGLES* record = FindTexture(t.texture);
        if (!record)
            continue;
        m_Compute->barriers.Request(kBarrierTextureFetch, record->lastWritten);
        m_State.BindTextureToUnit(t.unit, record->name, t.dimension);
        BindSamplerKind(t.unit, t.samplerKind);
    }
    for (int i = 0; i < r.bufferCount; ++i)
        BindComputeBuffer(r.buffers[i].buffer, r.buffers[i].binding, r.buffers[i].counter, true, false);
    for (int i = 0; i < r.randomWriteCount; ++i)
    {
        const ComputeResourceBindings::RandomWrite& w = r.randomWrites[i];
        // One flag bit separates images from buffers; the remaining bits are the image unit, so
        // the flag must be removed before binding.
        if (w.binding & kComputeImageBindingBit)
            BindImageTexture(static_cast<int>(w.binding & ~kComputeImageBindingBit), w.texture);
        else
            BindComputeBuffer(w.buffer, static_cast<int>(w.binding), w.counter, true, true);
    }
}

void GfxDeviceGLES::DispatchComputeProgram(void* program, int x, int y, int z)
{
    if (!program || !m_GL.Entry(kGL_glDispatchCompute))
        return;
    m_State.UseProgram(static_cast<ComputeProgramGLES*>(program)->program);
    // GL now has the compute program current, so the remembered graphics program no longer matches
    // it.
    m_CurrentProgram = nullptr;
    // The mask has to be set right before each issue, because IssuePending returns it to the draw
    // mask.
    m_Compute->barriers.SetRelevantMask(kBarrierMaskDispatch);
    m_Compute->barriers.IssuePending();
    m_GL.Fn<void(GL_APIENTRY*)(GLuint, GLuint, GLuint)>(kGL_glDispatchCompute)(x, y, z);
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(void* program, int argumentBuffer, uint32_t offset)
{
    auto it = m_Compute->buffers.find(argumentBuffer);
    if (!program || it == m_Compute->buffers.end() || !m_GL.Entry(kGL_glDispatchComputeIndirect))
        return;
    m_State.UseProgram(static_cast<ComputeProgramGLES*>(program)->program);
    m_CurrentProgram = nullptr;
    m_Compute->barriers.SetRelevantMask(kBarrierMaskDispatch);
    m_Compute->barriers.IssuePending();
    it->second.data->EnsureSize(it->second.data->GetSize());
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindBuffer)(GL_DISPATCH_INDIRECT_BUFFER, it->second.data->GetBuffer());
    // With a buffer bound to the indirect target, this argument is a byte offset into it to the
    // three group counts.
    m_GL.Fn<void(GL_APIENTRY*)(GLintptr)>(kGL_glDispatchComputeIndirect)(static_cast<GLintptr>(offset));
}

BarrierTrackerGLES& GfxDeviceGLES::Barriers() { return m_Compute->barriers; }

void GfxDeviceGLES::BindSamplerKind(int unit, int kind)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (unit < 0 || unit >= 32 || !caps.hasCompute || !caps.hasSamplerObjects)
        return;
    // Kinds 0 to 3 have a sampler object; any other value becomes 4, which binds sampler 0 so that
    // the texture's own sampling state applies.
    kind = kind >= 0 && kind <= 3 ? kind : 4;
    // unitSamplerKind mirrors what each unit has bound and saves repeated binds. It has to be kept
    // in step with GL, or a needed bind is skipped here.
    if (m_Compute->unitSamplerKind[unit] == kind)
        return;
    m_Compute->unitSamplerKind[unit] = static_cast<uint8_t>(kind);
    uint32_t name = 0;
    if (kind < 4)
    {
        uint32_t& sampler = m_Compute->samplers[kind];
        // Samplers are created on first use, and both 0 and all bits set count as not created.
        // Kind 3 passes 1 and 0 as the two selecting arguments, kind 0 passes 0 and 1.
        if (!sampler || sampler == 0xFFFFFFFFu)
            sampler = CreateSamplerGLES(m_GL, kind & 1, kind >= 2 ? 0 : 1, 0);
        name = sampler;
    }
    m_State.BindSampler(unit, name);
}

// Records each unit as having no sampler without calling GL, so it fits only where the sampler
// bindings are really gone, as after the deletion in ReleaseSamplers.
void GfxDeviceGLES::ForgetSamplerKinds()
{
    for (uint8_t& kind : m_Compute->unitSamplerKind)
        kind = 4;
}

void GfxDeviceGLES::ReleaseSamplers()
{
    for (uint32_t& sampler : m_Compute->samplers)
    {
        DeleteSamplerGLES(m_GL, sampler);
        // Zero makes BindSamplerKind create the sampler again when it is next asked for.
        sampler = 0;
    }
    ForgetSamplerKinds();
}

// ---------------------------------------------------------------- procedural draws

void GfxDeviceGLES::DisableVertexInputs()
{
    // Nothing feeds a procedural draw: arrays left on by earlier draws would be read past their end.
    for (int a = 0; a < GLStateCacheGLES::kAttributeCount; ++a)
        if (m_State.EnabledAttributeMask() & (1u << a))
            m_State.DisableVertexAttribute(a);
}

void GfxDeviceGLES::DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (vertexCount <= 0)
        return;
    BeforeDrawCall();
    // Placed after BeforeDrawCall, so that any array still enabled at that point is off when the
    // draw is issued.
    DisableVertexInputs();
    // An instance count of zero or less draws one instance, whereas a vertex count of zero or less
    // has already returned.
    m_State.DrawArrays(topology, 0, vertexCount, std::max(instanceCount, 1));
}

void GfxDeviceGLES::DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t offset)
{
    auto it = m_Compute->buffers.find(argumentBuffer);
    // The entry resolves on ES 3.0 drivers too; only ES 3.1 (or the extension) makes it callable.
    if (it == m_Compute->buffers.end() || !GetGfxDeviceCaps().hasDrawIndirect || !m_GL.Entry(kGL_glDrawArraysIndirect))
        return;
    // Arguments a kernel wrote must be visible to the draw command.
    m_Compute->barriers.SetRelevantMask(kBarrierMaskIndirectDraw);
    BeforeDrawCall();
    // Puts the default mask back explicitly, so the wider one can't reach a later draw even if
    // BeforeDrawCall issued nothing.
    m_Compute->barriers.SetRelevantMask(kBarrierMaskDraw);
    DisableVertexInputs();
    it->second.data->EnsureSize(it->second.data->GetSize());
    auto bind = m_GL.Fn<void(GL_APIENTRY*)(GLenum, GLuint)>(kGL_glBindBuffer);
    bind(GL_DRAW_INDIRECT_BUFFER, it->second.data->GetBuffer());
    // While a buffer is bound to the indirect target, GL reads the pointer argument as a byte
    // offset into that buffer, hence the cast.
    m_GL.Fn<void(GL_APIENTRY*)(GLenum, const void*)>(kGL_glDrawArraysIndirect)(GLTopology(topology), reinterpret_cast<const void*>(uintptr_t(offset)));
    // Unbinding keeps this argument buffer from being picked up by a later indirect draw that
    // binds none of its own.
    bind(GL_DRAW_INDIRECT_BUFFER, 0);
}

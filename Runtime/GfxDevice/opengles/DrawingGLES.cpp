// Data buffers, vertex declarations, draws and the dynamic vertex buffer of
// the OpenGL ES device.
#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESInternal.h"

namespace
{
    // GL functions are called through pointers cast to these types, so a signature or calling
    // convention that differs from GL's own would go unnoticed by the compiler and corrupt the
    // call.
    typedef void(GL_APIENTRY* GenBuffersFn)(GLsizei, GLuint*);
    typedef void(GL_APIENTRY* BufferDataFn)(GLenum, GLsizeiptr, const void*, GLenum);
    typedef void(GL_APIENTRY* BufferSubDataFn)(GLenum, GLintptr, GLsizeiptr, const void*);

    // Every usage other than static and dynamic becomes GL_STREAM_DRAW.
    GLenum UsageGL(int usage) { return usage == GfxBuffer::kStatic ? GL_STATIC_DRAW : usage == GfxBuffer::kDynamic ? GL_DYNAMIC_DRAW : GL_STREAM_DRAW; }

    // Channel format to component type of the translation tables, and whether it is normalised.
    void ChannelComponent(int format, int& type, int& kind)
    {
        // A format without a case of its own falls to the default and is read as normalised type
        // 3, so a new channel format needs its own case here.
        switch (format)
        {
            case kChannelFormatFloat: type = 0, kind = 0; return;
            case kChannelFormatFloat16: type = 1, kind = 0; return;
            case kChannelFormatColor: type = 2, kind = 1; return;
            default: type = 3, kind = 1; return;
        }
    }
}

// Everything that is not an index buffer counts as vertex data. Byte counts are narrowed to 32
// bits.
static void CountUpload(GfxDeviceStats& stats, const GfxBuffer* buffer, size_t bytes)
{
    if (buffer->target == GfxBuffer::kIndex)
    {
        ++stats.indexBufferUploads;
        stats.indexBufferUploadBytes += static_cast<int32_t>(bytes);
    }
    else
    {
        ++stats.vertexBufferUploads;
        stats.vertexBufferUploadBytes += static_cast<int32_t>(bytes);
    }
}

// Slot 3 has no attribute, so later slots move down by one: slot 2 stays 2, slot 3 gives -1, slot
// 4 gives 3. Callers have to skip the -1 before shifting or indexing with it.
int GLAttributeLocationForInput(int slot)
{
    if (slot < 3)
        return slot;
    if (slot == 3)
        return -1;
    return slot - 1;
}

// ---------------------------------------------------------------- buffers

static BufferGLES& AsGL(GfxBuffer* b) { return b->target == GfxBuffer::kIndex ? static_cast<BufferGLES&>(*static_cast<IndexBufferGLES*>(b)) : static_cast<BufferGLES&>(*static_cast<VertexBufferGLES*>(b)); }

// Makes the engine object alone; the GL name is generated by the first BindBufferForUpdate.
// RegisterBuffer is undone in DeleteBuffer, so the object has to be freed there.
IndexBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    IndexBufferGLES* b = new IndexBufferGLES();
    RegisterBuffer(b);
    return b;
}

VertexBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    VertexBufferGLES* b = new VertexBufferGLES();
    RegisterBuffer(b);
    return b;
}

// Leaves the buffer bound for the upload that follows. UpdateTargetFor repeats the test on target
// and context level; change both together, or data goes to whatever buffer is bound to the other
// target.
void GfxDeviceGLES::BindBufferForUpdate(GfxBuffer* buffer)
{
    BufferGLES& gl = AsGL(buffer);
    if (!gl.name)
        m_GL.Fn<GenBuffersFn>(kGL_glGenBuffers)(1, &gl.name);
    // Index buffers are filled through the element target so that ES 2 accepts them.
    if (buffer->target == GfxBuffer::kIndex && GetContextLevel() < 2)
        m_State.BindElementBuffer(gl.name);
    else
        m_State.BindBuffer(gl.name, buffer->target == GfxBuffer::kIndex ? 0 : 1);
}

uint32_t GfxDeviceGLES::UpdateTargetFor(const GfxBuffer* buffer) const
{
    if (buffer->target == GfxBuffer::kIndex && GetContextLevel() < 2)
        return GL_ELEMENT_ARRAY_BUFFER;
    return m_GL.Tables().BufferTarget(buffer->target == GfxBuffer::kIndex ? 0 : m_State.UpdateTarget());
}

// Replaces the whole contents. With null data, a changed size or usage still allocates storage,
// with undefined contents, while an unchanged one leaves the GL buffer alone.
void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int usage, int, size_t size, const void* data, uint32_t)
{
    if (!buffer)
        return;
    BufferGLES& gl = AsGL(buffer);
    BindBufferForUpdate(buffer);
    const GLenum target = UpdateTargetFor(buffer);
    // Storage is kept only when both size and usage match. With a capacity of 1024, another 1024
    // bytes go through glBufferSubData, but 512 bytes allocate anew and the capacity becomes 512.
    if (size != gl.capacity || usage != buffer->usage)
    {
        m_GL.Fn<BufferDataFn>(kGL_glBufferData)(target, static_cast<GLsizeiptr>(size), data, UsageGL(usage));
        gl.capacity = size;
    }
    else if (data && size)
        m_GL.Fn<BufferSubDataFn>(kGL_glBufferSubData)(target, 0, static_cast<GLsizeiptr>(size), data);
    // Recorded after the comparison above, which needs the old usage. BeginBufferWrite checks its
    // range against this size.
    buffer->usage = usage;
    buffer->size = size;
    CountUpload(m_FrameStats, buffer, size);
}

// Hands out CPU memory; GL sees nothing until EndBufferWrite. Each buffer has one staging area and
// one offset, so a second call before the end replaces the first write. The range test subtracts
// instead of adding offset and size, because the sum could wrap around.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!buffer)
        return nullptr;
    BufferGLES& gl = AsGL(buffer);
    // Writes past the buffer are refused, not grown into; size 0 maps from the offset to the end.
    if (offset > buffer->size || size > buffer->size - offset)
        return nullptr;
    // For a buffer of 256 bytes, offset 64 with size 0 gives a write of 192 bytes.
    if (size == 0)
        size = buffer->size - offset;
    gl.staging.resize(size);
    gl.writeOffset = offset;
    return gl.staging.data();
}

// Uploads the first bytesWritten bytes of the staging area to the offset given at the start. A
// count of 0 drops the write without a GL call.
void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (!buffer)
        return;
    BufferGLES& gl = AsGL(buffer);
    bytesWritten = std::min(bytesWritten, gl.staging.size());
    if (bytesWritten)
    {
        BindBufferForUpdate(buffer);
        m_GL.Fn<BufferSubDataFn>(kGL_glBufferSubData)(UpdateTargetFor(buffer), static_cast<GLintptr>(gl.writeOffset), static_cast<GLsizeiptr>(bytesWritten),
                                                      gl.staging.data());
        CountUpload(m_FrameStats, buffer, bytesWritten);
    }
    // Emptying the staging area makes a second end without a new begin upload nothing, since the
    // count is clamped to its size.
    gl.staging.clear();
}

// The GL name lives inside the object, so it is released before the object is deleted. The delete
// goes through the type the object was created as, picked by its target.
void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (!buffer)
        return;
    UnregisterBuffer(buffer);
    BufferGLES& gl = AsGL(buffer);
    m_State.DeleteBuffer(gl.name);
    if (buffer->target == GfxBuffer::kIndex)
        delete static_cast<IndexBufferGLES*>(buffer);
    else
        delete static_cast<VertexBufferGLES*>(buffer);
}

// Gives 0 for a null buffer, and also for one that was never updated, because it has no GL name
// yet.
uint32_t GfxDeviceGLES::GetBufferName(const GfxBuffer* buffer) const
{
    if (!buffer)
        return 0;
    return buffer->target == GfxBuffer::kIndex ? static_cast<const IndexBufferGLES*>(buffer)->name : static_cast<const VertexBufferGLES*>(buffer)->name;
}

// ---------------------------------------------------------------- vertex input and draws

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const ChannelLayout& layout)
{
    VertexDeclarationGLES* d = new VertexDeclarationGLES();
    d->layout = layout;
    return d;
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration) { delete static_cast<VertexDeclarationGLES*>(declaration); }

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const ChannelLayout& layout) { return m_Declarations.GetVertexDeclaration(layout); }

// Points the GL attributes at the streams, then switches off those this draw does not use. The
// three stream arrays need at least streamCount entries.
void GfxDeviceGLES::SetVertexInput(const uint32_t* streamBuffers, const uint32_t* strides, const uint64_t* streamOffsets, int streamCount,
                                   const ChannelLayout& layout, const ChannelAssignments& channels)
{
    uint32_t used = 0;
    // The slots that read a channel (their entry is not negative), so a draw visits only those.
    static_assert(kVertexInputCount > 16 && kVertexInputCount <= 32);
#if defined(__SSE2__)
    // The sign bit of each one-byte entry marks an unused slot, so the inverted sign mask holds
    // the assigned ones. Two loads of 16 cover the table and may overlap: were the count 20, the
    // second would start at entry 4 and its bits be shifted by 4, agreeing with the first on slots
    // 4 to 15.
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(channels.channelForInput));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(channels.channelForInput + kVertexInputCount - 16));
    uint32_t assigned = ~(static_cast<uint32_t>(_mm_movemask_epi8(low)) | static_cast<uint32_t>(_mm_movemask_epi8(high)) << (kVertexInputCount - 16));
    // The inversion also sets the bits above the last slot, which must go. With 32 slots there are
    // none, and a shift by 32 would be undefined.
    if (kVertexInputCount < 32)
        assigned &= (1u << kVertexInputCount) - 1;
#else
    uint32_t assigned = 0;
    for (int slot = 0; slot < kVertexInputCount; ++slot)
        if (channels.channelForInput[slot] >= 0)
            assigned |= 1u << slot;
#endif
    // Each round clears the lowest set bit: a mask of 1010 visits slot 1, then slot 3.
    for (; assigned; assigned &= assigned - 1)
    {
        const int slot = __builtin_ctz(assigned);
        const int channel = channels.channelForInput[slot];
        const int location = GLAttributeLocationForInput(slot);
        // A skipped slot does not enter the used mask, so its attribute is disabled below if an
        // earlier draw left it on.
        if (location < 0 || location >= GLStateCacheGLES::kAttributeCount || !layout.Has(channel))
            continue;
        const ChannelLayout::Channel& c = layout.channels[channel];
        // Keeps the stream index inside the caller's arrays.
        if (c.stream >= streamCount)
            continue;
        int type = 0, kind = 0;
        ChannelComponent(c.format, type, kind);
        m_State.SetVertexAttribute(location, streamBuffers[c.stream], kind, c.dimension, type, static_cast<int>(strides[c.stream]),
                                   streamOffsets[c.stream] + c.offset);
        used |= 1u << location;
    }
    // An attribute left enabled would go on fetching from an earlier draw's buffer. With 0111
    // enabled and 0101 used, only attribute 1 is disabled.
    uint32_t stale = m_State.EnabledAttributeMask() & ~used;
    if (GLStateCacheGLES::kAttributeCount < 32)
        stale &= (1u << GLStateCacheGLES::kAttributeCount) - 1;
    for (; stale; stale &= stale - 1)
        m_State.DisableVertexAttribute(__builtin_ctz(stale));
}

// Streams are read from the start of their buffers; the ranges choose the vertices. At most 8
// streams are used, the size of the local arrays, and channels of later streams are skipped by
// SetVertexInput.
void GfxDeviceGLES::DrawBuffers(IndexBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges,
                                int rangeCount, VertexDeclaration* declaration, const ChannelAssignments& channels)
{
    if (!declaration || streamCount <= 0)
        return;
    BeforeDrawCall();
    uint32_t names[8] = {}, strides[8] = {};
    uint64_t offsets[8] = {};
    streamCount = std::min(streamCount, 8);
    for (int i = 0; i < streamCount; ++i)
    {
        names[i] = GetBufferName(streams[i].buffer);
        strides[i] = streams[i].stride;
    }
    const ChannelLayout& layout = static_cast<VertexDeclarationGLES*>(declaration)->layout;
    SetVertexInput(names, strides, offsets, streamCount, layout, channels);
    if (indexBuffer)
        m_State.BindElementBuffer(GetBufferName(indexBuffer));
    for (int r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        // An instance count of 0 still draws once.
        const int instances = std::max<int>(range.instanceCount, 1);
        GfxPrimitiveType topology = range.topology == kPrimitiveQuads ? kPrimitiveTriangles : range.topology;
        if (indexBuffer)
            m_State.DrawElements(topology, range.firstIndexByte, static_cast<int>(range.indexCount), static_cast<int>(range.baseVertex), instances);
        else
            m_State.DrawArrays(topology, static_cast<int>(range.firstVertex), static_cast<int>(range.vertexCount), instances);
        // Counted as asked for (quads are two triangles each); the first range is the draw call.
        const int n = static_cast<int>(indexBuffer ? range.indexCount : range.vertexCount);
        m_FrameStats.AddDrawRange(r == 0, GetPrimitiveCount(n, range.topology), static_cast<int>(range.vertexCount), instances);
    }
    AfterDrawCall();
}

// ---------------------------------------------------------------- dynamic vertex buffer

// Over this device's own buffers, one buffer per chunk sized to it: drivers here never
// ask for the sub-allocated (buffered) form.
DynamicVBO* GfxDeviceGLES::CreateDynamicVBO() { return new GenericDynamicVBO(*this, 1, 0, 0); }

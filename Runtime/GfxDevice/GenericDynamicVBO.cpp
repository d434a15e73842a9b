/*
 * Hands out vertex and index memory for geometry that lives for a frame. GetChunk picks a buffer
 * and begins a write for the largest size the caller may need, the caller fills it, ReleaseChunk
 * trims the counts and moves the write offsets on, and DrawChunk turns the stored record into draw
 * ranges and streams. A handle carries the write pointers, an id and a frame; the buffers, offsets
 * and counts sit in the ChunkRecord it leads to. Since all chunks share the write offsets, one
 * chunk has to be released before the next is requested. NewFrame rewinds to the first buffer.
 */
#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"

namespace
{
std::atomic<uint32_t> s_Frame{1};
std::atomic<int32_t> s_NextChunk{0};
// Larger requests are refused: the device's buffer sizes and the byte offsets are 32-bit.
const uint64_t kMaxChunkBytes = 0x7FFFFFFFull;
const uint32_t kWorkerChunkFrame = 0x80000000u;

uint64_t RoundUpToPowerOfTwo(uint64_t v)
{
    uint64_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int mode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize)
    : m_Device(device), m_Mode(mode), m_MinVertexSize(minVertexBufferSize), m_MinIndexSize(minIndexBufferSize),
      m_OwnedByWorker(!CurrentThreadIsMainThread())
{
    m_VertexBuffers.reserve(8);
    m_IndexBuffers.reserve(8);
    for (std::vector<ChunkRecord>& records : m_Records)
        records.reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (GfxBuffer* b : m_VertexBuffers)
        m_Device.DeleteBuffer(b);
    for (GfxBuffer* b : m_IndexBuffers)
        m_Device.DeleteBuffer(b);
}

uint32_t DynamicVBO::GetCurrentFrame() { return s_Frame.load() & 0x7FFFFFFF; }

void DynamicVBO::AdvanceFrame()
{
    // Ids restart at 0 with each frame, so they stay small enough to index the record vectors
    // directly.
    s_NextChunk.store(0);
    s_Frame.fetch_add(1);
}

int32_t DynamicVBO::TakeChunkId() { return s_NextChunk.fetch_add(1); }

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& chunk)
{
    if (chunk.id == -1)
        return false;
    // The top bit makes the signed value negative, so worker chunks pass in any frame. Other
    // handles pass only while their number equals the current frame's 31 bits.
    return (int32_t)chunk.frame < 0 || (chunk.frame & 0x7FFFFFFF) == GetCurrentFrame();
}

uint32_t NextDynamicGeometryFrame()
{
    DynamicVBO::AdvanceFrame();
    return DynamicVBO::GetCurrentFrame();
}

uint64_t GenericDynamicVBO::GetVertexBufferSize(size_t i) const { return i < m_VertexBuffers.size() ? m_VertexBuffers[i]->size : 0; }

GenericDynamicVBO::ChunkRecord* GenericDynamicVBO::Record(const DynamicVBOChunkHandle& chunk, bool create)
{
    if (chunk.id < 0)
        return nullptr;
    // Frame 7 uses m_Records[1] and frame 8 m_Records[0], so the records of one frame survive
    // while the next frame fills its own.
    std::vector<ChunkRecord>& records = (int32_t)chunk.frame < 0 ? m_Records[2] : m_Records[chunk.frame & 1];
    if ((size_t)chunk.id >= records.size())
    {
        if (!create)
            return nullptr;
        // Main-thread ids come from a counter shared by all buffers, so they can skip numbers
        // here; the gaps become default records, which draw nothing. Growing may move the records:
        // a pointer from an earlier call does not outlive this.
        records.resize((size_t)chunk.id + 1);
    }
    return &records[chunk.id];
}

const GenericDynamicVBO::ChunkRecord* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& chunk) const
{
    return const_cast<GenericDynamicVBO*>(this)->Record(chunk, false);
}

// Returns the write pointer for a chunk and notes its buffer in the record, or returns null. The
// offset is not moved past the chunk here; FinishChunk does that once the used size is known.
void* GenericDynamicVBO::AcquireMemory(bool vertex, uint64_t size, ChunkRecord& record)
{
    std::vector<GfxBuffer*>& buffers = vertex ? m_VertexBuffers : m_IndexBuffers;
    int64_t& current = vertex ? m_CurrentVertexBuffer : m_CurrentIndexBuffer;
    uint32_t& offset = vertex ? m_VertexOffset : m_IndexOffset;
    const uint32_t minimum = vertex ? m_MinVertexSize : m_MinIndexSize;
    if (size > kMaxChunkBytes)
        return nullptr;
    if (m_Mode == 2)
    {
        if (current == -1)
            current = 0;
        else
        {
            // Starting on a multiple of the stride lets DrawChunk express the start as a whole
            // vertex number: offset 100 with stride 32 becomes 128. Indices align to their two
            // bytes.
            const uint32_t stride = vertex ? record.stride : 2;
            if (stride)
                offset = (uint32_t)(((uint64_t)offset + stride - 1) / stride * stride);
            // A chunk that would exactly fill the rest also moves on to the next buffer.
            if ((uint64_t)offset + size >= buffers[current]->size)
                ++current, offset = 0;
        }
    }
    else
        ++current, offset = 0;
    if ((size_t)current >= buffers.size())
    {
        GfxBuffer* b = vertex ? static_cast<GfxBuffer*>(m_Device.CreateVertexBuffer()) : static_cast<GfxBuffer*>(m_Device.CreateIndexBuffer());
        if (!b)
            return nullptr;
        buffers.push_back(b);
    }
    GfxBuffer* buffer = buffers[current];
    const uint64_t needed = std::max<uint64_t>(size, minimum);
    uint64_t newSize = 0;
    // These modes resize on any difference, so a buffer can shrink as well as grow. The other case
    // only grows: 70000 needed bytes give 131072.
    if (m_Mode == 1 || m_Mode == 4)
        newSize = needed != buffer->size ? needed : 0;
    else if (buffer->size < needed)
        newSize = RoundUpToPowerOfTwo(needed);
    if (newSize)
    {
        // One byte over the limit is let through because the largest accepted request, 0x7FFFFFFF,
        // rounds up to 0x80000000.
        if (newSize > kMaxChunkBytes + 1)
            return nullptr;
        m_Device.UpdateBuffer(buffer, GfxBuffer::kDynamic, m_Mode, (size_t)newSize, nullptr, 0);
        if (m_Mode == 2)
            offset = 0;
    }
    // UpdateBuffer's outcome is read from the buffer itself: if its size is still too small, no
    // write is begun.
    if (buffer->size < std::max<uint64_t>(size, minimum))
        return nullptr;
    (vertex ? record.vertexBuffer : record.indexBuffer) = buffer;
    return m_Device.BeginBufferWrite(buffer, offset, (size_t)size);
}

bool GenericDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    // A worker-owned buffer keeps its chunks apart from the main thread's: a handle of the
    // other kind is renewed, never looked up in the wrong records.
    const bool valid = m_OwnedByWorker ? chunk.id != -1 && chunk.frame == kWorkerChunkFrame : IsHandleValid(chunk) && (int32_t)chunk.frame >= 0;
    if (!valid)
    {
        if (m_OwnedByWorker)
            chunk.id = m_NextWorkerChunk++, chunk.frame = kWorkerChunkFrame;
        else
            chunk.id = TakeChunkId(), chunk.frame = GetCurrentFrame();
    }
    // Quad indices of an earlier chunk that never reached its release are not this chunk's.
    m_QuadIndices.clear();
    chunk.vertexData = chunk.indexData = nullptr;
    ChunkRecord* record = Record(chunk, true);
    *record = ChunkRecord();
    record->stride = stride;
    record->topology = topology;
    record->hasIndices = maxIndices != 0;
    // The counts hold the requested maxima until ReleaseChunk lowers them to what was used.
    record->vertexCount = maxVertices;
    record->indexCount = maxIndices;

    bool ok = true;
    const bool convertQuads = topology == kPrimitiveQuads && !GetGfxDeviceCaps().hasNativeQuads;
    if (convertQuads && maxIndices)
    {
        // The caller writes its quad indices into this CPU array. ReleaseChunk expands them into
        // device memory, so no index memory is acquired below.
        m_QuadIndices.assign(maxIndices, 0);
        chunk.indexData = m_QuadIndices.data();
    }
    // Sizes in 64 bits: a request whose bytes do not fit is refused, never wrapped.
    const uint64_t vertexBytes = (uint64_t)stride * maxVertices, indexBytes = (uint64_t)maxIndices * 2;
    // Zero bytes are not a failure: the pointer stays null and the call can still return true.
    if (vertexBytes)
        ok = (chunk.vertexData = AcquireMemory(true, vertexBytes, *record)) != nullptr;
    if (ok && indexBytes && !convertQuads)
        ok = (chunk.indexData = AcquireMemory(false, indexBytes, *record)) != nullptr;
    if (!ok)
    {
        // Ends a vertex write that had begun before the index memory failed. Zero counts leave the
        // offsets in place, and the cleared record makes DrawChunk skip the handle.
        FinishChunk(chunk, 0, 0);
        record->vertexCount = record->indexCount = 0;
        chunk.vertexData = chunk.indexData = nullptr;
    }
    m_LastChunkSucceeded = ok;
    return ok;
}

void GenericDynamicVBO::FinishChunk(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    ChunkRecord* record = Record(chunk, false);
    if (!record)
        return;
    // The offset still holds the start AcquireMemory chose, so it is stored before it is advanced.
    // Only the used part is consumed: 100 vertices released at stride 32 move it by 3200 bytes,
    // even if 1000 were requested.
    record->vertexByteOffset = m_VertexOffset;
    m_VertexOffset += record->stride * vertexCount;
    record->indexByteOffset = m_IndexOffset;
    m_IndexOffset += indexCount * 2;
    if (record->vertexBuffer)
        m_Device.EndBufferWrite(record->vertexBuffer, (size_t)record->stride * vertexCount);
    if (record->indexBuffer)
        m_Device.EndBufferWrite(record->indexBuffer, (size_t)indexCount * 2);
}

void GenericDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    ChunkRecord* record = Record(chunk, false);
    if (!record)
        return;
    // The caller may not report more than it asked for.
    record->vertexCount = std::min(vertexCount, record->vertexCount);
    record->indexCount = std::min(indexCount, record->indexCount);
    if (record->topology == kPrimitiveQuads && !GetGfxDeviceCaps().hasNativeQuads)
    {
        const bool hadIndices = record->hasIndices;
        const uint32_t n = hadIndices ? record->indexCount : record->vertexCount;
        // From here the record describes an indexed triangle list. With fewer than four corners
        // the index count stays 0, and DrawChunk draws nothing.
        record->topology = kPrimitiveTriangles;
        record->hasIndices = true;
        record->indexCount = 0;
        if (n >= 4)
        {
            // Without indices of their own, quads are numbered by vertex: those past what 16-bit
            // indices reach are not drawn rather than drawn with wrapped numbers.
            const uint32_t quads = hadIndices ? n / 4 : std::min(n / 4, 0x10000u / 4);
            // Six 16-bit indices per quad make 12 bytes. Corners beyond a multiple of four are
            // dropped: 10 vertices give 2 quads and 12 indices.
            uint16_t* out = static_cast<uint16_t*>(AcquireMemory(false, (uint64_t)quads * 12, *record));
            if (out)
            {
                for (uint32_t q = 0; q < quads; ++q)
                {
                    // The array is filled only when the caller asked for indices; otherwise quad q
                    // takes vertices 4q to 4q+3.
                    uint16_t a, b, c, d;
                    if (m_QuadIndices.size() >= 4 * (size_t)quads)
                        a = m_QuadIndices[4 * q], b = m_QuadIndices[4 * q + 1], c = m_QuadIndices[4 * q + 2], d = m_QuadIndices[4 * q + 3];
                    else
                        a = (uint16_t)(4 * q), b = (uint16_t)(4 * q + 1), c = (uint16_t)(4 * q + 2), d = (uint16_t)(4 * q + 3);
                    // Both triangles share the a-c diagonal and keep the winding: 4 5 6 7 becomes
                    // 4 5 6 and 4 6 7.
                    const uint16_t tri[6] = {a, b, c, a, c, d};
                    std::memcpy(out + 6 * q, tri, 12);
                }
                record->indexCount = quads * 6;
            }
            else
                record->vertexCount = 0;   // without index memory the chunk draws nothing
        }
        m_QuadIndices.clear();
    }
    FinishChunk(chunk, record->vertexCount, record->indexCount);
    chunk.vertexData = chunk.indexData = nullptr;
}

void GenericDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask,
                                  VertexDeclaration* declaration, const DynamicVBODrawParams* drawParams, int drawParamCount)
{
    const ChunkRecord* record = GetChunkRecord(chunk);
    if (!record || !IsHandleValid(chunk) || (record->hasIndices && record->indexCount == 0) || record->vertexCount == 0 || !record->vertexBuffer)
        return;
    DynamicVBODrawParams whole;
    if (!drawParams || drawParamCount <= 0)
    {
        whole = {record->stride, 0, record->vertexCount, 0, record->indexCount};
        drawParams = &whole;
        drawParamCount = 1;
    }
    const uint32_t stride = record->stride ? record->stride : 1;
    // Draws of a few ranges build them on the stack: no allocation per draw.
    DrawBuffersRange local[62];
    std::vector<DrawBuffersRange> spill;
    DrawBuffersRange* ranges = local;
    if (drawParamCount > 62)
    {
        spill.resize((size_t)drawParamCount);
        ranges = spill.data();
    }
    uint32_t reach = 0;
    for (int i = 0; i < drawParamCount; ++i)
    {
        const DynamicVBODrawParams& p = drawParams[i];
        DrawBuffersRange& r = ranges[i];
        r.topology = (GfxPrimitiveType)record->topology;
        r.vertexCount = p.vertexCount;
        if (record->indexBuffer)
        {
            r.firstIndexByte = p.firstIndexByte + record->indexByteOffset;
            r.indexCount = p.indexCount;
            // The record's byte offset becomes a vertex number counted from the start of the
            // buffer: 128 at stride 32 gives 4.
            r.baseVertex = (stride - 1 + record->vertexByteOffset + p.firstVertex) / stride;
        }
        else
            r.firstVertex = (stride - 1 + record->vertexByteOffset + p.firstVertex) / stride;
        // Default streams are indexed by the same vertex numbers, so they must cover the highest
        // one, not just the chunk's own count: base 4 with 100 vertices needs 104.
        reach = std::max(reach, r.baseVertex + r.firstVertex + r.vertexCount);
    }
    // Three entries suffice: the chunk's own stream and at most one default stream of each kind.
    VertexStreamSource streams[3];
    int streamCount = 1;
    streams[0] = {static_cast<VertexBuffer*>(record->vertexBuffer), record->stride};
    // Channels the shader reads, the chunk lacks and the device wants filled from a default
    // buffer.
    const uint32_t missing = assignments.channelMask & ~channelMask & GetGfxDeviceCaps().defaultChannelMask;
    bool kinds[2] = {false, false};
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (missing & (1u << c))
        {
            const int kind = (c == kShaderChannelNormal || c == kShaderChannelTangent) ? 1 : 0;
            if (!kinds[kind])
            {
                kinds[kind] = true;
                streams[streamCount++] = {m_Device.GetDefaultVertexBuffer(kind, (int)reach), 8};
            }
        }
    m_Device.DrawBuffers(static_cast<IndexBuffer*>(record->indexBuffer), streams, streamCount, ranges, drawParamCount, declaration, assignments);
}

void GenericDynamicVBO::NewFrame(uint16_t frameParity)
{
    // Worker handles from before this call still pass IsHandleValid, but their records are gone,
    // so lookups return null until the ids are taken again.
    m_NextWorkerChunk = 0;
    m_Records[frameParity & 1].clear();
    m_Records[2].clear();
    // Mode 2 starts again in buffer 0. The other modes advance before use, so -1 brings their
    // first chunk to buffer 0. The buffers themselves are kept.
    if (m_CurrentVertexBuffer != -1)
        m_CurrentVertexBuffer = m_Mode == 2 ? 0 : -1;
    if (m_CurrentIndexBuffer != -1)
        m_CurrentIndexBuffer = m_Mode == 2 ? 0 : -1;
    m_VertexOffset = m_IndexOffset = 0;
}

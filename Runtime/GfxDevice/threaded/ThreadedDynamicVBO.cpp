#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

DynamicVBO* ThreadedDynamicVBO::Forward() const
{
    if (m_Client.WritesCommands())
        return nullptr;
    GfxDevice* real = m_Client.GetRealDevice();
    return real ? &real->GetDynamicVBO() : nullptr;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk)
{
    if (DynamicVBO* real = Forward())
    {
        m_Forwarded = true;
        return real->GetChunk(stride, maxVertices, maxIndices, topology, chunk);
    }
    m_Forwarded = false;
    m_Stride = stride;
    m_Topology = topology;
    chunk.Reset();
    chunk.id = TakeChunkId();
    chunk.frame = 0x80000000u;   // a handle of the worker's buffer: it keeps this identity
    bool ok = true;
    if (maxVertices)
    {
        const size_t bytes = size_t(stride) * maxVertices;
        if (m_Vertices.capacity() < bytes)
            m_Vertices.reserve(bytes);
        m_Vertices.resize(bytes);
        chunk.vertexData = m_Vertices.data();
        ok = chunk.vertexData != nullptr;
    }
    m_IndicesRequested = maxIndices != 0;
    if (maxIndices)
    {
        m_Indices.resize(maxIndices);
        chunk.indexData = m_Indices.data();
        ok = ok && chunk.indexData != nullptr;
    }
    m_ChunkOpen = ok;
    return ok;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount)
{
    if (m_Forwarded)
    {
        m_Forwarded = false;
        if (DynamicVBO* real = Forward())
            return real->ReleaseChunk(chunk, vertexCount, indexCount);
    }
    // Counts past what the chunk was given would send memory beyond its staging.
    if (size_t(vertexCount) * m_Stride > m_Vertices.size() || indexCount > m_Indices.size())
    {
        ErrorString("DynamicVBO: a chunk was released with more vertices or indices than it holds; it is not drawn");
        vertexCount = indexCount = 0;
    }
    m_UsedVertices = vertexCount;
    m_UsedIndices = indexCount;
    m_ChunkOpen = false;
    if (vertexCount != 0 && (indexCount != 0 || !m_IndicesRequested))
    {
        m_Client.WriteCommand(kGfxCmd_DynamicVBOReleaseChunk);
        m_Client.Put<uint32_t>(m_Stride), m_Client.Put<uint32_t>(vertexCount), m_Client.Put<uint32_t>(indexCount), m_Client.Put<int32_t>(m_Topology);
        m_Client.Put(chunk);
        m_Client.WriteStreamed(m_Vertices.data(), size_t(vertexCount) * m_Stride);
        if (indexCount)
            m_Client.WriteStreamed(m_Indices.data(), size_t(indexCount) * 2);
        m_Client.Submit();
    }
    // Staging is temporary: the next chunk allocates it again.
    std::vector<uint8_t>().swap(m_Vertices);
    std::vector<uint16_t>().swap(m_Indices);
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask,
                                   VertexDeclaration* declaration, const DynamicVBODrawParams* drawParams, int drawParamCount)
{
    if (DynamicVBO* real = Forward())
        return real->DrawChunk(chunk, assignments, channelMask, ResolveVertexDeclaration(declaration, *m_Client.GetRealDevice()), drawParams, drawParamCount);
    m_Client.BeforeDrawCall();
    const bool ranges = drawParams && drawParamCount > 0;
    const uint32_t vertices = ranges ? drawParams[0].vertexCount : m_UsedVertices;
    if (vertices == 0)
        return;
    if (ranges && !m_Client.FitsOneBlock(sizeof(DynamicVBODrawParams) * size_t(drawParamCount), "DrawChunk"))
        return;
    m_Client.WriteCommand(kGfxCmd_DynamicVBODrawChunk);
    m_Client.Put(assignments), m_Client.Put<uint32_t>(channelMask), m_Client.Put<void*>(declaration), m_Client.Put(chunk);
    m_Client.Put<int32_t>(ranges ? drawParamCount : 0);
    if (ranges)
        m_Client.PutBytes(drawParams, sizeof(DynamicVBODrawParams) * size_t(drawParamCount));
    m_Client.Submit();
}

void ThreadedDynamicVBO::NewFrame(uint16_t) {}

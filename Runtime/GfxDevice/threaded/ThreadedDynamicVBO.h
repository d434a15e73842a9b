#pragma once
// The recording device's dynamic vertex buffer: chunks are written into
// main-thread staging memory; at release the used part travels through the
// command stream, where the worker takes a real chunk of exactly that size,
// fills and releases it. Drawing a chunk is a second command.
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDeviceClient;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask, VertexDeclaration* declaration,
                   const DynamicVBODrawParams* drawParams = nullptr, int drawParamCount = 0) override;
    void NewFrame(uint16_t frameParity) override;

    uint32_t GetUsedVertexCount() const { return m_UsedVertices; }
    bool IsChunkOpen() const { return m_ChunkOpen; }
    size_t GetStagingCapacity() const { return m_Vertices.capacity() + m_Indices.capacity() * 2; }

private:
    DynamicVBO* Forward() const;

    GfxDeviceClient& m_Client;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint16_t> m_Indices;
    uint32_t m_UsedVertices = 0;
    uint32_t m_UsedIndices = 0;
    uint32_t m_Stride = 0;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    bool m_IndicesRequested = false;
    bool m_ChunkOpen = false;
    bool m_Forwarded = false;
};

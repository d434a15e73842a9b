#pragma once
// Per-frame geometry over ordinary device buffers: chunks are sub-allocated from a few large
// buffers that every frame reuses from the start.
#include <atomic>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDevice;
class GfxBuffer;

class GenericDynamicVBO : public DynamicVBO
{
public:
    // mode 1: a buffer per chunk, sized to it; 2: sub-allocated, power-of-two growth; 4: a buffer per chunk.
    GenericDynamicVBO(GfxDevice& device, int mode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) override;
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask, VertexDeclaration* declaration,
                   const DynamicVBODrawParams* drawParams = nullptr, int drawParamCount = 0) override;
    void NewFrame(uint16_t frameParity) override;

    struct ChunkRecord
    {
        bool hasIndices = false;
        uint32_t stride = 0, vertexCount = 0, indexCount = 0;
        int32_t topology = -1;
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexByteOffset = 0, indexByteOffset = 0;
    };
    const ChunkRecord* GetChunkRecord(const DynamicVBOChunkHandle& chunk) const;
    bool LastChunkSucceeded() const { return m_LastChunkSucceeded; }
    size_t GetVertexBufferCount() const { return m_VertexBuffers.size(); }
    uint64_t GetVertexBufferSize(size_t i) const;
    // Made on a thread other than the main thread: its chunks belong to that thread, are
    // numbered per frame of its own and stay valid across the main thread's frames.
    bool IsOwnedByWorker() const { return m_OwnedByWorker; }

private:
    ChunkRecord* Record(const DynamicVBOChunkHandle& chunk, bool create);
    void* AcquireMemory(bool vertex, uint64_t size, ChunkRecord& record);
    void FinishChunk(const DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount);

    GfxDevice& m_Device;
    int m_Mode;
    std::vector<GfxBuffer*> m_VertexBuffers, m_IndexBuffers;
    uint32_t m_VertexOffset = 0, m_IndexOffset = 0;
    int64_t m_CurrentVertexBuffer = -1, m_CurrentIndexBuffer = -1;
    uint32_t m_MinVertexSize, m_MinIndexSize;
    // Records of even and odd frames, then of worker-owned chunks.
    std::vector<ChunkRecord> m_Records[3];
    std::vector<uint16_t> m_QuadIndices;
    int32_t m_NextWorkerChunk = 0;
    bool m_OwnedByWorker;
    bool m_LastChunkSucceeded = false;
};

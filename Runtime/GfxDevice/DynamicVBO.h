#pragma once
// The device's dynamic vertex buffer, as the device layer uses it: chunks of
// vertices and indices written by the CPU and drawn once.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    int32_t identity = -1;
    uint32_t frameStamp = 0;
    bool IsOpen() const { return vertexPointer != nullptr; }
    void Reset() { *this = DynamicVBOChunkHandle(); }
};

struct DrawChunkSubRange
{
    uint32_t unused = 0, firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // False (nothing writable) when the chunk cannot be had.
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) = 0;
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask, VertexDeclaration* declaration,
                           const DrawChunkSubRange* subRanges = nullptr, int subRangeCount = 0) = 0;
    virtual void NewFrame(uint16_t frame) { (void)frame; }
};

#pragma once
// The device's dynamic vertex buffer, as the device layer uses it: chunks of
// vertices and indices written by the CPU and drawn within the same frame.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    int32_t id = -1;
    uint32_t frame = 0;   // bits 0-30: the frame of the chunk; 0x80000000 for a worker-owned buffer
    bool IsOpen() const { return vertexData != nullptr; }
    void Reset() { *this = DynamicVBOChunkHandle(); }
};

// One draw of a chunk; firstIndexByte is relative to the chunk.
struct DynamicVBODrawParams
{
    uint32_t stride = 0, firstVertex = 0, vertexCount = 0, firstIndexByte = 0, indexCount = 0;
};

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    // False (nothing writable) when the chunk cannot be had.
    virtual bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology, DynamicVBOChunkHandle& chunk) = 0;
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t vertexCount, uint32_t indexCount) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssignments& assignments, uint32_t channelMask, VertexDeclaration* declaration,
                           const DynamicVBODrawParams* drawParams = nullptr, int drawParamCount = 0) = 0;
    virtual void NewFrame(uint16_t frameParity) { (void)frameParity; }

    // A handle of an earlier frame is no longer valid on the main thread; GetChunk renews it.
    static bool IsHandleValid(const DynamicVBOChunkHandle& chunk);
    // Once per frame by the player loop, before the device's reset.
    static void AdvanceFrame();
    static uint32_t GetCurrentFrame();
    static int32_t TakeChunkId();
};

// The player loop's step: the next frame number of the dynamic geometry buffers.
uint32_t NextDynamicGeometryFrame();

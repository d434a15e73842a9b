/*
 * Declares the records in which a graphics device tracks geometry it streams: vertices gathered
 * one at a time, buffers filled by jobs, and meshes merged into one dynamic batch. The immediate
 * and batch states carry raw write pointers with running counts, while geometry jobs are kept as a
 * table of records looked up by fence id. Each of the three states has its own chunk handle.
 */
#pragma once
// State records the base device keeps behind pointers (immediate mode,
// geometry jobs, the open dynamic batch).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/VersionedIndexPool.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"

struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
// The 22 floats take 88 bytes. kImmediateVertexBufferBytes spells out that 88, so a new vertex
// field means changing both places.
static_assert(sizeof(ImmediateVertex) == 88);

// These figures depend on each other: 768 vertices make 192 quads of four, and six indices per
// quad (two triangles) make 1152. The vertex buffer comes to 768 * 88 = 67584 bytes.
enum
{
    kImmediateBatchVertices = 768,
    kImmediateVertexBufferBytes = kImmediateBatchVertices * 88,
    kImmediateQuadCount = 192,
    kImmediateQuadIndexCount = kImmediateQuadCount * 6,
};

// The fixed layout immediate vertices are written in.
ChannelLayout GetImmediateChannelLayout();

struct ImmediateModeState
{
    ChannelAssignments assignments;
    ChannelAssignments defaultAssignments;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* quadIndexBuffer = nullptr;
    uint8_t* writePointer = nullptr;
    DynamicVBOChunkHandle chunk;
    ImmediateVertex current;
    ImmediateVertex savedVertex;
    int vertexCount = 0;
    GfxPrimitiveType primitiveType = kPrimitiveTriangles;
    bool useDynamicVBO = true;

    ImmediateModeState(bool useDynamicVBO, bool genericAttributes);
    void ResetAttributes();
};

struct GeometryJobRecord
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    JobFence fence;
    uint32_t dynamicVertexCount = 0;
    uint32_t dynamicIndexCount = 0;
};

// Holds bare pointers and frees nothing, so jobData and output must stay valid until the job has
// run.
struct GeometryJobArgs
{
    GeometryJobFunc function;
    void* jobData;
    GeometryJobOutput* output;
};

struct GeometryJobTable
{
    GeometryJobTable();
    // Job arguments live here until the slot's fence completes.
    std::vector<std::vector<GeometryJobArgs>> jobArgs;
    std::vector<GeometryJobArgs>& ArgsFor(uint32_t slot);
    std::vector<GeometryJobRecord> records;
    VersionedIndexPool fences;
    DynamicVBOChunkHandle chunk;
    std::vector<JobFence> pendingFences;
    // Scratch of one scheduling call, kept so steady frames allocate nothing.
    std::vector<uint64_t> offsets;
    std::vector<JobInfo> jobInfos;

    GeometryJobRecord& Slot(uint32_t fenceId);
};

struct DynamicBatchState
{
    bool open = false;
    double startTime = 0.0;
    ChannelAssignments assignments;
    uint32_t channelMask = 0;
    int64_t vertexBudget = 0;
    int64_t indexBudget = 0;
    int64_t vertexCount = 0;
    int64_t indexCount = 0;
    int64_t meshCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    int64_t stride = 0;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    // A 16-bit index reaches only vertices 0 to 65535 from the draw's base vertex, however large
    // the 64-bit counts may grow.
    uint16_t* indexWrite = nullptr;
    VertexDeclaration* declaration = nullptr;
};

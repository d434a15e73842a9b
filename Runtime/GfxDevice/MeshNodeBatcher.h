#pragma once
// Batched drawing of mesh render nodes that share one material pass:
// consecutive sub-meshes of one static batch become one draw, small meshes
// one dynamic batch, everything else is drawn by the node itself.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;
class ShaderPropertySheet;
class ThreadSharedObject;

struct MeshSubMesh
{
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// What the batcher reads of a node's shared mesh data.
struct MeshBatchData
{
    ChannelLayout layout;              // stream 0, interleaved
    uint32_t stride = 0;
    const uint8_t* vertices = nullptr;   // CPU copy, for dynamic batching
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    std::vector<MeshSubMesh> subMeshes;
    bool batchable = true;             // the mesh's own flag (its layout passed IsMeshLayoutBatchable)
    bool skinned = false;
    VertexBuffer* vertexBuffer = nullptr;   // device streams; none: the mesh cannot be drawn batched
    IndexBuffer* indexBuffer = nullptr;
    ThreadSharedObject* shared = nullptr;   // referenced while a batch reads it
};

struct MeshBatchPass
{
    uint32_t channelMask = 0;
    uint32_t drawFlags = 0;
    // The pass's own inputs for the channels; without them the batches take the default slots
    // (vertex 0, colour 1, normal 2, tangent 3, coordinates from 4), which only some devices read.
    const ChannelAssignments* channels = nullptr;
};

struct MeshRenderNode;
typedef void (*MeshNodeRenderFunc)(GfxDevice& device, const MeshRenderNode* nodes, uint32_t nodeIndex, const MeshBatchPass& pass, int subMesh);

struct MeshRenderNode
{
    uint32_t flags = 1;   // low 6 bits: node type, 1 = mesh
    const MeshBatchData* mesh = nullptr;
    uint32_t staticBatchId = 0;
    bool neverDynamicBatch = false;
    const ShaderPropertySheet* properties = nullptr;
    Matrix4x4f transform = Matrix4x4f(Matrix4x4f::IdentityTag());
    int transformType = 0;
    MeshNodeRenderFunc render = nullptr;
};

struct MeshBatchItem
{
    uint32_t nodeIndex;
    int32_t subMesh;
};

enum
{
    kMaxStaticBatchIndices = 0xC000,
    kDynamicBatchMaxVertices = 300,
    kDynamicBatchMaxComponents = 900,
    kDynamicBatchMaxIndices = 32000,
    kDynamicBatchVertexLimit = 65536,
};

void RenderMeshNodes(GfxDevice& device, const MeshRenderNode* nodes, const MeshBatchItem* items, int itemCount, bool dynamicBatching,
                     const MeshBatchPass& pass);

// False when VERTEX, NORMAL or TANGENT is not float; else whether the four
// texture-coordinate channels take a multiple of 4 bytes together.
bool IsMeshLayoutBatchable(const ChannelLayout& layout);

// Sprite batching: 20-byte source vertices (position, uv) are written as
// position, [normal], colour, uv, [tangent] (24, 36 or 52 bytes) and the
// indices copied with indexOffset added. Flags bit 1 normals, bit 7 tangents.
void AppendBatchVertices(uint8_t*& vertexOut, uint16_t*& indexOut, uint32_t flags, const uint8_t* sourceVertices, const Matrix4x4f& transform,
                         uint32_t vertexCount, const uint16_t* sourceIndices, uint32_t indexCount, uint32_t colorRGBA32, uint16_t indexOffset);

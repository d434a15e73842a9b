#pragma once
// The small draws shared once a pass is applied: a mesh or one of its
// sub-meshes with the current state, a mesh at a given matrix, procedural
// geometry, and the render-node callbacks of mesh nodes and of nodes whose
// vertices sit in the device's dynamic vertex buffer.
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Mesh;
struct MeshBuffers;
struct MeshRenderNode;

extern const char* const kDrawMeshNeedsSetPassMessage;   // "DrawMesh requires material.SetPass before!"
extern const char* const kInstancedProceduralMessage;
extern const char* const kIndirectProceduralMessage;
extern const char* const kIndirectInvalidBufferMessage;

// An index past the last sub-mesh draws the last one; a mesh without sub-meshes draws nothing.
void DrawSubMesh(const MeshBuffers& buffers, Mesh& mesh, const ChannelAssignments& channels, int subMesh);
void DrawMeshWithStreams(const ChannelAssignments& channels, Mesh& mesh, int subMesh, Mesh* additionalStreams);
// subMesh -1 draws every sub-mesh; the device's world matrix is put back afterwards.
void DrawMeshNow(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh, int transformType);
void DrawMeshNowTRS(const ChannelAssignments& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh);
void DrawMeshNowMatrix(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh);
void DrawTextMesh(const ChannelAssignments& channels, Mesh& mesh);
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t byteOffset);

// Nodes whose customData is a DynamicGeometryNodeData.
struct DynamicGeometryNodeData
{
    DynamicVBOChunkHandle chunk;
    uint32_t firstVertexByte = 0;
    uint32_t vertexCount = 0;
};
enum { kDynamicGeometryStride = 24 };   // position, colour, texture coordinate 0
void DynamicGeometryNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
void DynamicGeometryBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels);

// Mesh renderers' nodes (customData a MeshRenderData): the node's mesh data for the pass
// channels and sub-mesh, with the renderer's property block; cleanup releases the data.
void MeshNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
// A batch of such nodes through the device's mesh batcher (dynamic batching of small meshes);
// nodes it cannot describe (several streams, skinned or extra vertices, quads, channels
// the mesh lacks) are drawn one by one as MeshNodeRender draws them.
void MeshNodeBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels);

// Nodes whose customData is a MeshRenderNode of the device's mesh batcher: single
// draws through the node's buffers, batches through the batcher's static and
// dynamic batching.
void MeshBatchNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh);
void MeshBatchNodeBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels);

/*
 * Turns draw requests into device draws along two paths: immediate draws of a mesh or procedural
 * geometry, and render-node callbacks that draw one queued node or a whole batch. The mesh and
 * dynamic-geometry draws take the channel assignments of a pass that must already be applied, and
 * use its channel mask to choose vertex data. Immediate mesh draws resolve buffers, then a
 * sub-mesh range, then issue the draw. Batch callbacks for meshes copy queue nodes into per-thread
 * lists and hand them to RenderMeshNodes, which calls back for nodes it draws singly; the channels
 * and a cached vertex declaration reach that callback through thread-local pointers set around the
 * call.
 */
#include "Runtime/Camera/RenderLoops/ImmediateDraws.h"

#include <utility>
#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshNodeBatcher.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Raised by the script bindings, which check for a set pass before they call the DrawMeshNow
// functions; nothing below repeats that check.
const char* const kDrawMeshNeedsSetPassMessage = "DrawMesh requires material.SetPass before!";
const char* const kInstancedProceduralMessage = "Can't do instanced Graphics.DrawProcedural";
const char* const kIndirectProceduralMessage = "Can't do indirect Graphics.DrawProcedural";
const char* const kIndirectInvalidBufferMessage = "Graphics.DrawProcedural with invalid buffer";

namespace
{
// One sub-mesh's range of a mesh's buffers, as one device draw.
void DrawMeshRange(GfxDevice& device, const MeshBuffers& buffers, const DrawRange& range, const ChannelAssignments& channels)
{
    DrawBuffersRange r;
    r.topology = range.topology;
    r.firstIndexByte = range.firstByte;
    r.indexCount = range.indexCount;
    r.baseVertex = range.baseVertex;
    r.firstVertex = range.firstVertex;
    r.vertexCount = range.vertexCount;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &r, 1, buffers.vertexDecl, channels);
}
} // namespace

// Draws one sub-mesh from buffers the caller has already fetched with the same pass's channel
// mask. A mesh without sub-meshes draws nothing.
void DrawSubMesh(const MeshBuffers& buffers, Mesh& mesh, const ChannelAssignments& channels, int subMesh)
{
    const int count = mesh.GetSubMeshCount();
    if (count <= 0)
        return;
    const uint32_t last = static_cast<uint32_t>(count - 1);
    // The unsigned compare clamps both ends to the last sub-mesh: with 3 sub-meshes, 1 stays 1, 5
    // becomes 2, and -1 wraps to a huge value and also becomes 2.
    const int index = static_cast<uint32_t>(subMesh) > last ? static_cast<int>(last) : subMesh;
    GfxDevice& device = GetGfxDevice();
    // The draw range depends on whether the bound shaders tessellate, so the pass has to be active
    // on the device before this is asked.
    const bool tessellation = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    const DrawRange range = mesh.GetSubMeshDrawRange(index, tessellation);
    if (range.vertexCount == 0)
        return;
    DrawMeshRange(device, buffers, range, channels);
}

// Fetches the buffers that hold the pass's channels, with additionalStreams as an optional second
// source, and draws one sub-mesh. When the fetch fails or yields no stream, nothing is drawn and
// no error is logged.
void DrawMeshWithStreams(const ChannelAssignments& channels, Mesh& mesh, int subMesh, Mesh* additionalStreams)
{
    MeshBuffers buffers;
    if (!mesh.GetVertexBufferData(buffers, channels.channelMask, additionalStreams) || buffers.vertexStreamCount == 0)
        return;
    DrawSubMesh(buffers, mesh, channels, subMesh);
}

// Draws under the given matrix and puts the caller's world matrix back. A subMesh of -1 means the
// whole mesh here; it must be handled before DrawSubMesh, which would clamp it to the last
// sub-mesh.
void DrawMeshNow(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    if (subMesh == -1)
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshWithStreams(channels, mesh, i, nullptr);
    else
        DrawMeshWithStreams(channels, mesh, subMesh, nullptr);
    device.SetWorldMatrix(saved);
}

// Builds the matrix with unit scale and passes transform type 0, while DrawMeshNowMatrix passes 1
// for a caller's matrix that it doesn't inspect.
void DrawMeshNowTRS(const ChannelAssignments& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subMesh)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, Vector3f(1, 1, 1));
    DrawMeshNow(channels, mesh, m, subMesh, 0);
}

void DrawMeshNowMatrix(const ChannelAssignments& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMesh)
{
    DrawMeshNow(channels, mesh, matrix, subMesh, 1);
}

// Draws sub-mesh 0 alone and leaves the world matrix to the caller, unlike the DrawMeshNow
// functions.
void DrawTextMesh(const ChannelAssignments& channels, Mesh& mesh) { DrawMeshWithStreams(channels, mesh, 0, nullptr); }

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    // One instance is an ordinary draw, so the capability matters from two instances up.
    if (instanceCount >= 2 && !GetGfxDeviceCaps().hasInstancing)
    {
        ErrorString(kInstancedProceduralMessage);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    ++stats.drawCalls;
    // Vertices count once per instance: 6 vertices in 4 instances add 24.
    stats.vertices += vertexCount * instanceCount;
}

// The device reads the draw's counts from the argument buffer, starting at byteOffset.
// Capabilities are checked first, so a device that lacks them reports that error even when the
// buffer is 0.
void DrawProceduralIndirect(GfxPrimitiveType topology, int argumentBuffer, uint32_t byteOffset)
{
    const GfxDeviceCaps& caps = GetGfxDeviceCaps();
    if (!caps.hasInstancing || !caps.hasCompute)
    {
        ErrorString(kIndirectProceduralMessage);
        return;
    }
    if (argumentBuffer == 0)
    {
        ErrorString(kIndirectInvalidBufferMessage);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, argumentBuffer, byteOffset);
    GfxDeviceStats& stats = device.GetFrameStats();
    // The vertex count lives in the argument buffer and isn't known here, so the statistics gain a
    // draw call and a batch but no vertices.
    ++stats.drawCalls;
    ++stats.batches;
}

// Draws one mesh renderer node. The world matrix isn't set here: the caller must have set the
// node's own, as the fallback loop in MeshNodeBatchRender does.
void MeshNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderData* data = static_cast<const MeshRenderData*>(node.customData);
    if (!data || !data->meshData)
        return;
    MeshBuffers buffers;
    DrawRange range;
    if (!MeshRenderer::SetupDraw(*data, channels.channelMask, static_cast<uint32_t>(subMesh), buffers, range, 0, false))
        return;
    GfxDevice& device = GetGfxDevice();
    // The node's properties go to the device before the draw that reads them. This precedes the
    // vertex count test, so an empty range still leaves them applied.
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    if (range.vertexCount == 0)
        return;
    DrawMeshRange(device, buffers, range, channels);
}

// ---------------------------------------------------------------- dynamic geometry

namespace
{
    // The interleaved vertex of dynamic geometry: position in bytes 0-11, colour in 12-15, texture
    // coordinates in 16-23. Whoever fills the chunk must write this layout, and
    // kDynamicGeometryStride has to agree with it.
    ChannelLayout DynamicGeometryLayout()
    {
        ChannelLayout l;
        l.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        l.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        l.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        return l;
    }

    DynamicVBODrawParams RangeOf(const DynamicGeometryNodeData& data)
    {
        DynamicVBODrawParams p;
        p.stride = kDynamicGeometryStride;
        // The start is handed over as the byte offset the node stores, not divided by the stride.
        p.firstVertex = data.firstVertexByte;
        p.vertexCount = data.vertexCount;
        return p;
    }
}

void DynamicGeometryNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const DynamicGeometryNodeData* data = static_cast<const DynamicGeometryNodeData*>(node.customData);
    // Fewer than three vertices cannot form a triangle.
    if (!data || data->vertexCount < 3)
        return;
    GfxDevice& device = GetGfxDevice();
    // Vertices are drawn as stored, so they must already be in world space. The identity stays on
    // the device afterwards; a later draw has to set its own matrix.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    const DynamicVBODrawParams range = RangeOf(*data);
    device.GetDynamicVBO().DrawChunk(data->chunk, channels, channels.channelMask, device.GetVertexDeclaration(DynamicGeometryLayout()), &range, 1);
}

// Draws a batch as one DrawChunk call with a range per node. The chunk is taken from the first
// node that has data, so the nodes of a batch must share one chunk.
void DynamicGeometryBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    DynamicVBODrawParams stackRanges[99];
    std::vector<DynamicVBODrawParams> heapRanges;
    DynamicVBODrawParams* ranges = stackRanges;
    // Up to 99 ranges fit on the stack and need no allocation; a batch of 100 moves to the heap.
    if (batch.count > 99)
    {
        heapRanges.resize(batch.count);
        ranges = heapRanges.data();
    }
    const DynamicGeometryNodeData* first = nullptr;
    int count = 0;
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
        const DynamicGeometryNodeData* data = static_cast<const DynamicGeometryNodeData*>(node.customData);
        // The sheets are applied one after another ahead of the single draw, so where two set the
        // same property the later value holds for the whole batch.
        if (node.propertySheet)
            device.ApplyShaderPropertiesShared(*node.propertySheet);
        if (!data)
            continue;
        if (!first)
            first = data;
        // The separate counter keeps the ranges contiguous when nodes without data are skipped.
        ranges[count++] = RangeOf(*data);
    }
    if (first && count > 0)
        device.GetDynamicVBO().DrawChunk(first->chunk, channels, channels.channelMask, device.GetVertexDeclaration(DynamicGeometryLayout()), ranges,
                                         count);
}

// ---------------------------------------------------------------- mesh batcher nodes

namespace
{
    // The channels of the pass the batch is drawn with, for the singles the mesh batcher hands back,
    // and the vertex declaration of the batch's last layout (valid for that one call).
    thread_local const ChannelAssignments* t_BatchChannels = nullptr;
    // Remembers just the latest layout: meshes with layouts A, A, B, A ask the device three times.
    // A null declaration isn't treated as cached, so the next call asks again.
    struct BatchDeclaration
    {
        ChannelLayout layout;
        VertexDeclaration* declaration = nullptr;
    };
    // Points at a local of the batch call in progress, so that call must restore the old value
    // before it returns. Outside a batch it is null and MeshDeclaration goes straight to the
    // device.
    thread_local BatchDeclaration* t_BatchDeclaration = nullptr;

    VertexDeclaration* MeshDeclaration(GfxDevice& device, const ChannelLayout& layout)
    {
        BatchDeclaration* cached = t_BatchDeclaration;
        if (!cached)
            return device.GetVertexDeclaration(layout);
        if (!cached->declaration || !(cached->layout == layout))
        {
            cached->layout = layout;
            cached->declaration = device.GetVertexDeclaration(layout);
        }
        return cached->declaration;
    }

    // Draws one sub-mesh of a batcher mesh from its device buffers as a single interleaved stream.
    // The empty test must come first, since the size minus one would wrap. An out-of-range or
    // negative subMesh then falls to the last one, as in DrawSubMesh.
    void DrawMeshBatchData(GfxDevice& device, const MeshBatchData& mesh, const ChannelAssignments& channels, int subMesh)
    {
        if (mesh.subMeshes.empty() || !mesh.vertexBuffer)
            return;
        const uint32_t last = static_cast<uint32_t>(mesh.subMeshes.size() - 1);
        const MeshSubMesh& sm = mesh.subMeshes[static_cast<uint32_t>(subMesh) > last ? last : static_cast<uint32_t>(subMesh)];
        DrawBuffersRange r;
        r.topology = sm.topology;
        // Indices are 16-bit, so index 6 starts at byte 12.
        r.firstIndexByte = sm.firstIndex * 2;
        r.indexCount = sm.indexCount;
        r.firstVertex = sm.firstVertex;
        r.vertexCount = sm.vertexCount;
        if (r.vertexCount == 0)
            return;
        VertexStreamSource stream{mesh.vertexBuffer, mesh.stride};
        device.DrawBuffers(mesh.indexBuffer, &stream, 1, &r, 1, MeshDeclaration(device, mesh.layout), channels);
    }

    // The callback RenderMeshNodes uses for a node it draws on its own. It sets the node's matrix
    // itself and works only while a batch call has t_BatchChannels set.
    void DrawBatchedSingle(GfxDevice& device, const MeshRenderNode* nodes, uint32_t nodeIndex, const MeshBatchPass&, int subMesh)
    {
        const MeshRenderNode& node = nodes[nodeIndex];
        if (!node.mesh || !t_BatchChannels)
            return;
        device.SetWorldMatrixAndType(node.transform, node.transformType);
        DrawMeshBatchData(device, *node.mesh, *t_BatchChannels, subMesh);
    }
}

// Draws a single batcher node outside a batch, under the world matrix the caller has set.
void MeshBatchNodeRender(RenderNodeQueue& queue, uint32_t nodeIndex, const ChannelAssignments& channels, int subMesh)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshRenderNode* mesh = static_cast<const MeshRenderNode*>(node.customData);
    if (!mesh || !mesh->mesh)
        return;
    GfxDevice& device = GetGfxDevice();
    if (node.propertySheet)
        device.ApplyShaderPropertiesShared(*node.propertySheet);
    DrawMeshBatchData(device, *mesh->mesh, channels, subMesh);
}

// Draws a batch of nodes whose custom data is already a MeshRenderNode. Clearing the per-thread
// lists keeps their capacity, so later batches rarely allocate.
void MeshBatchNodeBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels)
{
    // Kept for the thread's life and never destroyed, so no free reaches the memory manager after its shutdown.
    thread_local std::vector<MeshRenderNode>* t_NodeStore = nullptr;
    thread_local std::vector<MeshBatchItem>* t_ItemStore = nullptr;
    if (!t_NodeStore)
    {
        t_NodeStore = new std::vector<MeshRenderNode>();
        t_ItemStore = new std::vector<MeshBatchItem>();
    }
    std::vector<MeshRenderNode>& t_Nodes = *t_NodeStore;
    std::vector<MeshBatchItem>& t_Items = *t_ItemStore;
    t_Nodes.clear();
    t_Items.clear();
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
        const MeshRenderNode* mesh = static_cast<const MeshRenderNode*>(node.customData);
        if (!mesh)
            continue;
        // The queue node's matrix, transform type and properties replace those in the custom data,
        // and the copy leaves the shared original untouched.
        MeshRenderNode copy = *mesh;
        copy.transform = node.worldMatrix;
        copy.transformType = node.transformType;
        copy.properties = node.propertySheet;
        copy.render = &DrawBatchedSingle;
        // The item refers to the node's place in t_Nodes, not in the batch: if the middle of three
        // entries has no data, the two items get 0 and 1. It must be pushed before the node, while
        // size() is still that place.
        t_Items.push_back(MeshBatchItem{static_cast<uint32_t>(t_Nodes.size()), static_cast<int32_t>(batch.entries[i].subMesh)});
        t_Nodes.push_back(copy);
    }
    if (t_Items.empty())
        return;
    // The previous pointers are saved rather than reset to null, so an enclosing batch call on
    // this thread would get its own values back.
    const ChannelAssignments* savedChannels = t_BatchChannels;
    BatchDeclaration* savedDeclaration = t_BatchDeclaration;
    BatchDeclaration declaration;
    t_BatchChannels = &channels;
    t_BatchDeclaration = &declaration;
    MeshBatchPass pass;
    pass.channelMask = channels.channelMask;
    pass.channels = &channels;
    RenderMeshNodes(GetGfxDevice(), t_Nodes.data(), t_Items.data(), static_cast<int>(t_Items.size()), batch.allowDynamicBatching, pass);
    t_BatchChannels = savedChannels;
    t_BatchDeclaration = savedDeclaration;
}

// ---------------------------------------------------------------- mesh renderers' batches

namespace
{
    // The batcher's description of a mesh renderer's mesh; false when the mesh cannot be
    // drawn from one interleaved stream with the pass's channels.
    bool DescribeMeshForBatching(const MeshRenderData& data, uint32_t channelMask, MeshBatchData& out)
    {
        // Extra streams or a skin buffer would need more than the one stream a batcher mesh
        // describes.
        if (!data.meshData || !data.vertexData || data.additionalMeshData || data.skinBuffer)
            return false;
        const SharedMeshData& shared = *data.meshData;
        const VertexData& vertices = shared.m_VertexData;
        const StreamInfo& stream = vertices.GetStream(0);
        // The batcher needs the CPU copy of the vertices, and the mesh must have every channel the
        // pass reads. A pass mask of 0111 against a mesh mask of 0011 leaves 0100, so the mesh is
        // refused.
        if (vertices.GetData() == nullptr || stream.stride == 0 || (channelMask & ~vertices.GetChannelMask()) != 0)
            return false;
        for (int s = 1; s < kMaxVertexStreams; ++s)
            if (vertices.GetStream(s).channelMask != 0)
                return false;
        // One layout describes both the CPU copy and the device buffer, so their strides have to
        // match.
        const VertexStreamSource& device = data.vertexData->vertexStreams[0];
        if (!device.buffer || device.stride != stream.stride || !data.vertexData->indexBuffer)
            return false;
        out.layout = vertices.GetChannelLayout();
        out.stride = stream.stride;
        out.vertices = vertices.GetData() + stream.offset;
        out.vertexCount = vertices.GetVertexCount();
        out.indices = shared.GetIndices();
        // The slot may hold sub-meshes from an earlier batch.
        out.subMeshes.clear();
        for (const SubMesh& sm : shared.m_SubMeshes)
        {
            if (sm.topology == kPrimitiveQuads)
                return false;
            MeshSubMesh m;
            // Byte offset to 16-bit index; DrawMeshBatchData multiplies by 2 again to get the byte
            // back.
            m.firstIndex = sm.firstByte / 2;
            m.indexCount = sm.indexCount;
            m.topology = static_cast<GfxPrimitiveType>(sm.topology);
            m.firstVertex = sm.firstVertex;
            m.vertexCount = sm.vertexCount;
            out.subMeshes.push_back(m);
        }
        // A layout that can't be merged isn't refused: the flag just travels with the mesh to the
        // batcher.
        out.batchable = IsMeshLayoutBatchable(out.layout);
        out.skinned = false;
        out.vertexBuffer = device.buffer;
        out.indexBuffer = data.vertexData->indexBuffer;
        out.shared = data.meshData;
        return !out.subMeshes.empty();
    }
}

// Describes every node's mesh first and draws afterwards. If one node can't be described, the
// whole batch is drawn node by node instead, which keeps its order and draws nothing twice.
void MeshNodeBatchRender(RenderNodeQueue& queue, const RenderNodeBatch& batch, const ChannelAssignments& channels)
{
    // Kept for the thread's life and never destroyed, so no free reaches the memory manager after its shutdown.
    thread_local std::vector<MeshRenderNode>* t_RendererNodes = nullptr;
    thread_local std::vector<MeshBatchItem>* t_RendererItems = nullptr;
    thread_local std::vector<std::pair<const SharedMeshData*, MeshBatchData>>* t_RendererMeshes = nullptr;
    if (!t_RendererNodes)
    {
        t_RendererNodes = new std::vector<MeshRenderNode>();
        t_RendererItems = new std::vector<MeshBatchItem>();
        t_RendererMeshes = new std::vector<std::pair<const SharedMeshData*, MeshBatchData>>();
    }
    std::vector<MeshRenderNode>& nodes = *t_RendererNodes;
    std::vector<MeshBatchItem>& items = *t_RendererItems;
    std::vector<std::pair<const SharedMeshData*, MeshBatchData>>& meshes = *t_RendererMeshes;
    nodes.clear();
    items.clear();
    // Descriptions left from earlier batches stay in the table, but the lookup stops at this
    // count, so their old pointers are never read.
    size_t meshCount = 0;
    GfxDevice& device = GetGfxDevice();
    // An empty batch takes the fallback path, whose loop runs zero times.
    bool describable = batch.count > 0;
    // The descriptions of one batch: a batch holds few distinct meshes. The nodes point into
    // this table, so it is sized before the first one is described and never grows under them.
    if (meshes.size() < batch.count)
        meshes.resize(batch.count);
    auto describe = [&](const MeshRenderData& data) -> const MeshBatchData* {
        for (size_t i = 0; i < meshCount; ++i)
            if (meshes[i].first == data.meshData)
                return &meshes[i].second;
        // A node adds at most one description, so the slot index stays below batch.count. On
        // failure the count doesn't move and the half-filled slot is ignored.
        std::pair<const SharedMeshData*, MeshBatchData>& slot = meshes[meshCount];
        if (!DescribeMeshForBatching(data, channels.channelMask, slot.second))
            return nullptr;
        slot.first = data.meshData;
        ++meshCount;
        return &slot.second;
    };
    for (uint32_t i = 0; i < batch.count && describable; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
        const MeshRenderData* data = static_cast<const MeshRenderData*>(node.customData);
        const MeshBatchData* mesh = data ? describe(*data) : nullptr;
        if (!mesh)
        {
            describable = false;
            break;
        }
        MeshRenderNode n;
        n.mesh = mesh;
        n.transform = node.worldMatrix;
        n.transformType = node.transformType;
        n.properties = node.propertySheet;
        n.render = &DrawBatchedSingle;
        items.push_back(MeshBatchItem{static_cast<uint32_t>(nodes.size()), static_cast<int32_t>(batch.entries[i].subMesh)});
        nodes.push_back(n);
    }
    if (!describable)
    {
        // Starts again from the first entry, because nothing has been drawn yet even if several
        // nodes were already collected.
        for (uint32_t i = 0; i < batch.count; ++i)
        {
            const RenderNode& node = queue.GetNode(batch.entries[i].nodeIndex);
            device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
            MeshNodeRender(queue, batch.entries[i].nodeIndex, channels, static_cast<int>(batch.entries[i].subMesh));
        }
        return;
    }
    const ChannelAssignments* savedChannels = t_BatchChannels;
    BatchDeclaration* savedDeclaration = t_BatchDeclaration;
    // A fresh cache for each batch, so no declaration is carried over from an earlier one.
    BatchDeclaration declaration;
    t_BatchChannels = &channels;
    t_BatchDeclaration = &declaration;
    MeshBatchPass pass;
    pass.channelMask = channels.channelMask;
    pass.channels = &channels;
    RenderMeshNodes(device, nodes.data(), items.data(), static_cast<int>(items.size()), batch.allowDynamicBatching, pass);
    t_BatchChannels = savedChannels;
    t_BatchDeclaration = savedDeclaration;
}

/*
 * Walks a list of draw items once, front to back, and replaces runs of neighbouring items with
 * single device draws. Each pass of the main loop classifies the item at i, scans forward with j
 * while followers are compatible, issues the draw and continues at j, so an item that ends one run
 * starts the next and submission order is kept. Only adjacent items are joined, which makes the
 * caller's sort order decide how much is batched. Sprite geometry takes a separate path:
 * AppendBatchVertices transforms it on the CPU into buffers the caller provides.
 */
#include "Runtime/GfxDevice/MeshNodeBatcher.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Utilities/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
    // A dimension of 0 means the channel is absent and counts as float, so a mesh without normals
    // or tangents is not turned down for lacking them.
    bool IsFloat(const ChannelLayout::Channel& c) { return c.dimension == 0 || c.format == kChannelFormatFloat; }

    uint32_t MeshChannels(const ChannelLayout& l)
    {
        uint32_t m = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (l.Has(c))
                m |= 1u << c;
        return m;
    }

    // The texture-coordinate range of the mask is made contiguous.
    uint32_t BatchingChannelMask(uint32_t mask)
    {
        const uint32_t range = 0x7Cu;   // bits 2 to 6
        const uint32_t inRange = mask & range;
        // The bit scans below are undefined for zero, so a mask without bits in the range has to
        // leave here.
        if (!inRange)
            return mask;
        const int low = __builtin_ctz(inRange);
        const int high = 31 - __builtin_clz(inRange);
        // Fills every bit from the lowest to the highest one set in the range. Mask 0x15 has 0x14
        // in the range, so low is 2, high is 4, the fill is 0x1C and the result 0x1D: bit 3 was
        // added.
        return mask | (((1u << (high + 1)) - 1) & ~((1u << low) - 1));
    }

    const MeshSubMesh* SubMesh(const MeshBatchData& mesh, int index)
    {
        // An index outside the list gives null, which callers take as "skip this item" or "end the
        // run here".
        return index >= 0 && index < static_cast<int>(mesh.subMeshes.size()) ? &mesh.subMeshes[index] : nullptr;
    }

    bool SameStreams(const MeshBatchData& a, const MeshBatchData& b) { return a.vertexBuffer == b.vertexBuffer && a.stride == b.stride; }

    // The limits and flags a mesh must meet to join a dynamic batch.
    bool QualifiesForDynamicBatch(const MeshRenderNode& node, const MeshSubMesh& sm, uint32_t mask, bool allowed)
    {
        const MeshBatchData& m = *node.mesh;
        if (!allowed || node.neverDynamicBatch || m.skinned || sm.topology == kPrimitiveLineStrip || !m.vertices || !m.indices || !m.batchable)
            return false;
        // A strip is charged one index more than it has. The test below is >=, so a strip of 31999
        // indices is already refused while a triangle list of 31999 still passes.
        const uint32_t indexCount = sm.indexCount + (sm.topology == kPrimitiveTriangleStrip ? 1 : 0);
        if (indexCount >= kDynamicBatchMaxIndices)
            return false;
        // Counts the channels the pass asks for, including those the mesh lacks. Three channels
        // allow the full 300 vertices (900 components), five allow only 180.
        const uint32_t channels = static_cast<uint32_t>(__builtin_popcount(mask));
        return sm.vertexCount <= kDynamicBatchMaxVertices && sm.vertexCount * channels <= kDynamicBatchMaxComponents;
    }

    bool SameTexCoordFormats(const ChannelLayout& a, const ChannelLayout& b, uint32_t mask)
    {
        // Channels outside the mask may differ, since the batch does not use them.
        for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord3; ++c)
            if ((mask & (1u << c)) && (a.channels[c].format != b.channels[c].format || a.channels[c].dimension != b.channels[c].dimension))
                return false;
        return true;
    }

    int DefaultInputFor(int channel)
    {
        switch (channel)
        {
            case kShaderChannelVertex: return 0;
            case kShaderChannelColor: return 1;
            case kShaderChannelNormal: return 2;
            case kShaderChannelTangent: return 3;
            default: return 4 + (channel - kShaderChannelTexCoord0);
        }
    }

    // The batch's inputs for the channels in mask: the pass's own where it gave them.
    ChannelAssignments BatchAssignments(const MeshBatchPass& pass, uint32_t mask)
    {
        ChannelAssignments a;
        if (pass.channels)
        {
            // One channel may feed several inputs, and each gets its own assignment. A channel in
            // mask that no enabled input names stays unassigned: the default slots are used only
            // when the pass gives no table at all.
            for (int input = 0; input < kVertexInputCount; ++input)
            {
                const int c = pass.channels->channelForInput[input];
                if ((pass.channels->inputMask & (1u << input)) && c >= 0 && c < kShaderChannelCount && (mask & (1u << c)))
                    AssignChannel(a, c, input);
            }
            return a;
        }
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (mask & (1u << c))
                AssignChannel(a, c, DefaultInputFor(c));
        return a;
    }

    void DrawSingle(GfxDevice& device, const MeshRenderNode* nodes, const MeshBatchItem& item, const MeshBatchPass& pass)
    {
        const MeshRenderNode& node = nodes[item.nodeIndex];
        // A node without a render function draws nothing, and no error is raised.
        if (node.render)
            node.render(device, nodes, item.nodeIndex, pass, item.subMesh);
    }
}

bool IsMeshLayoutBatchable(const ChannelLayout& layout)
{
    if (!IsFloat(layout.channels[kShaderChannelVertex]) || !IsFloat(layout.channels[kShaderChannelNormal]) ||
        !IsFloat(layout.channels[kShaderChannelTangent]))
        return false;
    // Absent channels have dimension 0 and add nothing. One channel of three 2-byte components
    // takes 6 bytes and fails; two of them take 12 and pass.
    int bytes = 0;
    for (int c = kShaderChannelTexCoord0; c <= kShaderChannelTexCoord3; ++c)
        bytes += layout.channels[c].dimension * GetChannelFormatSize(layout.channels[c].format);
    return bytes % 4 == 0;
}

void RenderMeshNodes(GfxDevice& device, const MeshRenderNode* nodes, const MeshBatchItem* items, int itemCount, bool dynamicBatching,
                     const MeshBatchPass& pass)
{
    // Besides saving work, this protects the read of items[0] just below.
    if (itemCount <= 0)
        return;
    // Only the first item's sheet is applied here, and no run is split where a later node has
    // another one, so the items of one call must agree on their properties.
    if (const ShaderPropertySheet* p = nodes[items[0].nodeIndex].properties)
        device.ApplyShaderPropertiesShared(*p);
    // The widened mask serves the dynamic path only; the static path tests against
    // pass.channelMask itself.
    const uint32_t mask = BatchingChannelMask(pass.channelMask);

    int i = 0;
    while (i < itemCount)
    {
        const MeshRenderNode& node = nodes[items[i].nodeIndex];
        const MeshBatchData* mesh = node.mesh;
        const MeshSubMesh* sm = mesh ? SubMesh(*mesh, items[i].subMesh) : nullptr;
        // Such an item is dropped entirely: its node's own render function is not called either.
        if (!mesh || !sm || !mesh->vertexBuffer)
        {
            ++i;
            continue;
        }

        // Static runs ignore the dynamicBatching switch, and even a run of one is drawn through
        // DrawBuffers.
        if (node.staticBatchId != 0)
        {
            std::vector<DrawBuffersRange> ranges;
            uint32_t total = 0;
            int j = i;
            // Starting at i instead of i + 1 lets the first item add its own range. It matches
            // itself and is exempt from the size cap, so ranges is never empty and i moves on,
            // even when one sub-mesh alone exceeds the cap.
            for (; j < itemCount; ++j)
            {
                const MeshRenderNode& n = nodes[items[j].nodeIndex];
                const MeshSubMesh* s = n.mesh ? SubMesh(*n.mesh, items[j].subMesh) : nullptr;
                if (!s || n.staticBatchId != node.staticBatchId || s->topology != sm->topology || !n.mesh->vertexBuffer ||
                    !SameStreams(*n.mesh, *mesh))
                    break;
                // Every strip after the first is charged three extra indices for joining it to the
                // one before. Strips of 10 and 20 indices count as 10 + 3 + 20 = 33 towards the
                // cap, which the total may reach but not pass.
                const uint32_t join = (j > i && s->topology == kPrimitiveTriangleStrip) ? 3 : 0;
                if (j > i && total + join + s->indexCount > kMaxStaticBatchIndices)
                    break;
                total += join + s->indexCount;
                DrawBuffersRange r;
                r.topology = s->topology;
                // The range wants a byte offset and indices are 16 bits wide, so first index 30
                // becomes byte 60.
                r.firstIndexByte = s->firstIndex * 2;
                r.indexCount = s->indexCount;
                r.firstVertex = s->firstVertex;
                r.vertexCount = s->vertexCount;
                ranges.push_back(r);
            }
            // The first node's matrix serves the whole run and the other members' transforms are
            // not read, so nodes sharing a static batch id must share their transform too.
            device.SetWorldMatrixAndType(node.transform, node.transformType);
            ChannelLayout layout = mesh->layout;
            // Restricting the assignments to channels the mesh really has keeps them from naming
            // data the vertex stream does not contain.
            uint32_t present = 0;
            for (int c = 0; c < kShaderChannelCount; ++c)
                if (layout.Has(c) && (pass.channelMask & (1u << c)))
                    present |= 1u << c;
            const ChannelAssignments assignments = BatchAssignments(pass, present);
            VertexStreamSource stream{mesh->vertexBuffer, mesh->stride};
            device.DrawBuffers(mesh->indexBuffer, &stream, 1, ranges.data(), static_cast<int>(ranges.size()), device.GetVertexDeclaration(layout),
                               assignments);
            i = j;
            continue;
        }

        if (!QualifiesForDynamicBatch(node, *sm, mask, dynamicBatching))
        {
            DrawSingle(device, nodes, items[i], pass);
            ++i;
            continue;
        }

        // Channels that are both in the mesh and in the widened mask. Every member of the run must
        // have exactly this set, because the batch is opened with it once.
        const uint32_t meshChannels = MeshChannels(mesh->layout) & mask;
        uint32_t vertices = sm->vertexCount;
        // The first strip costs one extra index and each later one three: strips of 10 and 20
        // indices reserve 11 + 23 = 34.
        uint32_t indices = sm->indexCount + (sm->topology == kPrimitiveTriangleStrip ? 1 : 0);
        int j = i + 1;
        for (; j < itemCount; ++j)
        {
            const MeshRenderNode& n = nodes[items[j].nodeIndex];
            const MeshSubMesh* s = n.mesh ? SubMesh(*n.mesh, items[j].subMesh) : nullptr;
            // The literal true is enough because the first item has already passed with
            // dynamicBatching. An item with a static batch id ends the run so that it reaches the
            // static path.
            if (!s || n.staticBatchId != 0 || !n.mesh->vertexBuffer || !QualifiesForDynamicBatch(n, *s, mask, true) || s->topology != sm->topology)
                break;
            const uint32_t addIndices = s->indexCount + (s->topology == kPrimitiveTriangleStrip ? 3 : 0);
            // The vertex total must stay below 65536, the range of a 16-bit index, while the index
            // total may equal its limit. Going by vertices alone, 218 meshes of 300 (65400) fit
            // and the next one ends the run.
            if (vertices + s->vertexCount >= kDynamicBatchVertexLimit || indices + addIndices > kDynamicBatchMaxIndices)
                break;
            // One stride and one vertex declaration, both from the first mesh, describe all
            // members, so a mesh that is laid out differently would be misread.
            if (n.mesh->stride != mesh->stride || !SameTexCoordFormats(n.mesh->layout, mesh->layout, mask) ||
                (MeshChannels(n.mesh->layout) & mask) != meshChannels)
                break;
            vertices += s->vertexCount;
            indices += addIndices;
        }
        // Nothing joined, so the item goes to its node's own render function and no batch is
        // opened.
        if (j - i < 2)
        {
            DrawSingle(device, nodes, items[i], pass);
            ++i;
            continue;
        }
        const ChannelAssignments assignments = BatchAssignments(pass, meshChannels);
        // Holds only the batched channels, so the declaration matches meshChannels and not the
        // mesh's full layout.
        ChannelLayout layout;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (meshChannels & (1u << c))
                layout.channels[c] = mesh->layout.channels[c];
        // The two totals announced here come from the scan above, so the loop below must add
        // exactly the items from i to j - 1.
        device.BeginDynamicBatch(assignments, meshChannels, mesh->stride, device.GetVertexDeclaration(layout), vertices, indices, sm->topology);
        for (int k = i; k < j; ++k)
        {
            const MeshRenderNode& n = nodes[items[k].nodeIndex];
            // The dereference relies on the scan, which admitted only items whose sub-mesh exists.
            const MeshSubMesh& s = *SubMesh(*n.mesh, items[k].subMesh);
            // The reference is taken before the device gets pointers into the mesh's CPU data, and
            // is handed back through the device after the add, never dropped directly here.
            if (n.mesh->shared)
                n.mesh->shared->AddRef();
            device.AddToDynamicBatch(n.transform, n.mesh->vertices, n.mesh->stride, s.firstVertex, s.vertexCount, n.mesh->indices + s.firstIndex,
                                     s.indexCount, meshChannels);
            if (n.mesh->shared)
                device.ReleaseSharedMeshData(n.mesh->shared);
        }
        device.EndDynamicBatch(0);
        i = j;
    }
}

// Both output pointers are left just past the written data, so calls can be chained to fill one
// buffer. The caller guarantees the room and passes as indexOffset the number of vertices that
// precede this sprite.
void AppendBatchVertices(uint8_t*& vertexOut, uint16_t*& indexOut, uint32_t flags, const uint8_t* source, const Matrix4x4f& m, uint32_t vertexCount,
                         const uint16_t* sourceIndices, uint32_t indexCount, uint32_t color, uint16_t indexOffset)
{
    const bool normals = (flags & 2) != 0;
    // Tangents need normals: with bit 7 alone the vertex stays at 24 bytes.
    const bool tangents = normals && (flags & 0x80) != 0;
    // The matrix is stored by columns, so this is the negated third column and the tangent the
    // first. Both are computed once, as a flat sprite has the same ones at every vertex.
    float normal[3] = {-m[8], -m[9], -m[10]};   // the sprite faces -z
    float tangent[4] = {m[0], m[1], m[2], -1.0f};
    auto normalize = [](float* v) {
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A transform with zero scale leaves a zero vector here instead of dividing by zero and
        // writing NaNs.
        if (l > 0)
            v[0] /= l, v[1] /= l, v[2] /= l;
    };
    normalize(normal);
    normalize(tangent);
    for (uint32_t v = 0; v < vertexCount; ++v, source += 20)
    {
        float p[3];
        // Copying through memcpy avoids assuming that the byte pointers are aligned for float; the
        // writes below do the same.
        std::memcpy(p, source, 12);
        const float out[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                              m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
        std::memcpy(vertexOut, out, 12);
        vertexOut += 12;
        if (normals)
        {
            std::memcpy(vertexOut, normal, 12);
            vertexOut += 12;
        }
        std::memcpy(vertexOut, &color, 4);
        vertexOut += 4;
        std::memcpy(vertexOut, source + 12, 8);
        vertexOut += 8;
        if (tangents)
        {
            std::memcpy(vertexOut, tangent, 16);
            vertexOut += 16;
        }
    }
    // With an offset of 4, indices 0 1 2 become 4 5 6. The sum is cut to 16 bits, so the offset
    // plus the largest source index must not exceed 65535.
    if (indexOffset == 0)
        std::memcpy(indexOut, sourceIndices, indexCount * sizeof(uint16_t));
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            indexOut[i] = static_cast<uint16_t>(sourceIndices[i] + indexOffset);
    indexOut += indexCount;
}

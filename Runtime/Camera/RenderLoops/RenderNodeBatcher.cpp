/*
 * Turns a stream of render nodes into draw calls, joining neighbours that share callbacks into one
 * batch, and feeds reflection probe values to the shaders. ApplyPass sets the state, Add then
 * draws a node at once or queues it, and Flush draws the queue with the channels of the last pass.
 * Code that changes the pass or a built-in value has to call Flush first, since queued nodes are
 * drawn with whatever is set at that moment. Probe parameters go both to the device's built-in
 * values and to the batcher's per-draw sheet.
 */
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"

#include <cstring>

#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
    enum : uint32_t
    {
        kPassBatches = 1,
        kBatchingSuppressed = 2,
    };

    constexpr int kWorldTransformParamsVector = 37;
    constexpr int kSpecCube0HDR = 108;
    constexpr int kSpecCube0Texture = 19;
    // ORed with a built-in index, so that one integer names both the kind of value and its slot;
    // the index must stay below bit 30.
    constexpr int32_t kBatcherVectorName = 1 << 30;
    constexpr int32_t kBatcherTextureName = 3 << 30;
}

RenderNodeBatcher::RenderNodeBatcher(GfxDevice& device, RenderNodeQueue& queue, bool allowDynamicBatching)
    : m_Builtins(&device.GetBuiltinValues()), m_Device(device), m_PerDraw(kMemTempJobAlloc), m_Pending(kMemTempJobAlloc),
      m_AllowDynamicBatching(allowDynamicBatching), m_Queue(queue)
{
    m_Pending.reserve(128);
}

RenderNodeBatcher::~RenderNodeBatcher() = default;

bool RenderNodeBatcher::ApplyPass(PassRenderContext& context, Material& material, Shader* shader, ShaderLab::Pass& pass, int passIndex,
                                  bool suppressBatching, float lodFade)
{
    (void)passIndex;
    const ChannelAssignments* channels = material.ApplyPass(pass, context, shader);
    m_HasPass = channels != nullptr;
    // Copied by value, because Flush draws queued nodes with these channels after this call has
    // returned.
    if (channels)
        m_Channels = *channels;
    // Suppression does not keep Add from queueing; it only turns allowDynamicBatching off in the
    // batch that Flush builds. Without a shader kPassBatches stays off, and Add draws each node at
    // once.
    m_PassFlags = suppressBatching ? kBatchingSuppressed : 0u;
    if (shader && !shader->IsBatchingDisabled(lodFade))
        m_PassFlags |= kPassBatches;
    return m_HasPass;
}

// Takes the channels as an argument because RenderSingle draws with a pass that m_Channels does
// not hold. A node without an alternative callback falls back to its normal one; with neither,
// nothing is drawn.
void RenderNodeBatcher::DrawNode(uint32_t nodeIndex, uint32_t subMesh, const ChannelAssignments& channels, bool useAlternative)
{
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    m_Device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    RenderNodeDrawFunc draw = useAlternative && node.drawAlternative ? node.drawAlternative : node.draw;
    if (draw)
        draw(m_Queue, nodeIndex, channels, static_cast<int>(subMesh));
}

void RenderNodeBatcher::Add(uint32_t nodeIndex, uint32_t subMesh)
{
    if (!m_HasPass)
        return;
    // Values set for this node must reach the device before it is drawn or queued.
    if (m_PerDraw.Count() > 0)
        FlushProperties();
    const RenderNode& node = m_Queue.GetNode(nodeIndex);
    // A batch is drawn through the callback of its first entry, so all its entries must share the
    // same pair of callbacks.
    if (node.draw != m_CurrentDraw || node.drawBatch != m_CurrentBatch)
    {
        Flush();
        m_CurrentDraw = node.draw;
        m_CurrentBatch = node.drawBatch;
    }
    // Both the pass and the node have to permit batching. If not, the queue is drawn first, which
    // keeps the nodes in the order they were added.
    if (!(m_PassFlags & kPassBatches) || !(node.batchFlags & 1))
    {
        Flush();
        DrawNode(nodeIndex, subMesh, m_Channels, false);
        return;
    }
    if (m_Pending.empty())
        m_BatchKey = node.batchKey;
    m_Pending.push_back(RenderNodeBatchEntry{nodeIndex, subMesh});
}

void RenderNodeBatcher::Flush()
{
    if (m_Pending.empty())
        return;
    if (m_Pending.size() == 1)
        DrawNode(m_Pending[0].nodeIndex, m_Pending[0].subMesh, m_Channels, false);
    else
    {
        const RenderNode& first = m_Queue.GetNode(m_Pending[0].nodeIndex);
        RenderNodeBatch batch;
        // The batch borrows the storage of m_Pending, so the entries are valid only until the
        // clear below.
        batch.entries = m_Pending.data();
        batch.count = static_cast<uint32_t>(m_Pending.size());
        batch.allowDynamicBatching = m_AllowDynamicBatching && !(m_PassFlags & kBatchingSuppressed);
        if (first.drawBatch)
            first.drawBatch(m_Queue, batch, m_Channels);
        else
            for (const RenderNodeBatchEntry& e : m_Pending)
                DrawNode(e.nodeIndex, e.subMesh, m_Channels, false);
    }
    m_Pending.clear();
}

// Leaves m_Channels, m_HasPass and m_PassFlags as the last ApplyPass set them. Nodes already
// queued are not flushed here and would be drawn after this one.
void RenderNodeBatcher::RenderSingle(PassRenderContext& context, Material& material, Shader* shader, ShaderLab::Pass& pass, int passIndex,
                                     uint32_t nodeIndex, uint32_t subMesh, bool useAlternative)
{
    (void)passIndex;
    const ChannelAssignments* channels = material.ApplyPass(pass, context, shader);
    // Done even when the pass did not apply, so the values meant for this node do not leak into
    // the next draw.
    FlushProperties();
    if (channels)
        DrawNode(nodeIndex, subMesh, *channels, useAlternative);
}

void RenderNodeBatcher::FlushProperties()
{
    if (m_PerDraw.Count() == 0)
        return;
    m_Device.ApplyShaderProperties(m_PerDraw);
    m_PerDraw.Clear(true);
}

void SetOddNegativeScale(GfxDevice& device, bool oddNegative)
{
    device.GetBuiltinValues().vectors[kWorldTransformParamsVector].w = oddNegative ? -1.0f : 1.0f;
}

void ReflectionProbeBlendData::Init(RenderNodeBatcher& batcher)
{
    // Zeroes every byte, since operator== compares raw memory.
    std::memset(this, 0, sizeof(*this));
    WriteReflectionProbeParams(batcher, *this);
    BuiltinShaderValues& values = batcher.GetBuiltins();
    values.textures[kSpecCube0Texture].textureID = 0;
    values.textures[kSpecCube0Texture + 1].textureID = 0;
}

// Bitwise, not numeric: 0.0 and -0.0 count as different, while two NaNs with the same bits count
// as equal.
bool ReflectionProbeBlendData::operator==(const ReflectionProbeBlendData& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }

void WriteReflectionProbeParams(RenderNodeBatcher& batcher, const ReflectionProbeBlendData& data)
{
    BuiltinShaderValues& values = batcher.GetBuiltins();
    ShaderPropertySheet& sheet = batcher.GetPerDrawSheet();
    // Per probe: HDR, box max, box min, probe position, as the built-in vectors are laid out.
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbeBlendData::Probe& probe = data.probes[p];
        const Vector4f hdr(probe.hdr[0], probe.hdr[1], probe.hdr[2], probe.hdr[3]);
        const Vector4f boxMax(probe.boxCentre[0] + probe.boxHalfSize[0], probe.boxCentre[1] + probe.boxHalfSize[1],
                              probe.boxCentre[2] + probe.boxHalfSize[2], 1.0f);
        // The w of the first probe's box minimum carries the blend factor; the second probe has a
        // constant 1 there. On one axis, centre 2 and half size 3 give a maximum of 5 and a
        // minimum of -1.
        const Vector4f boxMin(probe.boxCentre[0] - probe.boxHalfSize[0], probe.boxCentre[1] - probe.boxHalfSize[1],
                              probe.boxCentre[2] - probe.boxHalfSize[2], p == 0 ? data.blend : 1.0f);
        const Vector4f position(probe.position[0], probe.position[1], probe.position[2], probe.position[3]);
        const Vector4f v[4] = {hdr, boxMax, boxMin, position};
        for (int k = 0; k < 4; ++k)
        {
            // Four vectors for each probe, one probe after the other: the second probe's box
            // minimum (p 1, k 2) lands at 108 + 4 + 2 = 114.
            const int index = kSpecCube0HDR + p * 4 + k;
            values.vectors[index] = v[k];
            sheet.SetVector(kBatcherVectorName | index, v[k], 0);
        }
    }
}

ReflectionProbeBlendData ToReflectionProbeBlendData(const ReflectionBlendInfo& info)
{
    ReflectionProbeBlendData d;
    std::memset(&d, 0, sizeof(d));
    for (int p = 0; p < 2; ++p)
    {
        const ReflectionProbeSlot& s = info.probes[p];
        ReflectionProbeBlendData::Probe& o = d.probes[p];
        o.boxCentre[0] = s.boxCenter.x, o.boxCentre[1] = s.boxCenter.y, o.boxCentre[2] = s.boxCenter.z;
        o.boxHalfSize[0] = s.boxExtents.x, o.boxHalfSize[1] = s.boxExtents.y, o.boxHalfSize[2] = s.boxExtents.z;
        o.cubemap = static_cast<int32_t>(s.textureID);
        o.hdr[0] = s.decode.x, o.hdr[1] = s.decode.y, o.hdr[2] = s.decode.z, o.hdr[3] = s.decode.w;
        o.position[0] = s.probePosition.x, o.position[1] = s.probePosition.y, o.position[2] = s.probePosition.z;
        // Reduced to exactly 1 or 0, so that records differing only in the size of a positive
        // boxProjection compare equal.
        o.position[3] = s.boxProjection > 0.0f ? 1.0f : 0.0f;
    }
    d.blend = info.blendFactor;
    return d;
}

void ApplyReflectionProbeBlendData(RenderNodeBatcher& batcher, const ReflectionProbeBlendData& data)
{
    // Queued nodes belong to the previous probes and would otherwise be drawn with the new ones.
    if (batcher.HasPending())
        batcher.Flush();
    WriteReflectionProbeParams(batcher, data);
    BuiltinShaderValues& values = batcher.GetBuiltins();
    for (int p = 0; p < 2; ++p)
    {
        values.textures[kSpecCube0Texture + p].textureID = data.probes[p].cubemap;
        batcher.GetPerDrawSheet().SetTextureID(kBatcherTextureName | (kSpecCube0Texture + p), data.probes[p].cubemap, kTexDimCUBE);
    }
}

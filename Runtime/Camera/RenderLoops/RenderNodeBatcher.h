#pragma once
// The one place the render loops draw render nodes through: it applies a pass,
// keeps the per-draw values the loop sets in a sheet of its own, and draws a
// node at once through its draw callback or collects consecutive nodes into a
// batch drawn with one call of their batch callback. One batcher per loop or
// job, never shared between threads.
#include <cstdint>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class Shader;
struct BuiltinShaderValues;
namespace ShaderLab
{
    class Pass;
}

class RenderNodeBatcher
{
public:
    RenderNodeBatcher(GfxDevice& device, RenderNodeQueue& queue, bool allowDynamicBatching);
    ~RenderNodeBatcher();
    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // The caller flushes first. False when the pass did not apply (nothing is drawn until the next one).
    bool ApplyPass(PassRenderContext& context, Material& material, Shader* shader, ShaderLab::Pass& pass, int passIndex, bool suppressBatching,
                   float lodFade = 0.0f);
    void Add(uint32_t nodeIndex, uint32_t subMesh);
    void Flush();
    // Draws one node with the pass, which is not remembered as the current one.
    void RenderSingle(PassRenderContext& context, Material& material, Shader* shader, ShaderLab::Pass& pass, int passIndex, uint32_t nodeIndex,
                      uint32_t subMesh, bool useAlternative);
    void FlushProperties();

    bool HasPending() const { return !m_Pending.empty(); }
    bool HasPass() const { return m_HasPass; }
    GfxDevice& GetDevice() { return m_Device; }
    BuiltinShaderValues& GetBuiltins() { return *m_Builtins; }
    // Values set for the next draw; a batched draw restores them per node.
    ShaderPropertySheet& GetPerDrawSheet() { return m_PerDraw; }
    RenderNodeQueue& GetQueue() { return m_Queue; }

private:
    void DrawNode(uint32_t nodeIndex, uint32_t subMesh, const ChannelAssignments& channels, bool useAlternative);

    BuiltinShaderValues* m_Builtins;
    GfxDevice& m_Device;
    ShaderPropertySheet m_PerDraw;
    dynamic_array<RenderNodeBatchEntry> m_Pending;
    bool m_AllowDynamicBatching;
    RenderNodeQueue& m_Queue;
    RenderNodeDrawFunc m_CurrentDraw = nullptr;
    RenderNodeBatchFunc m_CurrentBatch = nullptr;
    ChannelAssignments m_Channels;
    bool m_HasPass = false;
    uint32_t m_PassFlags = 0;   // bit 0 the pass batches, bit 1 batching suppressed
    uint32_t m_BatchKey = 0;
};

// w of "orvan_WorldTransformParams": -1 for an odd number of negative scale axes.
void SetOddNegativeScale(GfxDevice& device, bool oddNegative);

// The two reflection probes a node blends, copied and compared as a whole.
struct ReflectionProbeBlendData
{
    struct Probe
    {
        float boxCentre[3];
        float boxHalfSize[3];
        int32_t cubemap;
        float hdr[4];
        float position[4];
    } probes[2];
    float blend;

    void Init(RenderNodeBatcher& batcher);
    bool operator==(const ReflectionProbeBlendData& o) const;
};
void WriteReflectionProbeParams(RenderNodeBatcher& batcher, const ReflectionProbeBlendData& data);
// The loops' form of a probe manager blend record (box projection in position.w).
ReflectionProbeBlendData ToReflectionProbeBlendData(const struct ReflectionBlendInfo& info);
void ApplyReflectionProbeBlendData(RenderNodeBatcher& batcher, const ReflectionProbeBlendData& data);

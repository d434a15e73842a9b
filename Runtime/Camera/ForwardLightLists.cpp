/*
 * Works out which culled lights may reach each visible scene node that needs them, sorted by
 * importance. BuildForwardLightLists gathers the input, so the visible nodes and the lights must
 * be culled first, and ScheduleForwardLightLists splits the nodes into ranges. Each range writes
 * its runs of light pairs to storage of its own through BuildNodeList; CombineLightLists then
 * joins the ranges in order and shifts their offsets to match. The lists are complete when the
 * call returns.
 */
#include "Runtime/Camera/ForwardLightLists.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"

namespace
{
// Shared by the range jobs without a lock: job r writes only pairs[r] and the offsets of its own
// nodes, and the combine step reads them afterwards.
struct LightListJobData
{
    const ForwardLightListInput* input = nullptr;
    const std::vector<uint8_t>* needsLighting = nullptr;
    JobRange ranges[kMaxJobRanges];
    int rangeCount = 0;
    std::vector<ForwardLightPair> pairs[kMaxJobRanges];
    // Per node of the job's range: where its run starts in the job's own pairs, bit 31 for off-screen lights.
    std::vector<uint32_t> offsets;
    ForwardLightLists* out = nullptr;
};

// The material's queue (the shader's when it has none) above 2500, or a shader without the path's pass.
bool NeedsForwardLighting(const BaseRenderer& renderer, int32_t path)
{
    if (path != kRenderPathLegacyDeferred && path != kRenderPathDeferred)
        return true;
    const int wantedMode = path == kRenderPathLegacyDeferred ? ShaderLab::kLightModePrepassBase : ShaderLab::kLightModeDeferred;
    const int count = renderer.GetMaterialCount();
    for (int i = 0; i < count; ++i)
    {
        Material* material = PPtr<Material>::FromInstanceID(renderer.GetMaterialID(i));
        if (!material)
            continue;
        // One such material is enough, since the list belongs to the whole node. Queue 2500 goes
        // on to the pass check; 2501 returns here.
        if (material->GetActualRenderQueue() > 2500)
            return true;
        Shader* shader = material->GetShader();
        const ShaderLab::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        if (!runtime)
            return true;
        const ShaderLab::SubShader& sub = runtime->GetActiveSubShader();
        bool hasPass = false;
        for (int p = 0; p < sub.GetPassCount() && !hasPass; ++p)
            hasPass = sub.GetPass(p)->lightMode == wantedMode;
        if (!hasPass)
            return true;
    }
    return false;
}

// A renderer with a lightmap, baked or realtime, does not count as probe lit, whatever its flags.
bool IsProbeLit(const BaseRenderer& r, const ForwardLightListInput& in)
{
    const bool noLightmaps = (r.GetLightmapIndex() == kLightmapIndexNone || r.GetLightmapIndex() == kLightmapIndexNotBaked) &&
                             (r.GetRealtimeLightmapIndex() == kLightmapIndexNone || r.GetRealtimeLightmapIndex() == kLightmapIndexNotBaked);
    if (!noLightmaps)
        return false;
    const uint32_t flags = r.GetRendererFlags();
    return ((flags & 0x18000u) != 0 && in.lightProbesAvailable) || ((flags & 0x1000u) != 0 && in.proxyVolumesAvailable);
}

bool BoxesOverlap(const AABB& a, const AABB& b)
{
    return std::fabs(a.m_Center.x - b.m_Center.x) <= a.m_Extent.x + b.m_Extent.x &&
           std::fabs(a.m_Center.y - b.m_Center.y) <= a.m_Extent.y + b.m_Extent.y &&
           std::fabs(a.m_Center.z - b.m_Center.z) <= a.m_Extent.z + b.m_Extent.z;
}

// The spot's clip space from its angle and range, looking down the light's +z, near plane 0.00001.
Matrix4x4f SpotProjection(const SharedLightData& l)
{
    Matrix4x4f projection, flip;
    projection.SetPerspective(l.m_SpotAngle, 1.0f, 0.00001f, l.m_Range);
    flip.SetScale(Vector3f(1, 1, -1));
    // Applied right to left: world to light space, z reversed, then the projection with the
    // light's range as far plane.
    return projection * flip * l.m_WorldToLight;
}

// Falls from base at the light to base / 7.25 at half the range and base / 26 at the full range. A
// range of 0 gives 0 instead of dividing by zero.
float Attenuated(float base, const Vector3f& centre, const Vector3f& position, float range)
{
    const Vector3f d = centre - position;
    const float r2 = range * range;
    return r2 > 0.0f ? base / (1.0f + 25.0f * Dot(d, d) / r2) : 0.0f;
}

// Appends one node's run to pairs, which may already hold the runs of earlier nodes. The renderer
// is dereferenced unchecked: the needsLighting flag that leads here is set only for nodes that
// have one.
void BuildNodeList(const ForwardLightListInput& in, size_t visiblePosition, std::vector<ForwardLightPair>& pairs, bool& offScreen)
{
    const uint32_t nodeIndex = in.visible[visiblePosition];
    const SceneNode& node = in.nodes[nodeIndex];
    const BaseRenderer& r = *node.renderer;
    const AABB& box = in.bounds[nodeIndex];
    const uint32_t layerBit = 1u << (node.layer & 31u);
    const uint16_t lm = r.GetLightmapIndex();
    const bool baked = lm != kLightmapIndexNone && lm != kLightmapIndexNotBaked;
    // Lights with lightmapMode 1 are left out for a renderer that has a baked lightmap or, outside
    // the vertex-lit path, is lit by probes.
    const bool includeBaked = !baked && !(in.renderingPath != kRenderPathVertexLit && IsProbeLit(r, in));
    const LightCullingOutput& lights = *in.lights;
    const size_t first = pairs.size();

    size_t start[kLightGroupCount];
    size_t at = 0;
    for (int g = 0; g < kLightGroupCount; ++g)
    {
        // The lights lie group after group, so the running sum of the counts gives each group's
        // start: counts 2, 3 and 1 give 0, 2 and 5.
        start[g] = at;
        at += static_cast<size_t>(lights.counts[g]);
    }
    auto considered = [&](const CulledLight& l) { return (l.cullingMask & layerBit) != 0 && (includeBaked || l.lightmapMode != 1); };
    auto append = [&](size_t index, const CulledLight& l, float importance) {
        if (l.renderMode == kLightRenderImportant)
            importance += kForwardLightImportantBonus;
        else if (l.renderMode == kLightRenderNotImportant)
            importance -= kForwardLightImportantBonus;
        pairs.push_back(ForwardLightPair{static_cast<int32_t>(index), importance});
    };
    auto addSpots = [&](int group) {
        for (size_t i = start[group]; i < start[group] + lights.counts[group] && i < lights.lights.size(); ++i)
        {
            const CulledLight& l = lights.lights[i];
            // World boxes are compared first, as the finer test below builds a matrix and six
            // planes for each pair. That test then drops nodes that overlap the spot's box but
            // miss its frustum.
            if (!considered(l) || !l.lightData || !BoxesOverlap(box, l.bounds))
                continue;
            Plane planes[6];
            ExtractPlanesFromMatrix(SpotProjection(*l.lightData) * r.GetWorldMatrix(), planes);
            if (!IsBoxInsidePlanes(r.GetLocalAABB(), planes, 6))
                continue;
            append(i, l, Attenuated(l.brightness, box.m_Center, l.lightData->GetWorldPosition(), l.lightData->m_Range));
        }
    };
    // Uses only the culled sphere, so no lightData is needed; its w serves both as the reach and
    // as the attenuation range.
    auto addPoints = [&](int group) {
        for (size_t i = start[group]; i < start[group] + lights.counts[group] && i < lights.lights.size(); ++i)
        {
            const CulledLight& l = lights.lights[i];
            const Vector3f centre(l.sphere.x, l.sphere.y, l.sphere.z);
            if (!considered(l) || !BoxMeetsSphere(box, centre, l.sphere.w))
                continue;
            append(i, l, Attenuated(l.brightness, box.m_Center, centre, l.sphere.w));
        }
    };

    for (size_t i = start[kDirectionalGroup]; i < start[kDirectionalGroup] + lights.counts[kDirectionalGroup] && i < lights.lights.size(); ++i)
    {
        const CulledLight& l = lights.lights[i];
        if (!considered(l))
            continue;
        // A directional light has no bounds to test. Shadows lift it up the order: brightness 1
        // with shadows counts as 16 and comes before brightness 10 without, if their render modes
        // are equal.
        const bool shadows = l.lightData && l.lightData->m_Shadows.m_Type != 0;
        append(i, l, shadows ? l.brightness * 16.0f : l.brightness);
    }
    addSpots(kOnScreenSpotGroup);
    addPoints(kOnScreenPointGroup);
    // Noted before the off-screen groups are added, so any growth after it means that the node has
    // off-screen lights. The sort below mixes the groups.
    const size_t onScreen = pairs.size();
    addSpots(kOffScreenSpotGroup);
    addPoints(kOffScreenPointGroup);
    offScreen = pairs.size() > onScreen;
    // Sorting starts at first, so the runs of earlier nodes keep their place. Lights of equal
    // importance come in no fixed order.
    std::sort(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end(),
              [](const ForwardLightPair& a, const ForwardLightPair& b) { return a.importance > b.importance; });
}

void LightListRangeJob(void* userData, unsigned r)
{
    LightListJobData& d = *static_cast<LightListJobData*>(userData);
    const JobRange& range = d.ranges[r];
    std::vector<ForwardLightPair>& pairs = d.pairs[r];
    pairs.reserve(static_cast<size_t>(range.itemCount) * 5);
    for (uint32_t n = range.startIndex; n < range.startIndex + range.itemCount; ++n)
    {
        // Read before the node's lights are appended. A node that needs no lighting adds nothing,
        // so its run is empty and the next node starts at the same offset.
        uint32_t offset = static_cast<uint32_t>(pairs.size());
        if ((*d.needsLighting)[n])
        {
            bool offScreen = false;
            BuildNodeList(*d.input, n, pairs, offScreen);
            if (offScreen)
                offset |= ForwardLightLists::kOffScreenBit;
        }
        d.offsets[n] = offset;
    }
}

void CombineLightLists(void* userData)
{
    LightListJobData& d = *static_cast<LightListJobData*>(userData);
    ForwardLightLists& out = *d.out;
    size_t total = 0;
    for (int r = 0; r < d.rangeCount; ++r)
        total += d.pairs[r].size();
    out.pairs.clear();
    out.pairs.reserve(total);
    out.offsets.resize(d.input->visibleCount + 1);
    for (int r = 0; r < d.rangeCount; ++r)
    {
        // Offsets count within their range, so they grow by the pairs of the ranges before it.
        // After 7 pairs, offset 3 becomes 10 and 0x80000003 becomes 0x8000000A.
        const uint32_t base = static_cast<uint32_t>(out.pairs.size());
        const JobRange& range = d.ranges[r];
        for (uint32_t n = range.startIndex; n < range.startIndex + range.itemCount; ++n)
            out.offsets[n] = d.offsets[n] + base;   // the off-screen bit stays where it is
        out.pairs.insert(out.pairs.end(), d.pairs[r].begin(), d.pairs[r].end());
    }
    // The extra entry closes the last run: a run's length is the next offset minus its own, once
    // bit 31 is masked off both.
    out.offsets[d.input->visibleCount] = static_cast<uint32_t>(out.pairs.size());
    out.sceneNodes.assign(d.input->visible, d.input->visible + d.input->visibleCount);
}
} // namespace

// Returns the position in the visible list, which is also the index into offsets, or -1 for a node
// not in it. The binary search needs sceneNodes in ascending order.
int ForwardLightLists::FindSceneNode(uint32_t sceneNode) const
{
    const auto at = std::lower_bound(sceneNodes.begin(), sceneNodes.end(), sceneNode);
    if (at == sceneNodes.end() || *at != sceneNode)
        return -1;
    return static_cast<int>(at - sceneNodes.begin());
}

int ComputeForwardLightListRanges(JobRange* ranges, size_t nodeCount, size_t lightCount, int workerCount)
{
    const size_t pairs = nodeCount * lightCount;
    // Rounded up, so a few pairs still make one job. 100 nodes over 4 jobs give 25 nodes per job;
    // 3 nodes over 8 jobs would give 0, which is raised to 1 below.
    const size_t jobsByPairs = (pairs + kForwardLightPairsPerJob - 1) / kForwardLightPairsPerJob;
    size_t perJob = jobsByPairs ? nodeCount / jobsByPairs : nodeCount;
    if (perJob < 1)
        perJob = 1;
    const int jobs = ComputeJobRangeCountForWorkers(static_cast<uint32_t>(nodeCount), static_cast<uint32_t>(perJob), workerCount);
    return FillJobRanges(ranges, static_cast<uint32_t>(nodeCount), jobs);
}

// A negative workerCount takes the job system's thread count, or 0 without a job system; 0 runs
// the ranges on the calling thread.
void ScheduleForwardLightLists(const ForwardLightListInput& input, ForwardLightLists& out, int workerCount)
{
    if (input.visibleCount == 0 || !input.lights || input.lights->lights.empty())
        return;
    const bool jobs = JobSystemExists();
    if (workerCount < 0)
        workerCount = jobs ? GetJobQueueThreadCount() : 0;

    // The job data and its lists are kept from one camera's cull to the next.
    thread_local LightListJobData data;
    data.input = &input;
    data.out = &out;
    // Every slot is cleared, as the range jobs append and would otherwise keep pairs from an
    // earlier call.
    for (std::vector<ForwardLightPair>& p : data.pairs)
        p.clear();
    // The material checks resolve objects, so they run here on the main thread.
    thread_local std::vector<uint8_t> needs;
    needs.assign(input.visibleCount, 0);
    for (size_t i = 0; i < input.visibleCount; ++i)
    {
        const SceneNode& node = input.nodes[input.visible[i]];
        // In the deferred paths a node without materials gets no list.
        needs[i] = node.renderer && NeedsForwardLighting(*node.renderer, input.renderingPath) ? 1 : 0;
    }
    data.needsLighting = &needs;
    // Sized before the jobs start, because they write their elements by index.
    data.offsets.resize(input.visibleCount);
    data.rangeCount = ComputeForwardLightListRanges(data.ranges, input.visibleCount, input.lights->lights.size(), workerCount);
    if (!jobs || workerCount == 0)
    {
        for (int r = 0; r < data.rangeCount; ++r)
            LightListRangeJob(&data, static_cast<unsigned>(r));
        CombineLightLists(&data);
        return;
    }
    JobFence fence;
    ScheduleJobForEach(fence, &LightListRangeJob, &data, static_cast<uint32_t>(data.rangeCount), &CombineLightLists);
    // The jobs reach the caller's input and this thread's data through pointers, so both must stay
    // in place until they finish.
    SyncFence(fence);
}

void BuildForwardLightLists(CullResults& results)
{
    // Cleared here because scheduling returns early without visible nodes or lights, which would
    // leave the lists of an earlier cull in place.
    results.lightLists.Clear();
    const RendererScene& scene = GetRendererScene();
    ForwardLightListInput input;
    input.renderingPath = results.sceneCullParameters.renderingPath;
    input.nodes = scene.GetNodes();
    input.bounds = scene.GetBounds();
    input.visible = results.visibleNodes.data();
    input.visibleCount = results.visibleNodes.size();
    input.lights = &results.lights;
    ScheduleForwardLightLists(input, results.lightLists);
}

// Reflection probes: the blend record a renderer gets from the probes around
// it, the culling data, and the real-time update requests over frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Tests probe blending, the update queue and the lookup that render nodes use, all without a GPU.
// The manager keeps pointers to the probe records, and RebuildCullingData turns them into the
// culling data that the static blend functions read, so a change to a record counts after the next
// rebuild. Updates go from RequestUpdate into a queue, which Update or ProcessRequests works off
// step by step through a ReflectionProbeRenderer. CountingRenderer takes that role here and writes
// down the steps, and the frame number comes from a variable the tests set.
ReflectionProbeRecord CubeProbe(const Vector3f& position, const Vector3f& size, int importance = 1)
{
    ReflectionProbeRecord p;
    p.instanceID = 0;
    p.name = "Probe";
    p.position = position;
    p.boxSize = size;
    p.importance = importance;
    return p;
}

// Writes each call down as text and draws nothing, so a test can compare the order and the
// arguments of the steps with a plain list of strings.
struct CountingRenderer : ReflectionProbeRenderer
{
    std::vector<std::string> steps;
    void RenderFaces(ReflectionProbeRecord&, int resolution, int faceMask) override
    {
        steps.push_back("render " + std::to_string(faceMask) + " at " + std::to_string(resolution));
    }
    void Convolve(ReflectionProbeRecord&, int first, int last, bool finish) override
    {
        steps.push_back("convolve " + std::to_string(first) + ".." + std::to_string(last) + (finish ? " finish" : ""));
    }
    void Finish(ReflectionProbeRecord&) override { steps.push_back("finish"); }
};

// The frame source is passed as a plain function, which can't carry state of its own, so the
// number lives at namespace scope.
int s_ProbeTestFrame = 0;
int ProbeTestFrame() { return s_ProbeTestFrame; }
} // namespace

TEST(ReflectionProbes, WithoutProbesOrWithNoneTouchingARendererGetsTheDefaultReflection)
{
    ReflectionProbeManager manager;
    manager.SetDefaultReflection(0, 1.0f);
    ReflectionBlendInfo info;
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // The two -1 values are the anchor's culling index and importance; an index of -1 means there
    // is no anchor.
    ReflectionProbeManager::GetBlendInfo(manager.GetCullingData(), renderer, -1, -1, kReflectionProbeUsageBlend, info);
    EXPECT_EQ(info.blendFactor, 0.0f);
    for (const ReflectionProbeSlot& s : info.probes)
    {
        // Infinite extents in both slots mark the default reflection, which has no box to limit
        // it.
        EXPECT_TRUE(std::isinf(s.boxExtents.x) && std::isinf(s.boxExtents.y) && std::isinf(s.boxExtents.z));
        EXPECT_EQ(s.boxCenter.x, 0.0f);
    }
    // This box covers x 99 to 101 and the renderer -1 to 1. With no overlap the result must be the
    // same as with no probes at all.
    ReflectionProbeRecord far = CubeProbe(Vector3f(100, 0, 0), Vector3f(2, 2, 2));
    manager.AddProbe(&far);
    manager.RebuildCullingData();
    ReflectionProbeManager::GetBlendInfo(manager.GetCullingData(), renderer, -1, -1, kReflectionProbeUsageBlend, info);
    EXPECT_EQ(info.blendFactor, 0.0f);
    EXPECT_TRUE(std::isinf(info.probes[0].boxExtents.x));
}

TEST(ReflectionProbes, BlendFactorsByUsageImportanceAndOverlap)
{
    ReflectionProbeManager manager;
    // The renderer box is 2 x 2 x 2 (volume 8) at the origin.
    const AABB renderer(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    ReflectionProbeRecord a = CubeProbe(Vector3f(-1, 0, 0), Vector3f(2, 2, 2));   // covers x -2..0: overlap 4
    manager.AddProbe(&a);
    manager.RebuildCullingData();
    EXPECT_EQ(a.cullingIndex, 0);
    // A reference into the manager, so it shows the new contents after each later rebuild.
    const ReflectionProbeCullingData& data = manager.GetCullingData();
    ReflectionBlendInfo info;
    ReflectionProbeManager::GetBlendInfo(data, renderer, -1, -1, kReflectionProbeUsageBlend, info);
    // With plain blending and a single probe the default takes no share, even though the probe
    // covers just half of the renderer.
    EXPECT_FLOAT_EQ(info.blendFactor, 1.0f);
    EXPECT_FLOAT_EQ(info.probes[0].boxCenter.x, -1.0f);
    EXPECT_TRUE(std::isinf(info.probes[1].boxExtents.x));   // slot 1 is the default
    ReflectionProbeManager::GetBlendInfo(data, renderer, -1, -1, kReflectionProbeUsageSimple, info);
    EXPECT_FLOAT_EQ(info.blendFactor, 1.0f);
    ReflectionProbeManager::GetBlendInfo(data, renderer, -1, -1, kReflectionProbeUsageBlendAndDefault, info);
    EXPECT_FLOAT_EQ(info.blendFactor, 0.5f);   // the covered fraction 4 / 8

    // A second probe of equal importance, neither box inside the other: w0 / (w0 + w1).
    ReflectionProbeRecord b = CubeProbe(Vector3f(1.5f, 0, 0), Vector3f(2, 2, 2));   // covers x 0.5..1: overlap 2
    manager.AddProbe(&b);
    manager.RebuildCullingData();
    ReflectionProbeManager::GetBlendInfo(data, renderer, -1, -1, kReflectionProbeUsageBlend, info);
    EXPECT_FLOAT_EQ(info.probes[0].boxCenter.x, -1.0f);   // the larger weight first
    EXPECT_FLOAT_EQ(info.probes[1].boxCenter.x, 1.5f);
    // The first box overlaps by 1 x 2 x 2 = 4 and the second by 0.5 x 2 x 2 = 2, so the first gets
    // 4 of 6.
    EXPECT_FLOAT_EQ(info.blendFactor, 4.0f / 6.0f);
    // More important second probe: it comes first and the factor is its share of the box.
    b.importance = 5;
    // The new importance sits in the record alone until this rebuild copies it into the culling
    // data.
    manager.RebuildCullingData();
    ReflectionProbeManager::GetBlendInfo(data, renderer, -1, -1, kReflectionProbeUsageBlend, info);
    EXPECT_FLOAT_EQ(info.probes[0].boxCenter.x, 1.5f);
    // Its overlap of 2 is set against the renderer's volume of 8, no longer against the sum of
    // both overlaps.
    EXPECT_FLOAT_EQ(info.blendFactor, 2.0f / 8.0f);

    // An anchor forces its probe with factor 1, touching or not.
    ReflectionProbeRecord far = CubeProbe(Vector3f(50, 0, 0), Vector3f(2, 2, 2));
    manager.AddProbe(&far);
    manager.RebuildCullingData();
    // The index and importance of the anchor's probe are passed in directly, so its box, 50 units
    // away, isn't tested against the renderer.
    ReflectionProbeManager::GetBlendInfo(data, renderer, far.cullingIndex, far.importance, kReflectionProbeUsageBlend, info);
    EXPECT_FLOAT_EQ(info.probes[0].boxCenter.x, 50.0f);
    EXPECT_FLOAT_EQ(info.blendFactor, 1.0f);
}

TEST(ReflectionProbes, ABoxProjectedSlotGrowsOverTheRenderer)
{
    ReflectionProbeManager manager;
    // CubeProbe takes full sizes, so this box has extents of 0.5, smaller than the renderer on all
    // three axes.
    ReflectionProbeRecord small = CubeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    small.boxProjection = true;
    manager.AddProbe(&small);
    manager.RebuildCullingData();
    ReflectionBlendInfo info;
    ReflectionProbeManager::GetBlendInfo(manager.GetCullingData(), AABB(Vector3f(0, 0, 0), Vector3f(2, 3, 4)), -1, -1, kReflectionProbeUsageBlend, info);
    // AABB takes extents, so the renderer reaches 2, 3 and 4 from the centre and the slot's box is
    // widened to match. Box projection needs the shaded points inside the box.
    EXPECT_FLOAT_EQ(info.probes[0].boxExtents.x, 2.0f);
    EXPECT_FLOAT_EQ(info.probes[0].boxExtents.y, 3.0f);
    EXPECT_FLOAT_EQ(info.probes[0].boxExtents.z, 4.0f);
    EXPECT_EQ(info.probes[0].boxProjection, 1.0f);
}

TEST(ReflectionProbes, AnUnknownModeIsAnErrorAndGivesNoTexture)
{
    ReflectionProbeManager manager;
    ReflectionProbeRecord p = CubeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // A value that is none of the known modes: it must be reported with its number and give
    // texture 0.
    p.mode = 7;
    LogCapture log;
    EXPECT_EQ(manager.GetProbeTexture(p), 0);
    EXPECT_TRUE(log.ExpectMessages({"Unknown probe mode: 7"}));
}

TEST(ReflectionProbes, TimeSlicingSpreadsAnUpdateOverEightThreeOrOneFrames)
{
    struct Row
    {
        int mode;
        int frames;   // frame updates until the finish, the first one included
    };
    // Eight frames are six single faces and two convolution steps. Rendering all the faces in one
    // step saves five of them, which leaves three, and without slicing the whole update fits into
    // one.
    const Row rows[] = {{kReflectionProbeIndividualFaces, 8}, {kReflectionProbeAllFacesAtOnce, 3}, {kReflectionProbeNoTimeSlicing, 1}};
    for (const Row& row : rows)
    {
        // A new manager and renderer for each row, so no request or frame count carries over.
        ReflectionProbeManager manager;
        CountingRenderer renderer;
        manager.SetRenderer(&renderer);
        manager.SetFrameSource(&ProbeTestFrame);
        ReflectionProbeRecord p = CubeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
        p.mode = kReflectionProbeRealtime;
        manager.AddProbe(&p);
        s_ProbeTestFrame = 10;
        // The return value is the frame in which the request was made.
        EXPECT_EQ(manager.RequestUpdate(p, row.mode, 0, 0), 10);
        EXPECT_TRUE(p.updatePending);
        // A second request while one is pending returns the first one's frame and queues nothing.
        s_ProbeTestFrame = 11;
        // Adds up both queues, because a request without time slicing goes into the immediate one
        // and the others into the normal one.
        const size_t queued = manager.GetQueuedRequestCount() + manager.GetImmediateRequestCount();
        EXPECT_EQ(manager.RequestUpdate(p, row.mode, 0, 0), 10);
        EXPECT_EQ(manager.GetQueuedRequestCount() + manager.GetImmediateRequestCount(), queued);
        int frames = 0;
        // The limit of 20 keeps an update that doesn't finish from hanging the test; the frame
        // count then fails the check below.
        while (!p.realtimeTextureValid && frames < 20)
        {
            manager.Update();
            ++frames;
        }
        EXPECT_EQ(frames, row.frames) << row.mode;
        EXPECT_FALSE(p.updatePending);
        // The frame number stays at 11 during the loop, so progress comes from the calls to Update
        // and not from the number changing.
        EXPECT_EQ(p.finishedFrame, 11);
    }
}

TEST(ReflectionProbes, FacesGoOneAFrameAndNoTimeSlicingRunsEveryBounce)
{
    ReflectionProbeManager manager;
    CountingRenderer renderer;
    manager.SetRenderer(&renderer);
    ReflectionProbeRecord p = CubeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    p.mode = kReflectionProbeRealtime;
    manager.AddProbe(&p);
    manager.RequestUpdate(p, kReflectionProbeIndividualFaces, 0, 0);
    // One step a call: six faces, then two convolution steps, the last of which also finishes the
    // probe.
    for (int i = 0; i < 8; ++i)
        manager.ProcessRequests();
    // The face mask has one bit for each face, so 1, 2, 4, 8, 16 and 32 are the six faces in turn.
    EXPECT_EQ(renderer.steps, (std::vector<std::string>{"render 1 at 128", "render 2 at 128", "render 4 at 128", "render 8 at 128", "render 16 at 128",
                                                         "render 32 at 128", "convolve 1..1", "convolve 2..-1 finish", "finish"}));
    renderer.steps.clear();
    // Each bounce is a complete update, so a single ProcessRequests call now reaches the finish
    // twice.
    manager.SetReflectionBounces(2);
    manager.RequestUpdate(p, kReflectionProbeNoTimeSlicing, 0, 0);
    EXPECT_EQ(manager.GetImmediateRequestCount(), 1u);
    manager.ProcessRequests();
    EXPECT_EQ(std::count(renderer.steps.begin(), renderer.steps.end(), "finish"), 2);
    // With real-time probes off in the quality settings the requests wait.
    manager.SetRealtimeProbesEnabled(false);
    manager.RequestUpdate(p, kReflectionProbeAllFacesAtOnce, 0, 1);
    manager.ProcessRequests();
    // The queue counts steps and not updates: this one request stands for three, and
    // ProcessRequests took none of them.
    EXPECT_EQ(manager.GetQueuedRequestCount(), 3u);
}

TEST(ReflectionProbes, ResolutionsAreClampedWithWarningsAndDisabledProbesAreDropped)
{
    struct Row
    {
        int resolution, used;
        const char* warning;
    };
    // The allowed range is 16 to 2048. A null warning means the value passes unchanged and the log
    // must stay empty.
    const Row rows[] = {
        {8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Probe' will use this resolution instead when baking the cubemap."},
        {4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'Probe' will use this resolution instead when baking the cubemap."},
        {256, 256, nullptr},
    };
    for (const Row& row : rows)
    {
        ReflectionProbeRecord p = CubeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        p.resolution = row.resolution;
        // Each row has its own capture, so a warning from the row before can't satisfy or spoil
        // the check.
        LogCapture log;
        EXPECT_EQ(ReflectionProbeManager::ClampProbeResolution(p), row.used);
        if (row.warning)
            EXPECT_TRUE(log.ExpectMessages({row.warning}));
        else
            EXPECT_TRUE(log.Records().empty());
    }
    ReflectionProbeManager manager;
    ReflectionProbeRecord off = CubeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    off.mode = kReflectionProbeRealtime;
    LogCapture log;
    // The probe was not added to the manager, so it counts as disabled: the request logs the
    // message and queues nothing.
    manager.RequestUpdate(off, kReflectionProbeAllFacesAtOnce, 0, 0);
    EXPECT_TRUE(log.ExpectMessages({kDisabledProbeUpdateMessage}));
    EXPECT_EQ(manager.GetQueuedRequestCount(), 0u);
}

TEST(ReflectionProbes, TheLoopsEntryGivesTheDefaultForUsageOffAndAnAnchorProbeForcesItsBlend)
{
    ReflectionProbeManager manager;
    ReflectionProbeRecord near = CubeProbe(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
    ReflectionProbeRecord anchored = CubeProbe(Vector3f(50, 0, 0), Vector3f(2, 2, 2), 3);
    const char* const components[] = {"Transform", nullptr};
    GameObject* owner = CreateGameObjectWithComponents("ProbeOwner", components);
    GameObject* elsewhere = CreateGameObjectWithComponents("AnchorOnly", components);
    ASSERT_TRUE(owner && elsewhere);
    // The instance ID ties the record to its game object; ResolveProbeAnchor uses it to get from
    // an anchor transform to a probe.
    anchored.gameObject = owner->GetInstanceID();
    elsewhere->GetTransform()->SetPosition(Vector3f(7, 8, 9));
    manager.AddProbe(&near);
    manager.AddProbe(&anchored);
    manager.RebuildCullingData();
    const ReflectionProbeCullingData& data = manager.GetCullingData();

    RenderNode node;
    node.worldBounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Usage 0: the record handed in, untouched by the probes.
    ReflectionBlendInfo custom;
    // An unusual value, so that an untouched copy can be told from a computed factor of 0 or 1.
    custom.blendFactor = 0.25f;
    ReflectionBlendInfo out;
    // A null anchor is allowed and leaves the index at -1.
    manager.ResolveProbeAnchor(nullptr, node.worldBounds, node.probeAnchorBox, node.probeAnchorIndex, node.probeAnchorImportance);
    EXPECT_EQ(node.probeAnchorIndex, -1);
    ReflectionProbeManager::GetRendererBlendInfo(data, node, custom, out);
    EXPECT_EQ(out.blendFactor, 0.25f);
    // Usage 1 without an anchor: the probe around the box.
    node.rendererFlags = 1u << kReflectionProbeUsageShift;
    ReflectionProbeManager::GetRendererBlendInfo(data, node, custom, out);
    EXPECT_FLOAT_EQ(out.blendFactor, 1.0f);
    // Extents of 2 belong to the near probe, whose size is 4; the anchored one has extents of 1.
    EXPECT_FLOAT_EQ(out.probes[0].boxExtents.x, 2.0f);
    // An anchor without a probe moves the lookup box to its position, extents kept.
    EXPECT_EQ(manager.ResolveProbeAnchor(elsewhere->GetTransform(), node.worldBounds, node.probeAnchorBox, node.probeAnchorIndex,
                                         node.probeAnchorImportance),
              nullptr);
    EXPECT_EQ(node.probeAnchorBox.m_Center, Vector3f(7, 8, 9));
    EXPECT_EQ(node.probeAnchorBox.m_Extent, Vector3f(1, 1, 1));
    EXPECT_EQ(node.probeAnchorIndex, -1);
    // An anchor carrying a cube probe forces it with factor 1 though it is far away, even for usage 2.
    EXPECT_EQ(manager.ResolveProbeAnchor(owner->GetTransform(), node.worldBounds, node.probeAnchorBox, node.probeAnchorIndex,
                                         node.probeAnchorImportance),
              &anchored);
    // The index is the probe's place in the culling data: it was added second, so it is 1.
    EXPECT_EQ(node.probeAnchorIndex, 1);
    EXPECT_EQ(node.probeAnchorImportance, 3);
    node.rendererFlags = 2u << kReflectionProbeUsageShift;
    ReflectionProbeManager::GetRendererBlendInfo(data, node, custom, out);
    EXPECT_FLOAT_EQ(out.blendFactor, 1.0f);
    // The near probe also covers the renderer fully, so the factor of 1 alone wouldn't prove the
    // anchor was used; the centre at 50 does.
    EXPECT_FLOAT_EQ(out.probes[0].boxCenter.x, 50.0f);
    DestroyGameObjectHierarchy(*owner);
    DestroyGameObjectHierarchy(*elsewhere);
}

TEST(ReflectionProbes, LightProbesLightANodeOnlyWithoutLightmapsByUsageAndModeOrTheProxyPath)
{
    struct Row
    {
        uint16_t lightmap, dynamicLightmap;
        uint32_t flags;
        int mode;
        uint32_t proxySwitch;
        bool uses;
    };
    const uint32_t usage = 1u << kLightProbeUsageShift, proxy = kLightProbeProxyVolumeNodeBit;
    // 0xFFFF and 0xFFFE both mean no static lightmap, while index 3, or a dynamic index of 0, is a
    // real lightmap and rules light probes out. Usage 1 and 3 both count, but need mode 1. The
    // proxy bit works even with mode 0, as long as the switch is 1 and not 2.
    const Row rows[] = {
        {0xFFFF, 0xFFFF, usage, 1, 0, true},     {0xFFFE, 0xFFFF, usage, 1, 0, true},   {3, 0xFFFF, usage, 1, 0, false},
        {0xFFFF, 0, usage, 1, 0, false},          {0xFFFF, 0xFFFF, usage, 0, 0, false},  {0xFFFF, 0xFFFF, 0, 1, 0, false},
        {0xFFFF, 0xFFFF, proxy, 0, 1, true},      {0xFFFF, 0xFFFF, proxy, 0, 2, false},  {0xFFFF, 0xFFFF, 3u << kLightProbeUsageShift, 1, 0, true},
    };
    for (const Row& r : rows)
    {
        RenderNode node;
        node.lightmapIndex = r.lightmap;
        node.realtimeLightmapIndex = r.dynamicLightmap;
        node.rendererFlags = r.flags;
        EXPECT_EQ(RenderNodeUsesLightProbes(node, r.mode, r.proxySwitch), r.uses) << r.lightmap << " " << r.flags << " " << r.mode;
    }
}

TEST(ReflectionProbes, AnActiveSceneChangeDestroysThePooledTextures)
{
    ReflectionProbeManager& manager = GetReflectionProbeManager();
    // Adds a record of the destroy argument of each ReleasePool call to the counting renderer.
    struct PoolRenderer : CountingRenderer
    {
        std::vector<bool> releases;
        void ReleasePool(bool destroy) override { releases.push_back(destroy); }
    } renderer;
    // The manager is shared by the whole process, so the renderer found here is put back at the
    // end, before the local one goes out of scope.
    ReflectionProbeRenderer* before = manager.GetRenderer();
    manager.SetRenderer(&renderer);
    ReflectionProbeRecord p = CubeProbe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    manager.AddProbe(&p);
    // Makes the probe look as if it held a pool entry when the scene changes.
    p.poolEntry = 2;
    GetEngineCallbacks().activeSceneChanged.Invoke(1, 2);
    EXPECT_EQ(renderer.releases, std::vector<bool>{true});
    // The index has to be dropped together with the pool; a kept 2 would refer to an entry that is
    // gone.
    EXPECT_EQ(p.poolEntry, -1);
    // The record is a local variable and the manager outlives it, so its pointer must be taken out
    // before the test returns.
    manager.RemoveProbe(&p);
    manager.SetRenderer(before);
}

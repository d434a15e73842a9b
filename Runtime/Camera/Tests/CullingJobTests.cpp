// Render-node culling: the filters on a table of nodes, the split of node lists
// into job ranges, and the per-object light lists' ranking.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/ForwardLightLists.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RendererCulling.h"
#include "Runtime/Camera/RendererScene.h"

namespace
{
// A bare renderer whose flags and lightmap index the tests can set. Its fixed box spans z -1 to 1,
// so it straddles the near plane at 0.3 of CullingCamera and counts as in view. The layer the
// filters test comes from the SceneNode, not from GetLayer here.
struct CullingTestRenderer : BaseRenderer
{
    void GetWorldBounds(AABB& out) override { out = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); }
    int GetLayer() const override { return 0; }
    // Replaces the cast-shadows field and leaves the other flag bits alone. The mode is shifted in
    // without masking, so it has to fit the field; 0 means the renderer casts nothing.
    void SetShadowCasting(int mode) { m_RendererFlags = (m_RendererFlags & ~kRendererCastShadowsMask) | (uint32_t(mode) << kRendererCastShadowsShift); }
    // Index 0 counts as a real lightmap too, which the light list test below relies on.
    void SetLightmapIndex(uint16_t index) { m_LightmapIndex = index; }
};

// A camera at the origin looking down +z: 90 degrees, near 0.3, far 100.
SceneCullingParameters CullingCamera()
{
    SceneCullingParameters p;
    Matrix4x4f projection, flip;
    projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    // The perspective matrix looks down -z. Mirroring z puts boxes with positive z in front of the
    // camera.
    flip.SetScale(Vector3f(1, 1, -1));
    // The flip stands on the right so that points are mirrored before they are projected. The
    // camera sits at the origin, so no view translation is needed and the extracted planes are in
    // world space.
    p.cullingMatrix = projection * flip;
    ExtractProjectionPlanes(p.cullingMatrix, p.planes);
    p.planeCount = kPlaneFrustumCount;
    // Layer distances are off here; tests that need them pick a mode themselves.
    p.layerCullMode = kLayerCullNone;
    return p;
}

TEST(CullingFilters, NodesThatEachFilterDropsAndKeeps)
{
    // All nodes can share one renderer because layer, exclusion and LOD data are read from the
    // node and the bounds from their own array.
    CullingTestRenderer renderer;
    // Active level bits, indexed by LOD group. A node with mask 0x2 is dropped in group 0 (0x2 &
    // 0x1 = 0) and kept in group 1 (0x2 & 0x6 = 0x2).
    const uint8_t activeLODs[2] = {0x1, 0x6};
    const uint8_t* tables[1] = {activeLODs};
    SceneCullingParameters p = CullingCamera();
    p.cullingMask = ~(1u << 3);
    p.lodActiveMasks = tables;
    p.lodTableCount = 1;

    // Each row that should be dropped fails for one reason, so a wrong result points at one
    // filter. The near plane row spans z 0 to 0.2, which ends before 0.3.
    struct Case
    {
        const char* why;
        uint32_t layer;
        bool excluded;
        bool hasRenderer;
        uint16_t lodGroup;
        uint32_t lodMask;
        AABB bounds;
        bool kept;
    } const cases[] = {
        {"in front of the camera", 0, false, true, 0, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), true},
        {"a layer outside the mask", 3, false, true, 0, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), false},
        {"excluded", 0, true, true, 0, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), false},
        {"a hole without renderer", 0, false, false, 0, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), false},
        {"LOD mask 0 is never dropped for LOD", 0, false, true, 1, 0, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), true},
        {"the group's active level is another", 0, false, true, 0, 0x2, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), false},
        {"the group's active levels share a bit", 0, false, true, 1, 0x2, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), true},
        {"behind the camera", 0, false, true, 0, 0, AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), false},
        {"short of the near plane", 0, false, true, 0, 0, AABB(Vector3f(0, 0, 0.1f), Vector3f(0.1f, 0.1f, 0.1f)), false},
    };
    // Nodes and bounds are parallel arrays: one index names the same object in both, and the index
    // lists below refer to either.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    for (const Case& c : cases)
    {
        SceneNode n;
        n.renderer = c.hasRenderer ? &renderer : nullptr;
        n.layer = c.layer;
        n.excluded = c.excluded;
        n.lodGroupIndex = c.lodGroup;
        n.lodMask = c.lodMask;
        nodes.push_back(n);
        bounds.push_back(c.bounds);
    }
    // Sized for the case where no node is dropped, since the first filter writes one index per
    // survivor.
    std::vector<uint32_t> indices(nodes.size());
    size_t n = CullNodeRange(nodes.data(), 0, nodes.size(), p, indices.data());
    // The frustum pass compacts the same index array in place and returns the new count. Entries
    // from n onwards are leftovers and must not be read.
    n = CullNodesByFrustum(bounds.data(), p.planes, p.planeCount, indices.data(), n);
    std::vector<bool> kept(nodes.size(), false);
    for (size_t i = 0; i < n; ++i)
    {
        kept[indices[i]] = true;
        if (i > 0)
        {
            EXPECT_LT(indices[i - 1], indices[i]) << "survivors keep their order";
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(kept[i], cases[i].kept) << cases[i].why;
}

TEST(CullingFilters, ABoxTouchingAPlaneIsKept)
{
    Plane plane;
    plane.normal = Vector3f(0, 0, 1);
    // With normal +z this is the plane z = 2, and the inside is z >= 2.
    plane.distance = -2.0f;
    // n.c + d + |n|.e: 1 - 2 + 1 = 0 exactly.
    EXPECT_FALSE(IsBoxOutsidePlane(AABB(Vector3f(0, 0, 1), Vector3f(1, 1, 1)), plane));
    // Half a unit lower the sum is 0.5 - 2 + 1 = -0.5, so the nearest corner misses the plane and
    // the box is outside.
    EXPECT_TRUE(IsBoxOutsidePlane(AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1)), plane));
    // The outside box comes first, so the survivor's index 1 has to move down into slot 0.
    uint32_t indices[2] = {0, 1};
    const AABB bounds[2] = {AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, 1), Vector3f(1, 1, 1))};
    ASSERT_EQ(CullNodesByFrustum(bounds, &plane, 1, indices, 2), 1u);
    EXPECT_EQ(indices[0], 1u);
}

TEST(CullingFilters, LayerDistanceModes)
{
    SceneCullingParameters p = CullingCamera();
    // Clear the distances of all layers first, so that layer 1 is the one layer with a limit.
    for (float& d : p.layerFarCullDistances)
        d = 0.0f;
    p.layerFarCullDistances[1] = 20.0f;
    const AABB nearBox(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    const AABB farBox(Vector3f(0, 0, 30), Vector3f(1, 1, 1));

    // Spherical mode measures from the camera: 30 is past layer 1's limit of 20 and 10 is within
    // it.
    p.layerCullMode = kLayerCullSpherical;
    EXPECT_TRUE(IsInLayerDistance(farBox, 0, p)) << "distance 0 keeps everything";
    EXPECT_TRUE(IsInLayerDistance(nearBox, 1, p));
    EXPECT_FALSE(IsInLayerDistance(farBox, 1, p));
    // Planar: the plane applies whatever the distance, 0 included (the camera sets its far plane there).
    p.layerCullMode = kLayerCullPlanar;
    EXPECT_TRUE(IsInLayerDistance(nearBox, 1, p));
    EXPECT_FALSE(IsInLayerDistance(farBox, 1, p));
    // Layer 0 has distance 0, so its plane lies at the camera and even the box at 10 is beyond it.
    // Spherical mode treats the same 0 as no limit.
    EXPECT_FALSE(IsInLayerDistance(nearBox, 0, p));
    p.layerCullMode = kLayerCullNone;
    EXPECT_TRUE(IsInLayerDistance(farBox, 1, p));
}

TEST(CullingFilters, ShadowCasterCandidates)
{
    SceneCullingParameters p = CullingCamera();
    p.layerCullMode = kLayerCullSpherical;
    CullingTestRenderer casting, silent, lightmapped;
    silent.SetShadowCasting(0);
    lightmapped.SetLightmapIndex(2);
    ShadowCasterCullRecord record;
    record.params = &p;
    record.lightCullingMask = ~(1u << 4);
    SceneNode node;
    const AABB box(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    node.renderer = &casting;
    EXPECT_TRUE(IsShadowCasterCandidate(node, box, record));
    node.layer = 4;
    EXPECT_FALSE(IsShadowCasterCandidate(node, box, record)) << "the light's mask";
    // Back on a lit layer, so that the next failure can come only from the renderer's shadow mode.
    node.layer = 0;
    node.renderer = &silent;
    EXPECT_FALSE(IsShadowCasterCandidate(node, box, record)) << "casts no shadows";
    node.renderer = &lightmapped;
    // A lightmap alone does not rule a caster out; it takes the record's skip flag as well.
    EXPECT_TRUE(IsShadowCasterCandidate(node, box, record));
    record.skipLightmappedCasters = true;
    EXPECT_FALSE(IsShadowCasterCandidate(node, box, record)) << "a lightmapped renderer casts no real-time shadow";

    // Point lights: the bounds must meet the light's sphere.
    record.skipLightmappedCasters = false;
    // The sphere covers z 15 to 25. The first box ends at z 6 and misses it, while the second
    // spans 17 to 19 and lies inside.
    record.sphereCentre = Vector3f(0, 0, 20);
    record.sphereRadius = 5.0f;
    std::vector<SceneNode> nodes(2);
    nodes[0].renderer = nodes[1].renderer = &casting;
    const AABB bounds[2] = {box, AABB(Vector3f(0, 0, 18), Vector3f(1, 1, 1))};
    uint32_t indices[2] = {0, 1};
    ASSERT_EQ(CullCastersInSphere(nodes.data(), bounds, record, indices, 2), 1u);
    EXPECT_EQ(indices[0], 1u);
}

TEST(CullingFilters, SpheresAndShadowRange)
{
    const SceneCullingParameters p = CullingCamera();
    // Centre in x, y, z and radius in w. The third sphere is centred behind the camera but reaches
    // z 0.5, beyond the near plane at 0.3.
    const Vector4f spheres[3] = {Vector4f(0, 0, 10, 1), Vector4f(0, 0, -10, 1), Vector4f(0, 0, -0.5f, 1)};
    // The second sphere starts with the bit set, so the test can tell clearing a stale bit from
    // leaving the state untouched.
    uint8_t states[3] = {0, 0x4, 0};
    MarkSpheresInPlanes(spheres, 0, 3, p.planes, p.planeCount, states, 0x4, true);
    EXPECT_EQ(states[0], 0x4);
    EXPECT_EQ(states[1], 0) << "cleared when asked";
    EXPECT_EQ(states[2], 0x4) << "reaches past the near plane";

    ShadowRangeData range;
    range.useSphere = true;
    range.sphereCentre = Vector3f(0, 0, 0);
    range.sphereRadius = 10.0f;
    // The threshold is squared, so it stands for a distance of 2; the first box, centred 1 away,
    // is within it.
    range.innerThresholdSq = 4.0f;
    EXPECT_TRUE(IsInShadowRange(AABB(Vector3f(1, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), range));
    // The centre is outside the radius of 10, but the box reaches back to x = 9.5 and so still
    // counts.
    EXPECT_TRUE(IsInShadowRange(AABB(Vector3f(10.5f, 0, 0), Vector3f(1, 1, 1)), range));
    EXPECT_FALSE(IsInShadowRange(AABB(Vector3f(20, 0, 0), Vector3f(1, 1, 1)), range));
}

TEST(RendererCullingJobs, RangesFollowTheWorkerCount)
{
    struct Case
    {
        uint32_t nodes;
        int workers;
        int ranges;
        uint32_t perRange;
    } const cases[] = {
        {100, 8, 1, 100},        // below 256 a range: one
        {10000, 3, 8, 1250},     // min(16, 2 x 3 + 2, 40)
        {10000, 0, 1, 10000},    // no workers: one range
        {100000, 16, 16, 6250},  // never more than 16
    };
    for (const Case& c : cases)
    {
        JobRange ranges[kMaxJobRanges];
        const int n = ComputeRendererCullingRanges(ranges, c.nodes, c.workers);
        EXPECT_EQ(n, c.ranges) << c.nodes << " on " << c.workers;
        EXPECT_EQ(ranges[0].itemCount, c.perRange) << c.nodes << " on " << c.workers;
        // Each range must start where the one before it ended, and the sum must equal the node
        // count. Together this rules out gaps, overlaps and a lost remainder.
        uint32_t covered = 0;
        for (int r = 0; r < n; ++r)
        {
            EXPECT_EQ(ranges[r].startIndex, covered);
            covered += ranges[r].itemCount;
        }
        EXPECT_EQ(covered, c.nodes);
    }
    // The middle list has no nodes and is not counted, hence 2 of 3.
    const RendererCullingList lists[3] = {{nullptr, nullptr, 4}, {nullptr, nullptr, 0}, {nullptr, nullptr, 1}};
    EXPECT_EQ(CountNodeLists(lists, 3), 2);
}

TEST(RendererCullingJobs, RangesCombineInOrderAsOneListWould)
{
    // 3,000 nodes on 3 workers: 8 ranges; every third node is on a masked layer.
    CullingTestRenderer renderer;
    SceneCullingParameters p = CullingCamera();
    p.cullingMask = ~(1u << 2);
    std::vector<SceneNode> nodes(3000);
    // All boxes are in view, so the layer mask alone decides: 1,000 nodes drop out and 2,000
    // remain, starting 1, 2, 4, 5.
    std::vector<AABB> bounds(3000, AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].renderer = &renderer;
        nodes[i].layer = i % 3 == 0 ? 2 : 0;
        if (i % 3 != 0)
            expected.push_back(static_cast<uint32_t>(i));
    }
    const RendererCullingList list = {nodes.data(), bounds.data(), nodes.size()};
    // The same output array serves both runs, so the second must replace the first result rather
    // than append to it.
    dynamic_array<uint32_t> visible(kMemTempJobAlloc);
    dynamic_array<uint32_t>* outputs[1] = {&visible};
    for (int workers : {0, 3})
    {
        RendererCullingJobs jobs;
        jobs.Schedule(p, &list, outputs, 1, JobFence(), workers);
        // The output may be read only after this wait, when the ranges have been culled and
        // joined.
        jobs.Sync();
        EXPECT_EQ(std::vector<uint32_t>(visible.begin(), visible.end()), expected) << workers << " workers";
    }
}

TEST(RendererCullingJobs, ARendererRemovedWhileTheSceneIsLockedIsNeverCulledAgain)
{
    // A script destroying a renderer from a visibility message: the node waits for removal
    // until the frame advances, and nothing may reach the renderer through it meanwhile.
    RendererScene& scene = GetRendererScene();
    // On the heap, so that it can be deleted while its node still sits in the scene.
    CullingTestRenderer* doomed = new CullingTestRenderer();
    CullingTestRenderer kept;
    const SceneHandle handle = scene.AddRenderer(*doomed);
    const SceneHandle keptHandle = scene.AddRenderer(kept);
    scene.SetPreventAddRemove(true);
    scene.RemoveRenderer(handle);
    scene.SetPreventAddRemove(false);
    // The renderer loses its handle at once, although the node keeps its slot until the frame
    // advances.
    EXPECT_EQ(doomed->GetSceneHandle(), -1);
    delete doomed;

    dynamic_array<uint32_t> visible(kMemTempJobAlloc);
    const SceneCullingParameters p = CullingCamera();
    CullNodesAgainstFrustum(p, scene.GetNodes(), scene.GetBounds(), scene.GetNodeCount(), visible);
    bool sawHole = false, sawKept = false;
    for (uint32_t i : visible)
    {
        // A scene handle doubles as the node's index, so it can be compared with the visible
        // indices directly.
        sawHole |= i == static_cast<uint32_t>(handle);
        sawKept |= i == static_cast<uint32_t>(keptHandle);
    }
    EXPECT_FALSE(sawHole);
    EXPECT_TRUE(sawKept);
    scene.AdvanceVisibilityFrame();
    // The handle is read afresh because keptHandle dates from before the pending removal ran. The
    // renderer has to leave the global scene before it goes out of scope here.
    scene.RemoveRenderer(kept.GetSceneHandle());
}

// --- per-object light lists ------------------------------------------------

struct LightListFixture
{
    CullingTestRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    std::vector<uint32_t> visible;
    // The culled lights hold plain pointers; the references that keep the records alive are held
    // here and released by the destructor.
    std::vector<SharedLightData*> records;
    LightCullingOutput lights;

    LightListFixture()
    {
        nodes.resize(1);
        nodes[0].renderer = &renderer;
        bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
        visible.push_back(0);
    }
    ~LightListFixture()
    {
        // Empty the light list first, so that no entry points to a released record.
        lights.Clear();
        for (SharedLightData* d : records)
            d->Release();
    }
    // A point light on screen at a position, range 10, base importance 1.
    void AddPoint(const Vector3f& at, int32_t renderMode = kLightRenderAuto, uint32_t mask = 0xFFFFFFFFu)
    {
        SharedLightData* d = new SharedLightData();
        d->m_LightToWorld.SetTranslate(at);
        records.push_back(d);
        CulledLight l;
        l.lightData = d;
        l.type = kLightPoint;
        l.cullingMask = mask;
        l.renderMode = renderMode;
        l.brightness = 1.0f;
        // The range used for ranking travels in w; the shared record gets nothing but its
        // position.
        l.sphere = Vector4f(at.x, at.y, at.z, 10.0f);
        l.bounds = AABB(at, Vector3f(10, 10, 10));
        lights.lights.push_back(l);
        // The light list is ordered by group and the counts mark where each group ends, so a light
        // and its count must be added together.
        lights.counts[kOnScreenPointGroup]++;
    }
    // Builds the lists from the fixture's current state, so a test can change a light or the
    // renderer and build again to compare.
    ForwardLightLists Build(int32_t path = kRenderPathForward)
    {
        ForwardLightListInput in;
        in.renderingPath = path;
        in.nodes = nodes.data();
        in.bounds = bounds.data();
        in.visible = visible.data();
        in.visibleCount = visible.size();
        in.lights = &lights;
        ForwardLightLists out;
        ScheduleForwardLightLists(in, out, 0);
        return out;
    }
};

TEST(ForwardLightListsTest, NearerLightsRankFirstAndRenderModesOverrideDistance)
{
    LightListFixture f;
    f.AddPoint(Vector3f(0, 0, 2));   // base / (1 + 25 x 4 / 100) = 1 / 2
    f.AddPoint(Vector3f(0, 0, 1));   // 1 / 1.25
    ForwardLightLists lists = f.Build();
    ASSERT_EQ(lists.GetNodeCount(), 1u);
    ASSERT_EQ(lists.End(0) - lists.Begin(0), 2);
    // A light index is the position in the culled light list, not the rank: the second light added
    // is nearer and comes first.
    EXPECT_EQ(lists.Begin(0)[0].lightIndex, 1);
    EXPECT_FLOAT_EQ(lists.Begin(0)[0].importance, 1.0f / 1.25f);
    EXPECT_FLOAT_EQ(lists.Begin(0)[1].importance, 0.5f);
    EXPECT_FALSE(lists.HasOffScreenLights(0));
    // The last offset is the total number of node and light pairs.
    EXPECT_EQ(lists.offsets.back(), 2u);
    EXPECT_EQ(lists.FindSceneNode(0), 0);
    EXPECT_EQ(lists.FindSceneNode(5), -1);

    LightListFixture modes;
    // By distance alone the order would be 0, 1, 2, with importances of about 0.8, 0.047 and
    // 0.042. The render modes turn it round completely.
    modes.AddPoint(Vector3f(0, 0, 1), kLightRenderNotImportant);
    modes.AddPoint(Vector3f(0, 0, 9));
    modes.AddPoint(Vector3f(0, 0, 9.5f), kLightRenderImportant);
    ForwardLightLists ranked = modes.Build();
    ASSERT_EQ(ranked.End(0) - ranked.Begin(0), 3);
    EXPECT_EQ(ranked.Begin(0)[0].lightIndex, 2) << "render mode 1 outranks any light without it";
    EXPECT_EQ(ranked.Begin(0)[2].lightIndex, 0) << "render mode 2 ranks below every light without it";
}

TEST(ForwardLightListsTest, MasksBakedLightsAndEmptyInputs)
{
    LightListFixture f;
    f.AddPoint(Vector3f(0, 0, 1), kLightRenderAuto, ~1u);   // the node is on layer 0
    f.AddPoint(Vector3f(0, 0, 30));                          // out of reach
    f.AddPoint(Vector3f(0, 0, 1));
    // Changes the light added last, so it has to follow that AddPoint directly.
    f.lights.lights.back().lightmapMode = 1;
    ForwardLightLists lists = f.Build();
    ASSERT_EQ(lists.End(0) - lists.Begin(0), 1);
    EXPECT_EQ(lists.Begin(0)[0].lightIndex, 2) << "a mixed light reaches a node without lightmaps";
    f.renderer.SetLightmapIndex(0);
    lists = f.Build();
    EXPECT_EQ(lists.End(0) - lists.Begin(0), 0) << "but not a lightmapped one";

    // No lights: the output stays as it was.
    LightListFixture none;
    ForwardLightLists untouched;
    // A marker value that a build would overwrite, used to show that the output is not even
    // cleared.
    untouched.offsets = {7};
    ForwardLightListInput in;
    in.nodes = none.nodes.data();
    in.bounds = none.bounds.data();
    in.visible = none.visible.data();
    in.visibleCount = 1;
    in.lights = &none.lights;
    ScheduleForwardLightLists(in, untouched, 0);
    EXPECT_EQ(untouched.offsets, (std::vector<uint32_t>{7}));
}

TEST(ForwardLightListsTest, DirectionalLightsWithShadowsCountSixteenTimes)
{
    LightListFixture f;
    SharedLightData* d = new SharedLightData();
    d->m_Type = kLightDirectional;
    d->m_Shadows.m_Type = 1;
    f.records.push_back(d);
    CulledLight l;
    l.lightData = d;
    l.type = kLightDirectional;
    l.cullingMask = 0xFFFFFFFFu;
    l.brightness = 0.5f;
    // Directional lights come before the point group, so this one goes to the front; appending it
    // would break the match between counts and order.
    f.lights.lights.insert(f.lights.lights.begin(), l);
    f.lights.counts[kDirectionalGroup] = 1;
    f.AddPoint(Vector3f(0, 0, 1));
    ForwardLightLists lists = f.Build();
    ASSERT_EQ(lists.End(0) - lists.Begin(0), 2);
    EXPECT_EQ(lists.Begin(0)[0].lightIndex, 0);
    // 0.5 x 16 = 8, with no distance falloff, well ahead of the point light's 0.8.
    EXPECT_FLOAT_EQ(lists.Begin(0)[0].importance, 8.0f);
}

TEST(ForwardLightListsTest, SpotLightsReachOnlyWhatTheirConeHolds)
{
    LightListFixture f;
    // Two spots 3 units behind the node on z, one facing it (+z) and one facing away.
    for (float facing : {1.0f, -1.0f})
    {
        SharedLightData* d = new SharedLightData();
        d->m_Type = kLightSpot;
        d->m_Range = 10.0f;
        d->m_SpotAngle = 60.0f;
        // Facing flips x and z together, which is a half turn about y. The basis stays
        // right-handed instead of becoming a mirror image.
        d->m_LightToWorld.SetPositionAndOrthoNormalBasis(Vector3f(0, 0, -3), Vector3f(facing, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, facing));
        d->m_LightToWorld.InvertFull(d->m_WorldToLight);
        // Runs last, once type, range, angle and both matrices are in place.
        d->Precompute();
        f.records.push_back(d);
        CulledLight l;
        l.lightData = d;
        l.type = kLightSpot;
        l.cullingMask = 0xFFFFFFFFu;
        l.brightness = 1.0f;
        // Both spots get the same bounds, which contain the node, so only the cone test can tell
        // them apart.
        l.bounds = AABB(Vector3f(0, 0, -3), Vector3f(10, 10, 10));
        f.lights.lights.push_back(l);
        f.lights.counts[kOnScreenSpotGroup]++;
    }
    ForwardLightLists lists = f.Build();
    ASSERT_EQ(lists.End(0) - lists.Begin(0), 1);
    EXPECT_EQ(lists.Begin(0)[0].lightIndex, 0);
    // The distance is 3: 1 / (1 + 2.25), about 0.31.
    EXPECT_FLOAT_EQ(lists.Begin(0)[0].importance, 1.0f / (1.0f + 25.0f * 9.0f / 100.0f));
}

TEST(ForwardLightListsTest, RangesAimAtFiveHundredPairsAJob)
{
    JobRange ranges[kMaxJobRanges];
    EXPECT_EQ(ComputeForwardLightListRanges(ranges, 100, 4, 8), 1);      // 400 pairs
    // 4,000 pairs at 500 a job make 8 jobs, and 1,000 nodes over 8 jobs give the 125 checked
    // below.
    EXPECT_EQ(ComputeForwardLightListRanges(ranges, 1000, 4, 8), 8);     // 4,000 pairs: 125 nodes a job
    EXPECT_EQ(ranges[0].itemCount, 125u);
    EXPECT_EQ(ComputeForwardLightListRanges(ranges, 1000, 4, 0), 1);     // no workers
}
} // namespace

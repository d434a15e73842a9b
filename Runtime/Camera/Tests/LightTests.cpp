// Lights: defaults, setters, the stored-version conversions, copy on write, and
// the per-camera light culling on a table of placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/TestJobSystem.h"

namespace
{
class LightTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
    }
    Light& NewLight()
    {
        const char* const components[] = {"Transform", "Light", nullptr};
        GameObject* go = CreateGameObjectWithComponents("light", components);
        EXPECT_NE(go, nullptr);
        objects.push_back(go);
        Light* light = go->QueryComponent<Light>();
        EXPECT_NE(light, nullptr);
        return *light;
    }
    std::vector<GameObject*> objects;
};

size_t FindNode(const TypeTree& tree, const char* name)
{
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::string(tree.GetFieldName(i)) == name)
            return i;
    ADD_FAILURE() << "no node " << name;
    return 0;
}

TEST_F(LightTest, ResetGivesThePointLightDefaultsAndTheirDerivedValues)
{
    const SharedLightData& d = NewLight().GetLightData();
    EXPECT_EQ(d.m_Type, kLightPoint);
    EXPECT_EQ(d.m_Color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(d.m_Intensity, 1.0f);
    EXPECT_EQ(d.m_Range, 10.0f);
    EXPECT_EQ(d.m_SpotAngle, 30.0f);
    EXPECT_EQ(d.m_CookieSize, 10.0f);
    EXPECT_EQ(d.m_Lightmapping, 4);
    EXPECT_EQ(d.m_CullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_Shadows.m_Type, 0);
    EXPECT_EQ(d.m_Shadows.m_Resolution, -1);
    EXPECT_EQ(d.m_Shadows.m_NearPlane, 0.2f);
    EXPECT_NEAR(d.m_SpotCotangent, 3.7320507f, 1e-5f);
    EXPECT_NEAR(d.m_SpotInvCosine, 1.0352762f, 1e-6f);
    EXPECT_NEAR(d.m_AreaRange, 7.053368f, 1e-4f);
}

TEST_F(LightTest, IntensityIsKeptBetweenZeroAndEight)
{
    Light& light = NewLight();
    light.SetIntensity(9.0f);
    EXPECT_EQ(light.GetLightData().m_Intensity, 8.0f);
    light.SetIntensity(-1.0f);
    EXPECT_EQ(light.GetLightData().m_Intensity, 0.0f);
}

TEST_F(LightTest, AChangeWhileARecordIsHeldLeavesTheHeldRecordAlone)
{
    Light& light = NewLight();
    SharedLightData* held = light.AcquireLightData();
    light.SetRange(3.0f);
    EXPECT_EQ(held->m_Range, 10.0f);
    EXPECT_EQ(light.GetLightData().m_Range, 3.0f);
    EXPECT_NE(&light.GetLightData(), held);
    held->Release();
    // Unshared now: a change writes the record in place.
    const SharedLightData* own = &light.GetLightData();
    light.SetRange(4.0f);
    EXPECT_EQ(&light.GetLightData(), own);
}

TEST_F(LightTest, OldStoredVersionsAreConverted)
{
    Light& source = NewLight();
    source.SetSpotAngle(40.0f);
    source.SetIntensity(0.5f);
    source.SetCullingMask(32);
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(source, bytes);
    TypeTree tree;
    GenerateTypeTree(source, tree);
    EXPECT_EQ(tree.GetNode(0).version, 7);

    // Version 5: the intensity is doubled (gamma space here); no mask conversion at BitField version 2.
    {
        TypeTree old = tree;
        old.GetNode(0).version = 5;
        Light& read = NewLight();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(read, bytes, old));
        EXPECT_EQ(read.GetLightData().m_Intensity, 1.0f);
        EXPECT_EQ(read.GetLightData().m_CookieSize, 10.0f);
        EXPECT_EQ(read.GetLightData().m_CullingMask, 32u);
    }
    // Version 2: the cookie size is not stored and becomes twice the spot angle.
    {
        TypeTree old = tree;
        old.GetNode(0).version = 2;
        old.SetFieldName(FindNode(old, "m_CookieSize"), "m_CookieSizeOfLater");
        Light& read = NewLight();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(read, bytes, old));
        EXPECT_EQ(read.GetLightData().m_CookieSize, 80.0f);
    }
    // Version 6: a flag in place of the baked index; set it gives -1, clear -2.
    for (int32_t stored : {1, 0})
    {
        source.SetLightmapping(4, stored);
        dynamic_array<uint8_t> flagBytes;
        WriteObjectToVector(source, flagBytes);
        TypeTree old = tree;
        old.GetNode(0).version = 6;
        const size_t node = FindNode(old, "m_BakedIndex");
        old.SetFieldName(node, "m_ActuallyLightmapped");
        old.SetTypeName(node, "bool");
        old.GetNode(node).byteSize = 1;
        Light& read = NewLight();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(read, flagBytes, old));
        EXPECT_EQ(read.GetLightData().m_BakedIndex, stored ? -1 : -2);
        EXPECT_EQ(read.GetLightData().m_RenderMode, kLightRenderAuto);   // the fields after it still line up
        EXPECT_EQ(read.GetLightData().m_Lightmapping, 4);
    }
    // A mask stored with BitField version 1: layer 5 brings the upper 16 layers; layer 4 alone does not.
    for (uint32_t mask : {32u, 16u})
    {
        source.SetCullingMask(mask);
        dynamic_array<uint8_t> maskBytes;
        WriteObjectToVector(source, maskBytes);
        TypeTree old = tree;
        for (size_t i = 0; i < old.GetNodeCount(); ++i)
            if (std::string(old.GetTypeName(i)) == "BitField")
                old.GetNode(i).version = 1;
        Light& read = NewLight();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(read, maskBytes, old));
        EXPECT_EQ(read.GetLightData().m_CullingMask, mask == 32u ? 0xFFFF0020u : 16u);
    }
}

// --- light culling ---------------------------------------------------------

// A camera at the origin looking down +z, 90 degrees, near 0.3, far 100.
LightCullingParameters CameraParameters()
{
    LightCullingParameters p;
    Matrix4x4f projection, flip;
    projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    flip.SetScale(Vector3f(1, 1, -1));
    p.worldToClip = projection * flip;
    ExtractProjectionPlanes(p.worldToClip, p.planes);
    p.position = Vector3f(0, 0, 0);
    p.forward = Vector3f(0, 0, 1);
    p.nearClip = 0.3f;
    p.farClip = 100.0f;
    p.shadowDistance = 50.0f;
    return p;
}

struct LightDesc
{
    int32_t type;
    Vector3f position;
    float range = 5.0f;
    float intensity = 1.0f;
    int32_t shadows = 0;
    int32_t renderMode = kLightRenderAuto;
    Vector3f forward = Vector3f(0, 0, 1);
};

std::vector<SharedLightData*> MakeLights(const std::vector<LightDesc>& descs)
{
    std::vector<SharedLightData*> out;
    for (const LightDesc& s : descs)
    {
        SharedLightData* d = new SharedLightData();
        d->m_Type = s.type;
        d->m_Range = s.range;
        d->m_Intensity = s.intensity;
        d->m_Color = ColorRGBAf(1, 0, 0, 1);   // brightness 0.3 x intensity
        d->m_Shadows.m_Type = s.shadows;
        d->m_RenderMode = s.renderMode;
        const Vector3f f = s.forward;
        const Vector3f up = std::fabs(f.y) > 0.9f ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0);
        const Vector3f right = Normalize(Cross(up, f));
        d->m_LightToWorld.SetPositionAndOrthoNormalBasis(s.position, right, Cross(f, right), f);
        d->m_LightToWorld.InvertFull(d->m_WorldToLight);
        d->Precompute();
        out.push_back(d);
    }
    return out;
}

struct Culled
{
    std::vector<SharedLightData*> lights;
    LightCullingOutput out;
    Culled(const std::vector<LightDesc>& descs, const LightCullingParameters& p = CameraParameters()) : lights(MakeLights(descs))
    {
        CullLights(p, lights.data(), lights.size(), out);
    }
    ~Culled()
    {
        out.Clear();
        for (SharedLightData* d : lights)
            d->Release();
    }
    // The index of a light's record, -1 when it was not culled in.
    int RecordOf(size_t light) const
    {
        for (size_t i = 0; i < out.lights.size(); ++i)
            if (out.lights[i].lightData == lights[light])
                return static_cast<int>(i);
        return -1;
    }
};

TEST(LightCulling, TheMainLightIsTheBrightestWithShadowsCountingSixteenTimes)
{
    struct Case
    {
        std::vector<LightDesc> lights;
        int main;   // the light that is record 0, -1 for no main light
        const char* why;
    };
    const Vector3f o(0, 0, 0);
    const Case cases[] = {
        {{{kLightDirectional, o}, {kLightDirectional, o}}, 0, "equal brightness: the earlier"},
        {{{kLightDirectional, o, 5, 1.0f}, {kLightDirectional, o, 5, 0.1f, 1}}, 1, "shadowed 0.1 x 16 beats 1"},
        // Scores 0.6 and 0.0375 x 16 = 0.6 exactly (red only, powers of two).
        {{{kLightDirectional, o, 5, 2.0f}, {kLightDirectional, o, 5, 0.125f, 1}}, 0, "exactly 16 times: the earlier"},
        {{{kLightDirectional, o, 5, 0.125f, 1}, {kLightDirectional, o, 5, 2.0f}}, 0, "exactly 16 times, other order: the earlier"},
        {{{kLightDirectional, o, 5, 4.0f, 0, kLightRenderNotImportant}, {kLightDirectional, o, 5, 1.0f}}, 1, "not important is never main"},
        {{{kLightDirectional, o, 5, 4.0f, 0, kLightRenderNotImportant}}, -1, "no candidate"},
    };
    for (const Case& c : cases)
    {
        Culled culled(c.lights);
        EXPECT_EQ(culled.out.hasMainLight, c.main >= 0) << c.why;
        if (c.main >= 0)
        {
            EXPECT_EQ(culled.RecordOf(static_cast<size_t>(c.main)), 0) << c.why;
        }
        EXPECT_EQ(culled.out.counts[kDirectionalGroup], c.lights.size()) << c.why;
    }
}

TEST(LightCulling, LocalLightsAreOnScreenFadedOrDroppedByTheirDistanceOutsideThePlanes)
{
    struct Case
    {
        LightDesc light;
        bool culled;
        bool onScreen;
        float fade;
        const char* why;
    };
    const Case cases[] = {
        {{kLightPoint, Vector3f(0, 0, 20)}, true, true, 1.0f, "in the view"},
        {{kLightPoint, Vector3f(0, 0, 107)}, true, false, 0.6f, "7 behind the far plane with range 5: fade 1 - 2/5"},
        {{kLightPoint, Vector3f(0, 0, 110)}, false, false, 0.0f, "10 behind: dropped"},
        {{kLightPoint, Vector3f(0, 0, 112)}, false, false, 0.0f, "further: dropped"},
        // A spot at the camera pointing backwards reaches the view by its sphere, but its cone lies behind the near plane.
        {{kLightSpot, Vector3f(0, 0, 0), 5.0f, 1.0f, 0, kLightRenderAuto, Vector3f(0, 0, -1)}, true, false, 1.0f, "cone behind the near plane"},
    };
    for (const Case& c : cases)
    {
        Culled culled({c.light});
        const int record = culled.RecordOf(0);
        EXPECT_EQ(record >= 0, c.culled) << c.why;
        if (record < 0)
            continue;
        const CulledLight& r = culled.out.lights[static_cast<size_t>(record)];
        EXPECT_EQ(r.onScreen, c.onScreen) << c.why;
        EXPECT_EQ(r.offScreen, !c.onScreen) << c.why;
        // The far plane extracted from a float projection sits within 0.002 of 100.
        EXPECT_NEAR(r.fade, c.fade, 1e-3f) << c.why;
        if (!c.onScreen)
        {
            EXPECT_EQ(r.screenRect[0].width, 0.0f) << c.why;
        }
    }
}

TEST(LightCulling, SpotsComeBeforePointsAndShadowRecordsOnlyWithShadowsOn)
{
    const std::vector<LightDesc> descs = {
        {kLightPoint, Vector3f(0, 0, 20), 5.0f, 1.0f, 1},
        {kLightDirectional, Vector3f(0, 0, 0)},
        {kLightSpot, Vector3f(0, 0, 10), 5.0f, 1.0f, 1},
        {kLightPoint, Vector3f(0, 0, 30)},
    };
    LightCullingParameters p = CameraParameters();
    for (bool shadows : {false, true})
    {
        p.shadowsEnabled = shadows;
        p.cullLocalShadows = true;
        Culled culled(descs, p);
        ASSERT_EQ(culled.out.lights.size(), 4u);
        EXPECT_EQ(culled.RecordOf(1), 0);   // the directional group first
        EXPECT_EQ(culled.RecordOf(2), 1);   // then the spot
        EXPECT_EQ(culled.RecordOf(0), 2);   // then the points in list order
        EXPECT_EQ(culled.RecordOf(3), 3);
        EXPECT_EQ(culled.out.counts[kOnScreenSpotGroup], 1u);
        EXPECT_EQ(culled.out.counts[kOnScreenPointGroup], 2u);
        for (const CulledLight& r : culled.out.lights)
        {
            const bool castsShadows = r.lightData->m_Shadows.m_Type != 0;
            EXPECT_EQ(r.shadowCullIndex >= 0, shadows && castsShadows) << "type " << r.type << (shadows ? " with" : " without") << " shadows";
        }
        // The on-screen point light's rectangle is inside the viewport.
        const CulledLight& point = culled.out.lights[2];
        EXPECT_GT(point.screenRect[0].width, 0.0f);
        EXPECT_GE(point.screenRect[0].x, 0.0f);
        EXPECT_LE(point.screenRect[0].x + point.screenRect[0].width, 1.0f + 1e-6f);
    }
}

// Records name their lights' render records without a reference: a change while
// the output lives goes to a copy, a record whose light lets go stays readable
// (ASan) until the last output naming it is cleared, and then it is freed (LSan).
TEST_F(LightTest, CulledRecordsPinTheirRenderRecordsUntilTheOutputIsCleared)
{
    Light& light = NewLight();
    light.SetRange(4.0f);
    const SharedLightData* named = &light.GetLightData();
    LightCullingOutput out;
    CullLights(CameraParameters(), &named, 1, out);
    ASSERT_EQ(out.lights.size(), 1u);
    ASSERT_EQ(out.lights[0].lightData, named);
    EXPECT_EQ(named->refCount.load(), 1) << "no reference taken";
    EXPECT_TRUE(named->IsPinned());
    light.SetRange(6.0f);
    EXPECT_NE(&light.GetLightData(), named) << "a pinned record is copied before a change";
    EXPECT_EQ(out.lights[0].lightData->m_Range, 4.0f) << "the culled record keeps what was culled";
    const SharedLightData* own = &light.GetLightData();
    light.SetRange(7.0f);
    EXPECT_EQ(&light.GetLightData(), own) << "the copy is the light's own";
    out.Clear();
    light.SetRange(8.0f);
    EXPECT_EQ(&light.GetLightData(), own);

    // Two outputs name one record; its owner lets go; each clear keeps it until the last.
    std::vector<SharedLightData*> lights = MakeLights({{kLightPoint, Vector3f(0, 0, 20)}});
    LightCullingOutput first, second;
    CullLights(CameraParameters(), lights.data(), lights.size(), first);
    CullLights(CameraParameters(), lights.data(), lights.size(), second);
    ASSERT_EQ(first.lights.size(), 1u);
    ASSERT_EQ(second.lights.size(), 1u);
    lights[0]->Release();
    first.Clear();
    EXPECT_EQ(second.lights[0].lightData->m_Range, 5.0f) << "parked while the second output names it";
    EXPECT_TRUE(second.lights[0].lightData->IsPinned());
    second.Clear();
}

// A record whose light let go while an output names it may still be taken by a reader of the
// output (a shadow map's job takes a reference): it lives until that reader lets go too,
// however the reader's release and the output's clear are ordered, and it is freed once.
TEST(LightCulling, AParkedRecordTakenByAReaderLivesUntilTheReaderLetsGo)
{
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order == 0 ? "the output cleared first" : "the reader done first");
        std::vector<SharedLightData*> lights = MakeLights({{kLightPoint, Vector3f(0, 0, 20)}});
        LightCullingOutput out;
        CullLights(CameraParameters(), lights.data(), lights.size(), out);
        ASSERT_EQ(out.lights.size(), 1u);
        SharedLightData* record = out.lights[0].lightData;
        record->Release();   // its light lets go: parked
        ASSERT_NE(GetMemoryManager().FindAllocatorForPointer(record), nullptr);
        // A first reader takes it and lets go while the output holds it.
        record->Retain();
        record->Release();
        record->Retain();   // the reader that stays
        if (order == 0)
        {
            out.Clear();
            ASSERT_NE(GetMemoryManager().FindAllocatorForPointer(record), nullptr) << "freed under its reader";
            EXPECT_EQ(record->m_Range, 5.0f);
            record->Release();
        }
        else
        {
            record->Release();
            EXPECT_TRUE(record->IsPinned());
            EXPECT_EQ(record->m_Range, 5.0f);
            out.Clear();
        }
        EXPECT_EQ(GetMemoryManager().FindAllocatorForPointer(record), nullptr) << "freed once its last holder went";
    }
}

// Enough local lights for the workers: ranges culled as jobs give the records,
// in the same order, that the ranges culled in turn give.
// Each record against an independent plane test and projection: 301 lights (a
// tail short of four), on screen, faded, dropped and crossing the near plane.
TEST(LightCulling, RecordsAgreeWithAPlainPlaneTestAndTheProjectedOutline)
{
    std::vector<LightDesc> descs;
    for (int i = 0; i < 301; ++i)
    {
        const Vector3f position(float(i % 23 - 11) * 3.1f, float(i / 23 % 5 - 2) * 2.3f, float(i % 37 - 6) * 2.9f);
        LightDesc desc{i % 2 == 0 ? kLightSpot : kLightPoint, position, 0.5f + float(i % 9)};
        desc.forward = Normalize(Vector3f(float(i % 7) - 3.0f, float(i % 3) - 1.0f, 2.0f));
        descs.push_back(desc);
    }
    const LightCullingParameters p = CameraParameters();
    Culled culled(descs, p);
    int onScreen = 0, faded = 0, dropped = 0, rects = 0;
    for (size_t i = 0; i < descs.size(); ++i)
    {
        const SharedLightData& l = *culled.lights[i];
        const Vector3f c = l.GetWorldPosition();
        const float radius = l.m_Type == kLightSpot ? l.m_Range * l.m_SpotInvCosine : l.m_Range;
        float outside = 0.0f;
        for (const Plane& plane : p.planes)
            outside = std::max(outside, -plane.GetDistanceToPoint(c));
        const int record = culled.RecordOf(i);
        ASSERT_EQ(record >= 0, 2.0f * radius > outside) << "light " << i;
        if (record < 0)
        {
            ++dropped;
            continue;
        }
        const CulledLight& r = culled.out.lights[static_cast<size_t>(record)];
        EXPECT_EQ(r.lightIndex, static_cast<int>(i));
        if (radius <= outside)
        {
            ++faded;
            EXPECT_FALSE(r.onScreen) << "light " << i;
            EXPECT_NEAR(r.fade, 1.0f - (outside - radius) / radius, 1e-6f) << "light " << i;
            continue;
        }
        // The outline: the cube around a point light, the apex and far corners of a spot's cone.
        std::vector<Vector3f> outline;
        if (l.m_Type == kLightPoint)
        {
            for (int k = 0; k < 8; ++k)
                outline.push_back(c + Vector3f(k & 1 ? l.m_Range : -l.m_Range, k & 2 ? l.m_Range : -l.m_Range, k & 4 ? l.m_Range : -l.m_Range));
        }
        else
        {
            const Vector3f right = l.m_LightToWorld.GetAxisX(), up = l.m_LightToWorld.GetAxisY(), ahead = c + l.m_LightToWorld.GetAxisZ() * l.m_Range;
            const float half = l.m_Range / l.m_SpotCotangent;
            outline = {c, ahead - right * half - up * half, ahead + right * half - up * half, ahead + right * half + up * half, ahead - right * half + up * half};
        }
        bool inFront = true;
        float minX = 1.0f, minY = 1.0f, maxX = -1.0f, maxY = -1.0f;
        for (const Vector3f& q : outline)
        {
            inFront = inFront && q.z > p.nearClip * 1.01f;
            const Vector4f r0 = p.worldToClip.GetRow(0), r1 = p.worldToClip.GetRow(1), r3 = p.worldToClip.GetRow(3);
            const float w = r3.x * q.x + r3.y * q.y + r3.z * q.z + r3.w;
            const float x = (r0.x * q.x + r0.y * q.y + r0.z * q.z + r0.w) / w, y = (r1.x * q.x + r1.y * q.y + r1.z * q.z + r1.w) / w;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
        if (!inFront)
            continue;
        minX = std::max(minX, -1.0f);
        minY = std::max(minY, -1.0f);
        maxX = std::min(maxX, 1.0f);
        maxY = std::min(maxY, 1.0f);
        if (!(maxX > minX && maxY > minY))
            continue;
        ++rects;
        ASSERT_TRUE(r.onScreen) << "light " << i;
        ++onScreen;
        const LightRect& rect = r.screenRect[0];
        EXPECT_NEAR(rect.x, (minX + 1.0f) * 0.5f, 1e-5f) << "light " << i;
        EXPECT_NEAR(rect.y, (minY + 1.0f) * 0.5f, 1e-5f) << "light " << i;
        EXPECT_NEAR(rect.width, (maxX - minX) * 0.5f, 1e-5f) << "light " << i;
        EXPECT_NEAR(rect.height, (maxY - minY) * 0.5f, 1e-5f) << "light " << i;
    }
    // Every kind of answer is met.
    EXPECT_GT(onScreen, 20);
    EXPECT_GT(faded, 5);
    EXPECT_GT(dropped, 5);
    EXPECT_GT(rects, 20);
}

TEST(LightCulling, ManyLightsCulledOnTheWorkersGiveTheRecordsOfOneThread)
{
    std::vector<LightDesc> descs;
    for (int i = 0; i < 900; ++i)
    {
        // A grid around and behind the camera: on screen, faded, dropped and behind the near plane.
        const Vector3f position(float(i % 30 - 15) * 2.5f, float(i / 30 % 5 - 2) * 3.0f, float(i % 47 - 12) * 1.7f);
        LightDesc desc{i % 3 == 0 ? kLightSpot : kLightPoint, position, 1.0f + float(i % 7), 1.0f, i % 4 == 0 ? 1 : 0};
        desc.forward = Normalize(Vector3f(float(i % 5) - 2.0f, 0.5f, 1.0f));
        descs.push_back(desc);
    }
    descs.push_back({kLightDirectional, Vector3f(0, 0, 0), 5.0f, 2.0f, 1});
    LightCullingParameters p = CameraParameters();
    p.shadowsEnabled = true;
    p.cullLocalShadows = true;
    const bool ownSystem = !JobSystemExists();
    if (!ownSystem)
        GTEST_SKIP() << "another test keeps a job system";
    std::vector<SharedLightData*> lights = MakeLights(descs);
    LightCullingOutput inTurn, asJobs;
    CullLights(p, lights.data(), lights.size(), inTurn);
    {
        TestJobSystem system(3);
        EXPECT_EQ(GetJobQueueThreadCount(), 3);
        CullLights(p, lights.data(), lights.size(), asJobs);
    }

    ASSERT_EQ(asJobs.lights.size(), inTurn.lights.size());
    for (int g = 0; g < kLightGroupCount; ++g)
        EXPECT_EQ(asJobs.counts[g], inTurn.counts[g]) << "group " << g;
    // Every group is used, so the comparison covers each path of the records.
    for (int g = 0; g < kLightGroupCount; ++g)
        EXPECT_GT(inTurn.counts[g], 0u) << "group " << g;
    for (size_t i = 0; i < inTurn.lights.size(); ++i)
    {
        const CulledLight &a = asJobs.lights[i], &b = inTurn.lights[i];
        ASSERT_EQ(a.lightData, b.lightData) << "record " << i;
        EXPECT_EQ(a.lightData->refCount.load(), 1) << "record " << i;
        EXPECT_TRUE(a.lightData->IsPinned()) << "record " << i;
        EXPECT_EQ(a.shadowCullIndex, b.shadowCullIndex) << i;
        EXPECT_EQ(a.onScreen, b.onScreen) << i;
        EXPECT_EQ(a.offScreen, b.offScreen) << i;
        EXPECT_EQ(a.fade, b.fade) << i;
        EXPECT_EQ(a.lightIndex, b.lightIndex) << i;
        EXPECT_EQ(a.inShadowRange, b.inShadowRange) << i;
        EXPECT_EQ(a.crossesNearPlane, b.crossesNearPlane) << i;
        EXPECT_EQ(a.screenRect[0].x, b.screenRect[0].x) << i;
        EXPECT_EQ(a.screenRect[0].width, b.screenRect[0].width) << i;
        EXPECT_EQ(a.bounds.m_Center.x, b.bounds.m_Center.x) << i;
        EXPECT_EQ(a.bounds.m_Extent.z, b.bounds.m_Extent.z) << i;
    }
    // Within a group the lights keep their list order; faded records lie between 0 and 1.
    size_t at = inTurn.counts[kDirectionalGroup];
    for (int g = kOnScreenSpotGroup; g < kLightGroupCount; ++g)
    {
        for (size_t k = 1; k < inTurn.counts[g]; ++k)
            if (g <= kOnScreenPointGroup)
            {
                EXPECT_LT(inTurn.lights[at + k - 1].lightIndex, inTurn.lights[at + k].lightIndex) << "group " << g;
            }
        for (size_t k = 0; k < inTurn.counts[g]; ++k)
        {
            EXPECT_EQ(inTurn.lights[at + k].type, g % 2 == 1 ? kLightSpot : kLightPoint) << "group " << g;
            EXPECT_GE(inTurn.lights[at + k].fade, 0.0f);
            EXPECT_LE(inTurn.lights[at + k].fade, 1.0f);
        }
        at += inTurn.counts[g];
    }
    inTurn.Clear();
    asJobs.Clear();
    for (SharedLightData* d : lights)
    {
        EXPECT_EQ(d->refCount.load(), 1);
        EXPECT_FALSE(d->IsPinned());
        d->Release();
    }
}
} // namespace

// Tree wind: the blend intervals of a wind state, trees without any wind, the
// local state of a tree inside a spherical zone from its creation to its
// release, shared states advanced only when some tree used them, the values a
// wind sheet receives, and the pulsed force of the zones.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/TreeWind.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
class TreeWindTest : public ::testing::Test
{
protected:
    void SetUp() override { SpeedTreeWindManager::Initialize(); }
    void TearDown() override
    {
        for (WindZoneRecord* z : zones)
            RemoveWindZone(*z);
        for (GameObject* go : objects)
            DestroyGameObjectHierarchy(*go);
        SpeedTreeWindManager::Cleanup();
        DestroyWindZoneList();
    }
    SpeedTreeWindManager& Manager() { return *GetSpeedTreeWindManager(); }
    WindZoneRecord& NewZone(int mode, const Vector3f& position, float main, float radius = 10.0f)
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject* go = CreateGameObjectWithComponents("zone", components);
        objects.push_back(go);
        go->GetTransform()->SetPosition(position);
        records.push_back(std::make_unique<WindZoneRecord>());
        WindZoneRecord& z = *records.back();
        z.gameObject = go->GetInstanceID();
        z.mode = mode;
        z.windMain = main;
        z.radius = radius;
        z.windPulseMagnitude = 0.0f;
        AddWindZone(z);
        zones.push_back(&z);
        return z;
    }
    Transform& ZoneTransform(const WindZoneRecord& z) { return *PPtr<GameObject>::FromInstanceID(z.gameObject)->GetTransform(); }
    std::vector<GameObject*> objects;
    std::vector<std::unique_ptr<WindZoneRecord>> records;
    std::vector<WindZoneRecord*> zones;
};

int32_t WindName(const char* n) { return FastPropertyName::GetOrCreate(n); }
float SheetFloat(const ShaderPropertySheet& s, const char* n) { return s.GetFloatAt(s.FindPropertyIndex(WindName(n), ShaderPropertySheet::kFloat)); }
Vector4f SheetVector(const ShaderPropertySheet& s, const char* n)
{
    const int i = s.FindPropertyIndex(WindName(n), ShaderPropertySheet::kVector);
    EXPECT_GE(i, 0) << n;
    return i >= 0 ? s.GetVectorAt(i) : Vector4f(-99, -99, -99, -99);
}

struct Sheet
{
    ShaderPropertySheet* p = ORVAN_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    ~Sheet() { p->Release(); }
};
} // namespace

TEST(SpeedTreeWindState, BlendsTakeTheResponseTimeScaledByHowMuchChanges)
{
    struct Case
    {
        Vector3f direction;
        float strength;
        double directionEnd, strengthEnd;
        const char* why;
    };
    // From direction +x and strength 0 at time 10; R = 2.5, S = 5.
    const Case cases[] = {
        {Vector3f(-1, 0, 0), 0.0f, 10.0 + 2.5, 0.0, "opposite: the full direction response"},
        {Vector3f(0, 0, 1), 0.0f, 10.0 + 0.75 * 2.5, 0.0, "a right angle: e = 0.5, R e + R (1 - e) / 2"},
        {Vector3f(1, 0, 0), 1.0f, 0.0, 10.0 + 5.0, "same direction, strength 0 to 1: the full strength response"},
        {Vector3f(1, 0, 0), 0.5f, 0.0, 10.0 + 0.75 * 5.0, "strength 0 to 0.5: between half and the full time"},
    };
    for (const Case& c : cases)
    {
        SpeedTreeWind w;
        w.SetTime(10.0);
        w.SetDirectionAndStrength(c.direction, c.strength);
        EXPECT_NEAR(w.directionEnd, c.directionEnd, 1e-5) << c.why;
        EXPECT_NEAR(w.strengthEnd, c.strengthEnd, 1e-5) << c.why;
        EXPECT_EQ(w.IsChanging(), c.directionEnd > 0.0 || c.strengthEnd > 0.0) << c.why;
    }
    // Opposite directions turn through a half-way direction of zero: the blend never passes through zero length.
    SpeedTreeWind w;
    w.SetDirectionAndStrength(Vector3f(-1, 0, 0), 1.0f);
    for (double t = 0.0; t <= 6.0; t += 0.5)
    {
        w.Advance(t);
        EXPECT_NEAR(Magnitude(w.currentDirection), 1.0f, 1e-5f) << t;
    }
    EXPECT_FALSE(w.IsChanging());
    EXPECT_NEAR(w.currentDirection.x, -1.0f, 1e-6f);
    EXPECT_NEAR(w.currentStrength, 1.0f, 1e-6f);
    EXPECT_EQ(w.vectors[kWindVector].x, w.currentDirection.x);
}

TEST_F(TreeWindTest, WithoutZonesTreesGetNoWindAndTheirSheetIsClearedOnlyOnce)
{
    SpeedTreeWind tree;
    SpeedTreeLocalWindInstance* local = nullptr;
    TreeWindCache cache;
    cache.times[3] = 7.0f;
    Manager().Update(1.0f);
    EXPECT_EQ(Manager().UpdateTreeWind(cache, local, AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 1)), tree), nullptr);
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(cache.times[3], 0.0f);

    Sheet mesh;
    BuildWindPropertySheet(*mesh.p, kWindSheetMesh);
    EXPECT_EQ(mesh.p->GetFullHash(), Manager().GetResetHash(kWindSheetMesh));
    EXPECT_EQ(mesh.p->RangeEnd(ShaderPropertySheet::kVector) - mesh.p->RangeStart(ShaderPropertySheet::kVector), 15);
    // A sheet that held wind goes back to zeros once; a cleared one is left alone.
    SpeedTreeWind windy;
    windy.SetDirectionAndStrength(Vector3f(0, 0, 1), 1.0f);
    windy.Advance(10.0);
    FillWindPropertySheet(*mesh.p, kWindSheetMesh, &windy, cache);
    EXPECT_EQ(SheetFloat(*mesh.p, "_WindEnabled"), 1.0f);
    EXPECT_NE(mesh.p->GetFullHash(), Manager().GetResetHash(kWindSheetMesh));
    FillWindPropertySheet(*mesh.p, kWindSheetMesh, nullptr, cache);
    EXPECT_EQ(SheetFloat(*mesh.p, "_WindEnabled"), 0.0f);
    EXPECT_EQ(SheetVector(*mesh.p, "_ST_WindVector").w, 0.0f);
    EXPECT_EQ(mesh.p->GetFullHash(), Manager().GetResetHash(kWindSheetMesh));
}

TEST_F(TreeWindTest, ATreeInASphericalZoneGetsALocalStateUntilItSettlesOnTheDirectionalWind)
{
    SpeedTreeWind tree;
    tree.params.strengthResponse = 1.0f;
    tree.params.directionResponse = 1.0f;
    const AABB bounds(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    WindZoneRecord& sphere = NewZone(WindZoneRecord::kSpherical, Vector3f(-3, 1.5f, 0), 2.0f, 10.0f);
    Manager().Update(4.0f);
    SpeedTreeLocalWindInstance* local = nullptr;
    TreeWindCache cache;
    const SpeedTreeWind* w = Manager().UpdateTreeWind(cache, local, bounds, tree);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(w, &local->wind);
    EXPECT_EQ(Manager().GetLocalInstanceCount(), 1u);
    // Seeded from the tree's own parameters, advanced to the last update, then aimed along the zone's
    // push: from (-3, 1.5, 0) towards the upper half's middle (0, 1.5, 0), strength 2.
    EXPECT_EQ(local->wind.params.strengthResponse, 1.0f);
    EXPECT_EQ(local->wind.currentTime, 4.0);
    EXPECT_NEAR(local->wind.targetDirection.x, 1.0f, 1e-6f);
    EXPECT_NEAR(local->wind.targetStrength, 2.0f, 1e-6f);
    EXPECT_TRUE(local->usedThisFrame);
    EXPECT_EQ(cache.time, 4.0f);

    // Each frame it is used it advances; an unused frame only moves its time.
    Manager().Update(4.5f);
    EXPECT_FALSE(local->usedThisFrame);
    EXPECT_EQ(local->wind.currentTime, 4.5);
    EXPECT_GT(local->wind.currentStrength, 0.0f);
    const float before = local->wind.currentStrength;
    Manager().Update(4.6f);
    EXPECT_EQ(local->wind.currentStrength, before);

    // The zone goes: the state blends to no wind and is released at the first query after it settled.
    RemoveWindZone(sphere);
    float t = 5.0f;
    for (int frame = 0; frame < 40 && local; ++frame, t += 0.25f)
    {
        Manager().Update(t);
        w = Manager().UpdateTreeWind(cache, local, bounds, tree);
    }
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(Manager().GetLocalInstanceCount(), 0u);
}

TEST_F(TreeWindTest, SharedStatesFollowTheDirectionalZonesAndAdvanceOnlyAfterATreeUsedThem)
{
    SpeedTreeWind asset;
    uint8_t dirty = 0;
    Manager().AddSharedWind(&asset, &dirty);
    WindZoneRecord& zone = NewZone(WindZoneRecord::kDirectional, Vector3f(5, 5, 5), 0.5f);
    ZoneTransform(zone).SetRotation(Quaternionf(0, 0.70710678f, 0, 0.70710678f));   // forward turns to +x
    Manager().Update(1.0f);
    EXPECT_NEAR(Manager().GetDirectionalWind().x, 0.5f, 1e-5f);

    SpeedTreeLocalWindInstance* local = nullptr;
    TreeWindCache cache;
    const AABB bounds(Vector3f(100, 0, 100), Vector3f(1, 1, 1));   // directional zones reach everywhere
    EXPECT_EQ(Manager().UpdateTreeWind(cache, local, bounds, asset), &asset);
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(dirty, 1);
    Manager().Update(2.0f);
    EXPECT_EQ(dirty, 0);
    EXPECT_NEAR(asset.targetStrength, 0.5f, 1e-5f);
    EXPECT_EQ(asset.currentTime, 2.0);
    // The next query accumulates the increments of that advance once per update.
    const float increment = asset.timeIncrements[0];
    EXPECT_GT(increment, 0.0f);
    Manager().UpdateTreeWind(cache, local, bounds, asset);
    Manager().UpdateTreeWind(cache, local, bounds, asset);
    EXPECT_FLOAT_EQ(cache.times[0], increment);
    Manager().RemoveSharedWind(&asset);
}

TEST_F(TreeWindTest, SheetsTakeTheStatesVectorsWithTheInstancesTimesAndBillboardsNoGlobalTime)
{
    SpeedTreeWind w;
    w.SetDirectionAndStrength(Vector3f(0, 0, 1), 1.0f);
    w.Advance(3.0);
    TreeWindCache cache;
    for (int i = 0; i < 10; ++i)
        cache.times[i] = 100.0f + float(i);
    Sheet mesh, billboard;
    BuildWindPropertySheet(*mesh.p, kWindSheetMesh);
    BuildWindPropertySheet(*billboard.p, kWindSheetBillboard);
    FillWindPropertySheet(*mesh.p, kWindSheetMesh, &w, cache);
    FillWindPropertySheet(*billboard.p, kWindSheetBillboard, &w, cache);

    struct Slot
    {
        const char* name;
        int component;
    };
    const Slot times[10] = {{"_ST_WindGlobal", 0},      {"_ST_WindBranch", 0},      {"_ST_WindBranch", 2},      {"_ST_WindLeaf1Ripple", 0},
                            {"_ST_WindLeaf1Tumble", 0}, {"_ST_WindLeaf1Twitch", 2}, {"_ST_WindLeaf2Ripple", 0}, {"_ST_WindLeaf2Tumble", 0},
                            {"_ST_WindLeaf2Twitch", 2}, {"_ST_WindFrondRipple", 0}};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SheetVector(*mesh.p, times[i].name)[times[i].component], 100.0f + float(i)) << i;
    // The other components are the state's own.
    EXPECT_EQ(SheetVector(*mesh.p, "_ST_WindBranch").y, w.vectors[kWindBranch].y);
    EXPECT_EQ(SheetVector(*mesh.p, "_ST_WindVector").w, w.vectors[kWindVector].w);
    EXPECT_EQ(SheetVector(*mesh.p, "_ST_WindFrondRipple").y, w.vectors[kWindFrondRipple].y);

    EXPECT_EQ(SheetFloat(*billboard.p, "_WindEnabled"), 1.0f);
    EXPECT_EQ(SheetVector(*billboard.p, "_ST_WindGlobal").x, 0.0f);
    EXPECT_EQ(SheetVector(*billboard.p, "_ST_WindGlobal").z, w.vectors[kWindGlobal].z);
    EXPECT_EQ(SheetVector(*billboard.p, "_ST_WindBranchAdherences").y, w.vectors[kWindBranchAdherences].y);
    EXPECT_EQ(billboard.p->RangeEnd(ShaderPropertySheet::kVector) - billboard.p->RangeStart(ShaderPropertySheet::kVector), 3);
}

TEST_F(TreeWindTest, ZoneForcesPulseAndSphericalZonesFadeToTheirRadius)
{
    WindZoneRecord& directional = NewZone(WindZoneRecord::kDirectional, Vector3f(0, 0, 0), 2.0f);
    directional.windTurbulence = 0.5f;
    const AABB origin(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    // No pulse: forward (0, 0, 1) × 2 and the turbulence.
    Vector4f f = ComputeWindForce(origin, 0.0f);
    EXPECT_NEAR(f.z, 2.0f, 1e-5f);
    EXPECT_NEAR(f.w, 0.5f, 1e-5f);
    // A pulse of 1 at time 0 at x = z = 0: a = 0, p = 3 × 0.333 + 1.
    directional.windPulseMagnitude = 1.0f;
    f = ComputeWindForce(origin, 0.0f);
    EXPECT_NEAR(f.z, 2.0f * 1.999f, 1e-4f);
    RemoveWindZone(directional);

    // A spherical zone at (0, 0, -6), radius 10: the box's nearest face is 5.5 away, f = 1 - 30.25 / 100;
    // it blows towards (0, 0.25, 0).
    NewZone(WindZoneRecord::kSpherical, Vector3f(0, 0, -6), 1.0f, 10.0f);
    f = ComputeWindForce(origin, 0.0f);
    const Vector3f dir = Normalize(Vector3f(0, 0.25f, 6));
    const float falloff = 1.0f - 30.25f / 100.0f;
    EXPECT_NEAR(f.y, dir.y * falloff, 1e-5f);
    EXPECT_NEAR(f.z, dir.z * falloff, 1e-5f);
    EXPECT_NEAR(SumWindZones(origin, WindZoneRecord::kSpherical).z, dir.z, 1e-5f);   // the sum leaves the falloff out
    // Beyond the radius: nothing.
    EXPECT_EQ(ComputeWindForce(AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)), 0.0f).z, 0.0f);
    EXPECT_EQ(SumWindZones(AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)), WindZoneRecord::kSpherical).z, 0.0f);
}

// The scene lighting managers and lookups: render settings, lightmap settings with
// their additive-load merges, the GI scene mapping, the light-probe walk, proxy
// volumes and the light animation binding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightAnimationBinding.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/ProbeProxyVolumes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderSettingsBindings.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "ScriptApi/Color.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Graphics/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Graphics/Lighting/LightProbes.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Deleter for objects made with CreateObjectFromCode, which are given back through DestroyObject
// rather than delete. It takes the base Object pointer, so one deleter serves settings, renderers
// and lights alike.
struct DestroyLighting
{
    void operator()(Object* o) const { DestroyObject(o); }
};
// Sole ownership for a test. Locals are destroyed in reverse order of declaration, and a manager
// slot set from get() holds a plain pointer that does not keep the object alive.
template <class T>
using Owned = std::unique_ptr<T, DestroyLighting>;

// Reads a shader global back by name from the values the device holds, so a test sees what was
// really applied and not what the settings object stores. The name must be a registered builtin
// vector, because the index is used without a check; the fixture's SetUp fills the name table
// first.
Vector4f BuiltinVector(GfxDevice& device, const char* name)
{
    int i = -1;
    FindBuiltinVector(name, i);
    return device.GetBuiltinValues().vectors[i];
}

// ---------------------------------------------------------------- render settings

class RenderSettingsTest : public ::testing::Test
{
protected:
    // The name table must exist before any test looks up a global, and the manager slot must be
    // filled before the script calls, which find the settings through it.
    void SetUp() override
    {
        InitBuiltinShaderParamNames();
        settings.reset(CreateObjectFromCode<RenderSettings>());
        SetManager(kRenderSettings, settings.get());
    }
    // Runs before the fixture's members are destroyed, so the slot is already empty when the
    // settings object goes.
    void TearDown() override { SetManager(kRenderSettings, nullptr); }
    // Asks the global pass context, where ApplyFog leaves its result. A keyword nobody has used
    // yet is created by the lookup and reads as off.
    bool FogKeyword(const char* name) { return GetGlobalPassContext()->keywords.IsEnabled(ShaderKeywords::GetOrCreate(name)); }
    // Declared before the settings, so it is built first and destroyed last; the settings never
    // outlive the device they write to.
    ShaderTestDevice device;
    Owned<RenderSettings> settings;
};

// Follows one settings object through fog off, a degenerate linear range, its repair and an
// exponential mode. The setter only stores; the globals and keywords change when ApplyFog runs, so
// each step applies before it reads.
TEST_F(RenderSettingsTest, FogOffAndLinearFogReachTheShaderGlobals)
{
    settings->SetFog(false, kFogLinear, 0, 300, 0.5f);
    settings->ApplyFog();
    // With fog off the range is pushed out to 10000 and 20000, and the density is 0 although 0.5
    // is stored, so a shader that still reads these values shows no fog.
    EXPECT_EQ(BuiltinVector(device, "orvan_FogStart").x, 10000.0f);
    EXPECT_EQ(BuiltinVector(device, "orvan_FogEnd").w, 20000.0f);
    EXPECT_EQ(BuiltinVector(device, "orvan_FogDensity").x, 0.0f);
    EXPECT_EQ(BuiltinVector(device, "orvan_FogParams").x, 0.0f);
    EXPECT_FALSE(FogKeyword("FOG_LINEAR") || FogKeyword("FOG_EXP") || FogKeyword("FOG_EXP2"));
    // A distance of 50 lies inside the stored range of 0 to 300, so the zero comes from the
    // disabled flag and not from the distance.
    EXPECT_EQ(settings->GetFogAmount(50.0f), 0.0f);

    // Start equal to end, as data that skipped the check: no slope.
    settings->SetFog(true, kFogLinear, 100, 100, 0.5f);
    settings->ApplyFog();
    // The slope is -1 / (end - start). Equal distances would divide by zero, so it is written as 0
    // while the linear keyword still goes on.
    EXPECT_EQ(BuiltinVector(device, "orvan_FogParams").z, 0.0f);
    EXPECT_TRUE(FogKeyword("FOG_LINEAR"));
    // The consistency check repairs the end to 100.01.
    settings->CheckConsistency();
    EXPECT_FLOAT_EQ(settings->GetLinearFogEnd(), 100.01f);
    settings->ApplyFog();
    const Vector4f p = BuiltinVector(device, "orvan_FogParams");
    // Here z = -1 / (end - start) and w = end / (end - start). For 100 to 100.01 that is about -1
    // / 0.01 = -100 and 100.01 / 0.01 = 10001; the tolerances cover the float rounding of so small
    // a difference.
    EXPECT_NEAR(p.z, -100.0f, 0.1f);
    EXPECT_NEAR(p.w, 10001.0f, 5.0f);   // 100.01 as a float leaves 0.0100021 between start and end
    // The factor is 1 / sqrt(ln 2), the usual scale for squared exponential fog. It is filled from
    // the density of 0.5 even though the mode is linear.
    EXPECT_NEAR(p.x, 0.5f * 1.2011224f, 1e-6f);

    settings->SetFog(true, kFogExponential, 0, 1, 0.1f);
    // Applying a new mode must also switch off the keyword of the previous one, or two fog
    // variants would be enabled together.
    settings->ApplyFog();
    EXPECT_TRUE(FogKeyword("FOG_EXP"));
    EXPECT_FALSE(FogKeyword("FOG_LINEAR"));
}

// Checks the probe that each ambient mode produces. Get takes the colour channel first and the
// coefficient second; coefficient 0 is the constant term and 1 to 8 carry direction.
TEST_F(RenderSettingsTest, AmbientModesBuildTheRenderingProbe)
{
    const ColorRGBAf sky(0.5f, 0.25f, 1.0f, 1), equator(0.1f, 0.2f, 0.3f, 1), ground(0.0f, 0.5f, 0.2f, 1);
    // Skybox without a material: as flat, only the constant term, the linear sky colour.
    for (int mode : {kAmbientSkybox, kAmbientFlat})
    {
        settings->SetAmbient(mode, sky, equator, ground);
        settings->UpdateAmbientProbe();
        const SphericalHarmonicsL2& sh = settings->GetRenderingAmbientProbe();
        // The constant term holds the linear colour, so the red of 0.5 is converted. Blue is 1,
        // which the conversion leaves at 1.
        EXPECT_NEAR(sh.Get(0, 0), RenderSettingsGammaToLinear(0.5f), 1e-6f) << mode;
        EXPECT_NEAR(sh.Get(2, 0), 1.0f, 1e-6f) << mode;
        // Green is 0.25 and not zero, so zeros in coefficients 1 to 8 show that this light has no
        // direction.
        for (int c = 1; c < 9; ++c)
            EXPECT_NEAR(sh.Get(1, c), 0.0f, 1e-6f) << mode;
    }
    // Three equal colours: constant only.
    settings->SetAmbient(kAmbientTrilight, equator, equator, equator);
    settings->UpdateAmbientProbe();
    // Equal sky, equator and ground leave no difference between up and down, so the first
    // directional coefficient vanishes.
    EXPECT_NEAR(settings->GetRenderingAmbientProbe().Get(0, 1), 0.0f, 1e-6f);
    // A custom probe is copied.
    SphericalHarmonicsL2 custom;
    // Starts from known zeros, so the single coefficient set next is the only content of the
    // probe.
    custom.Clear();
    custom.sh[5] = 3.0f;
    settings->SetAmbientProbe(custom);
    settings->SetAmbient(kAmbientCustom, sky, equator, ground);
    settings->UpdateAmbientProbe();
    EXPECT_EQ(settings->GetRenderingAmbientProbe().sh[5], 3.0f);
    // The colours reach the device for each camera.
    settings->SetAmbient(kAmbientTrilight, sky, equator, ground);
    // These globals take the colours as stored: 0.2 and 0.25 arrive without the gamma conversion
    // that the probe's constant term goes through.
    settings->ApplyAmbientToShaders(device);
    EXPECT_EQ(BuiltinVector(device, "orvan_AmbientEquator").y, 0.2f);
    EXPECT_EQ(BuiltinVector(device, "glstate_lightmodel_ambient").x, 0.25f);
}

// Bounces are held to 1 through 5 and halo strength to 0 through 1. The cases cover below, above
// and inside: 0 becomes 1, 9 becomes 5, and 3 stays.
TEST_F(RenderSettingsTest, ConsistencyClampsTheRanges)
{
    struct Case
    {
        int bounces, expectedBounces;
        float halo, expectedHalo;
    };
    for (const Case& c : {Case{0, 1, 1.5f, 1.0f}, Case{9, 5, -1.0f, 0.0f}, Case{3, 3, 0.25f, 0.25f}})
    {
        settings->SetReflectionBounces(c.bounces);
        settings->SetHaloStrength(c.halo);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetReflectionBounces(), c.expectedBounces) << c.bounces;
        EXPECT_EQ(settings->GetHaloStrength(), c.expectedHalo) << c.halo;
    }
}

// One byte stream is read twice, with only the version number in its type tree changed. The layout
// is the same for both, so a difference in the result comes from the version conversion alone.
TEST_F(RenderSettingsTest, OlderStoredVersionsAreConverted)
{
    settings->SetAmbient(kAmbientTrilight, ColorRGBAf(0.25f, 0.5f, 0.125f, 1), ColorRGBAf(0.1f, 0.1f, 0.1f, 0.5f), ColorRGBAf(0, 0.2f, 0, 1));
    // An intensity other than 1 is needed here; with 1 the converted and the unconverted colours
    // would be equal.
    settings->SetAmbientIntensity(2.0f);
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*settings, bytes);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    // Pins the current version. The table below relies on 7 being the first version that is read
    // without conversion.
    EXPECT_EQ(tree.GetNode(0).version, 7);
    struct Case
    {
        int version;
        float skyRed, equatorAlpha;
    };
    // Version 6: the colours (alpha too) times the intensity; version 7 as stored.
    for (const Case& c : {Case{6, 0.5f, 1.0f}, Case{7, 0.25f, 0.5f}})
    {
        // Each case edits its own copy, so the generated tree keeps its version.
        TypeTree old = tree;
        old.GetNode(0).version = c.version;
        Owned<RenderSettings> read(CreateObjectFromCode<RenderSettings>());
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*read, bytes, old));
        EXPECT_FLOAT_EQ(read->GetAmbientSkyColor().r, c.skyRed) << c.version;
        EXPECT_FLOAT_EQ(read->GetAmbientEquatorColor().a, c.equatorAlpha) << c.version;
        EXPECT_EQ(read->GetAmbientMode(), kAmbientTrilight);
    }
}

template <class F>
F RenderSettingsCall(const char* name)
{
    // The full name is the class prefix plus the call name. F must match the signature of the
    // registered function exactly, since the cast below checks nothing, and the name must resolve
    // because callers invoke the result directly.
    std::string full = "OrvanEngine.RenderSettings::";
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall(full.append(name));
    EXPECT_NE(entry, nullptr) << name;
    return entry ? reinterpret_cast<F>(entry->function) : nullptr;
}

// Drives the settings through the functions scripts call, which find their target in the manager
// slot. The setters also apply their change, so the test reads globals, keywords and the probe
// without calling ApplyFog or UpdateAmbientProbe itself.
TEST_F(RenderSettingsTest, ScriptCallsReachTheActiveSettings)
{
    RegisterRenderSettingsBindings();
    // Start, end and density all differ, so a getter that returned the wrong field would be
    // noticed.
    settings->SetFog(false, kFogLinear, 2, 40, 0.25f);
    RenderSettingsCall<void (*)(bool)>("set_fog")(true);
    EXPECT_TRUE(settings->GetFogEnabled());
    EXPECT_TRUE(FogKeyword("FOG_LINEAR"));   // applied at once
    EXPECT_EQ(RenderSettingsCall<int32_t (*)()>("get_fogMode")(), kFogLinear);
    EXPECT_EQ(RenderSettingsCall<float (*)()>("get_fogStartDistance")(), 2.0f);
    EXPECT_EQ(RenderSettingsCall<float (*)()>("get_fogEndDistance")(), 40.0f);
    EXPECT_EQ(RenderSettingsCall<float (*)()>("get_fogDensity")(), 0.25f);
    const OrvanEngine::Color red(1, 0, 0, 1);
    RenderSettingsCall<void (*)(const OrvanEngine::Color*)>("INTERNAL_set_fogColor")(&red);
    EXPECT_EQ(BuiltinVector(device, "orvan_FogColor").x, 1.0f);
    OrvanEngine::Color out(0, 0, 0, 0);
    RenderSettingsCall<void (*)(OrvanEngine::Color*)>("INTERNAL_get_fogColor")(&out);
    EXPECT_EQ(out.r, 1.0f);
    settings->SetAmbient(kAmbientFlat, ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    RenderSettingsCall<void (*)(const OrvanEngine::Color*)>("INTERNAL_set_ambientLight")(&red);
    // A red of 1 is the same in gamma and linear space, so the constant term can be compared
    // exactly.
    EXPECT_EQ(settings->GetRenderingAmbientProbe().Get(0, 0), 1.0f);   // the probe follows
    RenderSettingsCall<void (*)(OrvanEngine::Color*)>("INTERNAL_get_ambientLight")(&out);
    EXPECT_EQ(out.r, 1.0f);
    RenderSettingsCall<void (*)(float)>("set_ambientIntensity")(3.0f);
    EXPECT_EQ(settings->GetAmbientIntensity(), 3.0f);
    // Without render settings the calls do nothing and read zeros.
    SetManager(kRenderSettings, nullptr);
    // The object still holds a density of 0.25, so the 0 read next shows that the calls go through
    // the manager slot on each use and accept an empty one.
    RenderSettingsCall<void (*)(bool)>("set_fog")(false);
    EXPECT_EQ(RenderSettingsCall<float (*)()>("get_fogDensity")(), 0.0f);
}

// ---------------------------------------------------------------- lightmap settings

// One probe position and one tetrahedron are all the settings count.
LightProbes MakeProbeSetForSettings()
{
    LightProbes p;
    p.positions = {Vector3f(0, 0, 0)};
    p.tetrahedra.resize(1);
    return p;
}

// Default entries are enough, because the merge tests look only at counts and indices.
std::vector<LightmapData> Lightmaps(int n) { return std::vector<LightmapData>(static_cast<size_t>(n)); }

// Builds a mapping in which system, renderer and atlas number a all refer to each other by a.
// After a merge, an expected index is then simply the local number plus the count of entries that
// came before.
EnlightenSceneMapping MappingWithAtlases(int atlases)
{
    EnlightenSceneMapping m;
    for (int a = 0; a < atlases; ++a)
    {
        EnlightenSystemInformation s;
        s.atlasIndex = a;
        s.rendererIndex = static_cast<uint32_t>(a);
        s.rendererSize = 1;
        m.m_Systems.push_back(s);
        m.m_Renderers.push_back(EnlightenRendererInformation());
        m.m_Renderers.back().systemId = a;
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a;
        m.m_SystemAtlases.push_back(atlas);
    }
    return m;
}

// Gives each test settings with chosen counts and renderers with chosen indices. The tests own
// these objects themselves; TearDown only empties the manager slot, so the next test starts
// without active settings.
class LightmapSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override { SetManager(kLightmapSettings, nullptr); }
    Owned<LightmapSettings> Make(int lightmaps, int atlases)
    {
        Owned<LightmapSettings> s(CreateObjectFromCode<LightmapSettings>());
        s->SetLightmaps(Lightmaps(lightmaps));
        s->GetSceneMapping() = MappingWithAtlases(atlases);
        // The lookup is derived from the renderer list, so it is built after the mapping has been
        // assigned.
        s->GetSceneMapping().BuildRendererLookup();
        return s;
    }
    // Slot 0 holds the baked index and slot 1 the realtime one. The value 65535 stands for no
    // lightmap and must pass through every shift unchanged.
    Owned<MeshRenderer> RendererWith(int baked, int realtime)
    {
        Owned<MeshRenderer> r(CreateObjectFromCode<MeshRenderer>());
        r->SetLightmapIndex(baked, 0);
        r->SetLightmapIndex(realtime, 1);
        return r;
    }
};

// Scene 1 holds lightmaps 0 to 4, scene 2 is appended as 5 to 7 and scene 3 as 8 and 9. Removing
// the middle scene must close the gap and renumber the renderers of the scene behind it.
TEST_F(LightmapSettingsTest, AdditiveLoadsShiftIndicesAndUnloadsShiftThemBack)
{
    Owned<LightmapSettings> A = Make(5, 4);
    SetManager(kLightmapSettings, A.get());
    // The list holds the objects of the loaded scene. A's settings are already in the manager
    // slot, so later additive loads merge into them.
    LightmapSettings::OnSceneLoaded(1, {A.get()}, kLoadSceneSingle);
    EXPECT_EQ(A->GetSharedData().m_LightmapsMode, 1);
    EXPECT_EQ(A->GetRuntimeCPUUsage(), 25);

    Owned<LightmapSettings> B = Make(3, 2);
    Owned<MeshRenderer> b0 = RendererWith(0, 1), bNone = RendererWith(65535, 65535);
    LightmapSettings::OnSceneLoaded(2, {B.get(), b0.get(), bNone.get()}, kLoadSceneAdditive);
    // Both indices come out as 5 by different sums: baked 0 + 5 existing lightmaps, realtime 1 + 4
    // existing atlases.
    EXPECT_EQ(b0->GetLightmapIndex(), 5);
    EXPECT_EQ(b0->GetRealtimeLightmapIndex(), 5);
    // The no-lightmap value is not an index; adding 5 to it would turn it into a wrong one.
    EXPECT_EQ(bNone->GetLightmapIndex(), 65535);
    ASSERT_EQ(A->GetLightmaps().size(), 8u);
    ASSERT_EQ(A->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(A->GetLightmapSceneRanges()[1].first, 5);
    EXPECT_EQ(A->GetLightmapSceneRanges()[1].count, 3);
    EXPECT_EQ(A->GetSharedData().m_LightmapCount, 8);

    Owned<LightmapSettings> C = Make(2, 0);
    Owned<MeshRenderer> c8 = RendererWith(0, 65535), c9 = RendererWith(1, 65535);
    LightmapSettings::OnSceneLoaded(3, {C.get(), c8.get(), c9.get()}, kLoadSceneAdditive);
    EXPECT_EQ(c8->GetLightmapIndex(), 8);
    EXPECT_EQ(c9->GetLightmapIndex(), 9);

    // Unloading B: C's lightmaps move to 5 and 6.
    LightmapSettings::OnSceneUnloaded(2);
    EXPECT_EQ(c8->GetLightmapIndex(), 5);
    EXPECT_EQ(c9->GetLightmapIndex(), 6);
    ASSERT_EQ(A->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(A->GetLightmapSceneRanges()[1].scene, 3);
    EXPECT_EQ(A->GetLightmapSceneRanges()[1].first, 5);
    EXPECT_EQ(A->GetLightmaps().size(), 7u);
    // C brought no atlases and B's two are gone, which leaves the four of A.
    EXPECT_EQ(A->GetSceneMapping().m_SystemAtlases.size(), 4u);
}

// Covers the two messages of a merge: the lightmap limit, which refuses the append, and differing
// modes, which only warn.
TEST_F(LightmapSettingsTest, TheLimitAndTheModeMismatchAreReported)
{
    LogCapture log;
    Owned<LightmapSettings> A = Make(65530, 0);
    // 65530 + 10 = 65540 passes the limit, and the append is refused as a whole: the size stays at
    // 65530 rather than being filled up to 65533.
    EXPECT_FALSE(A->AppendLightmaps(5, Lightmaps(10)));
    EXPECT_TRUE(log.ExpectMessages({"Can't append 10 lightmaps, since that would exceed the 65533 lightmaps limit. "}));
    EXPECT_EQ(A->GetLightmaps().size(), 65530u);
    // 65530 + 3 is exactly 65533, so the limit itself is still allowed.
    EXPECT_TRUE(A->AppendLightmaps(5, Lightmaps(3)));
    EXPECT_EQ(A->GetLightmaps().size(), 65533u);

    // Drops the limit message, so the next expectation sees only what the load reports.
    log.Clear();
    Owned<LightmapSettings> active = Make(1, 0), loaded = Make(1, 0);
    loaded->SetLightmapsMode(2);
    SetManager(kLightmapSettings, active.get());
    LightmapSettings::OnSceneLoaded(4, {loaded.get()}, kLoadSceneAdditive);
    EXPECT_TRUE(log.ExpectMessages({"The loaded level has a different lightmaps mode than the current one. Current: 1. Loaded: 2. Will use: 1."}));
    // The active settings win; the loaded mode of 2 is reported and then ignored.
    EXPECT_EQ(active->GetLightmapsMode(), 1);
}

TEST_F(LightmapSettingsTest, AnAdditiveLoadWithOnlyLightProbesReplacesTheProbeSet)
{
    LogCapture log;
    // The settings point at this very object, as the address comparison below shows, so it is
    // declared first and outlives both of them.
    LightProbes probes = MakeProbeSetForSettings();
    Owned<LightmapSettings> active = Make(2, 0), loaded = Make(0, 0);
    loaded->SetLightmapsMode(2);   // different, but nothing to merge: no warning
    loaded->SetLightProbes(&probes);
    SetManager(kLightmapSettings, active.get());
    LightmapSettings::OnSceneLoaded(6, {loaded.get()}, kLoadSceneAdditive);
    EXPECT_EQ(active->GetLightProbes(), &probes);
    EXPECT_TRUE(active->HasLightProbes());
    // Replacing the probes must leave the two existing lightmaps alone.
    EXPECT_EQ(active->GetLightmaps().size(), 2u);
    EXPECT_EQ(log.Count(), 0u);
}

// The conversion happens on the way into the stream. The object that is written keeps its own mode
// of 1, so saving does not change live settings; only the copy read back has 0.
TEST_F(LightmapSettingsTest, BakedEnvironmentWithoutBakedLightmapsIsWrittenAsRealtime)
{
    Owned<LightmapSettings> s = Make(0, 0);
    s->EditGISettings().m_EnvironmentLightingMode = 1;
    s->EditGISettings().m_EnableBakedLightmaps = false;
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*s, bytes);
    EXPECT_EQ(s->GetGISettings().m_EnvironmentLightingMode, 1u);
    Owned<LightmapSettings> read(CreateObjectFromCode<LightmapSettings>());
    ASSERT_TRUE(ReadObjectFromVector(*read, bytes));
    EXPECT_EQ(read->GetGISettings().m_EnvironmentLightingMode, 0u);
    EXPECT_FALSE(read->GetGISettings().m_EnableBakedLightmaps);
}

// A holder of the shared data, such as a frame in progress, must not see a later change. The
// append therefore makes new data while the old is held: the snapshot still counts 2 and the
// current data 2 + 3 = 5.
TEST_F(LightmapSettingsTest, AHeldSnapshotKeepsItsTextureIDs)
{
    Owned<LightmapSettings> A = Make(2, 0);
    SharedLightmapSettingsData& frame = A->AcquireSharedData();
    A->AppendLightmaps(1, Lightmaps(3));
    EXPECT_EQ(frame.m_LightmapCount, 2);
    EXPECT_EQ(A->GetSharedData().m_LightmapCount, 5);
    EXPECT_NE(&frame, &A->GetSharedData());
    // Gives back the reference taken by AcquireSharedData. The snapshot is not used after this
    // point.
    frame.Release();
    const Vector4f decode = A->GetLightmapDecodeValues();
    EXPECT_FLOAT_EQ(decode.x, 1.0f);
    EXPECT_FLOAT_EQ(decode.y, 0.01f);
}

// ---------------------------------------------------------------- GI scene mapping

TEST(EnlightenSceneMappingTest, AppendRenumbersAndRemoveShiftsAtlases)
{
    EnlightenSceneMapping base = MappingWithAtlases(2);
    // Records the two systems already present as scene 1, so the ranges of the appended scenes
    // start behind them.
    base.ResetSceneRanges(1);
    base.AppendScene(2, MappingWithAtlases(2));   // atlases 2 and 3
    base.AppendScene(3, MappingWithAtlases(2));   // atlases 4 and 5
    ASSERT_EQ(base.m_SystemAtlases.size(), 6u);
    // System 4 is the first of scene 3. Its local atlas 0 and renderer 0 each move up by the four
    // entries ahead of it.
    EXPECT_EQ(base.m_Systems[4].atlasIndex, 4);
    EXPECT_EQ(base.m_Systems[4].rendererIndex, 4u);
    EXPECT_EQ(base.m_SystemAtlases[5].firstSystemId, 5);

    // A chunked terrain in each scene: the middle one goes, the last one moves down by two systems.
    base.m_TerrainChunks = {EnlightenTerrainChunksInformation{1, 1, 1}, EnlightenTerrainChunksInformation{2, 1, 2},
                            EnlightenTerrainChunksInformation{5, 1, 1}};
    // Removal returns the shift that renderers still have to follow: atlas indices from 4 upwards
    // drop by 2. Indices below 4 belong either to scene 1 or to the removed scene.
    const IndexShift shift = base.RemoveScene(base.FindSceneRange(2));
    ASSERT_EQ(base.m_TerrainChunks.size(), 2u);
    EXPECT_EQ(base.m_TerrainChunks[0].firstSystemId, 1);
    // The last terrain started at system 5 and two systems in front of it were removed, so it
    // starts at 3.
    EXPECT_EQ(base.m_TerrainChunks[1].firstSystemId, 3);
    EXPECT_EQ(shift.first, 4u);
    EXPECT_EQ(shift.amount, -2);
    EXPECT_EQ(base.m_Systems[2].atlasIndex, 2);   // behind the removed block
    EXPECT_EQ(base.m_Systems.size(), 4u);
    const IndexShift last = base.RemoveScene(base.FindSceneRange(3));
    // Nothing lies behind the last scene. The amount is 0 and the first index is the largest
    // 32-bit value, so applying this shift changes no index.
    EXPECT_EQ(last.amount, 0);
    EXPECT_EQ(last.first, 0xFFFFFFFFu);

    Hash128 missing;
    missing.hashData.u64[0] = 77;
    EXPECT_EQ(base.FindSystemIndex(missing), -1);
    // The not-found result of FindSystemIndex can be passed straight on and counts as a system
    // without renderers.
    EXPECT_EQ(base.GetRendererCountOfSystem(-1), 0u);
}

// Checks the lookup by renderer instance ID and the place of a terrain chunk, which is found
// through the system hash and the terrain's grid.
TEST(EnlightenSceneMappingTest, LookupsByRendererAndTerrainChunks)
{
    EnlightenSceneMapping m = MappingWithAtlases(8);
    // Renderer 42 listed at entries 1 and 3: the first wins.
    m.m_Renderers[1].renderer.SetInstanceID(42);
    m.m_Renderers[3].renderer.SetInstanceID(42);
    m.m_Renderers[3].systemId = 3;
    m.m_Renderers[0].renderer.SetInstanceID(7);
    for (int i = 0; i < 8; ++i)
        m.m_Systems[static_cast<size_t>(i)].inputSystemHash.value.hashData.u64[0] = 100 + static_cast<uint64_t>(i);
    m.m_TerrainChunks.push_back(EnlightenTerrainChunksInformation{0, 4, 2});
    // Comes after the instance IDs are set, because the lookup is built from them; changing an ID
    // later would need another build.
    m.BuildRendererLookup();
    EXPECT_EQ(m.GetRendererInformation(42), &m.m_Renderers[1]);
    EXPECT_EQ(m.GetRendererInformation(43), nullptr);
    Hash128 chunk5;
    chunk5.hashData.u64[0] = 105;
    float st[4];
    // Renderer 7 belongs to system 0, where the 4 by 2 grid starts. Hash 105 is system 5, so the
    // chunk is column 5 % 4 = 1 and row 5 / 4 = 1: scale 1/4 and 1/2, offset 1/4 and 1/2.
    ASSERT_TRUE(m.GetTerrainChunkScaleOffset(7, chunk5, st));
    EXPECT_FLOAT_EQ(st[0], 0.25f);
    EXPECT_FLOAT_EQ(st[1], 0.5f);
    EXPECT_FLOAT_EQ(st[2], 0.25f);
    EXPECT_FLOAT_EQ(st[3], 0.5f);
    EXPECT_EQ(m.FindSystemIndex(chunk5), 5);

    // Stored counts whose product passes 32 bits still find the chunk inside the system list.
    m.m_TerrainChunks.assign(1, EnlightenTerrainChunksInformation{0, 65536, 65536});
    // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and make the grid look empty. System
    // 5 is column 5 of row 0, so the offsets are 5/65536 and 0.
    ASSERT_TRUE(m.GetTerrainChunkScaleOffset(7, chunk5, st));
    EXPECT_FLOAT_EQ(st[0], 1.0f / 65536.0f);
    EXPECT_FLOAT_EQ(st[2], 5.0f / 65536.0f);
    EXPECT_FLOAT_EQ(st[3], 0.0f);
}

// ---------------------------------------------------------------- light-probe walk

// Probes at the origin and the three unit points: one inner cell (weights = x, y, z of the point),
// an outer cell below its z = 0 face extruded straight down, and spare cells.
LightProbes MakeProbeSet()
{
    LightProbes p;
    p.positions = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    // The first three rays point straight down, so the outer cell keeps the shape of its triangle
    // at any depth.
    p.hullRays = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    ProbeTetrahedron inner;
    // The order ties weights to probes: x goes to probe 1, y to probe 2, z to probe 3, and the
    // rest, 1 - x - y - z, to the origin probe.
    inner.indices[0] = 1, inner.indices[1] = 2, inner.indices[2] = 3, inner.indices[3] = 0;
    // A neighbour lies across the face opposite the vertex in the same slot. Slot 2 carries the
    // weight z, so a point with negative z steps into cell 1.
    inner.neighbours[2] = 1;
    inner.matrix[0] = inner.matrix[4] = inner.matrix[8] = 1.0f;
    ProbeTetrahedron outer;
    outer.indices[0] = 0, outer.indices[1] = 1, outer.indices[2] = 2, outer.indices[3] = -2;   // quadratic
    outer.matrix[8] = 1.0f;    // c = z
    // With a = 0 and b = 1 the equation reduces to t + z = 0, so t is simply the depth below the
    // face.
    outer.matrix[10] = 1.0f;   // b = 1
    p.tetrahedra = {inner, outer};
    return p;
}

TEST(LightProbeLookup, WalksFromTheHintToTheCellAroundThePoint)
{
    LightProbes probes = MakeProbeSet();
    float w[4], t = -1.0f;
    // There are two cells, 0 and 1, so both hints are out of range, one below and one just past
    // the end. The walk has to replace them with a valid start.
    for (int start : {-5, 2})
    {
        int index = start;
        FindTetrahedron(probes, Vector3f(0.2f, 0.3f, 0.1f), index, w, t);
        EXPECT_EQ(index, 0) << start;
        EXPECT_FLOAT_EQ(w[0] + w[1] + w[2] + w[3], 1.0f);
        // The point's weights are 0.2, 0.3, 0.1 and the remaining 0.4; slot 1 is the y coordinate.
        EXPECT_FLOAT_EQ(w[1], 0.3f);
        EXPECT_EQ(t, -1.0f);   // inner cells leave t alone
    }
    int index = 0;
    // The weight z = -2 is negative in cell 0, so the walk crosses to the outer cell. There t = 2
    // lifts the point along the rays to (0.2, 0.2, 0), where the triangle weights are 0.6, 0.2 and
    // 0.2.
    FindTetrahedron(probes, Vector3f(0.2f, 0.2f, -2.0f), index, w, t);
    EXPECT_EQ(index, 1);
    // An outer cell has only three probes, so its fourth weight is 0.
    EXPECT_EQ(w[3], 0.0f);
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_NEAR(w[0], 0.6f, 1e-5f);

    // Quadratic cell with a = b = 0: t = 0.
    probes.tetrahedra[1].matrix[10] = 0.0f;
    // Calls the weight function directly for cell 1, so the result does not depend on the walk.
    // There is neither a quadratic nor a linear term left to divide by.
    GetTetrahedronWeights(probes, 1, Vector3f(0.2f, 0.2f, -2.0f), w, t);
    EXPECT_EQ(t, 0.0f);
}

TEST(LightProbeLookup, TwoCellsPointingAtEachOtherStopOnTheSecondVisit)
{
    LightProbes probes = MakeProbeSet();
    ProbeTetrahedron loop = probes.tetrahedra[0];
    for (int& n : loop.neighbours)
        n = 1;
    ProbeTetrahedron back = loop;
    for (int& n : back.neighbours)
        n = 0;
    // The neighbours lead only to cells 0 and 1, so the last three cells are never entered. They
    // are there for the count, which gives the walk its five steps.
    probes.tetrahedra = {loop, back, loop, loop, loop};
    int index = 0;
    float w[4], t = 0;
    // Outside both: without the stop the five-step walk would end in cell 1.
    FindTetrahedron(probes, Vector3f(-1, -1, -1), index, w, t);
    EXPECT_EQ(index, 0);
}

// A realtime set is accepted only if it has as many records as there are probes, and observers
// hear only of accepted sets. The second half looks up probe sets by hash.
TEST(LightProbeLookup, RealtimeCoefficientsNeedOneRecordPerProbe)
{
    LightProbes probes = MakeProbeSet();
    int notified = 0;
    // The callback list takes a plain function, so the lambda cannot capture the counter and
    // reaches it through a static pointer.
    static int* s_Notified = nullptr;
    s_Notified = &notified;
    auto observer = +[]() { ++*s_Notified; };
    GetEngineCallbacks().lightProbesChanged.Register(observer);
    std::vector<LightProbeSH> three(3), four(4);
    EXPECT_FALSE(SetRealtimeCoefficients(probes, &three));
    EXPECT_FALSE(SetRealtimeCoefficients(probes, nullptr));
    // Both refusals, three records for four probes and no records at all, stay silent.
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(SetRealtimeCoefficients(probes, &four));
    EXPECT_EQ(notified, 1);
    // The observer writes to a local variable, so it must be taken off the list before the test
    // ends.
    GetEngineCallbacks().lightProbesChanged.Unregister(observer);

    probes.probeSets = {ProbeSetRecord{Hash128(), 0, 2}};
    probes.probeSets[0].hash.hashData.u64[0] = 9;
    // The lookup works on the sorted list, which is rebuilt once the record and its hash are in
    // place.
    RebuildSortedProbeSets(probes);
    Hash128 absent;
    absent.hashData.u64[0] = 10;
    // A missing set gives -1, because 0 is a valid offset, as the next line shows.
    EXPECT_EQ(FindProbeSetOffset(probes.sortedProbeSets, absent), -1);
    EXPECT_EQ(FindProbeSetOffset(probes.sortedProbeSets, probes.probeSets[0].hash), 0);
}

// Uses a single probe with a red constant of 1, so the first coefficient of the block equals that
// probe's weight. The ambient value of 5 cannot come from the probes and so marks when the ambient
// is used instead.
TEST(LightProbeLookup, ABlendProbeObjectTakesTheInterpolatedSH)
{
    LightProbes probes = MakeProbeSet();
    probes.bakedCoefficients.resize(4);
    for (int p = 0; p < 4; ++p)
        for (float& v : probes.bakedCoefficients[static_cast<size_t>(p)].sh)
            v = 0.0f;
    probes.bakedCoefficients[1].sh[0] = 1.0f;   // the probe at (1, 0, 0)
    LightCullingOutput culled;
    // The centre lies in the inner cell with all four weights equal to 0.25.
    AABB bounds(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.1f, 0.1f, 0.1f));
    LightSelectionObject object;
    object.bounds = &bounds;
    object.lightProbeUsage = 1;
    LightSelectionParameters params;
    // Nine coefficients for each of three colour channels.
    float ambient[27] = {};
    ambient[0] = 5.0f;
    params.ambientSH = ambient;
    params.probes = &probes;
    params.probeFlags = kLightProbesPresent | kLightProbeTetrahedraPresent;
    ObjectLightBlock block;
    SelectObjectLights(block, nullptr, 0, culled, object, false, params);
    // No ambient: the probes replace it; weight 0.25 for the probe at (1, 0, 0).
    EXPECT_FLOAT_EQ(block.sh[0], 0.25f);
    EXPECT_EQ(block.probeOcclusion, 1.0f);
    // A probe of its own is taken whole, even without tetrahedra; one the set does not hold blends.
    object.bakedProbe = 1;
    params.probeFlags = kLightProbesPresent;
    SelectObjectLights(block, nullptr, 0, culled, object, false, params);
    EXPECT_FLOAT_EQ(block.sh[0], 1.0f);
    // The set holds probes 0 to 3, so 4 is one past the end. The object falls back to blending,
    // which needs the tetrahedra flag again.
    object.bakedProbe = 4;
    params.probeFlags = kLightProbesPresent | kLightProbeTetrahedraPresent;
    SelectObjectLights(block, nullptr, 0, culled, object, false, params);
    EXPECT_FLOAT_EQ(block.sh[0], 0.25f);
    // Lightmapped objects use no probes and keep the ambient.
    params.flags = kLightSelectLightmapped;
    SelectObjectLights(block, nullptr, 0, culled, object, false, params);
    EXPECT_EQ(block.sh[0], 5.0f);
}

// ---------------------------------------------------------------- proxy volumes

TEST(ProbeProxyVolumesTest, ResolutionsFromDensityAndCustomValues)
{
    struct Case
    {
        float density;
        uint32_t expected[3];
    };
    // The extents are half sizes, so the box is 10 by 3 by 1. Times the density this goes to a
    // power of two near it, in either direction: 10 gives 8 and 3 gives 4; at half density 5 gives
    // 4 and 1.5 gives 2. No axis falls below 1.
    for (const Case& c : {Case{1.0f, {8, 4, 1}}, Case{0.5f, {4, 2, 1}}})
    {
        ProbeProxyVolume v;
        v.bounds = AABB(Vector3f(0, 0, 0), Vector3f(5, 1.5f, 0.5f));
        v.probeDensity = c.density;
        UpdateProbeVolumeResolution(v);
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(v.resolution[a], c.expected[a]) << c.density << " axis " << a;
    }
    ProbeProxyVolume custom;
    custom.resolutionMode = 1;
    // Covers both ends of the custom range: 0 is raised to 1 and 40 is cut to 32.
    custom.customResolution[0] = 0, custom.customResolution[1] = 1, custom.customResolution[2] = 40;
    UpdateProbeVolumeResolution(custom);
    EXPECT_EQ(custom.resolution[0], 1u);
    EXPECT_EQ(custom.resolution[1], 1u);
    EXPECT_EQ(custom.resolution[2], 32u);

    // Probes on the faces: resolution 4 and extents 1 sample at -1, -1/3, 1/3, 1.
    ProbeProxyVolume faces;
    faces.bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    faces.resolution[0] = 4;
    Vector3f c, e;
    GetProbeVolumeSamplingBox(faces, c, e);
    // Four samples span the width of 2 in steps of 2/3, with the first and the last on the faces.
    EXPECT_NEAR(ProbeVolumeSampleCoordinate(c.x, e.x, 0, 4), -1.0f, 1e-6f);
    EXPECT_NEAR(ProbeVolumeSampleCoordinate(c.x, e.x, 1, 4), -1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(ProbeVolumeSampleCoordinate(c.x, e.x, 3, 4), 1.0f, 1e-6f);
    // An axis with one sample has no step to divide by and takes the centre.
    EXPECT_NEAR(ProbeVolumeSampleCoordinate(c.y, e.y, 0, 1), 0.0f, 1e-6f);
}

// Fills a small volume from probes whose weights are known and checks the raw texels, first on job
// workers and then on the calling thread. Results go to two textures in turn, and currentTexture
// names the one written last.
TEST(ProbeProxyVolumesTest, SamplingJobsWriteEachCellsThreeTexels)
{
    ShaderTestDevice device;
    LightProbes probes = MakeProbeSet();
    probes.bakedCoefficients.assign(4, LightProbeSH{});
    probes.bakedCoefficients[1].sh[3] = 2.0f;        // red k3 at the probe (1, 0, 0)
    probes.bakedCoefficients[1].sh[9 + 0] = 1.0f;    // green k0
    ProbeProxyVolume v;
    v.boundingBoxMode = kProbeVolumeAutomaticWorld;
    v.probePositionMode = 1;   // cell centres
    // The box spans 0.15 to 0.35 along x, so two cells have their centres at 0.2 and 0.3, which
    // are also their weights for the probe at (1, 0, 0).
    v.bounds = AABB(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.1f, 0.05f, 0.05f));
    v.resolution[0] = 2, v.resolution[1] = 1, v.resolution[2] = 1;
    // The textures depend on the resolution, so this follows setting it and precedes sampling.
    EnsureProbeVolumeTextures(v);
    ASSERT_NE(v.textures[0], nullptr);
    EXPECT_EQ(v.textures[1]->GetDataWidth(), 8);
    // Cell x = 0 at (0.2, 0.25, 0.25): weight 0.2 for that probe. Red block at texel 0, green at texel X = 2.
    auto expectTexels = [&](const char* where) {
        EXPECT_EQ(v.currentTexture, 1) << where;
        const float* texels = reinterpret_cast<const float*>(v.textures[1]->GetPixelData());
        // A texel is four floats. The red k3 is 2, so the cells give 0.2 * 2 = 0.4 and 0.3 * 2 =
        // 0.6.
        EXPECT_NEAR(texels[0], 0.4f, 1e-5f) << where;           // (k3, k1, k2, k0 - k6)
        EXPECT_NEAR(texels[1 * 4 + 0], 0.6f, 1e-5f) << where;   // cell x = 1 at 0.3
        // Green starts at texel 2, behind the red texels of both cells. Its last component is k0 -
        // k6 = 0.2 * 1 - 0.
        EXPECT_NEAR(texels[2 * 4 + 3], 0.2f, 1e-5f) << where;   // green k0
    };
    // On the job workers, and without a job system on this thread.
    const bool ownJobs = !JobSystemExists();
    // A job system that already exists belongs to someone else, so it is neither replaced nor
    // destroyed here; in that case the run without one is left out.
    if (ownJobs)
        CreateJobSystem(2);   // workers on any machine
    ComputeProbeVolumeCoefficients(v, &probes, nullptr);
    expectTexels("jobs");
    if (ownJobs)
    {
        DestroyJobSystem();
        // This pass writes texture 0. Texture 1 is then cleared and written by the next pass, so
        // the check cannot pass on texels left over from the job run.
        ComputeProbeVolumeCoefficients(v, &probes, nullptr);
        std::memset(v.textures[1]->GetPixelData(), 0, v.textures[1]->GetDataSize());
        ComputeProbeVolumeCoefficients(v, &probes, nullptr);
        expectTexels("this thread");
    }
    ProbeVolumeRenderRecord record;
    FillProbeVolumeRenderRecord(v, record);
    EXPECT_EQ(record.textureID, static_cast<uint32_t>(v.textures[1]->GetTextureID()));
    // One over the texture width of 8.
    EXPECT_FLOAT_EQ(record.texelSizeX, 0.125f);
    EXPECT_EQ(record.useMatrix, 0);
}

// Volumes in the scripting refresh mode become dirty neither through a probe change nor through a
// new resolution; automatic ones do.
TEST(ProbeProxyVolumesTest, OnlyAutomaticVolumesRefreshByThemselves)
{
    CreateProbeProxyVolumeManager();
    ProbeProxyVolumeManager& manager = *ProbeProxyVolumeManager::Get();
    ProbeProxyVolume automatic, requested;
    requested.refreshMode = kProbeVolumeRefreshViaScripting;
    // Clears the flags before the volumes are added, so a mark seen later comes from the step
    // under test.
    automatic.dirty = requested.dirty = 0;
    manager.Add(automatic);
    manager.Add(requested);
    manager.OnLightProbesChanged();
    EXPECT_EQ(automatic.dirty, 1);
    EXPECT_EQ(requested.dirty, 0);
    // A changed resolution marks only the automatic one.
    automatic.dirty = 0;
    for (ProbeProxyVolume* v : {&automatic, &requested})
    {
        v->bounds = AABB(Vector3f(0, 0, 0), Vector3f(4, 4, 4));
        UpdateProbeVolumeResolution(*v);
    }
    EXPECT_EQ(automatic.dirty, 1);
    EXPECT_EQ(requested.dirty, 0);
    // Without light probes nothing refreshes, and each volume still hands a record.
    manager.SetSupportOverride(1);
    manager.UpdateAll();
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_EQ(manager.GetRenderRecords().size(), 2u);
    // The skipped update keeps the mark, so the refresh is still due once it becomes possible.
    EXPECT_EQ(automatic.dirty, 1);
    // The manager refers to volumes owned by this test, so they are taken out before it is
    // destroyed and before they leave scope.
    manager.Remove(automatic);
    manager.Remove(requested);
    DestroyProbeProxyVolumeManager();
}

// ---------------------------------------------------------------- light animation binding

struct RecordingRegistry : IAnimationBindingRegistry
{
    int classID = 0, type = 0;
    IAnimationBinding* binding = nullptr;
    // Keeps only the latest registration, which is enough for a single binding.
    void RegisterBinding(int32_t c, int32_t t, IAnimationBinding* b) override { classID = c, type = t, binding = b; }
    void UnregisterBinding(int32_t, int32_t) override { binding = nullptr; }
};

// Plays animated values through the registered binding and checks that the light's limits still
// apply to them. A path is turned into a hash once, and reads and writes then use only the hash.
TEST(LightAnimation, CurvesWriteThroughTheLightsSetters)
{
    RecordingRegistry registry;
    SetAnimationBindingRegistry(&registry);
    // Drops a binding left from an earlier initialisation, so the next call registers afresh with
    // this registry.
    CleanupLightAnimationBinding();
    InitializeLightAnimationBinding();
    ASSERT_NE(registry.binding, nullptr);
    EXPECT_EQ(registry.classID, 108);
    EXPECT_EQ(registry.type, 25);
    const IAnimationBinding& binding = *registry.binding;

    Owned<Light> light(CreateObjectFromCode<Light>());
    // Builds a curve as the animation side would: the path must be known to the binding, and its
    // hash is paired with the light.
    auto curve = [&](const char* path) {
        AnimationGenericBinding b;
        EXPECT_TRUE(binding.GenerateBinding(path, false, b)) << path;
        return AnimationBoundCurve{b.hash, light.get(), false};
    };
    // Writes one component of the colour; the other three keep their value of 1.
    binding.SetFloatValue(curve("m_Color.g"), 0.5f);
    EXPECT_EQ(light->GetLightData().m_Color, ColorRGBAf(1, 0.5f, 1, 1));
    // The spot angle is held between 1 and 179 degrees, so 200 and 0 end at the two limits. The
    // range below is held at 0 from beneath.
    binding.SetFloatValue(curve("m_SpotAngle"), 200.0f);
    EXPECT_EQ(light->GetLightData().m_SpotAngle, 179.0f);
    binding.SetFloatValue(curve("m_SpotAngle"), 0.0f);
    EXPECT_EQ(light->GetLightData().m_SpotAngle, 1.0f);
    binding.SetFloatValue(curve("m_Range"), -3.0f);
    EXPECT_EQ(light->GetLightData().m_Range, 0.0f);
    binding.SetFloatValue(curve("m_Shadows.m_Bias"), 20.0f);
    // The bias has no such limit at this value: 20 is stored as given.
    EXPECT_EQ(light->GetLightData().m_Shadows.m_Bias, 20.0f);
    // Any clearly nonzero value such as 0.3 counts as true. Only the flag is kept, so reading back
    // gives 1 and not 0.3.
    binding.SetFloatValue(curve("m_DrawHalo"), 0.3f);
    EXPECT_TRUE(light->GetLightData().m_DrawHalo);
    EXPECT_EQ(binding.GetFloatValue(curve("m_DrawHalo")), 1.0f);

    AnimationGenericBinding halo, colour, unknown;
    binding.GenerateBinding("m_DrawHalo", false, halo);
    binding.GenerateBinding("m_Color.r", false, colour);
    uint32_t hash = 0;
    EXPECT_EQ(binding.GetValueType(halo, hash), kAnimationValueBool);
    EXPECT_EQ(hash, AnimationPropertyHash("m_DrawHalo"));
    EXPECT_EQ(binding.GetValueType(colour, hash), kAnimationValueFloat);
    // One extra letter makes the path unknown. Generating a binding then fails, and reading
    // through its hash gives 0 instead of touching the light.
    EXPECT_FALSE(binding.GenerateBinding("m_Colour.r", false, unknown));
    EXPECT_EQ(binding.GetFloatValue(AnimationBoundCurve{AnimationPropertyHash("m_Colour.r"), light.get(), false}), 0.0f);
    // The zlib checksum of the path.
    EXPECT_EQ(AnimationPropertyHash("m_Intensity"), ComputeCRC32("m_Intensity", 11));

    // The order matters: the cleanup must still reach the registry to unregister, and only then is
    // the pointer to this local object cleared.
    CleanupLightAnimationBinding();
    EXPECT_EQ(registry.binding, nullptr);
    SetAnimationBindingRegistry(nullptr);
}
} // namespace

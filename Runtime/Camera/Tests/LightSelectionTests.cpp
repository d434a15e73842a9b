// Per-object light selection and the light shader values: which lights become
// the main, pixel, vertex and SH lights of an object, their fades, and what the
// device receives for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightSelection.h"
#include "Runtime/Camera/LightShaderParams.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
struct SelectionLightSpec
{
    int type = kLightPoint;
    int renderMode = kLightRenderAuto;
    bool cookie = false;
    int lightmapMode = 0;
    Vector3f position = Vector3f(0, 0, 0);
    float range = 10.0f;
};

// A culled-light array of the given lights (index 0 the main light when `main`), and entries of the given importances.
struct SelectionFixture
{
    LightCullingOutput culled;
    std::vector<ForwardLightPair> entries;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    LightSelectionObject object;
    LightSelectionParameters params;
    float ambient[27] = {};
    ObjectLightBlock block;

    // The records the fixture made; a culling output names its records without holding them.
    std::vector<SharedLightData*> owned;

    SelectionFixture()
    {
        object.bounds = &bounds;
        ambient[0] = 0.25f;
        params.ambientSH = ambient;
    }
    ~SelectionFixture()
    {
        culled.Clear();
        for (SharedLightData* data : owned)
            data->Release();
    }
    SelectionFixture(const SelectionFixture&) = delete;
    SelectionFixture& operator=(const SelectionFixture&) = delete;
    const SharedLightData* Add(const SelectionLightSpec& desc, float importance)
    {
        SharedLightData* data = new SharedLightData();
        owned.push_back(data);
        data->m_Type = desc.type;
        data->m_Range = desc.range;
        data->m_LightToWorld.SetTranslate(desc.position);
        data->Precompute();
        CulledLight l;
        l.lightData = data;
        l.type = desc.type;
        l.renderMode = desc.renderMode;
        l.hasCookie = desc.cookie;
        l.lightmapMode = desc.lightmapMode;
        l.cullingMask = 0xFFFFFFFFu;
        culled.lights.push_back(l);
        entries.push_back(ForwardLightPair{static_cast<int32_t>(culled.lights.size() - 1), importance});
        return data;
    }
    void Select(uint32_t flags, int limit)
    {
        params.flags = flags;
        params.pixelLightLimit = limit;
        SelectObjectLights(block, entries.data(), entries.size(), culled, object, false, params);
    }
    bool SHHasLight() const
    {
        for (int i = 0; i < 27; ++i)
            if (block.sh[i] != ambient[i])
                return true;
        return false;
    }
};

TEST(LightSelection, PixelVertexAndSHLightsFollowTheLimitAndTheRenderModes)
{
    // Limit 0: only the main light is per pixel; four automatic points become vertex lights, a fifth and a directional go to the SH.
    {
        SelectionFixture f;
        f.culled.hasMainLight = true;
        const SharedLightData* sun = f.Add(SelectionLightSpec{kLightDirectional}, 100);
        for (int i = 0; i < 5; ++i)
            f.Add(SelectionLightSpec{kLightPoint, kLightRenderAuto, false, 0, Vector3f(float(i), 1, 0)}, 50.0f - float(i));
        f.Select(0, 0);
        EXPECT_EQ(f.block.mainLight, sun);
        EXPECT_EQ(f.block.pixelLightCount, 0);
        EXPECT_EQ(f.block.vertexLightCount, 4);
        EXPECT_EQ(f.block.lights[0], f.culled.lights[1].lightData);
        EXPECT_TRUE(f.SHHasLight());
    }
    // An important light is per pixel beyond the limit, unless the pass allows no additional pixel lights.
    {
        SelectionFixture f;
        f.Add(SelectionLightSpec{kLightPoint, kLightRenderImportant}, 1010);
        f.Select(0, 0);
        EXPECT_EQ(f.block.pixelLightCount, 1);
        f.Select(kLightSelectNoAdditionalPixelLights, 0);
        EXPECT_EQ(f.block.pixelLightCount, 0);
        EXPECT_EQ(f.block.vertexLightCount, 1);
    }
    // A lightmapped object gets no vertex or SH lights from its entries: only the ambient.
    {
        SelectionFixture f;
        f.Add(SelectionLightSpec{kLightPoint}, 5);
        f.Add(SelectionLightSpec{kLightDirectional, kLightRenderNotImportant}, 4);
        f.Select(kLightSelectLightmapped, 0);
        EXPECT_EQ(f.block.vertexLightCount, 0);
        EXPECT_EQ(f.block.pixelLightCount, 0);
        EXPECT_FALSE(f.SHHasLight());
        EXPECT_EQ(f.block.sh[0], 0.25f);
    }
    // A directional light with a cookie is never the main light: a pixel light, or an SH light when the pixel lights are full.
    {
        SelectionFixture f;
        f.Add(SelectionLightSpec{kLightDirectional, kLightRenderAuto, true}, 5);
        f.Select(0, 1);
        EXPECT_EQ(f.block.mainLight, nullptr);
        EXPECT_EQ(f.block.pixelLightCount, 1);
        f.Select(0, 0);
        EXPECT_EQ(f.block.pixelLightCount, 0);
        EXPECT_EQ(f.block.vertexLightCount, 0);
        EXPECT_TRUE(f.SHHasLight());
    }
}

TEST(LightSelection, TheLightFillingTheLastPixelSlotFadesIntoTheVertexLights)
{
    SelectionFixture f;
    const SharedLightData* a = f.Add(SelectionLightSpec{}, 10);
    const SharedLightData* b = f.Add(SelectionLightSpec{}, 5);
    const SharedLightData* c = f.Add(SelectionLightSpec{}, 1);
    f.Select(0, 2);
    EXPECT_EQ(f.block.pixelLightCount, 2);
    EXPECT_NEAR(f.block.lastPixelLightFade, 4.0f / 9.001f, 1e-5f);
    ASSERT_EQ(f.block.vertexLightCount, 2);
    EXPECT_EQ(f.block.lights[0], a);
    EXPECT_EQ(f.block.lights[1], b);
    EXPECT_EQ(f.block.lights[2], b);   // repeated as the first vertex light
    EXPECT_EQ(f.block.lights[3], c);
    EXPECT_EQ(f.block.lastVertexLightFade, 1.0f);

    // Limit 1: the light that fills the slot has no predecessor.
    f.Select(0, 1);
    EXPECT_EQ(f.block.lastPixelLightFade, 1.0f);

    // A render-mode boundary (a gap of 1000) between the neighbours: no fade.
    SelectionFixture g;
    g.Add(SelectionLightSpec{kLightPoint, kLightRenderImportant}, 1005);
    g.Add(SelectionLightSpec{}, 10);
    g.Add(SelectionLightSpec{}, 1);
    g.Select(0, 2);
    EXPECT_EQ(g.block.pixelLightCount, 2);
    EXPECT_EQ(g.block.lastPixelLightFade, 1.0f);
}

TEST(LightSelection, ListModeTakesEightLightsWithoutMainLightOrSH)
{
    SelectionFixture f;
    f.culled.hasMainLight = true;
    f.Add(SelectionLightSpec{kLightDirectional}, 100);
    for (int i = 0; i < 8; ++i)
        f.Add(SelectionLightSpec{}, 50.0f - float(i));
    f.Select(kLightSelectListMode, 4);
    EXPECT_TRUE(f.block.listMode);
    EXPECT_EQ(f.block.mainLight, nullptr);
    EXPECT_EQ(f.block.vertexLightCount, 8);
    EXPECT_EQ(f.block.culledLights[7], &f.culled.lights[7]);
    for (float v : f.block.sh)
        EXPECT_EQ(v, 0.0f);
}

TEST(LightSelection, PointLightsEnterTheSHAttenuatedTowardsTheBounds)
{
    SharedLightData light;
    light.m_Type = kLightPoint;
    light.m_Range = 10.0f;
    light.m_LightToWorld.SetTranslate(Vector3f(0, 2, 0));
    light.Precompute();
    struct Case
    {
        float extent;
        float attenuation;
    };
    // d = 2: 1 / (4 x 25 / 100 + 1); an object wider than the light's reach takes only the covered share.
    for (const Case& c : {Case{0.5f, 0.5f}, Case{10.0f, 1.0f / (300.0f * 25.0f / 100.0f + 1.0f) * (100.0f / 300.0f)}})
    {
        const AABB bounds(Vector3f(0, 0, 0), Vector3f(c.extent, c.extent, c.extent));
        float sh[27] = {};
        AddLightToSH(bounds, light, sh, 1.0f);
        EXPECT_NEAR(sh[0], 2.956793f * 0.2820948f * 0.28209478f * c.attenuation, 1e-6f) << c.extent;
        // From straight above: the y term, and nothing along x or z.
        EXPECT_NEAR(sh[1], 2.956793f * 0.48860252f * 0.32573497f * c.attenuation, 1e-6f) << c.extent;
        EXPECT_NEAR(sh[3], 0.0f, 1e-7f);
    }
}

TEST(LightSelection, ImportanceFunctions)
{
    EXPECT_EQ(RenderModeImportanceBias(0), 0.0f);
    EXPECT_EQ(RenderModeImportanceBias(1), 1000.0f);
    EXPECT_EQ(RenderModeImportanceBias(2), -1000.0f);
    EXPECT_EQ(RenderModeImportanceBias(3), 0.0f);
    const float d2[4] = {0, 4, 1, 100}, r2[4] = {1, 100, 25, 1};
    float out[4];
    LightImportanceAttenuation(d2, r2, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 2501.0f);
}

// ---------------------------------------------------------------- shader values

int VectorIndex(const char* name)
{
    int i = -1;
    FindBuiltinVector(name, i);
    return i;
}

class LightShaderValues : public ::testing::Test
{
protected:
    void SetUp() override { InitBuiltinShaderParamNames(); }
    ShaderTestDevice device;
    PassRenderContext context;
    BuiltinShaderValues& Values() { return device.GetBuiltinValues(); }
    int32_t LightTextureID()
    {
        const int32_t name = FastPropertyName::GetOrCreate("_LightTexture0");
        const int i = context.properties.FindPropertyIndex(name, ShaderPropertySheet::kTexture);
        return i < 0 ? -1 : context.properties.TextureAt(i)->binding.textureID;
    }
};

TEST_F(LightShaderValues, PointDirectionalAndSpotLights)
{
    int lightMatrix = -1;
    FindBuiltinMatrix("_LightMatrix0", lightMatrix);
    TexturePropertyValue spot{71, 2}, point{72, 2};

    SharedLightData p;
    p.m_Type = kLightPoint;
    p.m_Range = 4.0f;
    p.m_LightToWorld.SetTranslate(Vector3f(1, 2, 3));
    p.m_WorldToLight.SetTranslate(Vector3f(-1, -2, -3));
    p.Precompute();
    ApplyPixelLight(device, context, p, TexturePropertyValue(), spot, point, 0.5f);
    EXPECT_EQ(context.keywords.words[0] & kLightKeywordMask, uint64_t(kLightKeywordPoint));
    EXPECT_EQ(LightTextureID(), 72);
    const Vector3f q = Values().matrices[lightMatrix].MultiplyPoint3(Vector3f(3, 2, 3));
    EXPECT_FLOAT_EQ(q.x, 0.5f);   // scale(1/r) x W
    EXPECT_EQ(Values().vectors[VectorIndex("_WorldSpaceLightPos0")].w, 1.0f);
    EXPECT_FLOAT_EQ(Values().vectors[VectorIndex("_LightColor0")].x, 0.5f);

    // Directional without cookie: keyword only, the texture and the matrix stay as they were.
    SharedLightData d;
    d.m_Type = kLightDirectional;
    d.Precompute();
    const Matrix4x4f before = Values().matrices[lightMatrix];
    ApplyPixelLight(device, context, d, TexturePropertyValue(), spot, point, 1.0f);
    EXPECT_EQ(context.keywords.words[0] & kLightKeywordMask, uint64_t(kLightKeywordDirectional));
    EXPECT_EQ(LightTextureID(), 72);
    EXPECT_EQ(std::memcmp(&before, &Values().matrices[lightMatrix], sizeof(before)), 0);

    // A 90 degree spot of range 10: light-space (0, 0, 10) ends with fourth coordinate 2.
    SharedLightData s;
    s.m_Type = kLightSpot;
    s.m_Range = 10.0f;
    s.m_SpotAngle = 90.0f;
    s.Precompute();
    Matrix4x4f m;
    ASSERT_TRUE(ComputeLightMatrix(s, m));
    EXPECT_NEAR(m.Get(3, 2) * 10.0f, 0.2f * 10.0f, 1e-5f);   // bottom row (0, 0, 2, 0) after the 1/10 scale
    EXPECT_NEAR(m.Get(3, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(m.Get(3, 3), 0.0f, 1e-6f);
    const float w = m.Get(3, 0) * 0 + m.Get(3, 1) * 0 + m.Get(3, 2) * 10 + m.Get(3, 3);
    EXPECT_NEAR(w, 2.0f, 1e-5f);
}

TEST_F(LightShaderValues, ListModeLightsAndVertexLightKeyword)
{
    std::vector<SharedLightData*> data;
    std::vector<CulledLight> culled(5);
    std::vector<const CulledLight*> pointers;
    for (int i = 0; i < 5; ++i)
    {
        data.push_back(new SharedLightData());
        data[i]->m_Type = i == 2 ? kLightSpot : kLightPoint;
        data[i]->m_LightToWorld.SetTranslate(Vector3f(float(i), 0, 0));
        data[i]->Precompute();
        culled[i].lightData = data[i];
        pointers.push_back(&culled[i]);
    }
    ApplyVertexLitLights(device, context, 5, pointers.data());
    EXPECT_EQ(context.keywords.words[0] & kLightKeywordMask, uint64_t(kLightKeywordSpot));
    EXPECT_EQ(Values().vectors[kVecLightPosition0 + 4].w, 1.0f);
    for (int i = 5; i < 8; ++i)
    {
        EXPECT_EQ(Values().vectors[kVecLightColor0 + i].x, 0.0f);
        EXPECT_EQ(Values().vectors[kVecLightPosition0 + i].z, 1.0f);
        EXPECT_EQ(Values().vectors[kVecLightPosition0 + i].w, 0.0f);
    }
    EXPECT_EQ(Values().vectors[VectorIndex("orvan_VertexLightParams")].x, 5.0f);
    for (SharedLightData* d : data)
        delete d;

    // A block without vertex lights clears the keyword and leaves the four-light vectors alone.
    const int posX = VectorIndex("orvan_4LightPosX0");
    Values().vectors[posX] = Vector4f(7, 7, 7, 7);
    context.keywords.Enable(kVertexLightOnKeyword);
    ObjectLightBlock block;
    ApplyObjectLightBlock(device, context, block, TexturePropertyValue(), TexturePropertyValue());
    EXPECT_FALSE(context.keywords.IsEnabled(kVertexLightOnKeyword));
    EXPECT_EQ(Values().vectors[posX].x, 7.0f);
    EXPECT_EQ(Values().vectors[VectorIndex("_LightColor0")].x, 0.0f);
}

TEST(LightAttenuation, CurveValues)
{
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(LightAttenuationCurve(0.5f), 1.0f / 13.5f);
    EXPECT_NEAR(LightAttenuationCurve(0.82f), 0.5f / 21.5f, 1e-6f);
    EXPECT_NEAR(LightAttenuationCurve(1.0f), 0.0f, 1e-6f);
    EXPECT_EQ(LightAttenuationCurve(2.0f), 0.0f);
}
} // namespace

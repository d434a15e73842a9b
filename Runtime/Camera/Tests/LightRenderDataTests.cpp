// A light's render record: its repairs of out-of-range settings, the cookie
// rules, and the values derived for the render loops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Runtime/Camera/Light.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A record is shared by reference count, so the pointer gives its reference back through Release
// instead of deleting the record.
struct LightRecordDeleter
{
    void operator()(SharedLightData* d) const { d->Release(); }
};
typedef std::unique_ptr<SharedLightData, LightRecordDeleter> LightRecordPtr;

// Reset runs before a test sees the record, so tests can rely on its defaults, such as the spot
// angle of 30 expected among the shader values.
LightRecordPtr NewRecord()
{
    LightRecordPtr d(new SharedLightData());
    d->Reset();
    return d;
}

// Textures are engine objects and have to go through DestroyObject, not plain delete.
template <class T>
struct DestroyedTexture
{
    void operator()(T* t) const { DestroyObject(t); }
};
template <class T>
std::unique_ptr<T, DestroyedTexture<T>> NewTexture(int width, int height)
{
    T* t = CreateObjectFromCode<T>();
    // A fatal assertion would not compile here, because googletest allows those only in functions
    // that return void.
    EXPECT_TRUE(t->InitTexture(width, height, kTexFormatRGBA32, 0));
    return std::unique_ptr<T, DestroyedTexture<T>>(t);
}

TEST(LightRenderData, FinalColourIsLinearWhateverTheColourSpace)
{
    LightRecordPtr d = NewRecord();
    // Colour and intensity are multiplied before the conversion. Green shows the order: 0.5 x 2 is
    // exactly 1 and stays 1, while converting 0.5 first would end well below that.
    d->m_Color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    d->m_Intensity = 2.0f;
    d->Precompute();
    // Red 2 is above 1: 2^2.2; green exactly 1 stays 1; alpha takes the intensity only.
    EXPECT_NEAR(d->m_FinalColorLinear.r, 4.5947933f, 1e-5f);
    EXPECT_EQ(d->m_FinalColorLinear.g, 1.0f);
    EXPECT_EQ(d->m_FinalColorLinear.b, 0.0f);
    EXPECT_EQ(d->m_FinalColorLinear.a, 2.0f);
}

TEST(LightRenderData, PrecomputeFollowsTheSpotAngleAndTakesTheAreaRangeOfBefore)
{
    LightRecordPtr d = NewRecord();
    d->m_SpotAngle = 90.0f;
    d->m_Type = kLightArea;
    d->m_AreaSize[0] = 4.0f;
    d->m_Intensity = 0.5f;
    d->Precompute();
    // The formulas use half the spot angle: 45 degrees has a cotangent of 1 and an inverse cosine
    // of the square root of 2.
    EXPECT_NEAR(d->m_SpotCotangent, 1.0f, 1e-6f);
    EXPECT_NEAR(d->m_SpotInvCosine, std::sqrt(2.0f), 1e-6f);
    // The shader range took the area range as Reset left it; the new one follows.
    EXPECT_NEAR(d->m_ShaderParams.range, 7.0533681f, 1e-5f);
    // 4 x 0.5 x sqrt(100 - 1) is about 19.9, well away from the 7.05 in the shader range, so the
    // two cannot be confused. After one Precompute the shader range still holds the older value.
    EXPECT_NEAR(d->m_AreaRange, 4.0f * 0.5f * std::sqrt(0.5f / 0.005f - 1.0f), 1e-4f);
    EXPECT_EQ(d->m_ShaderParams.type, kLightArea);
}

TEST(LightRenderData, ShaderValuesByType)
{
    LightRecordPtr d = NewRecord();
    // The matrix has a translation and no rotation, so the light looks along +Z. That is where the
    // (0, 0, 1) in the spot and directional rows comes from.
    d->m_LightToWorld.SetTranslate(Vector3f(1, 2, 3));
    d->m_Range = 5.0f;
    // A w of 1 marks a position and 0 a direction. One record serves all the rows, with the spot
    // light first, so a spot direction or angle left over from it would fail the later rows, which
    // expect (1, 0, 0, 0) and -1.
    struct Case
    {
        int32_t type;
        Vector4f position;
        Vector4f spotDirection;
        float factor, spotAngle;
    } const cases[] = {
        {kLightSpot, Vector4f(1, 2, 3, 1), Vector4f(0, 0, 1, 0), 1.0f, 30.0f},
        {kLightDirectional, Vector4f(0, 0, 1, 0), Vector4f(1, 0, 0, 0), 0.0f, -1.0f},
        {kLightPoint, Vector4f(1, 2, 3, 1), Vector4f(1, 0, 0, 0), 1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        d->m_Type = c.type;
        d->Precompute();
        const LightShaderParams& p = d->m_ShaderParams;
        EXPECT_EQ(p.position, c.position) << "type " << c.type;
        EXPECT_EQ(p.spotDirection, c.spotDirection) << "type " << c.type;
        EXPECT_FLOAT_EQ(p.attenuationFactor, c.factor) << "type " << c.type;
        EXPECT_EQ(p.spotAngle, c.spotAngle) << "type " << c.type;
        EXPECT_EQ(p.range, 5.0f) << "type " << c.type;
    }
}

TEST(LightRenderData, ConsistencyClampsAnglesModesAndTheShadowNearPlane)
{
    struct Case
    {
        const char* why;
        float spotAngle, range, nearPlane;
        // Modes other than 1, 2 and 4 become 4 and not the nearest valid value: 0, 3 and 8 all end
        // there.
        int32_t lightmapping;
        float wantAngle, wantNear;
        int32_t wantLightmapping;
    } const cases[] = {
        {"angle below 1", 0.0f, 10.0f, 0.2f, 4, 1.0f, 0.2f, 4},
        {"angle above 179", 200.0f, 10.0f, 0.2f, 1, 179.0f, 0.2f, 1},
        {"a lightmapping mode of 3 is none of 1, 2, 4", 30.0f, 10.0f, 0.2f, 3, 30.0f, 0.2f, 4},
        {"8 likewise", 30.0f, 10.0f, 0.2f, 8, 30.0f, 0.2f, 4},
        {"0 likewise", 30.0f, 10.0f, 0.2f, 0, 30.0f, 0.2f, 4},
        {"2 stays", 30.0f, 10.0f, 0.2f, 2, 30.0f, 0.2f, 2},
        {"short range: the near plane's floor is 1 % of it", 30.0f, 5.0f, 0.01f, 4, 30.0f, 0.05f, 4},
        {"long range: the floor stops at 0.1", 30.0f, 50.0f, 0.01f, 4, 30.0f, 0.1f, 4},
        {"the near plane's ceiling is 10", 30.0f, 50.0f, 12.0f, 4, 30.0f, 10.0f, 4},
        {"a negative range is 0, and so is the floor", 30.0f, -3.0f, 0.0f, 4, 30.0f, 0.0f, 4},
    };
    for (const Case& c : cases)
    {
        LightRecordPtr d = NewRecord();
        d->m_SpotAngle = c.spotAngle;
        d->m_Range = c.range;
        // The lower limit is the smaller of 0.1 and 1 % of the range. Range 5 gives 0.05, while
        // range 50 would give 0.5 and is held at 0.1.
        d->m_Shadows.m_NearPlane = c.nearPlane;
        d->m_Lightmapping = c.lightmapping;
        d->CheckConsistency();
        EXPECT_EQ(d->m_SpotAngle, c.wantAngle) << c.why;
        EXPECT_FLOAT_EQ(d->m_Shadows.m_NearPlane, c.wantNear) << c.why;
        EXPECT_EQ(d->m_Lightmapping, c.wantLightmapping) << c.why;
        EXPECT_GE(d->m_Range, 0.0f) << c.why;
    }
    LightRecordPtr d = NewRecord();
    // Several fields are out of range at once, and each must land on its own nearest limit: type 7
    // on 3, bias 11 on 10, strength 2 on 1, and the negative values on 0.
    d->m_Type = 7;
    d->m_Shadows.m_Bias = 11.0f;
    d->m_Shadows.m_NormalBias = -1.0f;
    d->m_Shadows.m_Strength = 2.0f;
    d->m_CookieSize = -1.0f;
    d->m_AreaSize[1] = -2.0f;
    d->CheckConsistency();
    EXPECT_EQ(d->m_Type, 3);
    EXPECT_EQ(d->m_Shadows.m_Bias, 10.0f);
    EXPECT_EQ(d->m_Shadows.m_NormalBias, 0.0f);
    EXPECT_EQ(d->m_Shadows.m_Strength, 1.0f);
    EXPECT_EQ(d->m_CookieSize, 0.0f);
    EXPECT_EQ(d->m_AreaSize[1], 0.0f);
}

TEST(LightRenderData, CookiesOfTheWrongKindOrShapeAreDropped)
{
    // The textures are shared by the cases and must outlive the loop, because the records refer to
    // them by instance id.
    auto wide = NewTexture<Texture2D>(256, 128);
    auto square = NewTexture<Texture2D>(64, 64);
    auto cube = NewTexture<Cubemap>(32, 32);
    struct Case
    {
        const char* why;
        int32_t type;
        Texture* cookie;
        bool kept;
        bool logs;
    } const cases[] = {
        {"a spot cookie must be square", kLightSpot, wide.get(), false, true},
        {"a square spot cookie stays", kLightSpot, square.get(), true, false},
        {"a spot light takes no cube map", kLightSpot, cube.get(), false, false},
        {"a point light takes only a cube map", kLightPoint, square.get(), false, false},
        {"a point light's cube map stays", kLightPoint, cube.get(), true, false},
        {"a directional light takes no cube map", kLightDirectional, cube.get(), false, false},
        {"a directional light may have a wide cookie", kLightDirectional, wide.get(), true, false},
    };
    for (const Case& c : cases)
    {
        LightRecordPtr d = NewRecord();
        d->m_Type = c.type;
        // The owner's id is what the log record must carry, so that the message can be traced to
        // the light.
        d->m_OwnerInstanceID = 77;
        d->m_Cookie = PPtr<Texture>(c.cookie);
        // Capturing starts after the record is set up, so the messages counted are those of the
        // consistency check. A cookie of the wrong kind is dropped silently; the spot cookie that
        // is not square is the one case that logs.
        LogCapture log;
        d->CheckConsistency();
        EXPECT_EQ(d->m_Cookie.GetInstanceID(), c.kept ? c.cookie->GetInstanceID() : 0) << c.why;
        if (c.logs)
        {
            EXPECT_TRUE(log.ExpectMessages({"Spotlight cookies must be square (width and height must be equal)"})) << c.why;
            EXPECT_EQ(log.Records()[0].instanceID, 77) << c.why;
        }
        else
            EXPECT_TRUE(log.ExpectNothing()) << c.why;
        // Has to follow the consistency check, since m_HasCookie is derived from whatever cookie
        // that check left in place.
        d->Precompute();
        EXPECT_EQ(d->m_HasCookie, c.kept) << c.why;
    }
}

TEST(LightRenderData, ALightComponentRepairsItsRecordOnItsConsistencyCheck)
{
    const char* const components[] = {"Transform", "Light", nullptr};
    GameObject* go = CreateGameObjectWithComponents("light", components);
    ASSERT_NE(go, nullptr);
    Light* light = go->QueryComponent<Light>();
    ASSERT_NE(light, nullptr);
    light->SetSpotAngle(0.0f);
    // The value is read after an explicit check, so the test holds whether or not the setter
    // already limits the angle.
    light->CheckConsistency();
    EXPECT_EQ(light->GetLightData().m_SpotAngle, 1.0f);
    // There is no fixture here to clean up, so the test destroys its object itself.
    DestroyGameObjectHierarchy(*go);
}

TEST(LightRenderData, ShadowResolutionIsTheLightsOwnUnlessUnset)
{
    LightRecordPtr d = NewRecord();
    d->m_Shadows.m_Resolution = 2;
    EXPECT_EQ(d->GetShadowResolution(), 2);
    // -1 means unset. The value then depends on the quality settings in force, so just its lower
    // bound can be tested.
    d->m_Shadows.m_Resolution = -1;
    EXPECT_GE(d->GetShadowResolution(), 0);   // the quality level's, 0 without settings
}
} // namespace

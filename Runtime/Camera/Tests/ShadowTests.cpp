// Shadow maps: cascade splits, map sizes and the memory budget, the cascade
// matrices, the caster volume and its cull, the caster jobs and sort keys, the
// shadow keywords and the screen-space collector's choices, the depth pass and the
// motion-vector selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/BillboardRendering.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingFilters.h"
#include "Runtime/Camera/LODGroupRenderers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/MotionVectors.h"
#include "Runtime/Camera/RenderLoops/ShadowCasterPass.h"
#include "Runtime/Camera/RenderLoops/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ShadowKeywords.h"
#include "Runtime/Camera/RenderLoops/ShadowMaps.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLabRuntime.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestJobSystem.h"

namespace
{
// Deleter for engine objects held in a unique_ptr. Objects made by CreateObjectFromCode or
// Material::CreateMaterial end through DestroyObject, not through a plain delete. unique_ptr skips
// the deleter for a null pointer, so an empty holder is fine.
struct DestroyShadowTestObject
{
    void operator()(Object* o) const { DestroyObject(o); }
};
// Owns one engine object for the length of a scope. Locals are destroyed in reverse order of
// declaration, so the tests declare a shader before the material made from it, and the material
// goes first.
template <class T>
using ShadowTestPtr = std::unique_ptr<T, DestroyShadowTestObject>;

// Builds a shader from ShaderLab source by giving a fresh Shader object its script text. The
// caller owns the result. Nothing here reports a parse failure, so tests that depend on the parsed
// form check GetRuntimeShader themselves.
ShadowTestPtr<Shader> MakeShadowTestShader(const std::string& text)
{
    ShadowTestPtr<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}

// The smallest program pair a pass can carry: one vertex and one fragment program, each with a
// single empty sub-program. It is spliced between the braces of a Pass, and the spaces at both
// ends keep it apart from the tokens around it.
const char kShadowTestProgram[] = " Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } ";

// A camera at the origin looking down +z with a 60° square frustum from 0.3 to 100.
ShadowCullCamera ForwardCamera(float shadowDistance, ShadowQuality& quality, int projection = 1)
{
    ShadowCullCamera c;
    // The view looks down its own -z, so mirroring z turns world +z into the viewing direction.
    // The matrix is its own inverse, which is why the next line can use it for cameraToWorld as it
    // stands. A point at world (0, 0, 10) becomes (0, 0, -10) in view space.
    c.worldToCamera.SetScale(Vector3f(1, 1, -1));
    c.cameraToWorld = c.worldToCamera;
    c.projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    c.viewportWidth = c.viewportHeight = 512;
    c.nearClip = 0.3f;
    c.farClip = 100.0f;
    c.fieldOfView = 60.0f;
    c.aspect = 1.0f;
    // The caller's quality level is changed as well: the shadow distance and the projection mode
    // (1 for stable fit, 0 for none) are written into it and its other fields are left alone. A
    // test that calls this helper again on the same quality overwrites both values.
    quality.shadowDistance = shadowDistance;
    quality.shadowProjection = projection;
    return c;
}

float ShadowDot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Deleter for the reference-counted light data. A newly made light carries one reference, which
// the test owns, so giving it up means Release and not delete: a job header made from the same
// light may hold a reference of its own.
struct SharedLightRelease
{
    void operator()(SharedLightData* l) const { l->Release(); }
};
}

// Checks the split distances against near + fraction x (far - near) for a range of 0.3 to 150. For
// the first of four cascades that is 0.3 + 0.067 x 149.7 = 10.3299. The entries past the last used
// split must still be filled, because five distances and five fractions are compared in every row.
TEST(ShadowSetup, CascadeSplitsFollowTheQualityLevelAndTheTierSwitch)
{
    // The split fractions are cumulative shares of the range, not widths: 0.2 is where the second
    // cascade ends. The same quality object serves all rows, and only its cascade count is
    // replaced in the loop.
    ShadowQuality q;
    q.shadowCascades = 4;
    q.shadowCascade4Split[0] = 0.067f;
    q.shadowCascade4Split[1] = 0.2f;
    q.shadowCascade4Split[2] = 0.467f;
    q.shadowCascade2Split = 0.33333334f;
    struct Row
    {
        int cascades;
        bool directionalPerspective, tier;
        int count;
        float distances[5];
        float fractions[5];
    };
    // Unused splits continue at one per cent more than the one before: after 150 come 150 x 1.01 =
    // 151.5 and 151.5 x 1.01 = 153.015. That keeps the list strictly increasing, so no unused
    // split coincides with the end of the range.
    const Row rows[] = {
        {4, true, true, 4, {0.3f, 10.3299f, 30.24f, 70.2099f, 150}, {0, 0.067f, 0.2f, 0.467f, 1}},
        {2, true, true, 2, {0.3f, 50.2f, 150, 151.5f, 153.015f}, {0, 0.33333334f, 1, 1.01f, 1.0201f}},
        {1, true, true, 1, {0.3f, 150, 151.5f, 153.015f, 154.54515f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
        // Cascades off for the tier, or not a directional light on a perspective camera: one.
        {4, true, false, 1, {0.3f, 150, 151.5f, 153.015f, 154.54515f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
        {4, false, true, 1, {0.3f, 150, 151.5f, 153.015f, 154.54515f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
    };
    for (const Row& r : rows)
    {
        q.shadowCascades = r.cascades;
        const ShadowCascadeSplits s = CalculateShadowCascadeSplits(r.directionalPerspective, r.tier, q, 0.3f, 150.0f);
        EXPECT_EQ(s.count, r.count) << r.cascades;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(s.distances[i], r.distances[i], 2e-3f) << r.cascades << " split " << i;
            EXPECT_NEAR(s.fractions[i], r.fractions[i], 1e-5f) << r.cascades << " fraction " << i;
        }
    }
    int columns = 0, rows2 = 0;
    GetShadowAtlasLayout(4, columns, rows2);
    // Columns and rows are packed into one number so that a single comparison covers both: 22 is
    // two by two. Two cascades give 21, two columns in one row, which is the layout that lets
    // their map be half as high as it is wide.
    EXPECT_EQ(columns * 10 + rows2, 22);
    GetShadowAtlasLayout(2, columns, rows2);
    EXPECT_EQ(columns * 10 + rows2, 21);
    GetShadowAtlasLayout(1, columns, rows2);
    EXPECT_EQ(columns * 10 + rows2, 11);
}

// Runs the size calculation on a 1024 x 768 viewport. The light's rectangle is given as fractions
// of that viewport, so 1 x 1 covers the whole view and 10 / 1024 by 10 / 768 is a square of ten
// pixels.
TEST(ShadowSetup, MapSizesFollowTheLightTypeResolutionAndDeviceLimits)
{
    struct Row
    {
        int type, custom, shift;
        float rectW, rectH, videoMB;
        int expected;
        const char* what;
    };
    // P rounds up to a power of two. 3891 becomes 4096, and a shift of 3 makes that 4096 >> 3 =
    // 512. The custom 600 becomes 1024 and stays there although the row also has a shift of 3. In
    // the small spot light's row P(20) is 32, and 32 >> 3 = 4 is below the minimum of 16.
    const Row rows[] = {
        {kLightDirectional, -1, 0, 1, 1, 1024, 4096, "1024 x 768 at full resolution: P(3891)"},
        {kLightDirectional, -1, 0, 1, 1, 256, 2048, "limited under 480 MB"},
        {kLightDirectional, -1, 3, 1, 1, 1024, 512, "shift 3"},
        {kLightSpot, 600, 3, 1, 1, 1024, 1024, "a custom resolution is not shifted"},
        {kLightSpot, -1, 3, 10.0f / 1024, 10.0f / 768, 1024, 16, "P(20) >> 3 = 4 raised to the minimum"},
        {kLightPoint, -1, 0, 1, 1, 1024, 1024, "the point-light maximum"},
        {kLightArea, -1, 0, 1, 1, 1024, 128, "area lights are always 128"},
    };
    for (const Row& r : rows)
    {
        ShadowMapSizeInput in;
        in.lightType = r.type;
        in.customResolution = r.custom;
        in.resolutionShift = r.shift;
        in.rectWidth = r.rectW;
        in.rectHeight = r.rectH;
        in.viewportWidth = 1024;
        in.viewportHeight = 768;
        in.videoMemoryMB = r.videoMB;
        in.maxRenderTextureSize = 16384;
        in.maxCubeMapSize = 16384;
        EXPECT_EQ(CalculateShadowMapSize(in), r.expected) << r.what;
    }
    // The custom resolution, shift and rectangle keep their defaults here. The only tight limit is
    // the device's maximum of 1024, where the larger maximum in the table above let a directional
    // light reach 4096.
    ShadowMapSizeInput small;
    small.lightType = kLightDirectional;
    small.viewportWidth = small.viewportHeight = 1024;
    small.videoMemoryMB = 1024;
    small.maxRenderTextureSize = 1024;
    EXPECT_EQ(CalculateShadowMapSize(small), 1024) << "the device's render-texture limit";
}

// Checks which format a light's map gets, whether it is a cube, and what happens to the size
// passed in. Format 3 is the native shadow map, 1 a depth texture and 0 four 8-bit channels; point
// lights outside OpenGL ES go through 14, 12 and 15 in that order.
TEST(ShadowSetup, TwoCascadesHalveTheMapsHeightAndAPointLightNeedsACubeFormat)
{
    GfxDeviceCaps caps;
    struct Row
    {
        int type, cascades;
        bool es, shadowSamplers, hasShadows;
        std::vector<int> formats;   // render-texture formats the device draws into
        bool made;
        int width, height, format;
        bool cube;
        const char* what;
    };
    // A row that makes no map has -1 as its format, and that value is not compared. The cube flag
    // is compared in every row: a point light whose formats are all unsupported still reports a
    // cube, while a device without shadows leaves the flag false.
    const Row rows[] = {
        {kLightDirectional, 2, false, true, true, {}, true, 2048, 1024, 3, false, "two cascades: half as high, native shadow map"},
        {kLightDirectional, 4, false, false, true, {}, true, 2048, 2048, 1, false, "four cascades: square, a depth texture without samplers"},
        {kLightSpot, 1, true, true, true, {}, true, 2048, 2048, 3, false, "a spot light"},
        {kLightPoint, 1, true, true, true, {0}, true, 2048, 2048, 0, true, "OpenGL ES: four 8-bit channels"},
        {kLightPoint, 1, true, true, true, {14}, false, 2048, 2048, -1, true, "OpenGL ES without them: no map"},
        {kLightPoint, 1, false, true, true, {12, 15}, true, 2048, 2048, 12, true, "elsewhere the first of 14, 12, 15"},
        {kLightPoint, 1, false, true, true, {}, false, 2048, 2048, -1, true, "none of them: no map"},
        {kLightPoint, 1, false, true, false, {14}, false, 2048, 2048, -1, false, "a device without shadows: no map"},
    };
    for (const Row& r : rows)
    {
        caps.isES = r.es;
        caps.hasShadowSamplers = r.shadowSamplers;
        // One caps object serves all rows, so the format table has to be emptied first. Otherwise
        // format 0 from the first OpenGL ES point light would still be on in the next row, and the
        // case that expects no map would get one.
        std::fill(std::begin(caps.supportsRenderTextureFormat), std::end(caps.supportsRenderTextureFormat), false);
        for (int f : r.formats)
            caps.supportsRenderTextureFormat[f] = true;
        // Width and height go in as the wanted size and come back as the chosen one. Two cascades
        // turn 2048 x 2048 into 2048 x 1024, since their tiles lie side by side in one row.
        int w = 2048, h = 2048, format = -1;
        bool cube = false;
        EXPECT_EQ(ChooseShadowMapFormat(r.type, r.cascades, caps, r.hasShadows, w, h, format, cube), r.made) << r.what;
        // Both dimensions are packed into one value, 2048 x 1024 reading 20481024, so one failure
        // message shows the whole size.
        EXPECT_EQ(w * 10000 + h, r.width * 10000 + r.height) << r.what;
        if (r.made)
        {
            EXPECT_EQ(format, r.format) << r.what;
        }
        EXPECT_EQ(cube, r.cube) << r.what;
    }
}

TEST(ShadowSetup, TheMemoryBudgetHalvesTheMapAndRefusesOneBelowFiveTexels)
{
    // The size callback charges four bytes a texel. The width is widened to 64 bits before the
    // multiplication, so the product cannot overflow an int for large maps.
    auto bytes = [](int w, int h, void*) -> int64_t { return int64_t(w) * h * 4; };
    int w = 4096, h = 4096;
    // 64 MB for 4096²; a 20 MB budget takes two halvings (16 MB is still too much: 1024 needs 4 MB).
    EXPECT_TRUE(FitShadowMapToBudget(w, h, 5 * 1024, bytes, nullptr));
    // The two sides are halved together and the map stays square. At four bytes a texel 1024 x
    // 1024 needs 4096 KB, the first size that is within the 5120 KB passed in.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    // With a budget of nothing no size fits: 64 goes to 32, 16, 8 and then 4, and the call gives
    // up once a side is below five. The shrunken size is left in w and h, so a caller has to look
    // at the result before using them.
    w = h = 64;
    EXPECT_FALSE(FitShadowMapToBudget(w, h, 0, bytes, nullptr));
    EXPECT_LT(w, 5);
    // The arguments have different units: video memory in megabytes, memory in use in bytes, and
    // the answer in kilobytes. 100 MB is 102400 KB, 10 MB in use leaves 92160 KB, and the budget
    // is 0.3 of that.
    EXPECT_EQ(GetShadowMapMemoryBudgetKB(100.0f, 10 * 1024 * 1024), static_cast<int64_t>(0.3 * (102400 - 10240)));
}

// Ties the budget to the device's own bookkeeping: texture memory and render-texture memory are
// added up and taken off the video memory before the share of 0.3 is applied.
TEST(ShadowSetup, TheBudgetLeavesOutWhatTheDevicesTexturesAndRenderTexturesHold)
{
    ShaderTestDevice device;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    // The caps belong to the whole process, so the real amount of video memory is kept here and
    // put back on the last line. The checks in between are EXPECTs, which carry on after a
    // failure, so the restore is reached either way.
    const float savedVideo = caps.videoMemoryMB;
    caps.videoMemoryMB = 64.0f;
    EXPECT_EQ(GetDeviceShadowMapBudgetKB(), 19660) << "0.3 of 65536 KB";
    device.AddTextureMemory(30 * 1024 * 1024);
    device.AddRenderTextureMemory(10 * 1024 * 1024);
    EXPECT_EQ(device.GetTextureMemoryInUse(), 40 * 1024 * 1024);
    EXPECT_EQ(GetDeviceShadowMapBudgetKB(), 7372) << "0.3 of (65536 - 40960) KB";
    // A 2048 depth map (8 MB) fits the empty device's budget and is halved once on the fuller one.
    auto bytes = [](int w, int h, void*) -> int64_t { return int64_t(w) * h * 2; };
    // At two bytes a texel a 2048 map takes 8192 KB. That is under the 19660 KB of the empty
    // device but over the 7372 KB left now, so one halving to 2048 KB is needed.
    int w = 2048, h = 2048;
    EXPECT_TRUE(FitShadowMapToBudget(w, h, GetDeviceShadowMapBudgetKB(), bytes, nullptr));
    EXPECT_EQ(w, 1024);
    // Releases past what was counted (a texture made on an earlier device) stop at nothing.
    device.AddTextureMemory(-31 * 1024 * 1024);
    device.AddRenderTextureMemory(-10 * 1024 * 1024);
    EXPECT_EQ(device.GetTextureMemoryInUse(), 0);
    // With the count back at zero the budget is the first one again. A count that went negative
    // would instead add to the video memory and give a budget above 0.3 of what the device has.
    EXPECT_EQ(GetDeviceShadowMapBudgetKB(), 19660);
    caps.videoMemoryMB = savedVideo;
}

// Checks the byte count for the ways a map can be stored. Where the device can sample depth, a
// depth format costs its depth alone; otherwise a colour surface is added. A cube pays for six
// colour faces but a single depth buffer, since the faces are drawn one after another.
TEST(ShadowSetup, AMapTakesTheMemoryOfItsRenderTextureFacesAndOneDepthBuffer)
{
    ShaderTestDevice device;
    GfxDeviceCaps& caps = GetGfxDeviceCaps();
    struct Row
    {
        int size, format;
        bool cube, depthTextures;
        int64_t bytesPerTexel;   // of the base size: colour of every face, then a 16-bit depth buffer
        const char* what;
    };
    // Bytes for one texel of the base size. Four 8-bit channels in a cube give 4 x 6 + 2 = 26, so
    // a 512 cube takes 512 x 512 x 26 = 6815744 bytes, or 6656 KB.
    const Row rows[] = {
        {1024, 3, false, true, 2, "a native shadow map: its depth alone"},
        {1024, 1, false, true, 2, "a depth texture the device samples"},
        {1024, 1, false, false, 4 + 2, "a depth format drawn as colour"},
        {512, 0, true, true, 4 * 6 + 2, "a point light's cube in four 8-bit channels"},
        {256, 14, true, true, 4 * 6 + 2, "one 32-bit float channel"},
        {256, 12, true, true, 8 * 6 + 2, "two 32-bit float channels"},
        {256, 15, true, true, 2 * 6 + 2, "one 16-bit float channel"},
    };
    const bool savedDepth = caps.hasDepthTextures, savedSamplers = caps.hasShadowSamplers;
    caps.hasShadowSamplers = true;
    for (const Row& r : rows)
    {
        caps.hasDepthTextures = r.depthTextures;
        EXPECT_EQ(GetShadowMapMemorySize(r.size, r.size, r.format, r.cube), int64_t(r.size) * r.size * r.bytesPerTexel) << r.what;
    }
    // The rows switch this cap on and off, so it is set again here and the cube check below does
    // not depend on which row came last.
    caps.hasDepthTextures = true;
    // The 512 cube (6.5 MB) fits a budget of 8000 KB as it is.
    int w = 512, h = 512;
    // The budget function takes a plain function pointer with a void pointer for user data. A
    // lambda converts to that only without captures, so the format travels in this small struct
    // instead.
    struct CubeUser
    {
        int format;
    } user{0};
    auto cubeBytes = [](int width, int height, void* u) { return GetShadowMapMemorySize(width, height, static_cast<CubeUser*>(u)->format, true); };
    EXPECT_TRUE(FitShadowMapToBudget(w, h, 8000, cubeBytes, &user));
    EXPECT_EQ(w, 512);
    // Both caps are process-wide and go back to what they were before the rows changed them.
    caps.hasDepthTextures = savedDepth;
    caps.hasShadowSamplers = savedSamplers;
}

// Covers two small formulas that feed shader constants: the fade parameters of a light's shadow,
// and how far ahead of the camera the stable shadow sphere is centred.
TEST(ShadowSetup, FadeParamsAndTheSphereOffset)
{
    // x is one minus the strength, 1 - 0.75 = 0.25. z and w form a linear fade, distance x z + w:
    // with 0.0333 and -2.3333 it is 0 at a distance of 70 and 1 at 100, the last argument.
    const Vector4f f = CalculateShadowFadeParams(1000.0f, 0.75f, 150.0f, 100.0f);
    EXPECT_NEAR(f.x, 0.25f, 1e-6f);
    EXPECT_NEAR(f.y, 6.6667f, 1e-3f);
    EXPECT_NEAR(f.z, 0.0333f, 1e-4f);
    EXPECT_NEAR(f.w, -2.3333f, 1e-3f);
    // A last argument of zero must not reach the shader as a NaN. The slope is 0 and the offset 1,
    // so the fade is 1 at every distance, and y is allowed to be infinite.
    const Vector4f none = CalculateShadowFadeParams(1000.0f, 1.0f, 150.0f, 0.0f);
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
    // The values follow 0.4 x (1 - angle / 180): 60 degrees gives 0.4 x 0.6667 = 0.26667, and 200
    // degrees would be negative and is held at 0. With the flag set the angle plays no part and
    // the offset is the full 0.4.
    EXPECT_NEAR(GetShadowSphereOffset(false, 60.0f), 0.26667f, 1e-5f);
    EXPECT_EQ(GetShadowSphereOffset(false, 200.0f), 0.0f);
    EXPECT_EQ(GetShadowSphereOffset(true, 60.0f), 0.4f);
}

// A map is made only when there is something to receive shadows and something to cast them. The
// two conditions are tested one at a time, and the light's reference count is checked after both
// refusals.
TEST(ShadowSetup, NoReceiversOrNoCastersMakeNoMap)
{
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightDirectional;
    light->m_Shadows.m_Type = 1;
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(50, q), q, cull);
    dynamic_array<uint32_t> casters(kMemTempJobAlloc);
    // One caster is listed so that the empty receiver bounds are the sole reason for the first
    // refusal.
    casters.push_back(0);
    ShadowMapRequest request;
    request.light = light.get();
    request.cull = &cull;
    request.quality = q;
    request.casters = &casters;
    EXPECT_EQ(CreateShadowMapJob(request), nullptr) << "empty receiver bounds";
    // A single point is enough to make the bounds count as not empty. The request holds a pointer
    // to the caster list, so clearing the list on the next line changes the request too.
    request.receiverBounds.Encapsulate(Vector3f(0, 0, 5));
    casters.clear();
    EXPECT_EQ(CreateShadowMapJob(request), nullptr) << "no casters";
    // The count is the test's own reference. Each refused request has to give back whatever it
    // took, or the light would outlive its last owner.
    EXPECT_EQ(light->refCount.load(), 1) << "an abandoned job keeps no reference";
}

// Runs the matrix calculation on a job header filled in by hand, once with stable fit and once
// without. Four cascades share a 2 x 2 atlas, so each cascade's world-to-shadow matrix has to end
// in its own quarter of the map.
TEST(ShadowSetup, CascadeMatricesPlaceTheCastersInTheirTilesAndSpheresOnlyWithStableFit)
{
    for (int projection : {1, 0})
    {
        std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
        light->m_Type = kLightDirectional;
        // Straight down: right +x, up +z, forward -y.
        light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        // The header comes from the job allocator and is ended with Release at the bottom of the
        // loop, not with delete. It is built from the light, and the fields set below are the ones
        // the matrix calculation works from.
        ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
        ShadowQuality q;
        PrepareShadowCullData(ForwardCamera(40, q, projection), q, h->cull);
        q.shadowCascades = 4;
        // The splits run to the cull data's shadow distance and not the raw quality value, because
        // the far clip plane may have shortened it. The cull data therefore has to be prepared
        // before this line.
        const ShadowCascadeSplits s = CalculateShadowCascadeSplits(true, true, q, 0.3f, h->cull.shadowDistance);
        h->cascadeCount = s.count;
        // Four cascades have five boundaries, the near end of the first and the far end of each,
        // so five values are copied.
        std::copy(s.distances, s.distances + 5, h->splitDistances);
        std::copy(s.fractions, s.fractions + 5, h->splitFractions);
        h->projection = projection;
        h->stableProjection = h->cull.cameraProjection;
        h->stableCameraToWorld = h->cull.cameraToWorld;
        h->width = h->height = 1024;
        h->nearPlaneOffset = q.shadowNearPlaneOffset;
        h->lightType = kLightDirectional;
        h->lightRight = Vector3f(1, 0, 0);
        h->lightUp = Vector3f(0, 0, 1);
        h->lightForward = Vector3f(0, -1, 0);
        // A caster on the floor 1.5 units ahead, in the first cascade; the floor takes the receivers.
        ShadowCaster caster;
        // The box is given as a centre and half sizes: it stands on the floor from y = 0 to y = 1
        // and covers z from 1 to 2.
        caster.bounds = AABB(Vector3f(0, 0.5f, 1.5f), Vector3f(0.5f, 0.5f, 0.5f));
        h->casters.push_back(caster);
        h->visibleCasterBounds = MinMaxAABB(caster.bounds);
        h->receiverBounds = MinMaxAABB(Vector3f(-20, -0.1f, 0), Vector3f(20, 0, 40));
        CalculateShadowMatrices(*h);
        EXPECT_EQ(h->tileColumns * 10 + h->tileRows, 22);
        for (int k = 0; k < 4; ++k)
        {
            ASSERT_TRUE(h->cascades[k].used) << k;
            // With stable fit each cascade has a real sphere, whose w must be positive. Without
            // it, w is a huge constant, so a comparison against the sphere lets any point of the
            // scene through.
            if (projection == 1)
                EXPECT_GT(h->splitSpheres[k].w, 0.0f) << k;
            else
                EXPECT_FLOAT_EQ(h->splitSpheres[k].w, 1.0e18f) << k;
        }
        // The caster's centre lands in cascade 0's tile (column 0, row 0), depth within 0..1.
        Vector3f p;
        // The point tested is the middle of the box's top, at y = 0.5 + 0.5. In a 2 x 2 atlas the
        // tile at column 0, row 0 covers 0 to 0.5 in both directions, hence the limits below.
        ASSERT_TRUE(h->worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(0, 1.0f, 1.5f), p));
        EXPECT_GT(p.x, 0.0f);
        EXPECT_LT(p.x, 0.5f);
        EXPECT_GT(p.y, 0.0f);
        EXPECT_LT(p.y, 0.5f);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
        // The floor under it is further from the light than its top.
        Vector3f floor;
        ASSERT_TRUE(h->worldToShadow[0].PerspectiveMultiplyPoint3(Vector3f(0, 0, 1.5f), floor));
        // The light looks along -y, so going from the box's top to the floor changes depth and
        // nothing else. Greater z means further from the light, and x must stay where it was.
        EXPECT_GT(floor.z, p.z);
        EXPECT_NEAR(floor.x, p.x, 1e-4f);
        // The last cascade's tile is the top right quarter.
        Vector3f far;
        // Cascade 3 sits at column 1, row 1, so both coordinates have to exceed 0.5. A z of 30
        // lies well towards the far end of the 40 units of shadow distance.
        ASSERT_TRUE(h->worldToShadow[3].PerspectiveMultiplyPoint3(Vector3f(0, 0, 30), far));
        EXPECT_GT(far.x, 0.5f);
        EXPECT_GT(far.y, 0.5f);
        // With stable fit the caster near the camera is outside the far cascades' circles.
        if (projection == 1)
        {
            // Bit k of the mask says that the caster is drawn into cascade k. Cascade 0 covers the
            // space right in front of the camera, where this caster stands, so bit 0 must be set.
            EXPECT_EQ(h->casters[0].cascadeMask & 1, 1);
        }
        h->Release();
    }
}

// An area light goes through the same single perspective view as a spot light. The ordinary range
// is set to 1 and the area range to 10, so using the wrong one would put the far plane in front of
// the points tested at a depth of 3.
TEST(ShadowSetup, AnAreaLightsMapIsOneViewLikeASpotsOverTheRangeTheJobTook)
{
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightArea;
    light->m_SpotAngle = 60.0f;
    light->m_Range = 1.0f;
    light->m_AreaRange = 10.0f;
    // Looking straight down from the origin: right +x, up +z, forward -y.
    light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    // The matrix calculation needs the world-to-light direction, and the light data holds it as a
    // separate matrix. It has to be inverted again whenever the basis above changes.
    light->m_LightToWorld.InvertFull(light->m_WorldToLight);
    ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
    h->lightType = kLightArea;
    // The job's snapshot: an area light's reach is its area range.
    h->lightRange = light->m_AreaRange;
    h->width = h->height = 128;
    ShadowCaster caster;
    caster.bounds = AABB(Vector3f(0, -3, 0), Vector3f(0.5f, 0.5f, 0.5f));
    h->casters.push_back(caster);
    CalculateShadowMatrices(*h);
    // Worked out by hand: near max(0.2, min(0.01 x 10, 0.1)) = 0.2, far 10. A point 3 below the light
    // has clip depth (10.2 / 9.8) - (2 x 10 x 0.2) / (9.8 x 3) = 0.904762, 0.952381 in the map;
    // one unit across (+x, the light's right) or along +z (its up) is 1 / (3 tan 30°) = 0.57735 off
    // centre in clip space, 0.788675 in the map.
    const Vector3f points[3] = {Vector3f(0, -3, 0), Vector3f(1, -3, 0), Vector3f(0, -3, 1)};
    // The map values are the clip values scaled by 0.5 and moved by 0.5: 0.57735 x 0.5 + 0.5 =
    // 0.788675 and 0.904762 x 0.5 + 0.5 = 0.952381. The second and third points tell the light's
    // right from its up, which a swapped axis would mix.
    const Vector3f want[3] = {Vector3f(0.5f, 0.5f, 0.952381f), Vector3f(0.788675f, 0.5f, 0.952381f), Vector3f(0.5f, 0.788675f, 0.952381f)};
    for (int i = 0; i < 3; ++i)
    {
        Vector3f p;
        ASSERT_TRUE(h->worldToShadow[0].PerspectiveMultiplyPoint3(points[i], p)) << i;
        EXPECT_NEAR(p.x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(p.y, want[i].y, 1e-4f) << i;
        EXPECT_NEAR(p.z, want[i].z, 1e-4f) << i;
    }
    // Row 2, column 1 is how much world y adds to view z. With a value of 1 a point at y = -3 has
    // view z = -3, in front of a view that looks down -z.
    EXPECT_EQ(h->spotView.Get(2, 1), 1.0f) << "the view looks down the light's forward axis (-y) as -z";
    h->Release();
}

// The caster volume is the view volume drawn out towards the light: a box outside the view can
// still throw a shadow into it. Planes the light shines in through are dropped, and planes through
// the edges left open close the volume again.
TEST(ShadowCasterCulling, TheCasterVolumeKeepsTheRightPlanes)
{
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(50, q), q, cull);
    // An array of false values, so none of the six frustum planes is left out of the calculation.
    const bool noSkip[6] = {};
    Plane planes[kMaxShadowCullPlanes];

    // A point light inside the frustum: the six planes, no edges.
    EXPECT_EQ(CalculateShadowCasterCullPlanes(false, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, kLightPoint, Vector3f(0, 0, 10), planes,
                                              noSkip, 1.0f, cull.shadowDistanceFraction),
              6);
    // Just behind the near plane (less than 0.01): moved so that the light lies on it.
    const Vector3f nearLight(0, 0, 0.295f);
    EXPECT_EQ(CalculateShadowCasterCullPlanes(false, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, kLightPoint, nearLight, planes, noSkip,
                                              1.0f, cull.shadowDistanceFraction),
              6);
    // The light was 0.3 - 0.295 = 0.005 behind the near plane. After the move its distance to the
    // plane is zero, so it counts as inside and the simple six-plane volume can be used.
    EXPECT_NEAR(planes[kPlaneNear].GetDistanceToPoint(nearLight), 0.0f, 1e-6f);
    // Further behind: the near plane is dropped and its four edges close the volume.
    EXPECT_EQ(CalculateShadowCasterCullPlanes(false, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, kLightPoint, Vector3f(0, 0, 0.28f),
                                              planes, noSkip, 1.0f, cull.shadowDistanceFraction),
              9);

    // Straight down on a level camera: the bottom plane plus its four edges, each containing the light direction.
    const Vector3f down(0, -1, 0);
    const int n = CalculateShadowCasterCullPlanes(false, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, kLightDirectional, down, planes,
                                                  noSkip, 1.0f, cull.shadowDistanceFraction);
    // The planes array is filled again by this call, and the box tests below work on these five
    // planes. Hence the ASSERT: with another count they would check something else.
    ASSERT_EQ(n, 5);
    // Index 0 is the bottom plane itself. The other four each contain one of its edges and the
    // light's direction, so their normals are at right angles to the light and the dot product is
    // zero.
    for (int i = 1; i < n; ++i)
        EXPECT_NEAR(ShadowDot(planes[i].normal, down), 0.0f, 1e-5f) << i;
    // Above the view, it shadows the view: kept. Below the view, or behind the camera: culled.
    EXPECT_TRUE(IsBoxInsidePlanes(AABB(Vector3f(0, 20, 10), Vector3f(1, 1, 1)), planes, n));
    // At z = 10 the view reaches about 5.8 below its axis, so a box at y = -60 is far under the
    // bottom plane. Its shadow falls away from the view and it can be left out.
    EXPECT_FALSE(IsBoxInsidePlanes(AABB(Vector3f(0, -60, 10), Vector3f(1, 1, 1)), planes, n));
    EXPECT_FALSE(IsBoxInsidePlanes(AABB(Vector3f(0, 20, -10), Vector3f(1, 1, 1)), planes, n));
    // Beyond the shadow distance: culled.
    EXPECT_FALSE(IsBoxInsidePlanes(AABB(Vector3f(0, 0, 60), Vector3f(1, 1, 1)), planes, n));

    // Any slanted light stays within ten planes.
    for (const Vector3f& l : {Vector3f(0.6f, -0.6f, 0.52915f), Vector3f(-0.3f, 0.9f, -0.3162f), Vector3f(0.7071f, 0, -0.7071f)})
        EXPECT_LE(CalculateShadowCasterCullPlanes(false, cull.shadowCullingPlanes, cull.clipToWorld, cull.cameraPosition, kLightDirectional, l, planes, noSkip,
                                                  1.0f, cull.shadowDistanceFraction),
                  kMaxShadowCullPlanes);
    // Ranges are counted in steps of 4096 nodes: 10000 / 4096 is rounded up to 3. Without workers
    // there is a single range, and a million nodes, which would make 245, are held to 16 on eight
    // workers.
    EXPECT_EQ(ComputeShadowCullingRangeCount(10000, 0), 1);
    EXPECT_EQ(ComputeShadowCullingRangeCount(10000, 8), 3);
    EXPECT_EQ(ComputeShadowCullingRangeCount(1000000, 8), 16);
}

namespace
{
// The least a renderer needs for culling: world bounds that the test sets directly and layer 0.
// The tests fill in the bounds before the renderer is added to the scene.
struct ShadowCullTestRenderer : BaseRenderer
{
    AABB bounds;
    void GetWorldBounds(AABB& out) override { out = bounds; }
    int GetLayer() const override { return 0; }
};
}

// Checks the second stage of caster culling, in which a point or spot light narrows what the
// camera's caster volume kept. The expected lists are indices into the centres array, not scene
// handles.
TEST(ShadowCasterCulling, ALocalLightsCastersAreOnlyWhatItReaches)
{
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(50, q), q, cull);
    // All in front of the camera, within the shadow distance.
    const Vector3f centres[] = {Vector3f(0, 0, 12), Vector3f(0, 0, 20), Vector3f(3, 3, 10), Vector3f(5, 0, 12), Vector3f(0, 0, 30)};
    // The scene is given references to these renderers, so each one lives in its own allocation
    // and keeps its address while the vector grows.
    std::vector<std::unique_ptr<ShadowCullTestRenderer>> renderers;
    std::vector<uint32_t> handles;
    RendererScene& scene = GetRendererScene();
    for (const Vector3f& c : centres)
    {
        renderers.emplace_back(new ShadowCullTestRenderer());
        renderers.back()->bounds = AABB(c, Vector3f(0.5f, 0.5f, 0.5f));
        const int handle = scene.AddRenderer(*renderers.back());
        // A negative handle means the scene did not take the renderer. The test stops there, since
        // a cast to unsigned would turn it into a huge index.
        ASSERT_GE(handle, 0);
        handles.push_back(static_cast<uint32_t>(handle));
    }
    // Culls for the light and translates the scene's node indices back to positions in the centres
    // array. An index that belongs to none of the test's renderers is ignored. The default LOD
    // mask table puts no limit on LOD levels.
    auto culled = [&](const SharedLightData& light) {
        dynamic_array<uint32_t> casters(kMemTempJobAlloc);
        CullLightShadowCasters(light, cull, LODMaskTable(), casters);
        std::vector<int> which;
        for (uint32_t index : casters)
            for (size_t i = 0; i < handles.size(); ++i)
                if (handles[i] == index)
                    which.push_back(static_cast<int>(i));
        return which;
    };
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    // A point light of range 3 at z = 10: the box at z = 12 meets its sphere, the one at (3, 3, 10) does not.
    light->m_Type = kLightPoint;
    // The box at z = 12 starts at 11.5, only 1.5 from the light. The one at (3, 3, 10) comes no
    // closer than its corner at (2.5, 2.5), which is 3.54 away and outside the range of 3. The
    // test is therefore one of sphere against box, not of centres.
    light->m_Range = 3.0f;
    light->m_LightToWorld.SetTranslate(Vector3f(0, 0, 10));
    light->m_WorldToLight.SetTranslate(Vector3f(0, 0, -10));
    EXPECT_EQ(culled(*light), std::vector<int>{0});
    // A 30° spot light at z = 5 looking down +z with range 20: inside its cone and range only.
    light->m_Type = kLightSpot;
    light->m_Range = 20.0f;
    // The angle is the full opening, so the cone spreads 15 degrees to each side. At z = 12, seven
    // units ahead, it is about 1.9 wide from the axis, and the box at x = 5 starts at 4.5. The box
    // at z = 30 begins at 29.5, past the end of the range at z = 25.
    light->m_SpotAngle = 30.0f;
    light->m_LightToWorld.SetTranslate(Vector3f(0, 0, 5));
    light->m_WorldToLight.SetTranslate(Vector3f(0, 0, -5));
    EXPECT_EQ(culled(*light), (std::vector<int>{0, 1}));
    // An area light there keeps what the camera's caster volume kept: neither its range nor a cone narrows it.
    light->m_Type = kLightArea;
    light->m_AreaRange = 3.0f;
    EXPECT_EQ(culled(*light), (std::vector<int>{0, 1, 2, 3, 4}));
    // A removal moves the last node into the gap: each renderer knows its handle of the moment.
    for (const std::unique_ptr<ShadowCullTestRenderer>& r : renderers)
        scene.RemoveRenderer(r->GetSceneHandle());
}

// A caster may be skipped only when several things hold together: it has a lightmap, the light is
// a baked one, lightmaps exist and baked lightmaps are switched on. The test reaches that state
// and then changes one condition at a time.
TEST(ShadowCasterCulling, AMixedLightsLightmappedCastersAreLeftToItsBakedShadowsOnlyWhileLightmapsAreInUse)
{
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(50, q), q, cull);
    // A renderer that uses lightmap 0. The index is set in the constructor, before the scene ever
    // sees the renderer.
    struct LightmappedCaster : ShadowCullTestRenderer
    {
        LightmappedCaster() { m_LightmapIndex = 0; }
    };
    LightmappedCaster caster;
    caster.bounds = AABB(Vector3f(0, 0, 12), Vector3f(0.5f, 0.5f, 0.5f));
    RendererScene& scene = GetRendererScene();
    ASSERT_GE(scene.AddRenderer(caster), 0);
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightDirectional;
    light->m_Shadows.m_Type = 1;
    light->m_BakedIndex = 0;
    light->m_Lightmapping = 1;
    light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    // Tells whether the test's caster is among the light's casters at this moment. The handle is
    // asked for at each call, because a removal elsewhere in the scene can change it.
    auto casts = [&] {
        dynamic_array<uint32_t> casters(kMemTempJobAlloc);
        CullLightShadowCasters(*light, cull, LODMaskTable(), casters);
        return std::find(casters.begin(), casters.end(), static_cast<uint32_t>(caster.GetSceneHandle())) != casters.end();
    };
    EXPECT_TRUE(casts()) << "no lightmap settings: nothing is baked";
    ShadowTestPtr<LightmapSettings> settings(CreateObjectFromCode<LightmapSettings>());
    SetManager(kLightmapSettings, settings.get());
    EXPECT_TRUE(casts()) << "no lightmaps";
    // One default entry is enough: what counts is that the list of lightmaps is not empty.
    settings->SetLightmaps(std::vector<LightmapData>(1));
    EXPECT_FALSE(casts()) << "the lightmaps hold its shadow";
    settings->EditGISettings().m_EnableBakedLightmaps = false;
    EXPECT_TRUE(casts()) << "baked lightmaps switched off";
    // Baked lightmaps go back on before the light's mode is changed. The last result can then come
    // from the mode alone.
    settings->EditGISettings().m_EnableBakedLightmaps = true;
    light->m_Lightmapping = 4;
    EXPECT_TRUE(casts()) << "a realtime light casts from everything";
    // The manager slot holds a plain pointer, while the settings are destroyed at the end of this
    // scope. Emptying the slot first keeps it from pointing at a dead object in later tests.
    SetManager(kLightmapSettings, nullptr);
    scene.RemoveRenderer(caster.GetSceneHandle());
}

namespace
{
// A caster that notes when it is told it became visible, of the renderer type it is given.
struct VisibilityTestCaster : ShadowCullTestRenderer
{
    int becameVisible = 0;
    // Only the type bits are replaced and the other flags of the base renderer are kept. The scene
    // uses the type to choose which callbacks a visible renderer reaches.
    explicit VisibilityTestCaster(uint32_t type) { m_RendererFlags = (m_RendererFlags & ~kRendererTypeMask) | type; }
    void RendererBecameVisible() override { ++becameVisible; }
};
// The engine's callbacks are plain functions without user data, so a test lends them a vector
// through this pointer. Null means that nobody is recording, and the callbacks then write nothing.
std::vector<std::string>* s_TypeCallbackCalls = nullptr;
void NoteCasterTypeCallback(BaseRenderer* const* renderers, int count, Camera* camera, const Matrix4x4f& matrix)
{
    // The whole call is turned into one line of text so that a test can compare it at once.
    // Element (2, 3) serves as the fingerprint of the matrix; to_string prints six decimals, so a
    // 7 reads 7.000000.
    std::string line = "count " + std::to_string(count) + (camera ? " camera" : " no camera") + " matrix " + std::to_string(matrix.Get(2, 3));
    for (int i = 0; i < count; ++i)
        line += renderers[i] ? " renderer" : " null";
    if (s_TypeCallbackCalls)
        s_TypeCallbackCalls->push_back(line);
}
// Holds the number of visible nodes for each observer call. The observer is also called without
// parameters, or may be, and such calls are not counted.
std::vector<size_t>* s_CullingObserverCounts = nullptr;
void NoteCullingObserver(const SceneCullingParameters* params, const uint32_t*, size_t count)
{
    if (s_CullingObserverCounts && params)
        s_CullingObserverCounts->push_back(count);
}
}

// Follows a light's cull outwards: the scene observer gets the number of casters, the callbacks
// for a renderer type get the casters of that type, and the casters themselves hear that they are
// visible.
TEST(ShadowCasterCulling, ALightsCastersReachTheCullingObserversAndTheirRendererTypesCallbacks)
{
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(50, q), q, cull);
    // A directional light straight down: a line-type caster above the view (out of it, its shadow falls in),
    // a mesh-type caster in view, and a line-type one far beside the caster volume.
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightDirectional;
    // A rotation written out element by element. Column 1, the light's up, becomes (0, 0, 1) and
    // column 2, its forward, becomes (0, -1, 0), so the light shines straight down.
    Matrix4x4f down;
    down.SetIdentity();
    down.Get(1, 1) = 0.0f;
    down.Get(2, 1) = 1.0f;
    down.Get(1, 2) = -1.0f;
    down.Get(2, 2) = 0.0f;
    light->m_LightToWorld = down;
    down.InvertFull(light->m_WorldToLight);
    // Set after the inversion, which would otherwise overwrite it.
    light->m_WorldToLight.Get(2, 3) = 7.0f;   // a mark the type callback must see
    VisibilityTestCaster above(kRendererLine), inView(kRendererMesh), beside(kRendererLine);
    // At z = 20 the view reaches about 11.5 above its axis, so this box at y = 40 is out of sight.
    // It lies against the light's direction from the view and must still be kept as a caster.
    above.bounds = AABB(Vector3f(0, 40, 20), Vector3f(0.5f, 0.5f, 0.5f));
    inView.bounds = AABB(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));
    beside.bounds = AABB(Vector3f(500, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));
    RendererScene& scene = GetRendererScene();
    for (VisibilityTestCaster* c : {&above, &inView, &beside})
        ASSERT_GE(scene.AddRenderer(*c), 0);

    EngineCallbacks& callbacks = GetEngineCallbacks();
    ASSERT_TRUE(callbacks.RegisterForRendererType(kRendererLine, &NoteCasterTypeCallback));
    ASSERT_TRUE(callbacks.rendererSceneCulling.Register(&NoteCullingObserver));
    std::vector<std::string> calls;
    std::vector<size_t> observed;
    s_TypeCallbackCalls = &calls;
    s_CullingObserverCounts = &observed;
    // During a camera's render the casters are marked visible, but told so only when the render ends.
    scene.BeginDeferredVisibilityMessages();
    dynamic_array<uint32_t> casters(kMemTempJobAlloc);
    SceneCullingParameters params;
    params.cullingMask = cull.cullingMask;
    // The scene parameters are the optional last argument. The earlier tests leave them out; here
    // they are passed so that the observers take part.
    CullLightShadowCasters(*light, cull, LODMaskTable(), casters, &params);
    EXPECT_EQ(casters.size(), 2u);
    EXPECT_EQ(observed, std::vector<size_t>{2});
    // Only the line-type caster goes to the line callbacks, with the light's world-to-light matrix.
    EXPECT_EQ(calls, std::vector<std::string>{"count 1 no camera matrix 7.000000 renderer"});
    // The casters were found visible during the deferred phase, but their own callbacks have not
    // run yet. They run when the phase ends, below.
    EXPECT_EQ(above.becameVisible + inView.becameVisible, 0);
    scene.EndDeferredVisibilityMessages();
    EXPECT_EQ(above.becameVisible, 1);
    EXPECT_EQ(inView.becameVisible, 1);
    EXPECT_EQ(beside.becameVisible, 0);
    // Outside a render the observers tell at once; a caster already told this frame is not told again.
    CullLightShadowCasters(*light, cull, LODMaskTable(), casters, &params);
    EXPECT_EQ(above.becameVisible, 1);

    // The recording pointers refer to vectors on this test's stack. They are cleared before those
    // vectors go, and the callbacks are taken off as well, since the callback lists belong to the
    // whole process.
    s_TypeCallbackCalls = nullptr;
    s_CullingObserverCounts = nullptr;
    callbacks.rendererTypeCameraUpdate[kRendererLine].Unregister(&NoteCasterTypeCallback);
    callbacks.rendererSceneCulling.Unregister(&NoteCullingObserver);
    for (VisibilityTestCaster* c : {&above, &inView, &beside})
        scene.RemoveRenderer(c->GetSceneHandle());
    scene.AdvanceVisibilityFrame();
    scene.AdvanceVisibilityFrame();
}

namespace
{
// Drops every seventh node, counting the nodes it was shown.
size_t DropEverySeventhCaster(const SceneNode*, const AABB*, uint32_t* survivors, size_t count, void* userData)
{
    // Ranges may be culled on several workers at once and share this one counter, so it is atomic
    // and added to in a single step.
    static_cast<std::atomic<size_t>*>(userData)->fetch_add(count);
    // Survivors are packed towards the front of the same array, which works because the write
    // position never passes the read position. For 6, 7, 8 the array begins 6, 8 and the result is
    // 2; what lies beyond that count is stale.
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i)
        if (survivors[i] % 7 != 0)
            survivors[kept++] = survivors[i];
    return kept;
}
}

// Pushes one list of nodes through the camera's filters and a custom callback, first as one range
// and then as several. However the work is split, the casters must be the same and in the same
// order.
TEST(ShadowCasterCulling, TheCamerasLayersDistancesAndCallbackNarrowEveryRange)
{
    // 9000 nodes in front of a camera at the origin: layer i % 4, 0 to 19 ahead.
    ShadowCullTestRenderer renderer;
    std::vector<SceneNode> nodes(9000);
    std::vector<AABB> bounds(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].renderer = &renderer;
        nodes[i].layer = static_cast<uint32_t>(i % 4);
        bounds[i] = AABB(Vector3f(0, 0, float(i % 20)), Vector3f(0.1f, 0.1f, 0.1f));
    }
    // Node 5 is in layer 1 and near the camera, so being marked for removal is the only thing that
    // keeps it out.
    nodes[5].pendingRemoval = 1;
    SceneCullingParameters camera;
    camera.cullingMask = ~(1u << 2);   // the camera does not draw layer 2
    camera.layerCullMode = kLayerCullSpherical;
    // Nodes of layer 3 stand 3, 7, 11, 15 or 19 ahead, so those at 3 and 7 stay. The other layers
    // keep their default distance, which the expected list treats as no limit.
    camera.layerFarCullDistances[3] = 10.0f;   // layer 3 only within 10 of the camera
    std::atomic<size_t> shown{0};
    camera.customCull = &DropEverySeventhCaster;
    camera.customCullUserData = &shown;
    std::vector<uint32_t> expected;
    size_t beforeCallback = 0;
    // The expected list is worked out from the same rules without the culling code. Nodes are
    // counted before the test for multiples of seven, because the callback has to run last and see
    // just what the other filters left.
    for (uint32_t i = 0; i < nodes.size(); ++i)
        if (i != 5 && i % 4 != 2 && !(i % 4 == 3 && i % 20 > 10))
        {
            ++beforeCallback;
            if (i % 7 != 0)
                expected.push_back(i);
        }

    ShadowCasterCullSetup setup;   // no planes: the volume holds everything
    setup.camera = &camera;
    // One range here, three (of at least 4096 nodes) as on four workers, here and then on the
    // job system's workers: the same casters in node order.
    auto cull = [&](int workers, const char* where) {
        // The counter is reset for each run; otherwise the second run would add to the first and
        // miss the expected number.
        shown = 0;
        dynamic_array<uint32_t> casters(kMemTempJobAlloc);
        CullShadowCasters(setup, nodes.data(), bounds.data(), nodes.size(), casters, workers);
        EXPECT_EQ(std::vector<uint32_t>(casters.begin(), casters.end()), expected) << where;
        EXPECT_EQ(shown.load(), beforeCallback) << where << ": the callback sees what the other filters left";
    };
    // With a job system already running, a worker count of four would send the ranges to its
    // threads. The case in which the calling thread does them in turn is therefore tried only when
    // no such system exists yet.
    const bool ownSystem = !JobSystemExists();
    cull(0, "one range");
    if (ownSystem)
        cull(4, "three ranges in turn");
    TestJobSystem system(3);
    ASSERT_GT(GetJobQueueThreadCount(), 0) << "the job system another test keeps has no workers";
    cull(4, "three ranges as jobs");
}

// The camera's LOD choice also decides which levels cast shadows. The choice is stored for each
// camera by the LOD manager, and the caster cull looks it up as a table of masks.
TEST(ShadowCasterCulling, OnlyTheLODLevelsTheCameraDrawsCast)
{
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(50, q), q, cull);
    // A group of size 1 at z = 12 with levels down to 0.5 and 0.1 of the screen (thresholds 2 and 10).
    const char* const components[] = {"Transform", "LODGroup", nullptr};
    GameObject* groupObject = CreateGameObjectWithComponents("Tree", components);
    groupObject->GetTransform()->SetPosition(Vector3f(0, 0, 12));
    LODGroup* group = groupObject->QueryComponent<LODGroup>();
    ASSERT_NE(group, nullptr);
    std::vector<LODEntry> lods(2);
    lods[0].screenRelativeHeight = 0.5f;
    lods[1].screenRelativeHeight = 0.1f;
    group->SetLODArray(lods);
    const int groupIndex = group->GetManagerIndex();
    // The group's index must be at least 1 for this test. The caster called plain is never given a
    // group index, and it has to stay apart from the members of this group.
    ASSERT_GE(groupIndex, 1);
    // Level 0 and level 1 of the group, both in view and in the shadow range, and one caster in no group.
    RendererScene& scene = GetRendererScene();
    ShadowCullTestRenderer level0, level1, plain;
    level0.bounds = AABB(Vector3f(0, 0, 12), Vector3f(0.5f, 0.5f, 0.5f));
    level1.bounds = AABB(Vector3f(0, 0, 12.5f), Vector3f(0.5f, 0.5f, 0.5f));
    plain.bounds = AABB(Vector3f(2, 0, 12), Vector3f(0.5f, 0.5f, 0.5f));
    for (ShadowCullTestRenderer* r : {&level0, &level1, &plain})
        ASSERT_GE(scene.AddRenderer(*r), 0);
    // The last argument is a bit for each level: 1 is level 0 and 2 is level 1. A node casts when
    // its bit is in the mask that the camera chose for the group.
    scene.SetNodeLOD(level0.GetSceneHandle(), 0, static_cast<uint16_t>(groupIndex), 1u);
    scene.SetNodeLOD(level1.GetSceneHandle(), 0, static_cast<uint16_t>(groupIndex), 2u);

    // Two cameras' choices: 1 away (metric 1.15, level 0) and 5 away (metric 5.77, level 1).
    LODGroupManager& manager = GetLODGroupManager();
    manager.SetLODBias(1.0f);
    manager.SetMaximumLODLevel(0);
    // Made-up camera ids. The manager keeps its choices by id, so no camera objects are needed,
    // and the third id is deliberately never updated.
    const InstanceID nearCamera = 616161, farCamera = 626262, unculledCamera = 636363;
    CameraLODParameters lodCamera;
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
    lodCamera.camera = nearCamera;
    lodCamera.position = Vector3f(0, 0, 11);
    // The returned masks and fades are not used here. What matters is that the manager remembers
    // the choice for this camera, since the cull reads it later through GetCameraLODMasks.
    manager.UpdateForCamera(lodCamera, 10.0, 0.0f, masks, fades, count);
    lodCamera.camera = farCamera;
    lodCamera.position = Vector3f(0, 0, 7);
    manager.UpdateForCamera(lodCamera, 10.0, 0.0f, masks, fades, count);

    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightDirectional;   // straight along the view
    auto casting = [&](InstanceID camera) {
        dynamic_array<uint32_t> casters(kMemTempJobAlloc);
        CullLightShadowCasters(*light, cull, GetCameraLODMasks(camera), casters);
        std::vector<std::string> which;
        for (uint32_t index : casters)
            which.push_back(index == static_cast<uint32_t>(level0.GetSceneHandle())   ? "level 0"
                            : index == static_cast<uint32_t>(level1.GetSceneHandle()) ? "level 1"
                            : index == static_cast<uint32_t>(plain.GetSceneHandle())  ? "plain"
                                                                                       : "other");
        // Sorted by name, so the comparison does not depend on the order in which the scene holds
        // its nodes.
        std::sort(which.begin(), which.end());
        return which;
    };
    EXPECT_EQ(casting(nearCamera), (std::vector<std::string>{"level 0", "plain"}));
    EXPECT_EQ(casting(farCamera), (std::vector<std::string>{"level 1", "plain"}));
    // A camera that never culled has no choice: every level casts.
    EXPECT_EQ(casting(unculledCamera), (std::vector<std::string>{"level 0", "level 1", "plain"}));

    // The LOD manager outlives the test, so the two choices stored under the made-up ids are
    // removed. The renderers leave the scene before the group they belong to is destroyed.
    manager.RemoveCamera(nearCamera);
    manager.RemoveCamera(farCamera);
    for (ShadowCullTestRenderer* r : {&level0, &level1, &plain})
        scene.RemoveRenderer(r->GetSceneHandle());
    DestroyGameObjectHierarchy(*groupObject);
}

TEST(ShadowCasterCulling, TheCullDataReplacesTheNearAndFarPlanesAndFitsTheStableSphere)
{
    ShadowQuality q;
    ShadowCullData cull;
    PrepareShadowCullData(ForwardCamera(150, q), q, cull);
    // The quality level asks for 150 but the camera ends at 100, and the smaller of the two is
    // used.
    EXPECT_FLOAT_EQ(cull.shadowDistance, 100.0f) << "the far clip bounds the shadow distance";
    EXPECT_NEAR(cull.projectionNear, 0.3f, 1e-4f);
    EXPECT_NEAR(cull.projectionFar, 100.0f, 0.05f);
    EXPECT_NEAR(cull.cameraForward.z, 1.0f, 1e-6f);
    EXPECT_NEAR(cull.shadowCullingPlanes[kPlaneNear].GetDistanceToPoint(Vector3f(0, 0, 0.3f)), 0.0f, 1e-5f);
    EXPECT_NEAR(cull.shadowCullingPlanes[kPlaneFar].GetDistanceToPoint(Vector3f(0, 0, 100.0f)), 0.0f, 1e-4f);
    EXPECT_TRUE(cull.stableFit);
    // With stable fit the shadow range is wrapped in one sphere on the camera's axis. Its centre
    // is 26.667 ahead and its radius 73.333, so the far side touches the shadow distance exactly:
    // 26.667 + 73.333 = 100.
    EXPECT_NEAR(cull.shadowSphereCentre.z, 0.26667f * 100.0f, 1e-3f);
    EXPECT_NEAR(cull.shadowSphereRadius, (1 - 0.26667f) * 100.0f, 1e-3f);
    PrepareShadowCullData(ForwardCamera(150, q, 0), q, cull);
    EXPECT_FALSE(cull.stableFit);
    // Without stable fit there is no real sphere. The radius is a constant so large that a test
    // against the sphere excludes nothing.
    EXPECT_EQ(cull.shadowSphereRadius, 1.0e15f);
}

// Checks how the drawing is shared among workers. A point light is divided by cube faces, every
// other light by ranges of its caster list.
TEST(ShadowCasterPass, JobsSplitCastersAndFaces)
{
    struct Row
    {
        int type, casters, workers;
        std::vector<std::pair<int, int>> shares;   // (first, count) or (first face, last face)
    };
    // For point lights a pair names the first and the last face, both included, so {0, 2} is three
    // faces. For the others it is a start and a count: 301 casters give 100, 100 and 101, the last
    // job taking the remainder.
    const Row rows[] = {
        {kLightPoint, 1000, 6, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {kLightPoint, 300, 4, {{0, 2}, {3, 5}}},
        {kLightPoint, 100, 8, {{0, 5}}},
        {kLightDirectional, 300, 8, {{0, 100}, {100, 100}, {200, 100}}},
        {kLightDirectional, 301, 8, {{0, 100}, {100, 100}, {200, 101}}},
        {kLightSpot, 1000, 1, {{0, 1000}}},
    };
    for (const Row& r : rows)
    {
        const std::vector<ShadowCasterJobShare> jobs = SplitShadowCasterJobs(r.type, r.casters, r.workers);
        ASSERT_EQ(jobs.size(), r.shares.size()) << r.casters << " on " << r.workers;
        for (size_t j = 0; j < jobs.size(); ++j)
        {
            const std::pair<int, int> got = r.type == kLightPoint ? std::make_pair(jobs[j].firstFace, jobs[j].lastFace) : std::make_pair(jobs[j].first, jobs[j].count);
            EXPECT_EQ(got, r.shares[j]) << r.casters << " job " << j;
        }
    }
}

// Checks the fields of the caster sort key by taking them out again with shifts and masks, then
// the bias values for directional and local lights.
TEST(ShadowCasterPass, SortKeysAndBiases)
{
    // Two-sided casters sort last; depth orders casters of one material front to back.
    const uint64_t nearKey = MakeShadowCasterSortKey(0.1f, 0, 0, false, 7, false);
    const uint64_t farKey = MakeShadowCasterSortKey(0.9f, 0, 0, false, 7, false);
    EXPECT_LT(nearKey, farKey);
    // The value 7 passed as the fifth argument is read back from bit 40 up. It lies above the
    // depth, so depth only orders casters that agree in it.
    EXPECT_EQ(nearKey >> 40, 7u);
    // The two-sided flag is the top bit and outweighs everything below it. That gathers the
    // two-sided casters at the end, and the cull mode need not change back and forth between them.
    EXPECT_EQ(MakeShadowCasterSortKey(0.5f, 3, 0, false, 1, true) >> 63, 1u);
    EXPECT_EQ(MakeShadowCasterSortKey(2.0f, 0, 0, false, 0, false) & 0x7FFF, 16383u) << "depth clamped to 1";
    // x is 0.05 x 0.02 = 0.001: the third argument's sign is dropped, so the bias stays positive.
    // z is 0.4 x 0.2 = 0.08, and with the last flag set it is 0.2.
    const Vector4f b = CalculateDirectionalShadowBias(0.05f, 0.4f, -0.02f, 0.1f, 0.2f, false);
    EXPECT_NEAR(b.x, 0.001f, 1e-7f);
    EXPECT_EQ(b.y, 1.0f);
    EXPECT_NEAR(b.z, 0.08f, 1e-6f);
    EXPECT_NEAR(CalculateDirectionalShadowBias(0.05f, 0.4f, -0.02f, 0.1f, 0.2f, true).z, 0.2f, 1e-6f);
    EXPECT_EQ(CalculateLocalLightShadowBias(0.05f, true), 0.1f) << "OpenGL ES doubles a spot light's bias";
    EXPECT_EQ(CalculateLocalLightShadowBias(0.05f, false), 0.05f);
}

// Checks which shadow keywords each kind of light switches on, using one context throughout. What
// an earlier light left behind would show up in the next string.
TEST(ShadowKeywords, BitsForEachLightAndTheCollection)
{
    PassRenderContext context;
    // Writes the keyword bits as a row of ones and zeros, from the depth bit to the single-cascade
    // bit. This relies on the six bits having consecutive numbers.
    auto bits = [&] {
        std::string s;
        for (int b = kShadowKeywordDepth; b <= kShadowKeywordSingleCascade; ++b)
            s += context.keywords.IsEnabled(b) ? '1' : '0';
        return s;   // DEPTH SCREEN CUBE SOFT SPLIT_SPHERES SINGLE_CASCADE
    };
    SetShadowKeywords(context, kLightSpot, 2, 1, false, true);
    EXPECT_EQ(bits(), "100100");
    SetShadowKeywords(context, kLightPoint, 1, 1, false, true);
    // The depth and soft bits of the spot light before are gone. Each call sets the bits it looks
    // after both ways, on and off.
    EXPECT_EQ(bits(), "001000");
    SetShadowKeywords(context, kLightDirectional, 2, 1, true, false);
    EXPECT_EQ(bits(), "010010");
    SetShadowKeywordBit(context, kShadowKeywordSingleCascade, true);
    SetShadowKeywords(context, kLightDirectional, 1, 0, false, false);
    EXPECT_EQ(bits(), "100001") << "the single-cascade bit is left to the cascade parameters";
    // Clearing takes the single-cascade bit with it, the one that the calls above leave untouched.
    ClearShadowKeywords(context);
    EXPECT_EQ(bits(), "000000");
    EXPECT_EQ(std::string(ShaderKeywords::GetName(kShadowKeywordScreen)), "SHADOWS_SCREEN");
    EXPECT_EQ(std::string(ShaderKeywords::GetName(kShadowKeywordSingleCascade)), "SHADOWS_SINGLE_CASCADE");
}

// Sub-shader 1 holds the filtered version, marked by its tag. The choice falls back to sub-shader
// 0, the hard version, as soon as one requirement is not met.
TEST(ScreenSpaceShadows, TheFilteredSubShaderOnlyForSoftLightsOnCapableDevices)
{
    ShaderTestDevice device;
    ShadowTestPtr<Shader> shader = MakeShadowTestShader(std::string("Shader \"Hidden/SSS\" { SubShader { Tags { \"ShadowmapFilter\"=\"HardShadow\" } Pass {") +
                                                        kShadowTestProgram + "} } SubShader { Tags { \"ShadowmapFilter\"=\"PCF_5x5\" } Pass {" +
                                                        kShadowTestProgram + "} } }");
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 2);
    struct Row
    {
        int qualityShadows;
        float distance;
        int shadowType, shaderLevel;
        bool gles2;
        int expected;
    };
    // The first row meets every requirement. Each row after it changes one input: the light's
    // shadow type, the shader level, the quality setting, the shadow distance, and the OpenGL ES 2
    // flag.
    const Row rows[] = {
        {2, 50, 2, 30, false, 1}, {2, 50, 1, 30, false, 0}, {2, 50, 2, 20, false, 0},
        {1, 50, 2, 30, false, 0}, {2, 0, 2, 30, false, 0},  {2, 50, 2, 30, true, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SelectScreenSpaceShadowSubShader(*shader, r.qualityShadows, r.distance, r.shadowType, r.shaderLevel, r.gles2), r.expected)
            << r.qualityShadows << " " << r.shadowType << " " << r.shaderLevel << " " << r.gles2;
}

// With the feature switched off in the graphics settings a collection must return no mask, warn a
// single time and leave the keywords alone.
TEST(ScreenSpaceShadows, DisabledInTheGraphicsSettingsWarnsOncePerProcess)
{
    ShaderTestDevice device;
    ShadowTestPtr<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    settings->EditBuiltinShaderSettings(kBuiltinScreenSpaceShadows).m_Mode = 0;
    SetManager(kGraphicsSettings, settings.get());
    // Messages logged once are remembered for the whole process. Forgetting them here lets the
    // warning appear even if an earlier test has already caused it.
    ClearLogMessageOnce();
    LogCapture log;
    PassRenderContext context;
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    ShadowTestPtr<Camera> camera(CreateObjectFromCode<Camera>());
    // Three calls but one expected message, which is what shows that the warning is not repeated
    // for each frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CollectScreenSpaceShadows(*camera, *light, nullptr, 1, 1, context), nullptr);
    SetManager(kGraphicsSettings, nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kScreenSpaceShadowsDisabledMessage});
    EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordScreen));
}

// Covers the depth pass up to the drawing: the order of the sort keys, the division into chunks,
// and which materials take part with and without a replacement shader.
TEST(DepthPass, KeysChunksAndWhatIsDrawn)
{
    // Nearer first within one sub-shader and static batch; the sub-shader decides first.
    const uint64_t nearKey = MakeDepthPassSortKey(0, 1, 2, -2.0f, 0, 0);
    const uint64_t farKey = MakeDepthPassSortKey(0, 1, 2, -20.0f, 0, 0);
    EXPECT_LT(nearKey, farKey);
    // The last argument is the sub-shader index. It outranks the distance: a caster at -20 in
    // sub-shader 0 still comes before one at -2 in sub-shader 1.
    EXPECT_LT(farKey, MakeDepthPassSortKey(0, 1, 2, -2.0f, 0, 1));
    EXPECT_EQ(nearKey & 0xFFFF, 0u);
    EXPECT_EQ(ComputeDepthPassChunkCount(600, 4, true), 3);
    EXPECT_EQ(ComputeDepthPassChunkCount(600, 4, false), 1);
    EXPECT_EQ(ComputeDepthPassChunkCount(100, 8, true), 1);
    // items / chunks each, the last taking the rest.
    struct ChunkCase
    {
        int items, chunks;
        std::vector<std::pair<int, int>> ranges;
    };
    // Ranges are given as begin and end, the end not included. Each chunk gets items / chunks
    // rounded down: 601 / 3 = 200 leaves 201 for the last. With 2 items in 3 chunks the share is
    // 0, so the first two are empty and the last one takes both.
    for (const ChunkCase& c : {ChunkCase{600, 3, {{0, 200}, {200, 400}, {400, 600}}}, ChunkCase{601, 3, {{0, 200}, {200, 400}, {400, 601}}},
                               ChunkCase{5, 1, {{0, 5}}}, ChunkCase{2, 3, {{0, 0}, {0, 0}, {0, 2}}}})
    {
        const dynamic_array<std::pair<int, int>> got = ComputeDepthPassChunkRanges(c.items, c.chunks);
        const std::vector<std::pair<int, int>> ranges(got.begin(), got.end());
        EXPECT_EQ(ranges, c.ranges) << c.items << " items in " << c.chunks << " chunks";
    }

    ShaderTestDevice device;
    // The depth pass draws with a material's shadow-caster pass, so a shader without one has
    // nothing to offer it. Two of the shaders below include this pass and the third does not.
    const std::string caster = std::string("Pass { Tags { \"LightMode\"=\"ShadowCaster\" }") + kShadowTestProgram + "} ";
    ShadowTestPtr<Shader> opaque =
        MakeShadowTestShader("Shader \"T/Opaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass {" + std::string(kShadowTestProgram) + "} " + caster + "} }");
    ShadowTestPtr<Shader> transparent = MakeShadowTestShader("Shader \"T/Transparent\" { SubShader { Tags { \"Queue\"=\"Transparent\" \"RenderType\"=\"Transparent\" } Pass {" +
                                                             std::string(kShadowTestProgram) + "} " + caster + "} }");
    ShadowTestPtr<Shader> noCaster = MakeShadowTestShader("Shader \"T/NoCaster\" { SubShader { Pass {" + std::string(kShadowTestProgram) + "} } }");
    ShadowTestPtr<Material> a(Material::CreateMaterial(opaque.get(), 0));
    ShadowTestPtr<Material> b(Material::CreateMaterial(transparent.get(), 0));
    ShadowTestPtr<Material> c(Material::CreateMaterial(noCaster.get(), 0));
    RenderNodeQueue nodes;
    RenderNode node;
    // One node carries all three materials, each on its own sub-mesh. The entries below then point
    // at the same node and differ only in their material and subset.
    node.materials = {a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()};
    node.subMeshes = {0, 1, 2};
    nodes.AddNode(std::move(node));
    dynamic_array<RenderObjectEntry> entries(kMemTempJobAlloc);
    for (uint16_t m = 0; m < 3; ++m)
    {
        RenderObjectEntry e{};
        e.nodeIndex = 0;
        e.materialIndex = m;
        e.subsetIndex = m;
        e.distance = -5.0f;
        entries.push_back(e);
    }
    dynamic_array<DepthPassItem> items(kMemTempJobAlloc);
    CollectDepthPassItems(nodes, entries, ReplacementRecord(), items);
    ASSERT_EQ(items.size(), 1u) << "the transparent material and the one without a caster pass stay out";
    EXPECT_EQ(items[0].materialIndex, 0);

    // Replacement by tag: only the materials whose shader's value a sub-shader matches; an empty tag takes the first.
    ShadowTestPtr<Shader> replacement = MakeShadowTestShader("Shader \"T/Replace\" { SubShader { Tags { \"RenderType\"=\"Transparent\" } Pass {" +
                                                             std::string(kShadowTestProgram) + "} } SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass {" +
                                                             std::string(kShadowTestProgram) + "} } }");
    const int32_t renderType = ShaderTagRegistry::GetTagId("RenderType");
    // Material 0 is opaque and matches sub-shader 1, material 1 is transparent and matches
    // sub-shader 0. The third shader has no RenderType tag and is left out. Unlike the plain depth
    // pass, a replacement also takes the transparent material.
    CollectReplacementPassItems(nodes, entries, ReplacementRecord{replacement.get(), renderType}, items);
    ASSERT_EQ(items.size(), 2u);
    for (const DepthPassItem& item : items)
        EXPECT_EQ(item.subShaderIndex, item.materialIndex == 0 ? 1 : 0);
    // A tag id of -1 stands for no tag. Nothing is matched then, so all three materials are drawn
    // with sub-shader 0, including the one whose own shader has no caster pass.
    CollectReplacementPassItems(nodes, entries, ReplacementRecord{replacement.get(), -1}, items);
    ASSERT_EQ(items.size(), 3u);
    for (const DepthPassItem& item : items)
        EXPECT_EQ(item.subShaderIndex, 0);
    nodes.Clear();
}

namespace
{
// Counts draws for the test below. A node's draw function is a plain function pointer, so the
// count has to live outside the test.
int s_DepthDraws = 0;
void CountDepthDraw(RenderNodeQueue&, uint32_t, const ChannelAssignments&, int) { ++s_DepthDraws; }
}

// A jobified pass is cut into chunks, and each chunk has to set up the shader for itself. Still,
// no item may be drawn twice or lost where two chunks meet.
TEST(DepthPass, AJobifiedPassDrawsItsChunksEachWithItsOwnPass)
{
    ShaderTestDevice device;
    ShadowTestPtr<Shader> opaque = MakeShadowTestShader("Shader \"T/Opaque\" { SubShader { Pass {" + std::string(kShadowTestProgram) +
                                                        "} Pass { Tags { \"LightMode\"=\"ShadowCaster\" }" + kShadowTestProgram + "} } }");
    ShadowTestPtr<Material> material(Material::CreateMaterial(opaque.get(), 0));
    // 600 nodes of one material: one batch unless the pass is cut into chunks.
    RenderNodeQueue nodes;
    dynamic_array<RenderObjectEntry> entries(kMemTempJobAlloc);
    for (int i = 0; i < 600; ++i)
    {
        RenderNode node;
        node.materials = {material->GetInstanceID()};
        node.subMeshes = {0};
        node.draw = &CountDepthDraw;
        RenderObjectEntry e{};
        e.nodeIndex = static_cast<uint32_t>(nodes.AddNode(std::move(node)));
        e.distance = -5.0f;
        entries.push_back(e);
    }
    // The expected chunk count is based on three workers, which is why the next line insists on
    // exactly that number.
    TestJobSystem system(3);
    ASSERT_EQ(GetJobQueueThreadCount(), 3) << "another test keeps a job system";
    PassRenderContext& context = *GetGlobalPassContext();
    for (const bool jobified : {false, true})
    {
        SCOPED_TRACE(jobified ? "jobified" : "in one chunk");
        context.jobified = jobified;
        s_DepthDraws = 0;
        // The log is emptied before each pass, so the calls counted below belong to this pass
        // alone.
        device.ClearLog();
        RenderDepthPassForList(nodes, entries, ReplacementRecord(), true, context);
        EXPECT_EQ(s_DepthDraws, 600) << "every item is drawn once";
        const size_t chunks = jobified ? 3u : 1u;   // 600 items on 3 workers
        EXPECT_EQ(device.Calls("SetShadersThreadable").size(), chunks) << "each chunk applies its pass once";
    }
    // The context is the global one, so the flag goes back for the tests that follow.
    context.jobified = false;
    nodes.Clear();
}

namespace
{
// Where the draw functions below write what they drew. Null means no recording; the tests set it
// just around RenderShadowMap and clear it straight after, so it never outlives their vector.
std::vector<std::string>* s_CasterDraws = nullptr;
void RecordCasterDraw(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int)
{
    if (s_CasterDraws)
        s_CasterDraws->push_back("draw " + std::to_string(node));
}
}

// Draws a small map from a job header filled in by hand and checks the device calls: the scissor
// border of a single cascade, the cull mode around a two-sided caster, and the order of the draws.
TEST(ShadowCasterPass, ALoneCascadeKeepsABorderAndTwoSidedCastersDrawWithoutCulling)
{
    ShaderTestDevice device;
    // A depth map on the recording device.
    GetGfxDeviceCaps().hasDepthTextures = true;
    GetGfxDeviceCaps().supportsRenderTextureFormat[1] = true;
    ShadowTestPtr<Shader> shader = MakeShadowTestShader(std::string("Shader \"T/Caster\" { SubShader { Pass { Tags { \"LightMode\"=\"ShadowCaster\" }") +
                                                        kShadowTestProgram + "} } }");
    ShadowTestPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightDirectional;
    light->m_Shadows.m_Type = 1;
    light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
    ShadowQuality q;
    PrepareShadowCullData(ForwardCamera(40, q), q, h->cull);
    h->width = h->height = 64;
    h->format = 1;
    h->lightType = kLightDirectional;
    h->lightRight = Vector3f(1, 0, 0);
    h->lightUp = Vector3f(0, 0, 1);
    h->lightForward = Vector3f(0, -1, 0);
    // A single cascade whose range ends at fraction 1, the full shadow distance.
    h->splitFractions[1] = 1.0f;
    // Each turn adds a node, a caster and a pass at the same index. A caster's passes are the
    // range from firstPass up to, but not including, endPass, so caster i owns exactly pass i.
    for (int i = 0; i < 2; ++i)
    {
        RenderNode node;
        node.worldBounds = AABB(Vector3f(float(i), 0.5f, 3), Vector3f(0.5f, 0.5f, 0.5f));
        node.materials.push_back(material->GetInstanceID());
        node.subMeshes.push_back(0);
        node.draw = &RecordCasterDraw;
        // The second caster is two-sided.
        node.rendererFlags = (i == 0 ? 1u : 2u) << kNodeShadowCastingShift;
        h->nodes.AddNode(std::move(node));
        ShadowCaster c;
        // The node has been moved into the queue, so its bounds are read back from there and not
        // from the local variable.
        c.bounds = h->nodes.GetNode(static_cast<size_t>(i)).worldBounds;
        c.nodeIndex = i;
        c.firstPass = i;
        c.endPass = i + 1;
        h->casters.push_back(c);
        ShadowCasterPass p;
        p.shader = shader.get();
        p.material = material.get();
        h->casterPasses.push_back(p);
        h->visibleCasterBounds.Encapsulate(c.bounds.GetMin());
        h->visibleCasterBounds.Encapsulate(c.bounds.GetMax());
    }
    h->receiverBounds = MinMaxAABB(Vector3f(-5, -0.1f, 0), Vector3f(5, 0, 10));
    // The views have to exist before the map is drawn. The calculation reads the caster and
    // receiver bounds gathered above, so it comes after both are complete.
    CalculateShadowMatrices(*h);
    std::vector<std::string> draws;
    s_CasterDraws = &draws;
    device.ClearLog();
    RenderTexture* map = RenderShadowMap(*h, *GetGlobalPassContext());
    s_CasterDraws = nullptr;
    ASSERT_NE(map, nullptr);
    // One texel is left free on every side of the 64 x 64 map: the rectangle starts at 1, 1 and
    // measures 64 - 2 = 62. The border keeps its cleared value, so lookups past the edge of the
    // only cascade find no caster.
    EXPECT_EQ(device.Calls("SetScissorRect"), std::vector<std::string>{"SetScissorRect 1,1 62x62"});
    // Culling is forced off for the two-sided caster only and handed back at the end.
    EXPECT_EQ(device.Calls("SetForceCullMode"), (std::vector<std::string>{"SetForceCullMode -1", "SetForceCullMode 0", "SetForceCullMode -1"}));
    // The two-sided caster comes last because of the top bit in its sort key.
    EXPECT_EQ(draws, (std::vector<std::string>{"draw 0", "draw 1"}));
    EXPECT_EQ(device.GetFrameStats().moduleCounters[kShadowCasterStatCounter], 2);
    // The map is a temporary buffer that the caller receives and has to hand back to the manager.
    GetTempBufferManager().ReleaseTempBuffer(map);
    h->Release();
}

namespace
{
// The counterpart of RecordCasterDraw for batches. Its different wording lets a test see from the
// text alone which of the two ways a caster was drawn.
void RecordCasterBatch(RenderNodeQueue&, const RenderNodeBatch& batch, const ChannelAssignments&)
{
    if (s_CasterDraws)
        s_CasterDraws->push_back("batch of " + std::to_string(batch.count));
}
}

// A shader can refuse batching altogether or only for renderers in the middle of an LOD fade. The
// test gives three like casters to each kind of shader and looks at whether they arrive as one
// batch or as three draws.
TEST(ShadowCasterPass, AShaderThatKeepsFadingRenderersOutOfBatchesDrawsItsFadingCastersOneByOne)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().hasDepthTextures = true;
    GetGfxDeviceCaps().supportsRenderTextureFormat[1] = true;
    struct Case
    {
        const char* tag;   // the shader's "DisableBatching" value, or none
        float fades[3];    // the three casters' LOD fades (one value: another value flushes by itself)
        std::vector<std::string> draws;
    };
    // The first row shows that fading alone does not break a batch as long as the values agree.
    // The second shows that the LodFading tag does nothing at a fade of 0, the third that tag and
    // fade together separate the draws. With the value true the fade no longer matters.
    const Case cases[] = {
        {nullptr, {0.4f, 0.4f, 0.4f}, {"batch of 3"}},
        {"LodFading", {0.0f, 0.0f, 0.0f}, {"batch of 3"}},
        {"LodFading", {0.4f, 0.4f, 0.4f}, {"draw 0", "draw 1", "draw 2"}},
        {"true", {0.0f, 0.0f, 0.0f}, {"draw 0", "draw 1", "draw 2"}},
    };
    for (const Case& c : cases)
    {
        const std::string tags = c.tag ? std::string("Tags { \"DisableBatching\"=\"") + c.tag + "\" } " : std::string();
        ShadowTestPtr<Shader> shader = MakeShadowTestShader("Shader \"T/FadingCaster\" { SubShader { " + tags +
                                                            "Pass { Tags { \"LightMode\"=\"ShadowCaster\" }" + kShadowTestProgram + "} } }");
        ShadowTestPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
        std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
        light->m_Type = kLightDirectional;
        light->m_Shadows.m_Type = 1;
        light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
        ShadowQuality q;
        PrepareShadowCullData(ForwardCamera(40, q), q, h->cull);
        h->width = h->height = 64;
        h->format = 1;
        h->lightType = kLightDirectional;
        h->lightRight = Vector3f(1, 0, 0);
        h->lightUp = Vector3f(0, 0, 1);
        h->lightForward = Vector3f(0, -1, 0);
        h->splitFractions[1] = 1.0f;
        for (int i = 0; i < 3; ++i)
        {
            RenderNode node;
            node.worldBounds = AABB(Vector3f(float(i), 0.5f, 3), Vector3f(0.5f, 0.5f, 0.5f));
            node.materials.push_back(material->GetInstanceID());
            node.subMeshes.push_back(0);
            // Both ways of drawing are supplied, so the renderer is free to choose, and the
            // recorded text shows its choice.
            node.draw = &RecordCasterDraw;
            node.drawBatch = &RecordCasterBatch;
            node.batchFlags = 1;
            node.rendererFlags = 1u << kNodeShadowCastingShift;
            h->nodes.AddNode(std::move(node));
            ShadowCaster caster;
            caster.bounds = h->nodes.GetNode(static_cast<size_t>(i)).worldBounds;
            caster.nodeIndex = i;
            caster.lodFade = c.fades[i];
            caster.firstPass = i;
            caster.endPass = i + 1;
            h->casters.push_back(caster);
            ShadowCasterPass p;
            p.shader = shader.get();
            p.material = material.get();
            h->casterPasses.push_back(p);
            h->visibleCasterBounds.Encapsulate(caster.bounds.GetMin());
            h->visibleCasterBounds.Encapsulate(caster.bounds.GetMax());
        }
        h->receiverBounds = MinMaxAABB(Vector3f(-5, -0.1f, 0), Vector3f(5, 0, 10));
        CalculateShadowMatrices(*h);
        std::vector<std::string> draws;
        s_CasterDraws = &draws;
        RenderTexture* map = RenderShadowMap(*h, *GetGlobalPassContext());
        s_CasterDraws = nullptr;
        ASSERT_NE(map, nullptr);
        std::sort(draws.begin(), draws.end());   // casters at one depth come in either order
        EXPECT_EQ(draws, c.draws) << (c.tag ? c.tag : "no tag") << ", first fade " << c.fades[0];
        GetTempBufferManager().ReleaseTempBuffer(map);
        h->Release();
    }
}

// A camera with a replacement shader uses it for shadows too. For each caster the sub-shader is
// chosen by comparing the tag of the caster's own shader with the tags in the replacement.
TEST(ShadowCasterPass, ACameraReplacementShaderSuppliesTheCastersSubShaderAndPass)
{
    ShaderTestDevice device;
    const std::string caster = std::string("Pass { Tags { \"LightMode\"=\"ShadowCaster\" }") + kShadowTestProgram + "}";
    ShadowTestPtr<Shader> opaque = MakeShadowTestShader("Shader \"T/Opaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } " + caster + " } }");
    ShadowTestPtr<Shader> cutout = MakeShadowTestShader("Shader \"T/Cutout\" { SubShader { Tags { \"RenderType\"=\"Cutout\" } " + caster + " } }");
    // The replacement's second sub-shader matches "Opaque"; none matches "Cutout".
    ShadowTestPtr<Shader> replacement = MakeShadowTestShader("Shader \"T/Replace\" { SubShader { Tags { \"RenderType\"=\"Transparent\" } " + caster +
                                                             " } SubShader { Tags { \"RenderType\"=\"Opaque\" } " + caster + " } }");
    ShadowTestPtr<Material> opaqueMaterial(Material::CreateMaterial(opaque.get(), 0));
    ShadowTestPtr<Material> cutoutMaterial(Material::CreateMaterial(cutout.get(), 0));
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightDirectional;
    struct Case
    {
        Shader* replacement;
        std::vector<std::pair<Shader*, int>> passes;   // (shader, sub-shader) per caster pass
    };
    // Without a replacement both materials cast with their own shader. With it only the opaque one
    // remains, drawn with sub-shader 1 of the replacement.
    const Case cases[] = {
        {nullptr, {{opaque.get(), 0}, {cutout.get(), 0}}},
        {replacement.get(), {{replacement.get(), 1}}},
    };
    for (const Case& c : cases)
    {
        ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
        ShadowQuality q;
        ShadowCullCamera camera = ForwardCamera(40, q);
        camera.replacementShader = c.replacement;
        // The replacement and its tag are set on the camera before the cull data is prepared,
        // since the collection below gets them from there. An id of -1 means no tag.
        camera.replacementTag = c.replacement ? ShaderTagRegistry::GetTagId("RenderType") : -1;
        PrepareShadowCullData(camera, q, h->cull);
        h->lightType = kLightDirectional;
        for (Material* m : {opaqueMaterial.get(), cutoutMaterial.get()})
        {
            RenderNode node;
            node.worldBounds = AABB(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
            node.materials.push_back(m->GetInstanceID());
            node.subMeshes.push_back(0);
            h->nodes.AddNode(std::move(node));
        }
        // Fills both the caster list and the pass list from the nodes, which the tests above did
        // by hand.
        CollectShadowCasters(*h);
        std::vector<std::pair<Shader*, int>> got;
        for (const ShadowCasterPass& p : h->casterPasses)
            got.push_back({p.shader, p.subShaderIndex});
        EXPECT_EQ(got, c.passes) << (c.replacement ? "with" : "without") << " a replacement shader";
        // The two counts can be compared because each node here has one material, and so each
        // caster has one pass.
        EXPECT_EQ(h->casters.size(), c.passes.size()) << "a node without a matching sub-shader casts nothing";
        h->Release();
    }
}

namespace
{
std::vector<std::string>* s_CubeCasterDraws = nullptr;
// What billboards faced at each draw: the face-position keyword, the position and the angle about y.
std::vector<std::string>* s_CasterBillboards = nullptr;
// Describes the billboard state as text so that it can be compared before, during and after a map
// is drawn. If the lookup leaves the index at -1, zeros are printed instead of reading a value at
// a negative index.
std::string BillboardState()
{
    int params = -1;
    FindBuiltinVector("orvan_BillboardCameraParams", params);
    const Vector4f p = params >= 0 ? GetGfxDevice().GetBuiltinValues().GetVector(params) : Vector4f(0, 0, 0, 0);
    char text[96];
    std::snprintf(text, sizeof(text), "%s(%.2f %.2f %.2f) %.3f",
                  GetGlobalPassContext()->keywords.IsEnabled(ShaderKeywords::GetOrCreate("BILLBOARD_FACE_CAMERA_POS")) ? "position " : "", p.x, p.y, p.z,
                  p.w);
    return text;
}
// Which caster each face drew and whether the casters wrote distances (SHADOWS_CUBE).
void RecordCubeCasterDraw(RenderNodeQueue&, uint32_t node, const ChannelAssignments&, int)
{
    // The two recordings are independent: the billboard state is noted before the check for the
    // other list.
    if (s_CasterBillboards)
        s_CasterBillboards->push_back(BillboardState());
    if (!s_CubeCasterDraws)
        return;
    // The face the draw lands in is the one made active last.
    const std::vector<std::string> targets = static_cast<ShaderTestDevice&>(GetGfxDevice()).Calls("SetRenderTargets");
    const std::string face = targets.empty() ? std::string() : targets.back().substr(targets.back().find("face="));
    s_CubeCasterDraws->push_back("draw " + std::to_string(node) + (GetGlobalPassContext()->keywords.IsEnabled(kShadowKeywordCube) ? " cube " : " ") + face);
}
}

// Draws the same two casters under a point light into six cube faces, and then under a spot light
// into one view. Besides the draws it checks the state that has to be put back: the billboard
// parameters, the cube keyword and the winding.
TEST(ShadowCasterPass, APointLightDrawsEachCubeFaceWithItsCastersAndASpotLightOneView)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    GetGfxDeviceCaps().isES = true;
    ShadowTestPtr<Shader> shader = MakeShadowTestShader(std::string("Shader \"T/CubeCaster\" { SubShader { Pass { Tags { \"LightMode\"=\"ShadowCaster\" }") +
                                                        kShadowTestProgram + "} } }");
    ShadowTestPtr<Material> material(Material::CreateMaterial(shader.get(), 0));
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    light->m_Type = kLightPoint;
    light->m_Range = 10.0f;
    light->m_Shadows.m_Type = 1;
    light->m_Shadows.m_Bias = 0.05f;
    ShadowMapJobHeader* h = ORVAN_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light);
    h->width = h->height = 64;
    h->format = 0;
    h->isCube = true;
    // The header carries its own copies of the light's type, range and bias, and they are set here
    // to agree with the light.
    h->lightType = kLightPoint;
    h->lightRange = 10.0f;
    h->bias = 0.05f;
    // One caster on the light's +X side, one below it (−Y).
    const Vector3f centres[2] = {Vector3f(3, 0, 0), Vector3f(0, -3, 0)};
    for (int i = 0; i < 2; ++i)
    {
        RenderNode node;
        node.worldBounds = AABB(centres[i], Vector3f(0.5f, 0.5f, 0.5f));
        node.materials.push_back(material->GetInstanceID());
        node.subMeshes.push_back(0);
        node.draw = &RecordCubeCasterDraw;
        node.rendererFlags = 1u << kNodeShadowCastingShift;
        h->nodes.AddNode(std::move(node));
        ShadowCaster c;
        c.bounds = h->nodes.GetNode(static_cast<size_t>(i)).worldBounds;
        c.nodeIndex = i;
        c.firstPass = i;
        c.endPass = i + 1;
        h->casters.push_back(c);
        ShadowCasterPass p;
        p.shader = shader.get();
        p.material = material.get();
        h->casterPasses.push_back(p);
    }
    CalculateShadowMatrices(*h);
    // The camera's billboards face (7, 7, 7) at angle 1; the light's views turn them and put them back.
    {
        Matrix4x4f cameraView;
        cameraView.SetIdentity();
        SetupBillboardCameraParams(GetGlobalPassContext()->keywords, device.GetBuiltinValues(), false, cameraView, Vector3f(7, 7, 7));
        int params = -1;
        FindBuiltinVector("orvan_BillboardCameraParams", params);
        ASSERT_GE(params, 0);
        // The angle is set to a value of its own after the set-up, so a restore that worked it out
        // again from the view would not produce the same state.
        device.GetBuiltinValues().GetVector(params).w = 1.0f;
    }
    // Taken before the light's views change anything. The state after each of the two maps is
    // compared with this one.
    const std::string cameraBillboards = BillboardState();
    std::vector<std::string> draws, billboards;
    s_CubeCasterDraws = &draws;
    s_CasterBillboards = &billboards;
    device.ClearLog();
    RenderTexture* map = RenderShadowMap(*h, *GetGlobalPassContext());
    s_CubeCasterDraws = nullptr;
    s_CasterBillboards = nullptr;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetDimension(), kTexDimCUBE);
    // Round a point light they face its position (face 0's view looks along +x: angle pi about y).
    EXPECT_EQ(billboards, (std::vector<std::string>(2, "position (0.00 0.00 0.00) 3.142")));
    EXPECT_EQ(BillboardState(), cameraBillboards);
    // Every face is made active and cleared to "nothing nearer" in the cube's order.
    std::vector<std::string> faces;
    for (const std::string& call : device.Calls("SetRenderTargets"))
        faces.push_back(call.substr(call.find("face=")));
    EXPECT_EQ(faces, (std::vector<std::string>{"face=0", "face=1", "face=2", "face=3", "face=4", "face=5"}));
    // One clear for each face, including the four that no caster falls into. An uncleared face
    // would keep whatever the temporary buffer held before.
    EXPECT_EQ(device.Calls("Clear").size(), 6u);
    // +X is face 0, −Y face 3: each caster is drawn into its own face only, writing distances.
    EXPECT_EQ(draws, (std::vector<std::string>{"draw 0 cube face=0", "draw 1 cube face=3"}));
    EXPECT_FALSE(GetGlobalPassContext()->keywords.IsEnabled(kShadowKeywordCube));
    // The faces' views are not mirrored: the winding turns over for them and back after.
    EXPECT_EQ(device.Calls("SetUserBackfaceMode"), (std::vector<std::string>{"SetUserBackfaceMode 1", "SetUserBackfaceMode 0"}));
    // The casters' bias is doubled on OpenGL ES.
    int bias = -1;
    FindBuiltinVector("orvan_LightShadowBias", bias);
    // The light's 0.05 doubled, in the constant that the caster shader reads.
    EXPECT_EQ(device.GetBuiltinValues().GetVector(bias).x, 0.1f);
    // The first element of a square projection is 1 / tan(half the angle), and 1 / tan 45° = 1.
    // Six such views meet at their edges and cover every direction around the light.
    EXPECT_FLOAT_EQ(h->faceProjection[0].Get(0, 0), 1.0f) << "90 degrees per face";
    GetTempBufferManager().ReleaseTempBuffer(map);

    // The same casters under a spot light looking down −Y: one view of a 2D map, the winding as a camera's.
    GetGfxDeviceCaps().supportsRenderTextureFormat[1] = true;
    light->m_Type = kLightSpot;
    light->m_SpotAngle = 60.0f;
    light->m_LightToWorld.SetBasis(Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    light->m_LightToWorld.InvertFull(light->m_WorldToLight);
    // The header is used again, so the type is changed here as well as on the light, and the cube
    // flag and format follow. The nodes, casters and passes stay as they were.
    h->lightType = kLightSpot;
    h->isCube = false;
    h->format = 1;
    // As the set-up makes them: every caster in the light's one view.
    for (ShadowCaster& c : h->casters)
        c.cascadeMask = 1;
    CalculateShadowMatrices(*h);
    draws.clear();
    billboards.clear();
    s_CubeCasterDraws = &draws;
    s_CasterBillboards = &billboards;
    // Empties the log of the point light's calls; the checks below expect a single render target
    // and no change of winding.
    device.ClearLog();
    map = RenderShadowMap(*h, *GetGlobalPassContext());
    s_CubeCasterDraws = nullptr;
    s_CasterBillboards = nullptr;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetDimension(), kTexDim2D);
    // Under the spot they face its view: looking straight down, across the view's x axis (angle 3 pi / 2).
    EXPECT_EQ(billboards, (std::vector<std::string>(2, "(0.00 0.00 0.00) 4.712")));
    EXPECT_EQ(BillboardState(), cameraBillboards);
    EXPECT_EQ(device.Calls("SetRenderTargets"), std::vector<std::string>{"SetRenderTargets colors=1 mip=0 face=-1"});
    EXPECT_TRUE(device.Calls("SetUserBackfaceMode").empty());
    // Both casters are drawn, writing depth, not distance.
    EXPECT_EQ(draws, (std::vector<std::string>{"draw 0 face=-1", "draw 1 face=-1"}));
    EXPECT_EQ(device.GetBuiltinValues().GetVector(bias).x, 0.1f) << "a spot light's bias is doubled on OpenGL ES";
    GetTempBufferManager().ReleaseTempBuffer(map);
    h->Release();
}

// Collects a soft directional light's shadows into a screen mask. Afterwards the context has to be
// set for the receivers, which read the mask, and no longer for the casters or the collector.
TEST(ScreenSpaceShadows, TheCollectionLeavesTheReceiversWithScreenShadows)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    ShadowTestPtr<Shader> shader =
        MakeShadowTestShader(std::string("Shader \"Hidden/Internal-ScreenSpaceShadows\" { SubShader { Pass {") + kShadowTestProgram + "} } }");
    ShadowTestPtr<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    // The collector's shader is found through the graphics settings, so the settings must be
    // registered as the manager before the collection runs.
    settings->EditBuiltinShaderSettings(kBuiltinScreenSpaceShadows).m_Shader.SetInstanceID(shader->GetInstanceID());
    SetManager(kGraphicsSettings, settings.get());
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents("SSSCamera", components);
    Camera* camera = go->QueryComponent<Camera>();
    std::unique_ptr<SharedLightData, SharedLightRelease> light(new SharedLightData());
    PassRenderContext context;
    // Stand for what an earlier light or the map's own drawing may leave on. The test needs them
    // set, or finding them off later would show nothing.
    context.keywords.Enable(kShadowKeywordDepth);
    context.keywords.Enable(kShadowKeywordCube);
    device.ClearLog();
    RenderTexture* mask = CollectScreenSpaceShadows(*camera, *light, nullptr, 2, 1, context);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordScreen));
    EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordDepth));
    EXPECT_FALSE(context.keywords.IsEnabled(kShadowKeywordCube));
    EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordSoft)) << "a soft light's receivers filter softly";
    EXPECT_TRUE(context.keywords.IsEnabled(kShadowKeywordSplitSpheres)) << "stable fit";
    // The mask is cleared to lit before the quad.
    EXPECT_EQ(device.Calls("Clear").front(), "Clear flags=1 color=1,0,1,0 depth=1 stencil=0");
    // The mask belongs to the caller until it is given back. The cleanup that follows comes while
    // the shader and the settings are still alive.
    GetTempBufferManager().ReleaseTempBuffer(mask);
    CleanupScreenSpaceShadows();
    DestroyGameObjectHierarchy(*go);
    SetManager(kGraphicsSettings, nullptr);
}

// An object needs a motion-vector draw if its renderer asks for motion vectors and it has moved,
// has changed its vertices or brings its own pass. The camera's motion covers the rest.
TEST(MotionVectors, OnlyMovedObjectsOrOwnPassesAndOnlyWithTheDepthBit)
{
    ShaderTestDevice device;
    ShadowTestPtr<Shader> plain = MakeShadowTestShader(std::string("Shader \"T/Plain\" { SubShader { Pass {") + kShadowTestProgram + "} } }");
    ShadowTestPtr<Shader> own = MakeShadowTestShader(std::string("Shader \"T/Own\" { SubShader { Pass {") + kShadowTestProgram + "} Pass { Tags { \"LightMode\"=\"MotionVectors\" }" +
                                                     kShadowTestProgram + "} } }");
    // The result is the index of the pass within the shader, and -1 when the shader has none. In
    // the second shader the plain pass is 0 and the motion-vector pass 1.
    EXPECT_EQ(FindMotionVectorPass(*plain), -1);
    EXPECT_EQ(FindMotionVectorPass(*own), 1);
    RenderNodeQueue nodes;
    dynamic_array<RenderObjectEntry> entries(kMemTempJobAlloc);
    struct Row
    {
        uint32_t flags;
        float moved;
        Shader* shader;
    };
    const Row rows[] = {
        {kNodeMotionVectors, 0.0f, plain.get()},                          // static: left out
        {kNodeMotionVectors, 0.001f, plain.get()},                        // moved a little: drawn
        {0, 1.0f, plain.get()},                                           // motion vectors off
        {kNodeMotionVectors | kNodeLastPositionData, 0.0f, plain.get()},  // skinned: drawn
        {kNodeMotionVectors, 0.0f, own.get()},                            // its own pass: drawn
    };
    for (const Row& r : rows)
    {
        RenderNode node;
        node.rendererFlags = r.flags;
        // Only the current matrix is moved. The previous one keeps its default, so the offset is
        // the object's movement since the last frame, and 0.001 is already enough.
        node.worldMatrix.SetTranslate(Vector3f(r.moved, 0, 0));
        RenderObjectEntry e{};
        e.nodeIndex = static_cast<uint32_t>(nodes.AddNode(std::move(node)));
        e.shader = r.shader;
        entries.push_back(e);
    }
    dynamic_array<MotionVectorItem> items(kMemTempJobAlloc);
    SelectMotionVectorItems(nodes, entries, items);
    ASSERT_EQ(items.size(), 3u);
    // The items refer to rows by index. Rows 0 and 2 are missing: one stands still, and the other
    // moved by 1 but has motion vectors switched off.
    EXPECT_EQ(items[0].entry, 1);
    EXPECT_EQ(items[1].entry, 3);
    EXPECT_EQ(items[2].entry, 4);
    EXPECT_TRUE(items[2].ownPass);

    // Motion vectors without the depth bit render nothing.
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents("MVCamera", components);
    Camera* camera = go->QueryComponent<Camera>();
    // Only the motion-vector bit is set. Without the depth bit next to it the pass returns no
    // texture and draws nothing.
    camera->SetDepthTextureMode(kDepthTextureMotionVectors);
    CameraRenderLoop* loop = CreateCameraRenderLoop();
    StartRenderLoop(*camera, nodes, *loop);
    EXPECT_EQ(RenderMotionVectors(*loop), nullptr);
    DeleteCameraRenderLoop(loop);
    DestroyGameObjectHierarchy(*go);
    nodes.Clear();
}

namespace
{
// x / w, y / w, z / w of a world point through a view-projection.
Vector3f MotionClip(const Matrix4x4f& m, const Vector3f& p)
{
    // Multiplies by hand and divides by w, so the result can be compared with a device's clip
    // range. The point must not lie in the camera's own plane, where w is 0.
    float c[4];
    for (int r = 0; r < 4; ++r)
        c[r] = m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3);
    return Vector3f(c[0] / c[3], c[1] / c[3], c[2] / c[3]);
}
}

// The current and the previous view-projection have to be brought into the device's form in the
// same way. If only one were flipped or given another depth range, objects at rest would seem to
// move.
TEST(MotionVectors, BothViewProjectionsTakeTheDevicesClipDepthAndFlipAlike)
{
    ShaderTestDevice device;
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents("MVMatrices", components);
    Camera* camera = go->QueryComponent<Camera>();
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 101.0f);
    camera->SetProjectionMatrix(projection);
    // Looking down +z from the origin; then moved 2 along +x.
    Matrix4x4f before, after;
    before.SetScale(Vector3f(1, 1, -1));
    after = before;
    // A world-to-camera matrix moves the world the opposite way, so -2 here means a camera at x =
    // +2.
    after.Get(0, 3) = -2.0f;
    for (const bool minusOneToOne : {true, false})
    {
        SCOPED_TRACE(minusOneToOne ? "depth -1..1" : "depth 0..1");
        GetGfxDeviceCaps().usesMinusOneToOneClipDepth = minusOneToOne;
        const float nearDepth = minusOneToOne ? -1.0f : 0.0f;
        camera->SetWorldToCameraMatrix(before);
        // Stores the matrices as they are now for the previous frame. It has to run while the
        // first position is set and before the second one is.
        camera->StorePreviousViewProjection();
        EXPECT_NEAR(MotionClip(camera->GetPreviousWorldToClipMatrix(), Vector3f(0, 0, 1)).z, nearDepth, 1e-5f);
        EXPECT_NEAR(MotionClip(camera->GetPreviousWorldToClipMatrix(), Vector3f(0, 0, 101)).z, 1.0f, 1e-4f);
        camera->SetWorldToCameraMatrix(after);
        // A -1..1 device's form is never flipped; a 0..1 one's is when it renders upside down.
        for (const bool flip : minusOneToOne ? std::vector<bool>{false} : std::vector<bool>{false, true})
        {
            device.SetInvertProjectionMatrix(flip);
            // The flip is read from the device at this moment, so it is set just before.
            const MotionVectorMatrices m = ComputeMotionVectorMatrices(*camera, after, device);
            // A point 10 ahead and 5 up, 2 to the right of the first position: at 90° the previous frame
            // saw it at (0.2, 0.5), the current one at the centre horizontally.
            const Vector3f p(2, 5, 10);
            // At 90 degrees the edge of the view is as far out as the point is deep, so the clip
            // position is simply offset over depth: 2 / 10 = 0.2 and 5 / 10 = 0.5. From the moved
            // camera the horizontal offset is 0.
            const Vector3f previous = MotionClip(m.previous, p), current = MotionClip(m.nonJittered, p);
            const float up = flip ? -0.5f : 0.5f;
            EXPECT_NEAR(previous.x, 0.2f, 1e-5f);
            EXPECT_NEAR(previous.y, up, 1e-5f);
            EXPECT_NEAR(current.x, 0.0f, 1e-5f);
            EXPECT_NEAR(current.y, up, 1e-5f) << "flipped with the previous one, so no motion is made up";
            // The point straight ahead of each camera on its near plane: x = 2 for the current
            // one, x = 0 for the previous one. Both must give the near end of the device's depth
            // range.
            EXPECT_NEAR(MotionClip(m.nonJittered, Vector3f(2, 0, 1)).z, nearDepth, 1e-5f);
            EXPECT_NEAR(MotionClip(m.previous, Vector3f(0, 0, 1)).z, nearDepth, 1e-5f);
        }
        // The device is used for the next depth range as well, so the flip does not carry over.
        device.SetInvertProjectionMatrix(false);
    }
    DestroyGameObjectHierarchy(*go);
}

// Checks the sorting of the items one rule at a time and then the division of the draws among
// jobs.
TEST(MotionVectors, DrawOrderAndJobRanges)
{
    RenderNodeQueue nodes;
    dynamic_array<RenderObjectEntry> entries(kMemTempJobAlloc);
    struct Row
    {
        uint32_t sortingKey;
        int16_t queue;
        float distance;
        uint32_t batchKey;
        uint16_t canvasOrder;
    };
    // 1.0, 1.25 and 1.5 share the distance's top 8 bits; 4.0 does not.
    const Row rows[] = {
        {2, 2000, 1.0f, 5, 0},    // 0: a later sorting key, last
        {1, 2000, 1.0f, 5, 0},    // 1
        {1, 1000, 1.0f, 5, 0},    // 2: an earlier queue, first
        {1, 2000, 1.5f, 5, 0},    // 3: nearer than 1
        {1, 2000, 1.25f, 9, 0},   // 4: a higher batch key comes first
        {1, 2000, 4.0f, 9, 0},    // 5: higher top bits come after
        {1, 2000, 1.0f, 5, 3},    // 6: a higher canvas order before 1
        {1, 2000, 1.0f, 5, 0},    // 7: as 1, after it by position
    };
    dynamic_array<MotionVectorItem> items(kMemTempJobAlloc);
    for (const Row& r : rows)
    {
        RenderNode node;
        node.sortingKey = r.sortingKey;
        node.canvasOrder = r.canvasOrder;
        RenderObjectEntry e{};
        e.nodeIndex = static_cast<uint32_t>(nodes.AddNode(std::move(node)));
        e.queue = r.queue;
        e.distance = r.distance;
        e.batchKey = r.batchKey;
        items.push_back(MotionVectorItem{static_cast<int32_t>(entries.size()), false});
        entries.push_back(e);
    }
    // Rows 1 and 7 agree in every field. Starting from the reversed list, 7 stands before 1, so
    // the expected order can only come from comparing their positions and not from how they
    // happened to be listed.
    std::reverse(items.begin(), items.end());
    SortMotionVectorItems(nodes, entries, items);
    std::vector<int> order;
    for (const MotionVectorItem& item : items)
        order.push_back(item.entry);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 3, 6, 1, 7, 5, 0}));
    nodes.Clear();

    // max(items / workers + 1, 128) a job, and one job even with nothing to draw.
    struct RangeCase
    {
        int items, workers;
        std::vector<std::pair<int, int>> ranges;
    };
    // 600 / 4 + 1 = 151, so the last job gets 600 - 453 = 147. For 300 items on 8 workers the
    // share would be 38 and is raised to 128, which leaves three jobs. With no workers the
    // division must not take place, and one range covers everything.
    const RangeCase cases[] = {
        {600, 4, {{0, 151}, {151, 302}, {302, 453}, {453, 600}}},
        {100, 8, {{0, 100}}},
        {300, 8, {{0, 128}, {128, 256}, {256, 300}}},
        {0, 4, {{0, 0}}},
        {10, 0, {{0, 10}}},
    };
    for (const RangeCase& c : cases)
    {
        const dynamic_array<std::pair<int, int>> got = ComputeMotionVectorJobRanges(c.items, c.workers);
        const std::vector<std::pair<int, int>> ranges(got.begin(), got.end());
        EXPECT_EQ(ranges, c.ranges) << c.items << " items on " << c.workers << " workers";
    }
}

// A single-sampled camera target can lend its depth buffer to the motion-vector pass. A
// multisampled one cannot be paired with a single-sampled texture, so the pass makes a depth
// buffer of its own and uses another camera pass to fill it.
TEST(MotionVectors, ASingleSampledTargetLendsItsDepthAndTheOthersGetTheirOwn)
{
    ShaderTestDevice device;
    GetGfxDeviceCaps().supportsRenderTextureFormat[0] = true;
    ShadowTestPtr<Shader> shader = MakeShadowTestShader(std::string("Shader \"Hidden/Internal-MotionVectors\" { SubShader { Pass { Tags { \"LightMode\"=\"MotionVectors\" }") +
                                                        kShadowTestProgram + "} Pass {" + kShadowTestProgram + "} Pass {" + kShadowTestProgram + "} } }");
    ShadowTestPtr<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    settings->EditBuiltinShaderSettings(kBuiltinMotionVectors).m_Shader.SetInstanceID(shader->GetInstanceID());
    SetManager(kGraphicsSettings, settings.get());
    const char* const components[] = {"Transform", "Camera", nullptr};
    GameObject* go = CreateGameObjectWithComponents("MVTarget", components);
    Camera* camera = go->QueryComponent<Camera>();
    camera->SetDepthTextureMode(kDepthTextureDepth | kDepthTextureMotionVectors);
    RenderNodeQueue nodes;

    struct Case
    {
        int antiAliasing;
        bool ownDepth;
        int cameraPass;
        const char* clear;
    };
    // The clear flags show the difference: 1 clears colour alone and keeps the borrowed depth,
    // while 7 also clears the pass's own depth and stencil. The camera pass is 1 or 2 accordingly,
    // and pass 0 of the shader is the one for objects.
    for (const Case& c : {Case{1, false, 1, "Clear flags=1 color=0,0,0,0 depth=1 stencil=0"}, Case{4, true, 2, "Clear flags=7 color=0,0,0,0 depth=1 stencil=0"}})
    {
        SCOPED_TRACE(c.antiAliasing);
        ShadowTestPtr<RenderTexture> target(CreateObjectFromCode<RenderTexture>());
        target->SetWidth(64);
        target->SetHeight(32);
        target->SetDepthFormat(2);
        target->SetAntiAliasing(c.antiAliasing);
        camera->SetTargetTexture(target.get());
        const MotionVectorTarget chosen = ChooseMotionVectorTarget(*camera);
        EXPECT_EQ(chosen.ownDepth, c.ownDepth);
        EXPECT_EQ(chosen.cameraPass, c.cameraPass);
        EXPECT_EQ(chosen.width, 64);
        EXPECT_EQ(chosen.height, 32);

        // Without two-channel half floats there is no pass.
        CameraRenderLoop* loop = CreateCameraRenderLoop();
        StartRenderLoop(*camera, nodes, *loop);
        // Format 13 is the two-channel half float that holds the motion. It is switched off and on
        // again around the same loop, so support is evidently asked for at each call and not
        // remembered.
        GetGfxDeviceCaps().supportsRenderTextureFormat[13] = false;
        EXPECT_FALSE(IsMotionVectorSupported());
        EXPECT_EQ(RenderMotionVectors(*loop), nullptr);
        GetGfxDeviceCaps().supportsRenderTextureFormat[13] = true;
        EXPECT_TRUE(IsMotionVectorSupported());
        device.ClearLog();
        RenderTexture* motion = RenderMotionVectors(*loop);
        ASSERT_NE(motion, nullptr);
        // The result is also put into the loop's built-in slot, which is how later passes find it
        // without being handed the texture.
        EXPECT_EQ(GetBuiltinTexture(*loop, kBuiltinSlotMotionVectors), motion);
        EXPECT_EQ(motion->GetWidth(), 64);
        EXPECT_EQ(motion->GetHeight(), 32);
        EXPECT_EQ(motion->GetColorFormat(), 13);
        EXPECT_EQ(motion->GetDepthFormat() != 0, c.ownDepth);
        // The camera's depth is lent, so only the colour is cleared.
        ASSERT_FALSE(device.Calls("Clear").empty());
        EXPECT_EQ(device.Calls("Clear").front(), c.clear);
        // The loop goes first, and then the camera lets go of its target, which is destroyed at
        // the end of this turn.
        DeleteCameraRenderLoop(loop);
        camera->SetTargetTexture(nullptr);
    }
    // The graphics settings turn it off.
    settings->EditBuiltinShaderSettings(kBuiltinMotionVectors).m_Mode = 0;
    EXPECT_FALSE(IsMotionVectorSupported());
    // The cleanup runs while the shader it was working with still exists. The camera's object and
    // the manager slot follow, before the settings are destroyed at the end of the scope.
    CleanupMotionVectors();
    DestroyGameObjectHierarchy(*go);
    SetManager(kGraphicsSettings, nullptr);
}

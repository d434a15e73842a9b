// Halos (handles, fade, batching into geometry jobs, the fan), lens-flare
// visibility (fade steps, occlusion through the raycast interface), lights
// keeping their halo, and projectors (matrices, receivers, the node's draw).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LensFlares.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/PhysicsRaycast.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
// Engine objects made by CreateObjectFromCode are released through DestroyObject, so a plain
// delete must not be used. The wrapper also releases them when a failed ASSERT leaves the test
// early.
struct HaloTestObjectDeleter
{
    void operator()(Object* o) const { DestroyObject(o); }
};
// Locals are destroyed in reverse order, so a material declared after its shader goes before it.
// Keep that order when adding objects.
template <class T>
using HaloTestObject = std::unique_ptr<T, HaloTestObjectDeleter>;

// Builds a one-subshader shader with the given number of passes. The draw counts expected by the
// tests follow from that number, and the optional tag makes the shader opt out of projectors.
HaloTestObject<Shader> MakeTestShader(const std::string& name, int passes, bool ignoreProjector = false)
{
    std::string text = "Shader \"" + name + "\" { SubShader {";
    if (ignoreProjector)
        text += " Tags { \"IgnoreProjector\"=\"True\" }";
    for (int i = 0; i < passes; ++i)
        text += " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } }";
    text += " } }";
    HaloTestObject<Shader> s(CreateObjectFromCode<Shader>());
    s->SetScript(core::string(text.c_str()));
    return s;
}

// The colour channels differ so that a swapped one shows. The handle is the same for each record,
// since the tests using this helper go by position and count. The mask is a set of layer bits, so
// the default 1 means layer 0.
HaloRecord MakeHalo(const Vector3f& position, float size, int layerMask = 1)
{
    HaloRecord h;
    h.position = position;
    h.color = ColorRGBA32(255, 128, 64, 255);
    h.size = size;
    h.handle = 1;
    h.layerMask = layerMask;
    return h;
}

// The camera at the origin looking down +z: view z is the negated world z.
Matrix4x4f LookDownZ()
{
    Matrix4x4f m = Matrix4x4f::identity;
    // A halo at world z 10 gets depth -10, so in these tests a negative depth is in front of the
    // camera and a positive one behind it.
    m.Get(2, 2) = -1.0f;
    return m;
}

// Mirrors the vertex that WriteVertices emits: 12 bytes of position, 4 of colour and 8 of texture
// coordinates, the stride of 24 that the render test expects. The order of the fields must stay in
// step with the writer.
struct HaloVertexView
{
    Vector3f position;
    uint32_t color;
    float u, v;
};
} // namespace

TEST(Halos, HandlesCountFromTheLastRecordAndUnknownHandlesChangeNothing)
{
    HaloManager halos;
    EXPECT_EQ(halos.AddHalo(), 1);
    EXPECT_EQ(halos.AddHalo(), 2);
    EXPECT_EQ(halos.AddHalo(), 3);
    // Refers into the manager's own list, so it is read before the records are changed.
    const HaloRecord& fresh = halos.GetHalos()[0];
    EXPECT_EQ(fresh.color, ColorRGBA32(0, 0, 0, 255));
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1);
    // Handle 7 was never given out. Neither call may touch a record or create one, so the count
    // stays 3 and the last halo keeps size 1.
    halos.DeleteHalo(7);
    halos.UpdateHalo(7, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 5.0f, 8);
    ASSERT_EQ(halos.GetHalos().size(), 3u);
    EXPECT_EQ(halos.GetHalos()[2].size, 1.0f);
    halos.UpdateHalo(2, Vector3f(1, 2, 3), ColorRGBA32(1, 2, 3, 4), 5.0f, 8);
    EXPECT_EQ(halos.GetHalos()[1].size, 5.0f);
    EXPECT_EQ(halos.GetHalos()[1].layerMask, 8);
    // Deleting the last one hands its handle out again; the middle one keeps the order.
    halos.DeleteHalo(3);
    // With 3 gone the last record is 2, so the next handle is 2 + 1. A caller that kept the
    // deleted handle would now reach the new halo.
    EXPECT_EQ(halos.AddHalo(), 3);
    halos.DeleteHalo(2);
    ASSERT_EQ(halos.GetHalos().size(), 2u);
    // The remaining records stay in ascending handle order, which lets the last one supply the
    // next free handle.
    EXPECT_EQ(halos.GetHalos()[0].handle, 1);
    EXPECT_EQ(halos.GetHalos()[1].handle, 3);
}

TEST(Halos, ColourFadesFromTwoSizesToOneSizeInFrontOfTheCamera)
{
    const ColorRGBA32 c(255, 128, 64, 255);
    struct Row
    {
        float depth;
        ColorRGBA32 expected;
    };
    // Size 2: depth -2 is factor 1/256, -3 is 129/256, -4 and beyond full.
    const Row rows[] = {
        {-2.0f, ColorRGBA32(0, 0, 0, 0)},
        {-3.0f, ColorRGBA32(128, 64, 32, 128)},
        {-4.0f, c},
        {-40.0f, c},
    };
    // Channels are cut, not rounded: at depth -3, 255 x 129 / 256 = 128.5 becomes 128 and 64 x 129
    // / 256 = 32.25 becomes 32. At -2 even 255 / 256 drops to 0. Alpha fades along with the
    // colour.
    for (const Row& row : rows)
        EXPECT_EQ(HaloManager::FadedColor(c, 2.0f, row.depth, false), row.expected) << row.depth;
    // Linear colour space converts red, green and blue, not alpha: 128/255 -> 0.2158 -> 55.
    const ColorRGBA32 linear = HaloManager::FadedColor(ColorRGBA32(128, 255, 0, 128), 2.0f, -4.0f, true);
    // Depth -4 is two sizes away, so no fade mixes into the conversion. Full and zero channels map
    // to themselves, and the alpha of 128 comes through unchanged.
    EXPECT_EQ(linear, ColorRGBA32(55, 255, 0, 128));
}

TEST(Halos, VisibleHalosAreBatchedBySixtyFourAndSkippedWhenCloseBehindOrOnAnotherLayer)
{
    std::vector<HaloRecord> halos;
    // 65 is one more than a batch holds, which forces a second batch. All of them are at least ten
    // sizes away, so distance drops none.
    for (int i = 0; i < 65; ++i)
        halos.push_back(MakeHalo(Vector3f(0, 0, 10.0f + i), 1.0f));
    halos.push_back(MakeHalo(Vector3f(0, 0, 0.5f), 1.0f));          // closer than its size
    halos.push_back(MakeHalo(Vector3f(0, 0, -5.0f), 1.0f));         // behind
    halos.push_back(MakeHalo(Vector3f(0, 0, 10.0f), 1.0f, 1 << 4)); // layer not seen
    std::vector<HaloBatch> batches;
    // The mask has every layer but 4, so the last halo is left out for its layer alone; its
    // distance would pass.
    HaloManager::BuildBatches(halos, LookDownZ(), ~(1u << 4), batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].count, 64);
    EXPECT_EQ(batches[1].count, 1);
    // Each batch carries the view-space depth beside its halo, which the fade needs later.
    EXPECT_FLOAT_EQ(batches[0].depths[0], -10.0f);
}

TEST(Halos, RenderSchedulesJobsOf1344And21VerticesAndDrawsOnce)
{
    ShaderTestDevice device;
    HaloTestObject<Shader> shader = MakeTestShader("Hidden/Internal-Halo", 1);
    HaloManager halos;
    // AddHalo supplies the handle that UpdateHalo then fills in. At 21 vertices a halo, the full
    // batch takes 64 x 21 = 1344 and the one left over takes 21.
    for (int i = 0; i < 65; ++i)
        halos.UpdateHalo(halos.AddHalo(), Vector3f(0, 0, 10.0f + i), ColorRGBA32(255, 255, 255, 255), 1.0f, 1);
    // The material is made from the graphics settings' light-halo shader.
    HaloTestObject<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    settings->EditBuiltinShaderSettings(kBuiltinLightHalo).m_Shader.SetInstanceID(shader->GetInstanceID());
    // Render finds its shader through this global manager slot, so the settings have to be in
    // place before the call.
    SetManager(kGraphicsSettings, settings.get());
    device.ClearLog();
    halos.Render(LookDownZ(), ~0u, false);
    // The slot was given a raw pointer, so it is emptied before `settings` destroys the object at
    // the end of the test.
    SetManager(kGraphicsSettings, nullptr);
    // One chunk holds both jobs' output, 1344 + 21 = 1365 vertices. It has no indices, because the
    // halos form a strip.
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk"), (std::vector<std::string>{"DynamicVBO.GetChunk stride=24 vertices=1365 indices=0 topology=1"}));
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 1u);
    EXPECT_EQ(device.GetLoggingDynamicVBO()->vertexCount, 1365u);
    device.ClearLog();
    halos.Render(LookDownZ(), ~0u, true);   // a replacement shader draws none
    EXPECT_TRUE(device.Calls("DynamicVBO").empty());
}

TEST(Halos, TheFanIsTwentyOneStripVerticesAndAHaloOverheadTakesXAsUp)
{
    HaloBatch batch;
    // Straight above the camera, the view direction is parallel to the usual up vector, and a
    // cross product of the two would be zero. This is the case that needs another up axis.
    batch.halos[0] = MakeHalo(Vector3f(0, 10, 0), 1.0f);
    batch.depths[0] = -10.0f;
    batch.cameraPosition = Vector3f(0, 0, 0);
    batch.count = 1;
    HaloVertexView v[kHaloVertexCount];
    HaloManager::WriteVertices(batch, v);
    // f = (0, -1, 0); up (0, 1, 0) is parallel, so (1, 0, 0): r = (0, 0, -1), up' = (1, 0, 0).
    const Vector3f C(0, 10.333f, 0), K(0, 10, 1), L(-1, 10, 1), P(1, 10, -1);
    // The axes come from normalised vectors, so positions are compared within a tolerance rather
    // than exactly.
    auto near = [](const Vector3f& a, const Vector3f& b) { return Magnitude(a - b) < 1e-4f; };
    // The centre is repeated at the odd indices and at both ends. The doubled ends give triangles
    // of no area between one halo and the next, which lets many halos share a strip. The centre
    // lies 0.333 of the size farther from the camera than the rim.
    const int centres[] = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20};
    for (int i : centres)
        EXPECT_TRUE(near(v[i].position, C)) << i;
    // The rim takes the even indices from 2 to 18, nine vertices with the first repeated last, so
    // the fan closes.
    EXPECT_TRUE(near(v[2].position, K));
    EXPECT_TRUE(near(v[18].position, K));
    EXPECT_TRUE(near(v[4].position, L));
    EXPECT_TRUE(near(v[12].position, P));
    // L is -r - up' from the halo's position, texture corner (0, 0). P is r + up', the opposite
    // corner (1, 1), half a turn further round the rim.
    EXPECT_EQ(v[4].u, 0.0f);
    EXPECT_EQ(v[4].v, 0.0f);
    EXPECT_EQ(v[12].u, 1.0f);
    EXPECT_EQ(v[12].v, 1.0f);
    EXPECT_EQ(v[0].u, 0.5f);
    EXPECT_EQ(v[7].color, ColorRGBA32(255, 128, 64, 255).GetUInt32());
}

TEST(Halos, ALightWithItsHaloOnKeepsOneWhileEnabledAndLosesItWhenDisabled)
{
    // Another test may have left a manager in place, so this one creates and destroys only its
    // own, and compares counts with `before` instead of zero.
    const bool made = GetHaloManagerPtr() == nullptr;
    if (made)
        CreateHaloManager();
    const size_t before = GetHaloManager().GetHalos().size();
    const char* const components[] = {"Transform", "Light", nullptr};
    GameObject* go = CreateGameObjectWithComponents("Lamp", components);
    ASSERT_NE(go, nullptr);
    go->SetLayer(3);
    go->GetTransform()->SetPosition(Vector3f(1, 2, 3));
    Light* light = go->QueryComponent<Light>();
    light->SetColor(ColorRGBAf(1, 0.5f, 0, 1));
    light->SetRange(4.0f);
    light->SetDrawHalo(true);
    // A handle of 0 means that the light has no halo.
    ASSERT_NE(light->GetHaloHandle(), 0u);
    ASSERT_EQ(GetHaloManager().GetHalos().size(), before + 1);
    // Refers to a record in the manager's list, so it is read in full before disabling the light
    // removes that record.
    const HaloRecord& h = GetHaloManager().GetHalos().back();
    // Strength 0.5: linear-to-gamma 0.7354, so red 187.5 -> 188, green 93.8 -> 94; size 0.5 x range 4.
    EXPECT_EQ(h.color, ColorRGBA32(188, 94, 0, 188));
    EXPECT_FLOAT_EQ(h.size, 2.0f);
    // The light's layer number 3 becomes a mask with bit 3 set, the form that the halo's layer
    // test takes.
    EXPECT_EQ(h.layerMask, 1 << 3);
    EXPECT_TRUE(Magnitude(h.position - Vector3f(1, 2, 3)) < 1e-5f);
    light->SetEnabled(false);
    EXPECT_EQ(light->GetHaloHandle(), 0u);
    EXPECT_EQ(GetHaloManager().GetHalos().size(), before);
    light->SetEnabled(true);
    EXPECT_NE(light->GetHaloHandle(), 0u);
    // The light is still enabled here, so destroying its object must by itself give the halo back.
    DestroyGameObjectHierarchy(*go);
    EXPECT_EQ(GetHaloManager().GetHalos().size(), before);
    if (made)
        DestroyHaloManager();
}

// ---------------------------------------------------------------- flares

namespace
{
// Gives the same fixed answer to each ray and keeps what was asked, so tests can check both the
// effect of being hidden and the query itself.
struct FakeRaycast : RaycastInterface
{
    bool hit = false;
    struct Ray
    {
        Vector3f origin, direction;
        float distance;
        uint32_t mask;
    };
    std::vector<Ray> rays;
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) override
    {
        rays.push_back({origin, direction, distance, layerMask});
        return hit;
    }
};

class FlareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = GetCameraHooks();
        GetCameraHooks().screenSize = [](int& w, int& h) {
            w = 200;
            h = 100;
            return true;
        };
        const char* const components[] = {"Transform", "Camera", nullptr};
        go = CreateGameObjectWithComponents("Eye", components);
        ASSERT_NE(go, nullptr);
        camera = go->QueryComponent<Camera>();
        // Sets the limit that the flare at z 150 exceeds while the one at z 20 stays within it.
        camera->SetFar(100.0f);
        // Brightness is kept per camera, so the camera has to be registered before Brightness can
        // read a list for it.
        GetFlareManager().AddCamera(*camera);
    }
    void TearDown() override
    {
        // The interface points at a local of the test body, which is already gone when TearDown
        // runs, so it is dropped before anything else.
        SetRaycastInterface(nullptr);
        DestroyFlareManager();
        DestroyGameObjectHierarchy(*go);
        GetCameraHooks() = saved;
    }
    // `index` is the number AddFlare returned. The list pointer is dereferenced unchecked, so the
    // camera must be registered with the current manager.
    float Brightness(int index) { return (*GetFlareManager().GetBrightness(*camera))[static_cast<size_t>(index)]; }
    CameraHooks saved;
    GameObject* go = nullptr;
    Camera* camera = nullptr;
};
} // namespace

TEST_F(FlareTest, BrightnessRisesByTheFadeStepAndFallsByHalfOfItWhenOccluded)
{
    FlareManager& flares = GetFlareManager();
    const int ahead = flares.AddFlare();
    // The 6 is the mask of ignored layers, seen again below as the ray's mask ~6u. The closing
    // 0.25 is the fade speed.
    flares.UpdateFlare(ahead, 5, Vector3f(0, 0, 20), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 0.25f);
    const int offScreen = flares.AddFlare();   // behind the camera, which folds it onto the screen
    flares.UpdateFlare(offScreen, 5, Vector3f(0, 0, -20), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 0.25f);
    const int aside = flares.AddFlare();
    flares.UpdateFlare(aside, 5, Vector3f(50, 0, 20), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 0.25f);
    const int beyondFar = flares.AddFlare();
    flares.UpdateFlare(beyondFar, 5, Vector3f(0, 0, 150), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 0.25f);
    // No raycast interface: nothing occludes. Outside a playing world a frame's step is the fade speed.
    flares.UpdateVisibility(*camera);
    flares.UpdateVisibility(*camera);
    // Two updates of 0.25 each, starting from 0.
    EXPECT_FLOAT_EQ(Brightness(ahead), 0.5f);
    EXPECT_FLOAT_EQ(Brightness(offScreen), 0.0f);
    EXPECT_FLOAT_EQ(Brightness(aside), 0.0f);
    EXPECT_FLOAT_EQ(Brightness(beyondFar), 0.0f);
    // Four more steps would reach 1.5 without the cap.
    for (int i = 0; i < 4; ++i)
        flares.UpdateVisibility(*camera);
    EXPECT_FLOAT_EQ(Brightness(ahead), 1.0f);   // capped

    FakeRaycast raycast;
    raycast.hit = true;
    SetRaycastInterface(&raycast);
    flares.UpdateVisibility(*camera);
    // Half of the 0.25 step is taken off: 1 - 0.125.
    EXPECT_FLOAT_EQ(Brightness(ahead), 0.875f);
    // Only the on-screen flare asks, towards itself, over its distance, past the ignored layers.
    ASSERT_EQ(raycast.rays.size(), 1u);
    EXPECT_TRUE(Magnitude(raycast.rays[0].direction - Vector3f(0, 0, 1)) < 1e-5f);
    EXPECT_FLOAT_EQ(raycast.rays[0].distance, 20.0f);
    EXPECT_EQ(raycast.rays[0].mask, ~6u);
    // Ten steps of 0.125 are more than the 0.875 that is left, so the value would go negative
    // without the floor.
    for (int i = 0; i < 10; ++i)
        flares.UpdateVisibility(*camera);
    EXPECT_FLOAT_EQ(Brightness(ahead), 0.0f);   // floored
}

TEST_F(FlareTest, DirectionalFlaresCastAgainstTheirDirectionAndRecordsAreReused)
{
    FlareManager& flares = GetFlareManager();
    FakeRaycast raycast;
    SetRaycastInterface(&raycast);
    // More than one visibility job: 12 flares, the last one directional, shining along -z towards the camera.
    for (int i = 0; i < 11; ++i)
        flares.UpdateFlare(flares.AddFlare(), 5, Vector3f(0, 0, 30.0f + i), false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 1.0f);
    // For a directional flare the vector is a direction, not a position. The fade speed of 1 lets
    // a single update reach full brightness.
    const int sun = flares.AddFlare();
    flares.UpdateFlare(sun, 5, Vector3f(0, 0, -1), true, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 1.0f);
    flares.UpdateVisibility(*camera);
    ASSERT_EQ(raycast.rays.size(), 12u);
    const FakeRaycast::Ray* sunRay = nullptr;
    // The directional ray is found by its length, as the other flares cast only over their own
    // distance of 30 to 40. The search also avoids relying on the order in which the rays arrive.
    for (const FakeRaycast::Ray& r : raycast.rays)
        if (r.distance == 10000.0f)
            sunRay = &r;
    ASSERT_NE(sunRay, nullptr);
    // The light shines along -z, so the ray towards it goes along +z.
    EXPECT_TRUE(Magnitude(sunRay->direction - Vector3f(0, 0, 1)) < 1e-5f);
    EXPECT_FLOAT_EQ(Brightness(sun), 1.0f);
    // A removed record is reused, at brightness 0 for every camera.
    flares.RemoveFlare(3);
    // The freed slot 3 is handed out before the list grows. Flare 3 had been lit to 1, so its
    // brightness has to be reset, or the new flare would start visible.
    EXPECT_EQ(flares.AddFlare(), 3);
    EXPECT_FLOAT_EQ(Brightness(3), 0.0f);
    // No free slot is left, so this one is appended, and the camera's brightness list grows to 13
    // with it.
    EXPECT_EQ(flares.AddFlare(), 12);
    EXPECT_EQ(flares.GetBrightness(*camera)->size(), 13u);
}

namespace
{
// Borrowed from the running test and reached by the resolver, which is a plain function. They are
// set before rendering and cleared before the textures are destroyed.
Texture* s_FlareTextures[2] = {nullptr, nullptr};

// Asset 1: two elements on the first texture; asset 2: one element on the second.
bool ResolveTestFlare(InstanceID flare, FlareAssetData& out)
{
    // Refusing other IDs lets a test use an asset that cannot be found; such a flare must add no
    // geometry.
    if (flare != 1 && flare != 2)
        return false;
    out.texture = s_FlareTextures[flare - 1];
    out.elements.assign(flare == 1 ? 2 : 1, FlareElement());
    return true;
}
} // namespace

TEST_F(FlareTest, VisibleFlaresDrawFourVerticesAndSixIndicesPerElementOneDrawPerTextureRun)
{
    ShaderTestDevice device;
    HaloTestObject<Shader> shader = MakeTestShader("Hidden/Internal-Flare", 1);
    HaloTestObject<GraphicsSettings> settings(CreateObjectFromCode<GraphicsSettings>());
    settings->EditBuiltinShaderSettings(kBuiltinLensFlare).m_Shader.SetInstanceID(shader->GetInstanceID());
    SetManager(kGraphicsSettings, settings.get());
    HaloTestObject<Texture2D> first(CreateObjectFromCode<Texture2D>()), second(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(first->InitTexture(8, 8, kTexFormatRGBA32, 0));
    ASSERT_TRUE(second->InitTexture(8, 8, kTexFormatRGBA32, 0));
    s_FlareTextures[0] = first.get();
    s_FlareTextures[1] = second.get();
    const FlareAssetResolver previous = SetFlareAssetResolver(&ResolveTestFlare);
    FlareManager& flares = GetFlareManager();
    // The elements come to 2 + 2 + 1 + 0 = 5, hence 5 x 4 = 20 vertices and 5 x 6 = 30 indices.
    const int assets[] = {1, 1, 2, 3};   // asset 3 does not resolve
    for (int asset : assets)
        flares.UpdateFlare(flares.AddFlare(), asset, Vector3f(0, 0, 20), false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 1.0f);
    const int hidden = flares.AddFlare();   // off screen: brightness stays 0, nothing drawn
    // Uses the two-element asset, so drawing it by mistake would raise the counts to 28 vertices
    // and 42 indices.
    flares.UpdateFlare(hidden, 1, Vector3f(0, 0, -20), false, ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 1.0f);
    device.ClearLog();
    // The test does not call UpdateVisibility first, and new flares start at brightness 0, so this
    // call has to bring them up itself. The fade speed of 1 makes one step enough.
    flares.RenderFlares(*camera);
    SetFlareAssetResolver(previous);
    SetManager(kGraphicsSettings, nullptr);
    EXPECT_EQ(device.Calls("DynamicVBO.GetChunk"), (std::vector<std::string>{"DynamicVBO.GetChunk stride=24 vertices=20 indices=30 topology=0"}));
    // The first two flares share a texture and are neighbours, so they go out in one draw.
    EXPECT_EQ(device.Calls("DynamicVBO.DrawChunk").size(), 2u);   // texture one, then texture two
    s_FlareTextures[0] = s_FlareTextures[1] = nullptr;
    // Done here while the device, the shader and the textures still exist; TearDown runs only
    // after these locals are gone.
    DestroyFlareManager();
}

TEST(Flares, IntensityGoesToDisplaySpaceAndBack)
{
    struct Row
    {
        float linear, display;
    };
    // The rows cover three pieces of the curve: 0.002 is on the straight part (0.002 x 12.92 =
    // 0.02584), 0.5 on the sRGB curve, and 4 above 1, where the result is 4 to the power 1 / 2.2.
    const Row rows[] = {{0.002f, 0.02584f}, {0.5f, 0.735357f}, {1.0f, 1.0f}, {4.0f, 1.877862f}};
    for (const Row& r : rows)
    {
        EXPECT_NEAR(FlareLinearToDisplay(r.linear), r.display, 1e-4f) << r.linear;
        EXPECT_NEAR(FlareDisplayToLinear(r.display), r.linear, 1e-3f) << r.linear;
    }
}

// ---------------------------------------------------------------- projectors

namespace
{
// Where RecordDraw writes, as a draw callback has no other way to reach the test. It is
// dereferenced unchecked, so it must be set before a node is drawn.
std::vector<std::string>* s_Drawn = nullptr;

void RecordDraw(RenderNodeQueue&, uint32_t nodeIndex, const ChannelAssignments&, int subMesh)
{
    // Read from the device at the moment of the draw, so the log shows the matrix that was really
    // in force for this receiver.
    const Matrix4x4f& projector = GetGfxDevice().GetBuiltinValues().matrices[11];
    char line[96];
    // Element (0, 3) is the x translation, which is where the matrix sends the receiver's own
    // origin.
    std::snprintf(line, sizeof(line), "node %u sub %d projector-x %.3f", nodeIndex, subMesh, projector.Get(0, 3));
    s_Drawn->push_back(line);
}

// Makes a unit box, half a unit to each side, with two sub-meshes that share a material. The
// bounds decide whether a projector reaches it, and the world matrix goes into the projector
// matrix.
RenderNode MakeReceiver(const Vector3f& centre, uint32_t layer, InstanceID material)
{
    RenderNode n;
    n.worldMatrix.SetTranslate(centre);
    n.worldBounds = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
    n.layer = layer;
    n.materials = {material, material};
    n.subMeshes = {0, 1};
    n.draw = &RecordDraw;
    return n;
}

// Looking down +z from the origin: world-to-local is the identity.
ProjectorSettings OrthoProjector(InstanceID material)
{
    ProjectorSettings p;
    p.orthographic = true;
    // Half the height of the square: with an aspect of 1 it runs from -2 to 2 both ways.
    p.orthographicSize = 2.0f;
    p.aspect = 1.0f;
    p.nearClip = 0.5f;
    p.farClip = 20.0f;
    p.material = material;
    return p;
}
} // namespace

TEST(Projectors, AnOrthographicProjectorMapsItsSquareOntoTextureSpace)
{
    const ProjectorMatrices m = CalculateProjectorMatrices(OrthoProjector(0));
    struct Row
    {
        Vector3f local;
        float u, v;
    };
    // Across the square u = 0.5 + x / 4, and v likewise from y. The last row lies deeper than the
    // others to show that depth does not shift an orthographic result.
    const Row rows[] = {{Vector3f(-2, -2, 5), 0, 0}, {Vector3f(2, 2, 5), 1, 1}, {Vector3f(0, 0, 5), 0.5f, 0.5f}, {Vector3f(2, -2, 10), 1, 0}};
    for (const Row& r : rows)
    {
        const Vector3f uv = m.projection.MultiplyPoint3(r.local);
        EXPECT_NEAR(uv.x, r.u, 1e-5f);
        EXPECT_NEAR(uv.y, r.v, 1e-5f);
    }
    // Distance: local z over far; clip: (z - near) / (far - near).
    EXPECT_NEAR(m.distance.MultiplyPoint3(Vector3f(1, 1, 10)).x, 0.5f, 1e-5f);
    EXPECT_NEAR(m.clip.MultiplyPoint3(Vector3f(1, 1, 10)).x, 9.5f / 19.5f, 1e-5f);
}

TEST(Projectors, NodesGoToReceiversInTheFrustumOnSeenLayersAndDrawThemAgain)
{
    ShaderTestDevice device;
    // Two passes, so each receiving sub-mesh is drawn twice.
    HaloTestObject<Shader> shader = MakeTestShader("Projector/Test", 2);
    HaloTestObject<Material> material(Material::CreateMaterial(shader.get(), 0));
    HaloTestObject<Shader> excluded = MakeTestShader("Test/NoProjector", 1, true);
    HaloTestObject<Material> excludedMaterial(Material::CreateMaterial(excluded.get(), 0));
    HaloTestObject<Shader> plain = MakeTestShader("Test/Plain", 1);
    HaloTestObject<Material> plainMaterial(Material::CreateMaterial(plain.get(), 0));
    const InstanceID plainID = plainMaterial->GetInstanceID();

    RenderNodeQueue queue;
    queue.AddNode(MakeReceiver(Vector3f(1, 0, 5), 0, plainID));                           // 0: a receiver
    queue.AddNode(MakeReceiver(Vector3f(30, 0, 5), 0, plainID));                          // 1: outside the square
    queue.AddNode(MakeReceiver(Vector3f(-1, 1, 8), 5, plainID));                          // 2: an ignored layer
    queue.AddNode(MakeReceiver(Vector3f(0, 0, 40), 0, plainID));                          // 3: beyond far
    queue.AddNode(MakeReceiver(Vector3f(0, -1, 3), 0, excludedMaterial->GetInstanceID())); // 4: its shader opts out
    ProjectorSettings p = OrthoProjector(material->GetInstanceID());
    // ignoreLayers is a mask of layer bits, while layer is a plain layer number.
    p.ignoreLayers = 1u << 5;
    p.layer = 2;

    // A camera that does not see the projector's layer adds nothing.
    EXPECT_FALSE(AddProjectorNode(p, ~(1u << 2), queue.Size(), queue));
    EXPECT_EQ(queue.Size(), 5u);
    // Registers the address of a local, so it has to be removed again before the test ends.
    AddProjector(&p);
    EXPECT_EQ(AddProjectorNodes(~0u, queue), 1u);
    RemoveProjector(&p);
    ASSERT_EQ(queue.Size(), 6u);
    // The five receivers take indices 0 to 4, and the projector's node is appended after them.
    const RenderNode& node = queue.GetNode(5);
    EXPECT_EQ(node.layer, 2u);
    EXPECT_EQ(node.rendererFlags, 1u);
    const ProjectorRenderData& data = *static_cast<const ProjectorRenderData*>(node.customData);
    // Node 4 is still listed although its shader opts out. That choice is made per sub-mesh while
    // drawing, so a receiver with mixed materials can still be projected on in part.
    EXPECT_EQ(data.receivers, (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(data.passCount, 2);

    // Each receiver, each pass, each sub-mesh but those of opted-out shaders; the matrix times the receiver's.
    std::vector<std::string> drawn;
    s_Drawn = &drawn;
    // A copy, not a reference, since it is compared with the device's matrix after the draw.
    const Matrix4x4f view = device.GetViewMatrix();
    // Node 0 gives 2 passes x 2 sub-meshes = 4 lines, with the sub-meshes running inside each
    // pass. Node 4 gives none.
    node.draw(queue, 5, ChannelAssignments(), 0);
    s_Drawn = nullptr;
    // The projection's x at the receiver's origin (1, 0, 5): u = 0.5 + 1 / 4.
    EXPECT_EQ(drawn, (std::vector<std::string>{"node 0 sub 0 projector-x 0.750", "node 0 sub 1 projector-x 0.750", "node 0 sub 0 projector-x 0.750",
                                              "node 0 sub 1 projector-x 0.750"}));
    // Compared byte for byte: drawing the receivers again must leave the camera's view matrix
    // exactly as it was for the nodes that follow.
    EXPECT_EQ(std::memcmp(&view, &device.GetViewMatrix(), sizeof(view)), 0);
}

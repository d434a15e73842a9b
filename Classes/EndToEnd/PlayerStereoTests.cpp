// The built-in shaders and the headset paths: stereo cameras, eye textures, the splash.
#include "Classes/EndToEnd/PlayerEndToEnd.h"

TEST_F(BuiltinShaderStartup, GraphicsStartLoadsTheErrorShaderAndShutdownReleasesIt)
{
    EXPECT_EQ(Shader::GetDefaultIfLoaded(), nullptr);
    Start();
    ASSERT_TRUE(IsEngineGraphicsInitialized());
    Shader* error = Shader::GetDefaultIfLoaded();
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    // Its run-time shader is what unusable shaders draw with from now on.
    ASSERT_NE(Shader::GetDefaultRuntimeShader(), nullptr);
    EXPECT_EQ(error->GetRuntimeShader(), Shader::GetDefaultRuntimeShader());
    app().AdvanceDisplayFrames(2);
    app().Terminate();
    EXPECT_EQ(Shader::GetDefaultRuntimeShader(), nullptr);
}

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptApi/Shader.h"

namespace
{
// A headset of 64 x 64 pixels per eye with one set of two eye textures, mirroring both eyes.
bool StereoHeadsetInitialise(VRDeviceState* state)
{
    std::strcpy(state->modelName, "Stereo Test Headset");
    state->eyeTextures.supportedModes = kVRStereoTwoTextures;
    state->eyeTextures.eyeWidth = 64;
    state->eyeTextures.eyeHeight = 64;
    state->eyeTextures.setCount = 1;
    state->mirrorMode = 3;
    return true;
}

RenderTexture* FindEyeTexture(const char* name)
{
    dynamic_array<Object*> textures;
    FindLoadedObjectsOfClass(ClassID(RenderTexture), textures);
    for (Object* o : textures)
        if (std::strcmp(o->GetName(), name) == 0)
            return static_cast<RenderTexture*>(o);
    return nullptr;
}

// Red channels of one row of the active target.
std::vector<int> RedRow(int width, int height, int row)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, width, height, rgba.data()));
    std::vector<int> reds(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        reds[size_t(x)] = rgba[(size_t(row) * width + x) * 4];
    return reds;
}
} // namespace

// A headset registered through the plugin interface and chosen when the module reconciles: the
// player's frame renders the stereo camera once per eye into that eye's texture, each from its own
// eye position, then mirrors both eyes side by side onto the screen. The camera sits at the origin
// looking along +z (90 degrees, aspect 1) with eyes 0.4 apart; a red wall covers x >= 0 at z 2. Eye 0
// sees the wall's edge at x - 0.2 = -0.2, NDC -0.1, pixel 28.8 of 64; eye 1 at +0.2, pixel 35.2.
TEST_F(BuiltinShaderStartup, AHeadsetsStereoCameraRendersEachEyeFromItsOwnPositionIntoItsEyeTexture)
{
    Start();
    GetBuildSettings().enabledVRDevices = {"StereoTestVR"};
    VRDeviceDefinition def;
    std::memset(&def, 0, sizeof(def));
    std::strcpy(def.name, "StereoTestVR");
    def.initialise = &StereoHeadsetInitialise;
    def.presence = [] { return true; };
    auto* vr = static_cast<VRPluginInterface*>(GetPluginInterface(kVRPluginInterfaceGUID));
    ASSERT_NE(vr, nullptr);
    vr->RegisterDefinition(&def);
    VRModuleReconcile();
    ASSERT_NE(GetIVRDevice(), nullptr);
    ASSERT_TRUE(GetIVRDevice()->IsActive());
    RenderTexture* eyes[2] = {FindEyeTexture("RTEyeTextureLeft0"), FindEyeTexture("RTEyeTextureRight0")};
    ASSERT_NE(eyes[0], nullptr);
    ASSERT_NE(eyes[1], nullptr);
    EXPECT_EQ(eyes[0]->GetWidth(), 64);

    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("Stereo Camera", cameraComponents);
    Camera& camera = *cameraObject->QueryComponent<Camera>();
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetFov(90);
    camera.SetAspect(1);
    camera.SetNear(0.3f);
    camera.SetFar(100);
    camera.SetStereoSeparation(0.4f);
    ASSERT_TRUE(camera.GetStereoEnabled());

    OrvanEngine::Ref<OrvanEngine::Shader> unlit = OrvanEngine::Shader::Find("Unlit/Color");
    ASSERT_TRUE(unlit);
    Material* red = Material::CreateMaterial(PPtr<::Shader>::FromInstanceID(unlit->GetInstanceID()), 0);
    red->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 0, 0, 1));
    Mesh* wall = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, -10, 2}, {10, -10, 2}, {10, 10, 2}, {0, 10, 2}};
    wall->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 0, 3, 2};
    wall->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    wall->RecalculateBounds();
    const char* const wallComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* wallObject = CreateGameObjectWithComponents("Wall", wallComponents);
    wallObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(wall));
    MeshRenderer& renderer = *wallObject->QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, red->GetInstanceID());

    pal::SetPresentCapture(true);
    app().AdvanceDisplayFrames(2);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr) << "the camera leaves the stereo render without a target";
    // The eye textures take the quality level's four samples: the pixel the edge crosses is
    // covered by a fifth (28.8, one sample of four) or four fifths (35.2, three of four).
    struct Edge
    {
        int eye, edge;
        bool mostlyRed;
    };
    for (const Edge& e : {Edge{0, 28, false}, Edge{1, 35, true}})
    {
        SCOPED_TRACE(testing::Message() << "eye " << e.eye);
        RenderTexture::SetActive(eyes[e.eye]);
        const std::vector<int> row = RedRow(64, 64, 32);
        EXPECT_EQ(row[0], 0);
        EXPECT_EQ(row[size_t(e.edge - 1)], 0);
        EXPECT_GT(row[size_t(e.edge)], e.mostlyRed ? 128 : 0);
        EXPECT_LT(row[size_t(e.edge)], e.mostlyRed ? 255 : 128);
        EXPECT_EQ(row[size_t(e.edge + 1)], 255);
        EXPECT_EQ(row[63], 255);
    }
    RenderTexture::SetActive(nullptr);
    // The mirror: each eye stretched (filtered) over its half of the 1136 x 640 screen, the edges
    // at 28.8 / 64 and 35.2 / 64 of 568 pixels: 255.6 and 568 + 312.4 = 880.4.
    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    ASSERT_EQ(f.width, 1136);
    for (const auto& [x, wantRed] : {std::pair{240, false}, std::pair{272, true}, std::pair{560, true}, std::pair{576, false},
                                     std::pair{864, false}, std::pair{896, true}})
    {
        const size_t i = (size_t(320) * f.width + size_t(x)) * 4;
        ASSERT_LT(i + 3, f.rgba.size());
        EXPECT_EQ(uint8_t(f.rgba[i]), wantRed ? 255 : 0) << "screen x " << x;
    }
    pal::SetPresentCapture(false);
    DestroyGameObjectHierarchy(*wallObject);
    DestroyGameObjectHierarchy(*cameraObject);
    DestroyObject(wall);
    DestroyObject(red);
    DestroyCurrentVRDevice();
}

namespace
{
int g_OcclusionBegins[2] = {};
// A headset whose own textures lay both eyes side by side: the engine renders the eyes into two
// textures of its own and draws them across into the device's double-wide one after the frame.
// Its lenses hide the last eighth of each eye (x from 0.875).
bool DoubleWideHeadsetInitialise(VRDeviceState* state)
{
    state->occlusionBegin = [](int eye) { ++g_OcclusionBegins[eye & 1]; };
    state->occlusionMesh = [](int, const float** positions, const uint16_t** indices, int* count) {
        static const float p[8] = {0.875f, 0, 1, 0, 1, 1, 0.875f, 1};
        static const uint16_t i[6] = {0, 1, 2, 0, 2, 3};
        *positions = p;
        *indices = i;
        *count = 6;
        return true;
    };
    state->eyeTextures.supportedModes = kVRStereoDoubleWide;
    state->eyeTextures.eyeWidth = 64;
    state->eyeTextures.eyeHeight = 64;
    state->eyeTextures.setCount = 1;
    return true;
}
} // namespace

// The scene of the stereo test above (edges at 28.8 and 35.2 of each 64-pixel eye). The device's
// texture is (2 x 64 + 254) / 256 x 256 = 256 wide: each eye is stretched over 128 pixels, so the
// edges fall at 57.6 and 128 + 70.4 = 198.4; pixels a few texels away are plain black or red. The
// occlusion mask keeps eye pixels 56..63 black: 112..127 and 240..255 here.
TEST_F(BuiltinShaderStartup, AHeadsetWithADoubleWideTextureGetsBothEyesDrawnIntoItsHalves)
{
    g_OcclusionBegins[0] = g_OcclusionBegins[1] = 0;
    Start();
    GetBuildSettings().enabledVRDevices = {"WideTestVR"};
    VRDeviceDefinition def;
    std::memset(&def, 0, sizeof(def));
    std::strcpy(def.name, "WideTestVR");
    def.initialise = &DoubleWideHeadsetInitialise;
    def.presence = [] { return true; };
    static_cast<VRPluginInterface*>(GetPluginInterface(kVRPluginInterfaceGUID))->RegisterDefinition(&def);
    VRModuleReconcile();
    ASSERT_NE(GetIVRDevice(), nullptr);
    ASSERT_TRUE(GetIVRDevice()->IsActive());
    RenderTexture* wide = FindEyeTexture("RTEyeTextureDoubleWide0");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetWidth(), 256);
    EXPECT_EQ(wide->GetAntiAliasing(), 1) << "the device's texture takes one sample";
    RenderTexture* left = FindEyeTexture("RTEyeTextureLeft0");
    ASSERT_NE(left, nullptr) << "the engine's own eye textures";
    EXPECT_EQ(left->GetWidth(), 64);

    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("Stereo Camera", cameraComponents);
    Camera& camera = *cameraObject->QueryComponent<Camera>();
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetFov(90);
    camera.SetAspect(1);
    camera.SetNear(0.3f);
    camera.SetFar(100);
    camera.SetStereoSeparation(0.4f);
    OrvanEngine::Ref<OrvanEngine::Shader> unlit = OrvanEngine::Shader::Find("Unlit/Color");
    ASSERT_TRUE(unlit);
    Material* red = Material::CreateMaterial(PPtr<::Shader>::FromInstanceID(unlit->GetInstanceID()), 0);
    red->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 0, 0, 1));
    Mesh* wall = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, -10, 2}, {10, -10, 2}, {10, 10, 2}, {0, 10, 2}};
    wall->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 0, 3, 2};
    wall->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    wall->RecalculateBounds();
    const char* const wallComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* wallObject = CreateGameObjectWithComponents("Wall", wallComponents);
    wallObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(wall));
    MeshRenderer& renderer = *wallObject->QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, red->GetInstanceID());

    app().AdvanceDisplayFrames(2);
    RenderTexture::SetActive(wide);
    const std::vector<int> row = RedRow(256, 64, 32);
    RenderTexture::SetActive(nullptr);
    for (const auto& [x, wantRed] : {std::pair{50, false}, std::pair{66, true}, std::pair{100, true}, std::pair{120, false}, std::pair{130, false},
                                     std::pair{194, false}, std::pair{212, true}, std::pair{230, true}, std::pair{250, false}})
        EXPECT_EQ(row[size_t(x)], wantRed ? 255 : 0) << "x " << x;
    EXPECT_EQ(g_OcclusionBegins[0], 2) << "each frame's left eye";
    EXPECT_EQ(g_OcclusionBegins[1], 2);
    DestroyGameObjectHierarchy(*wallObject);
    DestroyGameObjectHierarchy(*cameraObject);
    DestroyObject(wall);
    DestroyObject(red);
    DestroyCurrentVRDevice();
    EXPECT_EQ(FindEyeTexture("RTEyeTextureLeft0"), nullptr) << "the engine's eye textures go with the device";
}

#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"

namespace
{
void AppendPngBytes(void* out, const void* bytes, size_t size)
{
    auto* v = static_cast<std::vector<uint8_t>*>(out);
    v->insert(v->end(), static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
}
} // namespace

// The double-wide scene above with the player setting "singlePassStereoRendering" on and a device
// that can share one target between the eyes: the engine renders straight into the headset's
// double-wide texture, both eyes in one pass of the camera. Each eye has its own view (edges at
// 57.6 and 128 + 70.4 = 198.4, as before), one clear covers both halves and only the left eye
// begins, yet each half gets its own eye's occlusion mask (pixels 112..127 and 240..255 black),
// drawn with the device out of its single-pass state; with the left eye's mask alone 240..255
// would stay red. Then the texture against a golden, 2/255 a channel
// (ORVAN_RECORD_STEREO_GOLDEN=DIR writes it there once the pixel checks pass).
TEST_F(BuiltinShaderStartup, SinglePassStereoDrawsBothEyesInOnePassWithEachEyesOcclusionMask)
{
    g_OcclusionBegins[0] = g_OcclusionBegins[1] = 0;
    Start();
    GetPlayerSettings().singlePassStereoRendering = true;
    GetGfxDeviceCaps().singlePassStereo = 1;
    GetBuildSettings().enabledVRDevices = {"WideTestVR"};
    VRDeviceDefinition def;
    std::memset(&def, 0, sizeof(def));
    std::strcpy(def.name, "WideTestVR");
    def.initialise = &DoubleWideHeadsetInitialise;
    def.presence = [] { return true; };
    static_cast<VRPluginInterface*>(GetPluginInterface(kVRPluginInterfaceGUID))->RegisterDefinition(&def);
    VRModuleReconcile();
    ASSERT_NE(GetIVRDevice(), nullptr);
    ASSERT_TRUE(GetIVRDevice()->IsActive());
    RenderTexture* wide = FindEyeTexture("RTEyeTextureDoubleWide0");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetWidth(), 256);
    EXPECT_EQ(FindEyeTexture("RTEyeTextureLeft0"), nullptr) << "no textures of the engine's own in between";
    Rectf part;
    ASSERT_TRUE(GetIVRDevice()->GetSinglePassEyeViewport(1, part));

    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("Stereo Camera", cameraComponents);
    Camera& camera = *cameraObject->QueryComponent<Camera>();
    camera.SetClearFlags(2);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetFov(90);
    camera.SetAspect(1);
    camera.SetNear(0.3f);
    camera.SetFar(100);
    camera.SetStereoSeparation(0.4f);
    OrvanEngine::Ref<OrvanEngine::Shader> unlit = OrvanEngine::Shader::Find("Unlit/Color");
    ASSERT_TRUE(unlit);
    Material* red = Material::CreateMaterial(PPtr<::Shader>::FromInstanceID(unlit->GetInstanceID()), 0);
    red->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 0, 0, 1));
    Mesh* wall = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, -10, 2}, {10, -10, 2}, {10, 10, 2}, {0, 10, 2}};
    wall->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 0, 3, 2};
    wall->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    wall->RecalculateBounds();
    const char* const wallComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* wallObject = CreateGameObjectWithComponents("Wall", wallComponents);
    wallObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(wall));
    MeshRenderer& renderer = *wallObject->QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, red->GetInstanceID());

    app().AdvanceDisplayFrames(2);
    EXPECT_EQ(g_OcclusionBegins[0], 2) << "one pass a frame, the left eye's";
    EXPECT_EQ(g_OcclusionBegins[1], 0) << "the right eye never begins on its own";
    EXPECT_EQ(GetGfxDevice().GetStereoMode(), kStereoModeOff) << "the single-pass state ends with the camera's pass";
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);

    RenderTexture::SetActive(wide);
    std::vector<uint8_t> rgba(size_t(256) * 64 * 4);
    ASSERT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, 256, 64, rgba.data()));
    RenderTexture::SetActive(nullptr);
    auto redAt = [&](int x, int y) { return int(rgba[(size_t(y) * 256 + size_t(x)) * 4]); };
    bool handChecksPass = true;
    for (int y : {1, 32, 62})
        for (const auto& [x, wantRed] : {std::pair{50, false}, std::pair{66, true}, std::pair{100, true}, std::pair{110, true}, std::pair{114, false},
                                         std::pair{120, false}, std::pair{126, false}, std::pair{130, false}, std::pair{194, false},
                                         std::pair{212, true}, std::pair{230, true}, std::pair{238, true}, std::pair{242, false},
                                         std::pair{250, false}})
        {
            EXPECT_EQ(redAt(x, y), wantRed ? 255 : 0) << "x " << x << ", y " << y;
            handChecksPass &= redAt(x, y) == (wantRed ? 255 : 0);
        }
    ASSERT_TRUE(handChecksPass) << "no golden comparison before the hand-derived pixels hold";

    // The golden: the texture as RGB, bottom row last.
    std::vector<uint8_t> rgb(size_t(256) * 64 * 3);
    for (size_t i = 0; i < size_t(256) * 64; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + size_t(c)] = rgba[i * 4 + size_t(c)];
    const std::string golden = std::string(ORVAN_SOURCE_DIR) + "/Classes/Tests/golden/stereo-single-pass.png";
    if (const char* record = std::getenv("ORVAN_RECORD_STEREO_GOLDEN"))
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(EncodePNG(rgb.data(), 256, 64, 256 * 3, kTexFormatRGB24, &png, &AppendPngBytes));
        std::ofstream(std::string(record) + "/stereo-single-pass.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    else
    {
        std::ifstream in(golden, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << "no golden " << golden;
        MemoryImageSource source = {bytes.data(), bytes.size(), 0};
        PngDecoder decoder;
        ASSERT_TRUE(decoder.Open(&MemoryImageSource::Read, &source));
        ASSERT_EQ(decoder.GetWidth(), 256);
        ASSERT_EQ(decoder.GetHeight(), 64);
        std::vector<uint8_t> want(size_t(256) * 64 * 4);
        ASSERT_TRUE(decoder.Decode(want.data(), 256 * 4, kImageDecodeBottomUp, kTexFormatRGBA32));
        int differing = 0, worst = 0;
        for (size_t i = 0; i < size_t(256) * 64; ++i)
        {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(rgb[i * 3 + size_t(c)]) - int(want[i * 4 + size_t(c)])));
            worst = std::max(worst, d);
            differing += d > 2;
        }
        EXPECT_EQ(differing, 0) << "pixels off the golden by more than 2 (at most " << worst << ")";
    }
    DestroyGameObjectHierarchy(*wallObject);
    DestroyGameObjectHierarchy(*cameraObject);
    DestroyObject(wall);
    DestroyObject(red);
    DestroyCurrentVRDevice();
    GetGfxDeviceCaps().singlePassStereo = 0;
}

#include "Runtime/Camera/RenderSettings.h"

namespace
{
bool g_FarPlaneSky = false;
bool SkyHeadsetInitialise(VRDeviceState* state)
{
    state->eyeTextures.supportedModes = kVRStereoTwoTextures;
    state->eyeTextures.eyeWidth = 64;
    state->eyeTextures.eyeHeight = 64;
    state->eyeTextures.setCount = 1;
    state->farPlaneSky = g_FarPlaneSky ? 1 : 0;
    return true;
}
} // namespace

// A headset that keeps the sky inside the far plane: the sky cube is scaled to 0.99 of the far
// plane at its corners (0.57 of it at a face's centre) under the eye's own projection. With a
// far plane of 10 and a red wall at 9 straight ahead, the sky's front face at 5.7 covers the wall;
// with the usual sky (depth at the far end of the range) the wall stays in front.
TEST_F(BuiltinShaderStartup, AHeadsetWithAFarPlaneSkyDrawsTheSkyInsideTheEyesFarPlane)
{
    Start();
    GetBuildSettings().enabledVRDevices = {"SkyTestVR"};
    VRDeviceDefinition def;
    std::memset(&def, 0, sizeof(def));
    std::strcpy(def.name, "SkyTestVR");
    def.initialise = &SkyHeadsetInitialise;
    def.presence = [] { return true; };
    static_cast<VRPluginInterface*>(GetPluginInterface(kVRPluginInterfaceGUID))->RegisterDefinition(&def);

    OrvanEngine::Ref<OrvanEngine::Shader> skyShader = OrvanEngine::Shader::Find("Skybox/6 Sided");
    ASSERT_TRUE(skyShader);
    Material* sky = Material::CreateMaterial(PPtr<::Shader>::FromInstanceID(skyShader->GetInstanceID()), 0);
    ASSERT_NE(GetRenderSettingsIfExists(), nullptr);
    GetRenderSettingsIfExists()->SetSkyboxMaterial(PPtr<Material>(sky));
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithComponents("Stereo Camera", cameraComponents);
    Camera& camera = *cameraObject->QueryComponent<Camera>();
    camera.SetClearFlags(1);
    camera.SetFov(90);
    camera.SetAspect(1);
    camera.SetNear(0.3f);
    camera.SetFar(10);
    camera.SetStereoSeparation(0);
    OrvanEngine::Ref<OrvanEngine::Shader> unlit = OrvanEngine::Shader::Find("Unlit/Color");
    ASSERT_TRUE(unlit);
    Material* red = Material::CreateMaterial(PPtr<::Shader>::FromInstanceID(unlit->GetInstanceID()), 0);
    red->SetColor(FastPropertyName::GetOrCreate("_Color"), ColorRGBAf(1, 0, 0, 1));
    Mesh* wall = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{-20, -20, 9}, {20, -20, 9}, {20, 20, 9}, {-20, 20, 9}};
    wall->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 0, 3, 2};
    wall->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    wall->RecalculateBounds();
    const char* const wallComponents[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    GameObject* wallObject = CreateGameObjectWithComponents("Wall", wallComponents);
    wallObject->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(wall));
    MeshRenderer& renderer = *wallObject->QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, red->GetInstanceID());

    for (bool farPlaneSky : {false, true})
    {
        SCOPED_TRACE(farPlaneSky ? "far-plane sky" : "usual sky");
        g_FarPlaneSky = farPlaneSky;
        DestroyCurrentVRDevice();
        VRModuleReconcile();
        ASSERT_NE(GetIVRDevice(), nullptr);
        ASSERT_EQ(GetIVRDevice()->UsesMonoSkyScale(), !farPlaneSky);
        app().AdvanceDisplayFrames(1);
        RenderTexture* eye = FindEyeTexture("RTEyeTextureLeft0");
        ASSERT_NE(eye, nullptr);
        RenderTexture::SetActive(eye);
        const std::vector<int> row = RedRow(64, 64, 32);
        RenderTexture::SetActive(nullptr);
        if (farPlaneSky)
            EXPECT_LT(row[32], 200) << "the sky covers the wall";
        else
            EXPECT_EQ(row[32], 255) << "the wall in front of the sky";
    }
    GetRenderSettingsIfExists()->SetSkyboxMaterial(PPtr<Material>());
    DestroyGameObjectHierarchy(*wallObject);
    DestroyGameObjectHierarchy(*cameraObject);
    DestroyObject(wall);
    DestroyObject(red);
    DestroyObject(sky);
    DestroyCurrentVRDevice();
}

#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/VR/VRSplashScreen.h"

namespace
{
double g_SplashClock = 0;
std::vector<std::string> g_Overlay;
bool SplashHeadsetInitialise(VRDeviceState* state)
{
    state->showSplashOverlay = [](int32_t texture, const float* p, const float* scale) {
        char text[128];
        std::snprintf(text, sizeof(text), "show %d at %g %g %g scale %g %g", texture != 0, p[0], p[1], p[2], scale[0], scale[1]);
        g_Overlay.push_back(text);
        return true;
    };
    state->hideSplashOverlay = [] {
        g_Overlay.push_back("hide");
        return true;
    };
    return true;
}

std::vector<std::string> SceneRootNames()
{
    std::vector<std::string> names;
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    if (RuntimeScene* scene = scenes.GetActiveScene())
    {
        std::vector<Transform*> roots;
        scenes.GetRoots(*scene, roots);
        for (Transform* t : roots)
            names.push_back(t->GetGameObjectPtr()->GetName());
    }
    return names;
}
} // namespace

TEST(VRSplashQuad, AWideImageGivesAQuadTwiceAsWideAsHighAndATallOneHalfAsWide)
{
    float w = 0, h = 0;
    VRSplashQuadFactors(1024.0f / 512.0f, w, h);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(h, 0.5f);
    VRSplashQuadFactors(512.0f / 1024.0f, w, h);
    EXPECT_EQ(w, 0.5f);
    EXPECT_EQ(h, 1.0f);
}

// A headset plugin that registers its device once the player's graphics (and build settings) are up,
// as a linked-in plugin does before the first scene loads.
namespace
{
bool g_SplashHeadsetRegistered = false;   // once per start: the next start has build settings of its own
void RegisterSplashHeadset()
{
    bool& registered = g_SplashHeadsetRegistered;
    BuildSettings* build = GetBuildSettingsIfExists();
    void* vr = GetPluginInterface(kVRPluginInterfaceGUID);
    if (registered || !build || !vr)
        return;
    registered = true;
    build->enabledVRDevices = {"SplashTestVR"};
    VRDeviceDefinition def;
    std::memset(&def, 0, sizeof(def));
    std::strcpy(def.name, "SplashTestVR");
    def.initialise = &SplashHeadsetInitialise;
    def.presence = [] { return true; };
    static_cast<VRPluginInterface*>(vr)->RegisterDefinition(&def);
}
} // namespace

// With a headset the start-up's first-scene load shows the VR splash instead: a grey-clearing camera
// and the splash quad, the device's overlay asked to show the image at (0, 0, 3); the scene loads
// behind it with activation held back, the splash stays 4.5 seconds, then hides, lets the scene
// activate, and goes, telling the device to hide its overlay.
TEST_F(BuiltinShaderStartup, AHeadsetShowsTheSplashForAtLeastItsTimeWhileTheFirstSceneLoads)
{
    g_Overlay.clear();
    g_SplashHeadsetRegistered = false;
    g_SplashClock = 100;
    VRSplashScreen::SetClockForTesting([] { return g_SplashClock; });
    GetEngineCallbacks().initializedEngineGraphics.Register(&RegisterSplashHeadset);
    Start();
    GetEngineCallbacks().initializedEngineGraphics.Unregister(&RegisterSplashHeadset);
    ASSERT_TRUE(GetPlayerSettings().m_ShowOrvanSplashScreen);

    ASSERT_NE(GetIVRDevice(), nullptr) << "the start-up chose the plugin's headset";
    ASSERT_TRUE(GetIVRDevice()->IsActive());
    VRSplashScreen* splash = GetVRSplashScreen();
    ASSERT_NE(splash, nullptr) << "the start-up's first-scene load made the splash";
    GameObject* cameraObject = splash->GetCameraObject();
    ASSERT_NE(cameraObject, nullptr);
    EXPECT_STREQ(cameraObject->GetName(), "camera");
    const Camera& camera = *cameraObject->QueryComponent<Camera>();
    EXPECT_EQ(camera.GetClearFlags(), 2u);
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().r, 77.0f / 255.0f) << "the built-in image: grey";
    EXPECT_STREQ(splash->GetRootObject()->GetName(), "SplashRootObject");

    app().AdvanceDisplayFrames(1);
    ASSERT_EQ(GetVRSplashScreen(), splash);
    ASSERT_TRUE(splash->IsStarted());
    GameObject* quad = splash->GetQuadObject();
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetTransform()->GetParent(), splash->GetRootObject()->GetTransform());
    EXPECT_EQ(quad->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 1));
    // The device shows the overlay: the quad is half as wide and the splash camera renders no eye.
    EXPECT_FLOAT_EQ(quad->GetTransform()->GetLocalScale().x, 0.5f * quad->GetTransform()->GetLocalScale().y);
    EXPECT_EQ(camera.GetTargetEye(), 0);
    ASSERT_EQ(g_Overlay.size(), 1u);
    EXPECT_EQ(g_Overlay[0].substr(g_Overlay[0].find(" at ")), " at 0 0 3 scale 1 1");

    // The head turns 90 degrees to the right with a 30 degree roll: the image follows a little each
    // update (5 % of the way once the follow speed is up), without the roll, 1 in front of the head.
    app().AdvanceDisplayFrames(1);
    Transform& head = *cameraObject->GetTransform();
    head.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963f) * AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5235988f));

    // However long the load takes, the splash shows until its time is up.
    std::vector<std::string> whileShowing;
    for (double t : {101.0, 103.0, 104.49})
    {
        g_SplashClock = t;
        app().AdvanceDisplayFrames(3);
        ASSERT_EQ(GetVRSplashScreen(), splash) << t;
        EXPECT_TRUE(splash->IsShowing()) << t;
        EXPECT_TRUE(splash->GetRootObject()->IsActiveInHierarchy()) << t;
        for (const std::string& name : SceneRootNames())
            whileShowing.push_back(name);
    }
    {
        const Transform& rig = *splash->GetRootObject()->GetTransform();
        const Vector3f forward = RotateVectorByQuat(rig.GetRotation(), Vector3f(0, 0, 1));
        const Vector3f right = RotateVectorByQuat(rig.GetRotation(), Vector3f(1, 0, 0));
        EXPECT_GT(forward.x, 0.05f) << "turned towards the head";
        EXPECT_LT(forward.x, 0.95f) << "but only part of the way";
        EXPECT_NEAR(right.y, 0.0f, 1e-4f) << "no roll";
        const Vector3f offset = rig.GetPosition() - head.GetPosition();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(offset[i], forward[i], 1e-4f) << i;
    }
    g_SplashClock = 104.51;
    for (int i = 0; i < 2000 && GetVRSplashScreen(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    EXPECT_EQ(GetVRSplashScreen(), nullptr);
    EXPECT_EQ(g_Overlay.back(), "hide");
    const std::vector<std::string> roots = SceneRootNames();
    EXPECT_FALSE(roots.empty()) << "the first scene is loaded";
    for (const std::string& name : roots)
    {
        EXPECT_TRUE(name != "camera" && name != "SplashRootObject") << name;
        EXPECT_EQ(std::find(whileShowing.begin(), whileShowing.end(), name), whileShowing.end()) << name << ": activated before the splash ended";
    }
    VRSplashScreen::SetClockForTesting(nullptr);
    DestroyCurrentVRDevice();
}

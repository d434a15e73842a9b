// The VR module with a test device registered through the plugin interface: the
// device list, which definitions are accepted, choosing and initialising a
// device, its start and frame events, presence loss and reload by name, and the
// eye-texture sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Player/IAudio.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Player/VR/VRNodeTracker.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
std::vector<std::string> g_Events;
bool g_Present = true;
bool g_InitialiseSucceeds = true;
int g_Initialised = 0;
int g_Version = 0;

void MainEvent(int event, uint32_t data) { g_Events.push_back("main " + std::to_string(event) + " " + std::to_string(data)); }
void RenderEvent(int event, uint32_t data) { g_Events.push_back("render " + std::to_string(event) + " " + std::to_string(data)); }
bool Initialise(VRDeviceState* state)
{
    ++g_Initialised;
    if (!g_InitialiseSucceeds)
        return false;
    std::strcpy(state->modelName, "Test Headset");
    state->mainEvent = &MainEvent;
    state->renderEvent = &RenderEvent;
    state->fieldOfView = 90.0f + float(g_Version);
    state->hasFieldOfView = 1;
    return true;
}
bool Presence() { return g_Present; }

VRDeviceDefinition Definition(const char* name, int version = 0)
{
    VRDeviceDefinition d;
    std::memset(&d, 0, sizeof(d));
    std::strcpy(d.name, name);
    d.initialise = &Initialise;
    d.presence = &Presence;
    g_Version = version;
    return d;
}

void RegisterThroughPlugin(const VRDeviceDefinition& d)
{
    VRPluginInterface* vr = static_cast<VRPluginInterface*>(GetPluginInterface(kVRPluginInterfaceGUID));
    ASSERT_NE(vr, nullptr);
    vr->RegisterDefinition(&d);
}

class VRModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeLoadingModuleClasses();
        const ClassInfo* info = FindClassInfo(ClassID(BuildSettings));
        ASSERT_TRUE(info && info->factory);
        ASSERT_FALSE(ManagerExists(kBuildSettings));
        m_Build = CreateObjectFromCode<BuildSettings>();
        SetManager(kBuildSettings, m_Build);
        ClearVRModuleForTesting();
        SetVRLoopHookInstaller({[] { GetPlayerLoopHooks().Set(31, [] {}); }, [] { GetPlayerLoopHooks().Set(31, nullptr); }});
        g_Events.clear();
        g_Present = true;
        g_InitialiseSucceeds = true;
        g_Initialised = 0;
    }
    void TearDown() override
    {
        ClearVRModuleForTesting();
        SetVRLoopHookInstaller({});
        SetManager(kBuildSettings, nullptr);
        DestroyObject(m_Build);
    }
    void Enable(std::vector<const char*> names)
    {
        m_Build->enabledVRDevices.clear();
        for (const char* n : names)
            m_Build->enabledVRDevices.emplace_back(n);
    }
    BuildSettings* m_Build = nullptr;
};
} // namespace

TEST(VRDeviceList, TheBuildsNamesWithVRModeFirstOrNone)
{
    using L = std::vector<std::string>;
    struct Case
    {
        L enabled, vrmode, want;
        const char* why;
    };
    const Case cases[] = {
        {{}, {}, {"None"}, "no device in the build"},
        {{}, {"B"}, {"None"}, "vrmode is ignored when the build enables no device"},
        {{"A", "None"}, {}, {"A", "None"}, "the build's order"},
        {{"A"}, {"B", "C"}, {"B", "C", "A"}, "vrmode names go first"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildVRDeviceList(c.enabled, c.vrmode), c.want) << c.why;
}

TEST_F(VRModuleTest, WithoutAPluginOnlyNoneIsListedAndNoDeviceExists)
{
    VRModuleGraphicsInitialized();
    EXPECT_EQ(GetVRDeviceDefinitionCount(), 0u);   // the build enables nothing, not even "None"
    VRModuleReconcile();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetCurrentVRDeviceName(), "None");
    EXPECT_FALSE(GetPlayerLoopHooks().IsSet(31));
    // A build listing "None" first accepts the built-in definition, which chooses no device.
    Enable({"None", "TestVR"});
    VRModuleGraphicsInitialized();
    RegisterThroughPlugin(Definition("TestVR"));
    EXPECT_EQ(GetVRDeviceDefinitionCount(), 2u);
    VRModuleReconcile();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(g_Initialised, 0);
}

TEST_F(VRModuleTest, DefinitionsOutsideTheBuildAreIgnoredAndASecondRegistrationReplacesTheFirst)
{
    Enable({"testvr"});
    VRModuleGraphicsInitialized();
    RegisterThroughPlugin(Definition("Other"));
    EXPECT_EQ(GetVRDeviceDefinitionCount(), 0u);
    RegisterThroughPlugin(Definition("TestVR", 1));   // names compare without case
    RegisterThroughPlugin(Definition("TESTVR", 2));
    EXPECT_EQ(GetVRDeviceDefinitionCount(), 1u);
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceName(), "TESTVR");
}

TEST_F(VRModuleTest, AChosenDeviceInitialisesStartsAndSendsItsFrameEvents)
{
    Enable({"Missing", "Broken", "TestVR"});
    VRModuleGraphicsInitialized();
    // "Broken" fails to initialise, so the search goes on to "TestVR".
    VRDeviceDefinition broken = Definition("Broken");
    broken.initialise = [](VRDeviceState*) { return false; };
    RegisterThroughPlugin(broken);
    RegisterThroughPlugin(Definition("TestVR"));
    // Made at graphics start-up without initialising: the first listed definition that exists.
    CreateVRDeviceFromList(BuildVRDeviceList({"Broken", "TestVR"}, {}), false);
    ASSERT_NE(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetIVRDevice()->GetDeviceName(), "Broken");
    EXPECT_FALSE(GetIVRDevice()->IsRunning());
    LogCapture log;
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetDeviceName(), "TestVR");
    EXPECT_EQ(device->GetDeviceModel(), "Test Headset");
    EXPECT_NE(log.ConsoleText().find("[VRDevice] Successfully created device TestVR.\n"), std::string::npos) << log.ConsoleText();
    EXPECT_TRUE(GetPlayerLoopHooks().IsSet(31));
    EXPECT_TRUE(device->IsActive());
    EXPECT_TRUE(device->HasFieldOfView());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"render 4 0", "main 6 0"}));

    g_Events.clear();
    device->Update();
    device->BeforeRender();
    device->AfterRender();
    device->EndOfFrame();
    device->FixedUpdate();
    device->EndOfFrame();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"main 0 0", "render 0 0", "main 2 0", "render 2 0", "main 4 0", "render 3 0", "main 5 0", "main 1 0",
                                                  "render 3 1", "main 5 1"}));

    // Stopping sends its events once; a stopped device sends no frame events.
    g_Events.clear();
    device->StopRendering();
    device->StopRendering();
    device->Update();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"render 5 0", "main 7 0"}));
    EXPECT_FALSE(device->IsRunning());
    DestroyCurrentVRDevice();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_FALSE(GetPlayerLoopHooks().IsSet(31));
    EXPECT_EQ(GetCurrentVRDeviceName(), "None");
}

TEST_F(VRModuleTest, AHeadsetThatDisappearsStopsAndIsReloadedByNameWhenItReturns)
{
    ShaderTestDevice gfx(kGfxRendererOpenGLES3x);
    Enable({"TestVR"});
    VRModuleGraphicsInitialized();
    RegisterThroughPlugin(Definition("TestVR"));
    VRModuleReconcile();
    ASSERT_NE(GetIVRDevice(), nullptr);
    ASSERT_TRUE(GetIVRDevice()->IsRunning());
    g_Present = false;
    VRModuleFrameStart();
    ASSERT_NE(GetIVRDevice(), nullptr);
    EXPECT_FALSE(GetIVRDevice()->IsRunning());
    EXPECT_EQ(GetIVRDevice()->GetDeviceModel(), "");
    // Back: the next frame start asks for a reload by name, makes the device anew and starts it.
    g_Present = true;
    g_Initialised = 0;
    VRModuleFrameStart();
    VRModuleFrameStart();
    ASSERT_NE(GetIVRDevice(), nullptr);
    EXPECT_EQ(g_Initialised, 1);
    EXPECT_TRUE(GetIVRDevice()->IsRunning());
}

TEST(VREyeTextures, SizesFollowTheEyeTheModeAndTheRenderScale)
{
    VREyeTextureDesc desc = {};
    int w = 0, h = 0;
    EffectiveEyeSize(desc, 1136, 640, w, h);
    EXPECT_EQ(w, 568);   // a 0 x 0 report: half the screen wide, the screen high
    EXPECT_EQ(h, 640);
    desc.eyeWidth = 600;
    desc.eyeHeight = 500;
    EffectiveEyeSize(desc, 1136, 640, w, h);
    EXPECT_EQ(w, 600);

    EXPECT_EQ(ClampRenderScale(0.0f), 0.01f);
    EXPECT_EQ(ClampRenderScale(20.0f), 10.0f);
    EXPECT_EQ(ClampRenderScale(1.5f), 1.5f);

    struct Case
    {
        uint32_t modes;
        float scale;
        uint32_t layout;
        int width, height, count;
        const char* first;
        const char* why;
    };
    const Case cases[] = {
        {1 | 2, 1.0f, 1, 600, 500, 2, "RTEyeTextureLeft3", "the lowest mode bit decides: two eye textures"},
        {2, 1.0f, 2, 1280, 500, 1, "RTEyeTextureDoubleWide3", "double-wide: 2 x 600 rounded up to a multiple of 256"},
        {2, 0.5f, 2, 768, 250, 1, "RTEyeTextureDoubleWide3", "at half scale: 600 rounds to 768"},
        {4, 1.0f, 4, 600, 500, 1, "RTEyeTextureArray3", "a two-slice array"},
        {1, 0.01f, 1, 6, 5, 2, "RTEyeTextureLeft3", "the smallest scale"},
        {0, 1.0f, 0, 0, 0, 0, "", "no mode: nothing to make"},
    };
    for (const Case& c : cases)
    {
        const VREyeTexturePlan p = PlanEyeTextures(c.modes, 600, 500, c.scale, 3);
        EXPECT_EQ(p.layout, c.layout) << c.why;
        EXPECT_EQ(p.width, c.width) << c.why;
        EXPECT_EQ(p.height, c.height) << c.why;
        EXPECT_EQ(p.textureCount, c.count) << c.why;
        EXPECT_EQ(p.names[0], c.first) << c.why;
    }
    EXPECT_EQ(PlanEyeTextures(1, 600, 500, 1.0f, 0).names[1], "RTEyeTextureRight0");
}

// A device that tracks nodes: its eyes give the separation and the eye views once it updates,
// and a stop puts the tracker back to its three standard nodes.
TEST_F(VRModuleTest, ATrackingDeviceTakesItsSeparationFromTheEyeNodes)
{
    Enable({"TrackedVR"});
    VRModuleGraphicsInitialized();
    VRDeviceDefinition d = Definition("TrackedVR");
    d.initialise = [](VRDeviceState* state) {
        state->tracksNodes = 1;
        state->hasEyeSeparation = 1;
        state->enumerateNode = [](int index, void* out) {
            if (index > 1)
                return false;
            float* pose = reinterpret_cast<float*>(static_cast<char*>(out) + 64);
            std::strcpy(static_cast<char*>(out), index ? "HMD1_RightEye" : "HMD1_LeftEye");
            const float p[7] = {index ? 0.04f : -0.03f, 0, 0, 0, 0, 0, 1};
            std::memcpy(pose, p, sizeof(p));
            return true;
        };
        return true;
    };
    RegisterThroughPlugin(d);
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(GetVRNodeTracker(), nullptr);
    ASSERT_TRUE(device->HasEyeSeparation());
    EXPECT_EQ(device->GetEyeSeparation(), 0.0f) << "no node has moved yet";
    device->Update();
    EXPECT_NEAR(device->GetEyeSeparation(), 0.07f, 1e-6f);
    device->StopRendering();
    EXPECT_EQ(device->GetEyeSeparation(), 0.0f);
}

// The cameras the headset drives get their own poses back when a single-mode load replaces
// the scene; an additive load leaves them driven.
TEST_F(VRModuleTest, ASingleSceneLoadGivesTheDrivenCamerasTheirPosesBack)
{
    const bool ownCameraManager = GetCameraManagerPtr() == nullptr;
    CreateCameraManager();
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* head = CreateGameObjectWithComponents("head", cameraComponents);
    head->GetTransform()->SetLocalPosition(Vector3f(1, 2, 3));

    Enable({"TrackedVR"});
    VRModuleGraphicsInitialized();
    VRDeviceDefinition d = Definition("TrackedVR");
    d.initialise = [](VRDeviceState* state) {
        state->tracksNodes = 1;
        state->enumerateNode = [](int index, void* out) {
            if (index > 1)
                return false;
            std::strcpy(static_cast<char*>(out), index ? "HMD1_RightEye" : "HMD1_LeftEye");
            const float p[7] = {0, 0.5f, 0, 0, 0, 0, 1};
            std::memcpy(static_cast<char*>(out) + 64, p, sizeof(p));
            return true;
        };
        return true;
    };
    RegisterThroughPlugin(d);
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_NE(GetVRNodeTracker(), nullptr);

    device->Update();
    ASSERT_EQ(GetVRNodeTracker()->GetRememberedCameraCount(), 1u);
    EXPECT_NEAR(head->GetTransform()->GetLocalPosition().y, 2.5f, 1e-5f);
    VRModuleSceneLoaded(1, 1);
    EXPECT_EQ(GetVRNodeTracker()->GetRememberedCameraCount(), 1u) << "an additive load";
    EXPECT_NEAR(head->GetTransform()->GetLocalPosition().y, 2.5f, 1e-5f);
    VRModuleSceneLoaded(1, 0);
    EXPECT_EQ(GetVRNodeTracker()->GetRememberedCameraCount(), 0u);
    EXPECT_NEAR(head->GetTransform()->GetLocalPosition().y, 2.0f, 1e-5f);

    DestroyCurrentVRDevice();
    VRModuleSceneLoaded(1, 0);   // no device: nothing to restore
    DestroyGameObjectHierarchy(*head);
    if (ownCameraManager)
        DestroyCameraManager();
}

namespace
{
bool g_Unfocused = false, g_Quit = false, g_RunInBackground = false;
int g_Waits = 0, g_QuitRequests = 0;
} // namespace

// Losing the headset's focus pauses the player, which stays paused (the shell's resume is
// refused) until the focus returns; a player that runs in the background instead stops its
// cameras and lets go of the eye textures. The headset's quit request reaches the input manager.
TEST_F(VRModuleTest, AnUnfocusedHeadsetHoldsThePauseOrStopsTheCamerasAndItsQuitEndsThePlayer)
{
    PlayerEngineServices& services = GetPlayerEngineServices();
    const PlayerEngineServices savedServices = services;
    PlayerLoopServices& loop = GetPlayerLoopServices();
    const PlayerLoopServices savedLoop = loop;
    services.runInBackground = [] { return g_RunInBackground; };
    services.inputSetQuitRequested = [] { ++g_QuitRequests; };
    loop.gfxHandleInvalidState = [] { return false; };
    g_Unfocused = g_Quit = g_RunInBackground = false;
    g_Waits = g_QuitRequests = 0;
    SetPlayerPauseState(0);
    const bool ownCameraManager = GetCameraManagerPtr() == nullptr;
    CreateCameraManager();

    Enable({"FocusVR"});
    VRModuleGraphicsInitialized();
    VRDeviceDefinition d = Definition("FocusVR");
    d.initialise = [](VRDeviceState* state) {
        state->renderEvent = &RenderEvent;
        state->unfocused = [] { return g_Unfocused; };
        state->quit = [] { return g_Quit; };
        state->waitWhileUnfocused = [] { ++g_Waits; };
        return true;
    };
    RegisterThroughPlugin(d);
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->HasUnfocusedQuery());

    g_Unfocused = true;
    VRModuleFrameStart();
    EXPECT_EQ(GetPlayerPause(), 1);
    EXPECT_EQ(g_Waits, 1);
    g_Events.clear();
    LogCapture log;
    SetPlayerPause(0, true);
    EXPECT_EQ(GetPlayerPause(), 1) << "refused while the headset has no focus";
    EXPECT_TRUE(g_Events.empty());
    VRModuleFrameStart();
    EXPECT_EQ(g_Waits, 2);

    g_Unfocused = false;
    VRModuleFrameStart();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(g_Waits, 2);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"render 6 0"}));
    EXPECT_TRUE(log.ExpectMessages({"Could not recreate Oculus VR window because GfxDevice is in an invalid state (device lost)"}));

    // Running in the background: no pause, the cameras stop until the focus returns or the device stops.
    g_RunInBackground = true;
    g_Unfocused = true;
    VRModuleFrameStart();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_FALSE(GetCameraManager().IsRenderingEnabled());
    g_Unfocused = false;
    VRModuleFrameStart();
    EXPECT_TRUE(GetCameraManager().IsRenderingEnabled());
    g_Unfocused = true;
    VRModuleFrameStart();
    device->StopRendering();
    EXPECT_TRUE(GetCameraManager().IsRenderingEnabled()) << "a stop gives the cameras back";

    VRModuleReconcile();   // starts it again
    g_Quit = true;
    VRModuleFrameStart();
    EXPECT_EQ(g_QuitRequests, 1);

    DestroyCurrentVRDevice();
    if (ownCameraManager)
        DestroyCameraManager();
    SetPlayerPauseState(0);
    services = savedServices;
    loop = savedLoop;
}

namespace
{
std::vector<std::string> g_Surfaces;
int g_DepthSurfacesMade = 0;

// A back end as the OpenGL ES one behaves: every colour surface with VR usage goes to the headset
// when made and when destroyed; what the headset answers is recorded.
class EyeSurfaceBackEnd : public ShaderTestDevice
{
public:
    EyeSurfaceBackEnd() : ShaderTestDevice(kGfxRendererOpenGLES3x) {}
    bool CreateColorRenderSurfacePlatform(GfxRenderSurface* s, int format) override
    {
        if ((s->flags & kSurfaceVR) && GetVREyeSurfaceHooks().create)
        {
            uint32_t name = 0;
            bool engineCreates = true;
            const int result = GetVREyeSurfaceHooks().create(&name, s, format, &engineCreates, 7);
            g_Surfaces.push_back("made " + std::to_string(s->width) + "x" + std::to_string(s->height) + (engineCreates ? " by us" : " by the headset") +
                                 " name " + std::to_string(name) + " result " + std::to_string(result));
        }
        return ShaderTestDevice::CreateColorRenderSurfacePlatform(s, format);
    }
    bool CreateDepthRenderSurfacePlatform(GfxRenderSurface* s, int format) override
    {
        ++g_DepthSurfacesMade;
        return ShaderTestDevice::CreateDepthRenderSurfacePlatform(s, format);
    }
    void DestroyRenderSurfacePlatform(GfxRenderSurface* s) override
    {
        if ((s->flags & kSurfaceVR) && GetVREyeSurfaceHooks().destroy)
            GetVREyeSurfaceHooks().destroy(s);
        ShaderTestDevice::DestroyRenderSurfacePlatform(s);
    }
};
} // namespace

// A headset that supplies its own eye textures: the back end hands it each eye's surface of each
// set while the textures are made, gets the headset's texture back, and hands the same surfaces
// back when they go. The engine's intermediate textures are no eye textures of a set. Through the
// threaded device the back end does so on its rendering thread, after the main thread moved on.
namespace
{
void RunEyeSurfaceScenario()
{
    GetGfxDeviceCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
    g_Surfaces.clear();
    g_DepthSurfacesMade = 0;
    VRModuleGraphicsInitialized();
    VRDeviceDefinition d = Definition("EyeVR");
    d.initialise = [](VRDeviceState* state) {
        state->eyeTextures.supportedModes = kVRStereoTwoTextures;
        state->eyeTextures.deviceTextures = 1;
        state->eyeTextures.eyeWidth = 8;
        state->eyeTextures.eyeHeight = 4;
        state->eyeTextures.setCount = 2;
        state->createEyeSurface = [](int eye, int set, uint32_t layout, void* handle, int w, int h, int, bool srgb, int reserved, int value) {
            g_Surfaces.push_back("create eye " + std::to_string(eye) + " set " + std::to_string(set) + " layout " + std::to_string(layout) + " " +
                                 std::to_string(w) + "x" + std::to_string(h) + (srgb ? " srgb" : "") + " " + std::to_string(reserved) + " " +
                                 std::to_string(value));
            *static_cast<uint32_t*>(handle) = uint32_t(100 + 10 * set + eye);
            return 1;
        };
        state->destroyEyeSurface = [](int eye, int set) { g_Surfaces.push_back("destroy eye " + std::to_string(eye) + " set " + std::to_string(set)); };
        return true;
    };
    RegisterThroughPlugin(d);
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->IsRunning());
    const std::vector<std::string> made = {
        "create eye 0 set 0 layout 1 8x4 0 7", "made 8x4 by the headset name 100 result 1",
        "create eye 1 set 0 layout 1 8x4 0 7", "made 8x4 by the headset name 101 result 1",
        "create eye 0 set 1 layout 1 8x4 0 7", "made 8x4 by the headset name 110 result 1",
        "create eye 1 set 1 layout 1 8x4 0 7", "made 8x4 by the headset name 111 result 1",
        "made 8x4 by us name 0 result 0", "made 8x4 by us name 0 result 0",
    };
    EXPECT_EQ(g_Surfaces, made);
    // The second set's eyes are made around the first set's depth surfaces; the intermediate
    // textures have their own.
    EXPECT_EQ(g_DepthSurfacesMade, 4);

    g_Surfaces.clear();
    device->StopRendering();
    EXPECT_EQ(g_Surfaces, (std::vector<std::string>{"destroy eye 0 set 0", "destroy eye 1 set 0", "destroy eye 0 set 1", "destroy eye 1 set 1"}));

    // Without a device the hooks make nothing.
    DestroyCurrentVRDevice();
    GfxRenderSurface surface;
    surface.textureID = 1;
    bool engineCreates = true;
    EXPECT_EQ(VRModuleEyeSurfaceHooks().create(nullptr, &surface, 0, &engineCreates, 0), 0);
    EXPECT_TRUE(engineCreates);
    EXPECT_EQ(VRModuleEyeSurfaceHooks().destroy(&surface), 0);
}
} // namespace

// A headset that supplies its own eye textures: the back end hands it each eye's surface of each
// set while the textures are made, gets the headset's texture back, and hands the same surfaces
// back when they go. The engine's intermediate textures are no eye textures of a set. Through the
// threaded device the back end does so on its rendering thread, after the main thread moved on.
TEST_F(VRModuleTest, TheBackEndHandsEachSetsEyeSurfacesToTheHeadsetAndBackWhenTheyGo)
{
    Enable({"EyeVR"});
    SetVREyeSurfaceHooks(VRModuleEyeSurfaceHooks());
    {
        SCOPED_TRACE("direct device");
        EyeSurfaceBackEnd backEnd;
        RunEyeSurfaceScenario();
        DestroyCurrentVRDevice();
    }
    {
        SCOPED_TRACE("threaded device");
        ClearVRModuleForTesting();
        GfxDevice* client = CreateRecordingGfxDeviceOver(new EyeSurfaceBackEnd, true);
        SetGfxDevice(client);
        RunEyeSurfaceScenario();
        DestroyCurrentVRDevice();
        delete client;   // the back end goes with it
    }
    SetVREyeSurfaceHooks({});
}

namespace
{
std::vector<float> VRTestRectValues(const Rectf& r) { return {r.x, r.y, r.width, r.height}; }
} // namespace

// The player's single-pass setting and the device's single-pass support choose the target the
// eyes share: halves of one double-wide texture or the slices of an array; without either each
// eye gets its own texture and no eye has a part of a shared target. Every eye texture takes the
// colour format the device names.
TEST_F(VRModuleTest, SinglePassStereoGivesBothEyesTheOneTargetTheDeviceCanShare)
{
    ShaderTestDevice gfx(kGfxRendererOpenGLES3x);
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    SetManager(kPlayerSettings, settings);
    const bool ownCameraManager = GetCameraManagerPtr() == nullptr;
    CreateCameraManager();
    const char* const cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* head = CreateGameObjectWithComponents("head", cameraComponents);
    Camera* camera = head->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    struct Case
    {
        bool setting;
        int32_t deviceSinglePass;
        const char* eye1Target;
        Rectf eye1Viewport;
        bool shared;
        const char* why;
    };
    const Case cases[] = {
        {true, 1, "RTEyeTextureDoubleWide0", Rectf(0.5f, 0, 0.5f, 1), true, "double-wide: the right eye draws into the right half"},
        {true, 2, "RTEyeTextureArray0", Rectf(0, 0, 1, 1), false, "a two-slice array: each eye the whole slice"},
        {false, 1, "RTEyeTextureRight0", Rectf(0, 0, 1, 1), false, "the setting off: a texture each"},
        {true, 0, "RTEyeTextureRight0", Rectf(0, 0, 1, 1), false, "a device without single-pass: a texture each"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        GetGfxDeviceCaps().supportsRenderTextureFormat[kRTFormatARGBHalf] = true;
        GetGfxDeviceCaps().has2DArrayTextures = true;
        GetGfxDeviceCaps().singlePassStereo = c.deviceSinglePass;
        settings->singlePassStereoRendering = c.setting;
        ClearVRModuleForTesting();
        Enable({"StereoVR"});
        VRModuleGraphicsInitialized();
        VRDeviceDefinition d = Definition("StereoVR");
        d.initialise = [](VRDeviceState* state) {
            state->eyeTextures.supportedModes = kVRStereoTwoTextures | kVRStereoDoubleWide | kVRStereoTextureArray;
            state->eyeTextures.eyeWidth = 8;
            state->eyeTextures.eyeHeight = 4;
            state->eyeTextures.setCount = 1;
            state->eyeTextures.value = kRTFormatARGBHalf;
            return true;
        };
        RegisterThroughPlugin(d);
        VRModuleReconcile();
        IVRDevice* device = GetIVRDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(device->IsActive());
        device->BeforeRender();
        device->BeginEye(camera, 1, false);
        ASSERT_NE(camera->GetTargetTexture(), nullptr);
        EXPECT_EQ(std::string(camera->GetTargetTexture()->GetName()), c.eye1Target);
        EXPECT_EQ(camera->GetTargetTexture()->GetColorFormat(), kRTFormatARGBHalf) << "the device's colour format";
        EXPECT_EQ(VRTestRectValues(camera->GetNormalizedViewportRect()), VRTestRectValues(c.eye1Viewport));
        device->EndEye(camera, 1);
        camera->SetTargetTexture(nullptr);
        Rectf part(-1, -1, -1, -1);
        EXPECT_EQ(device->GetSinglePassEyeViewport(1, part), c.shared);
        if (c.shared)
        {
            EXPECT_EQ(VRTestRectValues(part), VRTestRectValues(Rectf(0.5f, 0, 0.5f, 1)));
            ASSERT_TRUE(device->GetSinglePassEyeViewport(0, part));
            EXPECT_EQ(VRTestRectValues(part), VRTestRectValues(Rectf(0, 0, 0.5f, 1)));
        }
        DestroyCurrentVRDevice();
    }
    DestroyGameObjectHierarchy(*head);
    if (ownCameraManager)
        DestroyCameraManager();
    SetManager(kPlayerSettings, nullptr);
    DestroyObject(settings);
}

// A requested back-buffer clear clears colour, depth and stencil of the screen once, before the
// next frame of a running device; frames without a request clear nothing.
TEST_F(VRModuleTest, ARequestedBackBufferClearClearsTheScreenOnceBeforeTheNextFrame)
{
    ShaderTestDevice gfx(kGfxRendererOpenGLES3x);
    Enable({"TestVR"});
    VRModuleGraphicsInitialized();
    RegisterThroughPlugin(Definition("TestVR"));
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->IsActive());
    gfx.ClearLog();
    device->BeforeRender();
    EXPECT_TRUE(gfx.Calls("Clear").empty());

    // The last frame left a texture of its own active.
    GetGfxDeviceCaps().supportsRenderTextureFormat[kRTFormatARGB32] = true;
    RenderTexture* last = CreateObjectFromCode<RenderTexture>();
    last->SetWidth(4);
    last->SetHeight(4);
    ASSERT_TRUE(last->Create());
    ASSERT_TRUE(RenderTexture::SetActive(last));
    ASSERT_NE(gfx.GetActiveRenderColorSurface(0), gfx.GetBackBufferColorSurface());
    RequestVRBackBufferClear();
    g_Events.clear();
    gfx.ClearLog();
    device->BeforeRender();
    EXPECT_EQ(gfx.Calls("Clear"), (std::vector<std::string>{"Clear flags=7 color=0,0,0,0 depth=1 stencil=0"}));
    EXPECT_EQ(gfx.GetActiveRenderColorSurface(0), gfx.GetBackBufferColorSurface()) << "the screen is cleared, not the last target";
    DestroyObject(last);
    ASSERT_FALSE(g_Events.empty());
    EXPECT_EQ(g_Events.front(), "render 0 0") << "the clear comes before the frame's events";

    gfx.ClearLog();
    device->BeforeRender();
    EXPECT_TRUE(gfx.Calls("Clear").empty()) << "one clear a request";
}

namespace
{
uint8_t g_VRAudioOut[16], g_VRAudioIn[16];
const uint8_t* g_VRAudioOutAnswer = nullptr;

void NameVRAudioDevice(uint8_t (&id)[16], const char* name)
{
    std::memset(id, 0, 16);
    std::strncpy(reinterpret_cast<char*>(id), name, 16);
}

// An audio module that records the drivers it is asked for.
class RecordingVRAudio : public IAudio
{
public:
    RecordingVRAudio() { SetIAudio(this); }
    ~RecordingVRAudio() override { SetIAudio(nullptr); }
    bool SelectOutputDriver(const uint8_t* id) override
    {
        calls.push_back("output " + Name(id));
        return !refuse;
    }
    void SetInputDriver(const uint8_t* id) override { calls.push_back("input " + Name(id)); }
    bool IsAudioDisabled() const override { return disabled; }
    static std::string Name(const uint8_t* id) { return id ? std::string(reinterpret_cast<const char*>(id), strnlen(reinterpret_cast<const char*>(id), 16)) : "default"; }
    std::vector<std::string> calls;
    bool refuse = false, disabled = false;
};
} // namespace

// A headset's audio devices become the audio module's drivers when it initialises, when the audio
// configuration changes and when the headset reports others; a refused output warns and is tried
// again; disabled audio is left alone; the device's end puts the default output back.
TEST_F(VRModuleTest, TheHeadsetsAudioDevicesBecomeTheAudioDriversUntilTheDeviceGoes)
{
    RecordingVRAudio audio;
    NameVRAudioDevice(g_VRAudioOut, "Headset Out");
    NameVRAudioDevice(g_VRAudioIn, "Headset Mic");
    g_VRAudioOutAnswer = g_VRAudioOut;
    Enable({"AudioVR"});
    VRModuleGraphicsInitialized();
    VRDeviceDefinition d = Definition("AudioVR");
    d.audioOutput = [] { return g_VRAudioOutAnswer; };
    d.audioInput = []() -> const uint8_t* { return g_VRAudioIn; };
    RegisterThroughPlugin(d);
    VRModuleReconcile();
    IVRDevice* device = GetIVRDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"output Headset Out", "input Headset Mic"}));

    audio.calls.clear();
    device->Update();
    EXPECT_TRUE(audio.calls.empty()) << "the same devices";

    // The headset switches to its speakers, which the audio module refuses at first.
    NameVRAudioDevice(g_VRAudioOut, "Speakers");
    audio.refuse = true;
    {
        LogCapture log;
        device->Update();
        EXPECT_TRUE(log.ExpectMessages({"VR: Error setting active audio output driver.  Falling back to default."}));
    }
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"output Speakers", "input Headset Mic"}));
    audio.refuse = false;
    audio.calls.clear();
    device->Update();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"output Speakers", "input Headset Mic"})) << "tried again";
    audio.calls.clear();
    device->Update();
    EXPECT_TRUE(audio.calls.empty());

    // No output device of its own: the default, which then counts as chosen.
    g_VRAudioOutAnswer = nullptr;
    device->Update();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"output default", "input Headset Mic"}));
    audio.calls.clear();
    device->Update();
    EXPECT_TRUE(audio.calls.empty());

    VRModuleAudioConfigurationChanged();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"output default", "input Headset Mic"}));
    audio.calls.clear();
    audio.disabled = true;
    VRModuleAudioConfigurationChanged();
    EXPECT_TRUE(audio.calls.empty()) << "audio is disabled";

    DestroyCurrentVRDevice();
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"output default"}));
    audio.calls.clear();
    VRModuleAudioConfigurationChanged();
    EXPECT_TRUE(audio.calls.empty()) << "no device";
}

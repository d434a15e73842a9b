// The player program, made as main() makes it and driven headless the way the
// platform would: launch, activation, display frames, touches, resigning,
// quitting. Each case runs in a process of its own (CTest runs them so).
#include <gtest/gtest.h>

#include "Classes/EndToEnd/TestBundle.h"
#include "Classes/Orvan/GlesHelper.h"
#include "Classes/Orvan/GfxDeviceInstall.h"
#include "Classes/Orvan/DisplayManager.h"
#include "Classes/Orvan/VideoPlayer.h"
#include "Platform/GL/GLES.h"
#include "Classes/OrvanAppController.h"
#include "Classes/PlayerMain.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Foundation/Folders.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/GL/GLContext.h"
#include "Platform/Shell/Application.h"
#include "Platform/Shell/GameControllers.h"
#include "Platform/Shell/Motion.h"
#include "Platform/Shell/TextInput.h"
#include "Platform/Shell/Screen.h"
#include "Platform/Shell/View.h"
#include "Platform/Helpers/PlayerPrefs.h"
#include "Platform/Tests/TempFolder.h"
#include "Runtime/Camera/TreeWind.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Image/ImageFileIO.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Core/Files/WWWBundleStream.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/BackgroundJobQueue.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/Behaviour/BehaviourManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/NativeMessages/NativeMessageReceivers.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Loading/Settings/InputManager.h"
#include "Runtime/Loading/Settings/QualitySettings.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Player/LowerResBlitTexture.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Player/SensorInput.h"
#include "Runtime/Player/TouchScreenKeyboard.h"
#include "Runtime/Core/Utilities/StaticLifecycleCallbacks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Player/Tests/NativeScript.h"
#include "Runtime/Player/TouchInput.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/orvan-shaderblob/ShaderBlobBuilder.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <sys/stat.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
    struct Message
    {
        unsigned long long pass;   // player-loop passes run when it was sent
        std::string text;
    };
    std::vector<Message> g_Messages;

    void RecordMessage(const char* message, const bool* argument)
    {
        std::string text = message;
        if (argument)
            text += *argument ? " true" : " false";
        g_Messages.push_back({PlayerLoopPassCount(), text});
        std::fprintf(stderr, "sent %s\n", text.c_str());
    }

    bool g_QuitRequested = false;
    bool QuitRequested() { return g_QuitRequested; }

    int g_BackgroundBehavior = 0;
    int BackgroundBehavior() { return g_BackgroundBehavior; }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> r;
        for (const Message& m : g_Messages)
            r.push_back(m.text);
        return r;
    }

    class PlayerEndToEnd : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!pal::IsGLAvailable())
                GTEST_SKIP() << "no OpenGL ES driver";
            Prepare();
            if (!HasFatalFailure())
                Launch();
        }

        // A case that leaves the engine running ends it as the system does, so
        // what the engine owns is freed before the process exits.
        void TearDown() override
        {
            if (!IsRuntimeInitialized())
                return;
            ::testing::internal::CaptureStdout();
            app().Terminate();
            ::testing::internal::GetCapturedStdout();
        }

        // The bundle and the program set up as main() does, not launched yet.
        void Prepare()
        {
            setenv("ORVAN_HOME", home.Path().c_str(), 1);
            pal::ResetFolderCache();
            bundlePath = bundle.Path();
            arguments = {"orvan-player", "-bundle", bundlePath, "-frames", "0"};
            for (const std::string& a : ExtraArguments())
                arguments.push_back(a);
            argv.clear();
            for (const std::string& a : arguments)
                argv.push_back(a.c_str());
            PlayerProgramSetUp(static_cast<int>(argv.size()), argv.data());
            RegisterTestClasses();
            // The bundle's files are written with the program's own classes; the
            // program then starts with a persistent manager of its own.
            InitializeLoadingModuleClasses();
            CreatePersistentManager();
            std::string error;
            ASSERT_TRUE(WriteTestBundle(bundlePath, &error, BundleOptions())) << error;
            WriteMoreData(bundlePath + "/Data");
            DestroyPersistentManager();
            PlayerEngineServices& e = GetPlayerEngineServices();
            e.sendMessageToEveryone = &RecordMessage;
            e.iosAppInBackgroundBehavior = &BackgroundBehavior;
            GetShellEngineEntries().isQuitRequested = &QuitRequested;
        }

        void Launch()
        {
            // As the program's entry does: the launch options file, then the launch.
            const pal::ShellOptions options = pal::ParseShellOptions(static_cast<int>(argv.size()), argv.data());
            pal::LaunchOptions launch;
            if (!options.launch.empty())
            {
                ASSERT_TRUE(pal::LoadLaunchOptions(options.launch, launch));
            }
            ::testing::internal::CaptureStdout();
            ASSERT_TRUE(app().Launch("OrvanAppController", options, launch));
            launchOutput = ::testing::internal::GetCapturedStdout();
        }

        virtual TestBundleOptions BundleOptions() { return TestBundleOptions(); }
        virtual std::vector<std::string> ExtraArguments() { return {}; }
        virtual void RegisterTestClasses() {}
        virtual void WriteMoreData(const std::string& /*dataFolder*/) {}

        static pal::Application& app() { return pal::Application::Shared(); }
        static OrvanAppController* controller() { return GetAppController(); }

        // Activation and the engine start it schedules.
        void Start()
        {
            app().BecomeActive();
            app().PumpMainQueue();
            ASSERT_TRUE(GetShellFlags().applicationReady);
            SetTargetFrameRate(60);
        }

        TempFolder home;
        TempFolder bundle;
        std::string bundlePath;
        std::vector<std::string> arguments;
        std::vector<const char*> argv;
        std::string launchOutput;
    };
}

TEST_F(PlayerEndToEnd, LaunchBuildsTheShellAndTheFirstActivationStartsTheEngine)
{
    EXPECT_NE(launchOutput.find("-> applicationDidFinishLaunching()\n"), std::string::npos);
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->GetWindow()->IsKeyWindow());
    // The first global managers are in their slots.
    EXPECT_TRUE(ManagerExists(kPlayerSettings));
    EXPECT_TRUE(ManagerExists(kBuildSettings));
    EXPECT_FALSE(GetShellFlags().applicationReady);
    EXPECT_FALSE(IsEngineGraphicsInitialized());

    ::testing::internal::CaptureStdout();
    app().BecomeActive();
    // A second activation before the start runs does not schedule it again.
    app().ResignActive();
    app().BecomeActive();
    EXPECT_FALSE(GetShellFlags().applicationReady);
    app().PumpMainQueue();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-> applicationDidBecomeActive()\n-> applicationWillResignActive()\n-> applicationDidBecomeActive()\n"),
              std::string::npos);
    EXPECT_TRUE(GetShellFlags().applicationReady);
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    ASSERT_NE(controller()->GetDisplayLink(), nullptr);
    // The start ends by giving the engine focus, once.
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus true"}));
    EXPECT_EQ(PlayerFirstSceneLoaded(), "level0");
}

TEST_F(PlayerEndToEnd, FramesFollowTheIntervalOfTheTargetFrameRate)
{
    Start();
    struct Case { int target; int displayFrames; unsigned long long passes; };
    for (Case c : {Case{60, 20, 20}, Case{30, 20, 10}, Case{20, 21, 7}, Case{0, 12, 12}, Case{40, 5, 5}})
    {
        SetTargetFrameRate(c.target);
        const unsigned long long before = PlayerLoopPassCount();
        app().AdvanceDisplayFrames(c.displayFrames);
        EXPECT_EQ(PlayerLoopPassCount() - before, c.passes) << "target " << c.target;
    }
}

TEST_F(PlayerEndToEnd, EveryFrameIsClearedAndPresentedAtTheScreensPixelSize)
{
    Start();
    SetDisplayClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    pal::SetPresentCapture(true);
    const uint64_t before = pal::LastPresentedFrame().count;
    app().AdvanceDisplayFrames(3);
    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    EXPECT_EQ(f.count, before + 3);
    ASSERT_EQ(f.width, 1136);
    ASSERT_EQ(f.height, 640);
    const size_t i = (static_cast<size_t>(320) * f.width + 568) * 4;
    ASSERT_LT(i + 3, f.rgba.size());
    EXPECT_EQ(static_cast<uint8_t>(f.rgba[i]), 255);
    EXPECT_NEAR(static_cast<uint8_t>(f.rgba[i + 1]), 128, 1);
    EXPECT_EQ(static_cast<uint8_t>(f.rgba[i + 2]), 0);
    pal::SetPresentCapture(false);
}

// Below the screen's resolution the device's blitter draws the offscreen target onto the screen
// through the screen manager's hidden blit texture, which graphics start made.
TEST_F(PlayerEndToEnd, ALowerRenderingResolutionIsBlitToTheScreenThroughTheHiddenBlitTexture)
{
    Start();
    ScreenManagerIPhone& screen = GetScreenManager();
    LowerResBlitTexture* blit = screen.FindLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetHideFlags(), 61u);
    screen.RequestResolution(568, 320, true, 60);
    SetDisplayClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    pal::SetPresentCapture(true);
    app().AdvanceDisplayFrames(3);
    const OrvanDisplaySurfaceGLES* surface = controller()->MainDisplay()->SurfaceGLES();
    ASSERT_NE(surface->targetColorRT, 0u);
    EXPECT_EQ(surface->targetW, 568u);
    // The blit texture names the target, under an ID the device samples it by.
    EXPECT_EQ(screen.FindLowerResBlitTexture(), blit);
    EXPECT_EQ(blit->GetDataWidth(), 568);
    EXPECT_EQ(blit->GetDataHeight(), 320);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 568);
    GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice());
    ASSERT_NE(gles, nullptr);
    const GLTextureGLES* sampled = gles->FindTexture(blit->GetTextureID());
    ASSERT_NE(sampled, nullptr);
    EXPECT_EQ(sampled->name, surface->targetColorRT);
    EXPECT_FALSE(sampled->owned);
    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    ASSERT_EQ(f.width, 1136);
    ASSERT_EQ(f.height, 640);
    const std::pair<int, int> points[] = {{5, 5}, {1130, 635}, {568, 320}};
    for (const auto& [x, y] : points)
    {
        const size_t i = (static_cast<size_t>(y) * f.width + x) * 4;
        ASSERT_LT(i + 3, f.rgba.size());
        EXPECT_EQ(static_cast<uint8_t>(f.rgba[i]), 0) << x << "," << y;
        EXPECT_EQ(static_cast<uint8_t>(f.rgba[i + 1]), 255) << x << "," << y;
    }
    pal::SetPresentCapture(false);
}

TEST_F(PlayerEndToEnd, TheStartCreatesTheGraphicsDeviceThroughDeviceCreationAndQuittingDestroysIt)
{
    // A native plugin hears the device's life through the graphics interface.
    static std::vector<int> events;
    events.clear();
    static PluginGraphicsInterface* graphics = nullptr;
    NativePlugin plugin;
    plugin.load = [](PluginInterfaces* interfaces) {
        graphics = static_cast<PluginGraphicsInterface*>(interfaces->GetInterface(kPluginGraphicsInterfaceGUID));
        graphics->RegisterDeviceEventCallback([](int e) { events.push_back(e); });
    };
    LoadNativePlugin(plugin);
    ASSERT_NE(graphics, nullptr);
    EXPECT_FALSE(IsGfxDevice());

    Start();
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(device.GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetUncheckedRealGfxDevice(), &device);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);   // OpenGL ES renders on the main thread
    EXPECT_EQ(GetGfxDeviceCaps().contextLevel, kGfxLevelES3);
    EXPECT_EQ(GetGfxDeviceCaps().glMajorVersion, 3);
    // The device renders with its master context's record, made when it came up.
    GfxDeviceGLES* gles = dynamic_cast<GfxDeviceGLES*>(&device);
    ASSERT_NE(gles, nullptr);
    EXPECT_EQ(gles->ContextCount(), 1u);
    EXPECT_EQ(gles->CurrentContextKey(), 1u);
    EXPECT_TRUE(CheckGpuRequirements(GetGfxDeviceCaps()).empty());
    EXPECT_NE(GetTextureIdMap(), nullptr);
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(GetNativeRendererType(), kGfxRendererOpenGLES3x);
    EXPECT_EQ(events, std::vector<int>({0}));

    // The loop asks this device whether it can render.
    ASSERT_NE(GetPlayerLoopServices().gfxIsValidState, nullptr);
    ASSERT_NE(GetPlayerLoopServices().gfxHandleInvalidState, nullptr);
    EXPECT_TRUE(GetPlayerLoopServices().gfxIsValidState());

    // Frames are framed by the device: inside a frame while rendering, out of it after presenting.
    app().AdvanceDisplayFrames(2);
    EXPECT_FALSE(device.IsInsideFrame());

    controller()->SetQuitHandler([] {});
    g_QuitRequested = true;
    app().AdvanceDisplayFrames(1);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(events, std::vector<int>({0, 1}));
    UnloadNativePlugins();
    GetEngineCallbacks().graphicsDeviceEvent.Clear();
}

// A video frame's texture is bound through the device's state cache. Releasing it for the next
// frame leaves no unit the cache believes holds it (GL may hand the name to the next frame's
// texture, whose binding the cache would then skip), and the next one reaches GL.
TEST_F(PlayerEndToEnd, AReleasedVideoFrameTextureLeavesNoUnitBelievingItBound)
{
    Start();
    auto* device = dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice());
    ASSERT_NE(device, nullptr);
    CMVideoSampling sampling;
    InitVideoSampling(&sampling);
    auto frame = std::make_shared<pal::VideoFrame>();
    frame->width = frame->height = 1;
    frame->bgra = {1, 2, 3, 255};
    intptr_t previous = 0;
    for (int i = 0; i < 2; ++i)
    {
        const intptr_t native = SampleVideoFrame(&sampling, frame, nullptr, nullptr);
        ASSERT_NE(native, 0) << "frame " << i;
        if (previous != 0 && previous != native)
            EXPECT_NE(static_cast<intptr_t>(device->State().BoundTexture(0)), previous) << "frame " << i;
        const TextureID id = CreateNewTextureID();
        device->RegisterNativeTexture(id, native, kTexDim2D);
        const GfxTextureParam onUnit0{0, id, -1};
        device->SetTextures(kShaderStageFragment, 1, &onUnit0);
        EXPECT_EQ(static_cast<intptr_t>(device->State().BoundTexture(0)), native) << "frame " << i;
        int bound = 0;   // unit 0 is the active one after binding on it
        pal::gles::GetIntegerv(pal::gles::TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<intptr_t>(bound), native) << "frame " << i;
        device->UnregisterNativeTexture(id);
        previous = native;
    }
    ReleaseVideoSampling(&sampling);
    EXPECT_NE(static_cast<intptr_t>(device->State().BoundTexture(0)), previous);
}

// The texture classes come with the player's start: a PNG loads into a Texture2D made by code.
TEST_F(PlayerEndToEnd, TheStartRegistersTheTextureClassesAndImagesLoadIntoTextures)
{
    Start();
    const ClassInfo* info = FindClassInfo(ClassID(Texture2D));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->factory, nullptr);
    ImageBuffer image(3, 2, kTexFormatRGBA32);
    for (int i = 0; i < 6; ++i)
        memcpy(image.GetPixels() + i * 4, "\x10\x20\x30\xFF", 4);
    ImageByteSink png;
    ASSERT_TRUE(EncodeImageToPNG(image, png));
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(LoadImage(*texture, png.data(), png.size(), false, false));
    ColorRGBA32 pixel[1];
    ASSERT_TRUE(texture->GetPixels32Rect(2, 1, 1, 1, 0, pixel, 0));
    EXPECT_EQ(pixel[0].g, 0x20);
    DestroyObject(texture);
}

// The mesh classes come with the player's start: a mesh made by code uploads through the device,
// and a mesh filter added to a game object holds it.
TEST_F(PlayerEndToEnd, TheStartRegistersTheMeshClassesAndAMeshUploadsThroughTheDevice)
{
    Start();
    for (int classID : {ClassID(Mesh), ClassID(MeshFilter)})
    {
        const ClassInfo* info = FindClassInfo(classID);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->factory, nullptr);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    mesh->SetVertices(v, 4);
    const uint32_t quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh->SetIndices(quad, 4, 0, kPrimitiveQuads, 0));
    mesh->UploadMeshData(true);
    EXPECT_NE(mesh->GetRenderingData()->indexBuffer, nullptr);
    EXPECT_NE(mesh->GetRenderingData()->vertexStreams[0].buffer, nullptr);
    EXPECT_EQ(mesh->GetSubMesh(0).deviceIndexCount, 6u);
    const char* const components[] = {"Transform", "MeshFilter", nullptr};
    GameObject* go = CreateGameObjectWithComponents("meshed", components);
    ASSERT_NE(go, nullptr);
    MeshFilter* filter = go->QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), mesh->GetInstanceID());
    DestroyGameObjectHierarchy(*go);
    DestroyObject(mesh);
}

// Declared at static initialisation, as drawing code declares its fixed layouts.
static StaticVertexFormat g_PositionColorFormat((1u << kShaderChannelVertex) | (1u << kShaderChannelColor));

TEST_F(PlayerEndToEnd, TheStartResolvesTheVertexFormatsDeclaredAtStaticInitialisation)
{
    Start();
    MeshVertexFormat* format = g_PositionColorFormat.GetVertexFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetChannelMask(), g_PositionColorFormat.GetChannelMask());
}

TEST_F(PlayerEndToEnd, EachFrameStartsANewDynamicGeometryFrameOnTheDevice)
{
    Start();
    GfxDevice& device = GetGfxDevice();
    auto* vbo = dynamic_cast<GenericDynamicVBO*>(&device.GetDynamicVBO());
    ASSERT_NE(vbo, nullptr) << "the device's chunks come from its own buffers";
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo->GetChunk(12, 3, 0, kPrimitiveTriangles, chunk));
    std::memset(chunk.vertexData, 0, 36);
    vbo->ReleaseChunk(chunk, 3, 0);
    ASSERT_NE(vbo->GetChunkRecord(chunk), nullptr);
    const uint32_t frame = DynamicVBO::GetCurrentFrame();
    const unsigned long long passes = PlayerLoopPassCount();
    app().AdvanceDisplayFrames(2);
    ASSERT_EQ(PlayerLoopPassCount() - passes, 2u);
    EXPECT_EQ(DynamicVBO::GetCurrentFrame(), frame + 2);
    EXPECT_FALSE(DynamicVBO::IsHandleValid(chunk));
    // The frame of the chunk had its records dropped by the device's reset.
    chunk.frame = DynamicVBO::GetCurrentFrame();
    EXPECT_EQ(vbo->GetChunkRecord(chunk), nullptr);
}

TEST_F(PlayerEndToEnd, ResigningTakesFocusAnnouncesThePauseDrawsOneFrameAndPauses)
{
    Start();
    app().AdvanceDisplayFrames(3);
    g_Messages.clear();
    const unsigned long long before = PlayerLoopPassCount();

    app().ResignActive();
    // Focus goes at once; the pause message arrives inside the one extra frame.
    ASSERT_EQ(g_Messages.size(), 2u);
    EXPECT_EQ(g_Messages[0].text, "OnApplicationFocus false");
    EXPECT_EQ(g_Messages[0].pass, before);
    EXPECT_EQ(g_Messages[1].text, "OnApplicationPause true");
    EXPECT_EQ(g_Messages[1].pass, before + 1);
    EXPECT_EQ(PlayerLoopPassCount(), before + 1);
    EXPECT_EQ(GetPlayerPause(), 2);

    // The snapshot covers the game once the queued work runs; nothing runs while inactive.
    app().AdvanceDisplayFrames(10);
    ASSERT_NE(controller()->GetSnapshotView(), nullptr);
    EXPECT_EQ(controller()->GetSnapshotView()->Superview(), controller()->GetRootView().get());
    EXPECT_EQ(PlayerLoopPassCount(), before + 1);

    // Becoming active resumes (its message waits for the next frame) and gives the focus back.
    g_Messages.clear();
    app().BecomeActive();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus true"}));
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus true", "OnApplicationPause false"}));
    EXPECT_EQ(PlayerLoopPassCount(), before + 2);
    EXPECT_EQ(controller()->GetSnapshotView(), nullptr);
}

TEST_F(PlayerEndToEnd, AnEnginePausedBeforeResigningStaysPausedAndDrawsNoExtraFrame)
{
    Start();
    PlayerSetPaused(true);   // as a script would
    g_Messages.clear();
    const unsigned long long before = PlayerLoopPassCount();
    app().ResignActive();
    app().PumpMainQueue();
    EXPECT_EQ(PlayerLoopPassCount(), before);
    EXPECT_EQ(controller()->GetSnapshotView(), nullptr);
    app().BecomeActive();
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus false", "OnApplicationFocus true"}));
}

TEST_F(PlayerEndToEnd, ABackgroundBehaviourOtherThanPauseKeepsTheEngineRunning)
{
    Start();
    g_BackgroundBehavior = 2;
    g_Messages.clear();
    app().ResignActive();
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus false"}));
    EXPECT_EQ(GetPlayerPause(), 0);
    // The display link still draws nothing while resigned.
    const unsigned long long before = PlayerLoopPassCount();
    app().AdvanceDisplayFrames(4);
    EXPECT_EQ(PlayerLoopPassCount(), before);
}

TEST_F(PlayerEndToEnd, TouchesArriveWithTheirPhasesAndPositionsAndAreFreed)
{
    Start();
    app().AdvanceDisplayFrames(1);
    app().TouchBegan(7, 142, 80);
    app().AdvanceDisplayFrames(1);
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch t{};
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, 0);
    EXPECT_FLOAT_EQ(t.position.x, 1136.0f * 142 / 568);
    EXPECT_FLOAT_EQ(t.position.y, 640.0f * (1 - 80.0f / 320));

    app().TouchMoved(7, 284, 160);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 1);
    EXPECT_FLOAT_EQ(t.position.x, 568.0f);
    EXPECT_FLOAT_EQ(t.position.y, 320.0f);
    EXPECT_FLOAT_EQ(t.deltaPosition.x, 568.0f - 284.0f);

    app().TouchEnded(7, 284, 160);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 3);
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(GetTouchCount(), 0u);

    // Began and ended inside one frame: began, then ended, on consecutive frames.
    app().TouchBegan(8, 10, 10);
    app().TouchEnded(8, 10, 10);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 0);
    app().AdvanceDisplayFrames(1);
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, 3);
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(GetTouchCount(), 0u);
}

TEST_F(PlayerEndToEnd, QuittingRunsTheCleanupThenTheQuitHandler)
{
    Start();
    bool handled = false;
    controller()->SetQuitHandler([&] {
        handled = true;
        // The cleanup has run by now.
        EXPECT_FALSE(IsRuntimeInitialized());
        EXPECT_FALSE(IsEngineGraphicsInitialized());
        EXPECT_EQ(GetPlayerPause(), 2);
    });
    g_Messages.clear();
    g_QuitRequested = true;
    app().AdvanceDisplayFrames(1);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(GetShellFlags().didResignActive);
    ASSERT_FALSE(g_Messages.empty());
    EXPECT_EQ(g_Messages.back().text, "OnApplicationQuit");
}

TEST_F(PlayerEndToEnd, QuittingWithoutAHandlerEndsTheProcessWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Start();
            g_QuitRequested = true;
            app().AdvanceDisplayFrames(1);
            std::fprintf(stderr, "still running\n");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "sent OnApplicationQuit\n");
}

TEST_F(PlayerEndToEnd, TerminationRunsTheSameCleanup)
{
    Start();
    g_Messages.clear();
    ::testing::internal::CaptureStdout();
    app().Terminate();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("-> applicationWillTerminate()\n"), std::string::npos);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationQuit"}));
    EXPECT_FALSE(IsRuntimeInitialized());
}

TEST_F(PlayerEndToEnd, LifeCycleListenersHearOnlyWhatTheyAnswer)
{
    Start();
    int resigned = 0;
    LifeCycleListener listener;
    listener.willResignActive = [&](const pal::Notification&) { ++resigned; };
    RegisterLifeCycleListener(&listener);
    EXPECT_EQ(pal::NotificationCenter::Default().ObserverCount(pal::kUIApplicationWillResignActiveNotification), 1u);
    EXPECT_EQ(pal::NotificationCenter::Default().ObserverCount(pal::kUIApplicationDidBecomeActiveNotification), 0u);
    app().ResignActive();
    app().BecomeActive();
    EXPECT_EQ(resigned, 1);
    pal::NotificationCenter::Default().RemoveObserver(&listener);
}

TEST_F(PlayerEndToEnd, ASecondEngineStartIsReportedAsAnUncaughtException)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Start();
            []() noexcept { controller()->StartOrvan(); }();
        },
        "Uncaught exception: .*: \\[OrvanAppController startOrvan:\\] called after Orvan has been initialized\n");
}

TEST_F(PlayerEndToEnd, SceneScriptsRunInExecutionOrderAtTheFrameRateAndFixedStepsOfTheTimeManager)
{
    Start();
    ASSERT_NE(GetTimeManagerIfExists(), nullptr);   // from the bundle's global managers
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject* hero = CreateGameObjectWithComponents("Hero", transformOnly);
    GameObject* slime = CreateGameObjectWithComponents("Slime", transformOnly);
    frametest::AddRecordingScript(*hero, "Hero", 0);
    frametest::AddRecordingScript(*slime, "Slime", -50);
    SetTargetFrameRate(30);
    app().AdvanceDisplayFrames(10);

    frametest::g_Calls.clear();
    const TimeManager& time = GetTimeManager();
    const double fixedBefore = time.GetFixedTime();
    const int32_t framesBefore = time.GetFrameCount();
    const unsigned long long first = PlayerLoopPassCount() + 1;
    app().AdvanceDisplayFrames(60);   // one second of display refreshes: 30 frames
    const unsigned long long last = PlayerLoopPassCount();
    ASSERT_EQ(last - first + 1, 30u);
    EXPECT_EQ(time.GetFrameCount() - framesBefore, 30);

    int fixedSteps = 0;
    for (unsigned long long pass = first; pass <= last; ++pass)
    {
        std::vector<std::string> names = frametest::Names(pass);
        size_t k = 0;
        while (k + 1 < names.size() && names[k] == "Slime.FixedUpdate" && names[k + 1] == "Hero.FixedUpdate")
            k += 2;
        fixedSteps += static_cast<int>(k / 2);
        EXPECT_TRUE(k == 2 || k == 4) << "pass " << pass;
        EXPECT_EQ(std::vector<std::string>(names.begin() + k, names.end()),
                  (std::vector<std::string>{"Slime.Update", "Hero.Update", "Slime.LateUpdate", "Hero.LateUpdate"}))
            << "pass " << pass;
        for (const frametest::Call& c : frametest::g_Calls)
        {
            if (c.pass == pass && c.what == "Hero.Update")
            {
                EXPECT_NEAR(c.deltaTime, 1.0 / 30, 1e-5) << "pass " << pass;
            }
        }
    }
    // 1 s of frames at a fixed step of 0.02.
    EXPECT_EQ(fixedSteps, static_cast<int>(std::lround((time.GetFixedTime() - fixedBefore) / time.GetFixedDeltaTime())));
    EXPECT_NEAR(fixedSteps, 50, 1);
    DestroyObjectChecked(hero, true);
    DestroyObjectChecked(slime, true);
}

// The start publishes the 2D physics manager and hooks it into the loop: each
// fixed step steps the Box2D world (a body dropped into it falls as the fixed
// steps say), the pointer-message step is installed, and the 2D internal calls
// and both camera ray tests resolve by their full signatures.
TEST_F(PlayerEndToEnd, TheStartInstallsThe2DWorldAndEveryFixedStepStepsIt)
{
    Start();
    ASSERT_NE(GetIPhysics2D(), nullptr);
    ASSERT_EQ(GetIPhysics2D(), static_cast<IPhysics2D*>(GetPhysics2DManager()));
    ASSERT_NE(Physics2DWorld::GetWorld(), nullptr);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0, 100);
    b2Body* stone = Physics2DWorld::GetWorld()->CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = 0.5f;
    stone->CreateFixture(&shape, 1.0f);
    SetTargetFrameRate(30);
    const TimeManager& time = GetTimeManager();
    const double fixedBefore = time.GetFixedTime();
    const uint64_t stepsBefore = GetPhysics2DManager()->GetStepCount();
    // The loop's pointer-message step is installed (the sample run checks that it
    // runs without a missing engine call).
    ASSERT_NE(GetPlayerLoopServices().dispatchMouseEvents, nullptr);
    app().AdvanceDisplayFrames(60);
    const int steps = static_cast<int>(GetPhysics2DManager()->GetStepCount() - stepsBefore);
    EXPECT_EQ(steps, static_cast<int>(std::lround((time.GetFixedTime() - fixedBefore) / time.GetFixedDeltaTime())));
    EXPECT_NEAR(steps, 50, 1);
    // Semi-implicit Euler over n steps of dt: a drop of g dt^2 n (n + 1) / 2.
    const double dt = time.GetFixedDeltaTime();
    EXPECT_NEAR(100.0 - stone->GetPosition().y, 9.81 * dt * dt * steps * (steps + 1) / 2.0, 1e-2);
    Physics2DWorld::GetWorld()->DestroyBody(stone);
    for (const char* signature :
         {"OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Linecast(OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Int32,System.Single,System.Single,OrvanEngine.RaycastHit2D&)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(OrvanEngine.Vector2&,OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,OrvanEngine.RaycastHit2D&)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_Internal_CircleCast(OrvanEngine.Vector2&,System.Single,OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single,OrvanEngine.RaycastHit2D&)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(OrvanEngine.Ray&,System.Single,System.Int32)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_OverlapPoint(OrvanEngine.Vector2&,System.Int32,System.Single,System.Single)",
          "OrvanEngine.Physics2D::INTERNAL_CALL_OverlapCircle(OrvanEngine.Vector2&,System.Single,System.Int32,System.Single,System.Single)",
          "OrvanEngine.Collider2D::get_attachedRigidbody()",
          "OrvanEngine.Camera::INTERNAL_CALL_RaycastTry2D(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32)",
          "OrvanEngine.Camera::INTERNAL_CALL_RaycastTry(OrvanEngine.Camera,OrvanEngine.Ray&,System.Single,System.Int32,OrvanEngine.QueryTriggerInteraction)"})
    {
        EXPECT_NE(OrvanEngine::ResolveInternalCall(signature), nullptr) << signature;
    }
}

// Without a device plugin the VR module chooses no device: its frame-start hook runs, no
// device hook is set, and scripts read VR as disabled.
TEST_F(PlayerEndToEnd, TheStartChoosesNoVRDeviceWithoutAPluginAndScriptsSeeVRDisabled)
{
    Start();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetCurrentVRDeviceName(), "None");
    EXPECT_TRUE(GetPlayerLoopHooks().IsSet(2));
    for (int slot : {13, 31, 45, 46, 47})
        EXPECT_FALSE(GetPlayerLoopHooks().IsSet(slot)) << slot;
    EXPECT_NE(GetPluginInterface(kVRPluginInterfaceGUID), nullptr);
    app().AdvanceDisplayFrames(2);
    const OrvanEngine::InternalCallEntry* entry = OrvanEngine::ResolveInternalCall("OrvanEngine.VR.VRSettings::get_enabled()");
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(reinterpret_cast<bool (*)()>(entry->function)());
}

// The start makes the wind manager and installs its hook: a tree used by a frame has its
// shared wind advanced by the next frame's hook, and a tree without any wind gets none.
TEST_F(PlayerEndToEnd, TheStartInstallsTreeWindAndTheFramesAdvanceAUsedTreesWind)
{
    Start();
    SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(GetPlayerLoopHooks().IsSet(21));
    SpeedTreeWind tree;
    SpeedTreeLocalWindInstance* local = nullptr;
    TreeWindCache cache;
    const AABB bounds(Vector3f(0, 1, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(manager->UpdateTreeWind(cache, local, bounds, tree), nullptr);

    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject* zoneObject = CreateGameObjectWithComponents("Wind", transformOnly);
    WindZoneRecord zone;
    zone.gameObject = zoneObject->GetInstanceID();
    zone.windMain = 0.75f;
    AddWindZone(zone);
    uint8_t dirty = 0;
    manager->AddSharedWind(&tree, &dirty);
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(manager->UpdateTreeWind(cache, local, bounds, tree), &tree);
    EXPECT_EQ(dirty, 1);
    const float before = manager->GetLastUpdateTime();
    app().AdvanceDisplayFrames(3);
    EXPECT_EQ(dirty, 0);
    EXPECT_GT(manager->GetLastUpdateTime(), before);
    EXPECT_NEAR(tree.targetStrength, 0.75f, 1e-6f);
    EXPECT_NEAR(tree.targetDirection.z, 1.0f, 1e-6f);
    EXPECT_GT(tree.currentTime, double(before));
    manager->RemoveSharedWind(&tree);
    RemoveWindZone(zone);
    DestroyGameObjectHierarchy(*zoneObject);
}

TEST_F(PlayerEndToEnd, DelayedCallsPluginMessagesAndMemoryMaintenanceRunInThePlayersFrames)
{
    Start();
    ASSERT_NE(GetDelayedCallManagerPtr(), nullptr);
    const char* const transformOnly[] = {"Transform", nullptr};
    GameObject* hero = CreateGameObjectWithComponents("Hero", transformOnly);
    frametest::RecordingScript* script = frametest::AddRecordingScript(*hero, "Hero", 0);
    app().AdvanceDisplayFrames(4);
    frametest::g_Calls.clear();

    // Half a second of game time later, in the frame pass after the updates.
    const double due = GetTimeManager().GetCurTime() + 0.5;
    CallDelayed([](Object*, void*) { frametest::Record("delayed"); return 0; }, script->GetInstanceID(), nullptr, nullptr,
                kRunDynamicFrameRate, 0.5f, 0.0f);

    static bool s_OnMainThread = false;
    SetNativeScriptMessageSender([](GameObject& go, const char* method, const NativeMessageArgument&) {
        if (std::string(method) != "OnReward")
            return false;
        s_OnMainThread = CurrentThreadIsMainThread();
        frametest::Record(std::string(go.GetName()) + "." + method);
        return true;
    });
    std::thread plugin([] {
        SendNativeMessage("Hero", "OnReward", "gold");
        SendNativeMessage("Hero", "OnNothing", "");
    });
    plugin.join();

    // A temporary block beyond the main thread's stack spills; the stack grows at the frame's end.
    auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetAllocator(kMemTempAlloc));
    ASSERT_NE(temp, nullptr);
    ASSERT_NE(temp->GetCurrentAllocator(), nullptr);
    const size_t stackBefore = temp->GetCurrentAllocator()->GetBlockSize();
    void* big = AllocateMemory(stackBefore + 0x100000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    ASSERT_NE(big, nullptr);
    FreeMemory(big, kMemTempAlloc);
    EXPECT_EQ(temp->GetCurrentAllocator()->GetBlockSize(), stackBefore);

    LogCapture log;
    const unsigned long long next = PlayerLoopPassCount() + 1;
    app().AdvanceDisplayFrames(1);
    EXPECT_EQ(frametest::Names(next), (std::vector<std::string>{"Hero.FixedUpdate", "Hero.Update", "Hero.LateUpdate", "Hero.OnReward"}));
    EXPECT_TRUE(s_OnMainThread);
    EXPECT_NE(log.ConsoleText().find("SendMessage: object Hero does not have receiver for function OnNothing!\n"), std::string::npos);
    EXPECT_GE(temp->GetCurrentAllocator()->GetBlockSize(), 2 * stackBefore + 0x100000);

    app().AdvanceDisplayFrames(60);
    int delayed = 0;
    for (const frametest::Call& c : frametest::g_Calls)
        if (c.what == "delayed")
        {
            ++delayed;
            EXPECT_GE(c.time, due);
            EXPECT_LT(c.time, due + 0.04);
            const std::vector<std::string> names = frametest::Names(c.pass);
            const auto at = std::find(names.begin(), names.end(), "delayed");
            ASSERT_NE(at, names.begin());
            EXPECT_EQ(*(at - 1), "Hero.Update");
        }
    EXPECT_EQ(delayed, 1);
    SetNativeScriptMessageSender(nullptr);
    DestroyObjectChecked(hero, true);
}

// ---------------------------------------------------------------- start-up steps

// A scene object that refers to an asset of another data file, as scene
// components refer to the assets of their shared-assets file.
constexpr int32_t kClassID_AssetUser = 326;   // an identifier the class list leaves free
static_assert(kClassID_AssetUser < kClassIDCount);
class AssetUser : public NamedObject
{
    ORVAN_DECLARE_OBJECT(AssetUser, NamedObject)
    ORVAN_DECLARE_SERIALIZE(AssetUser)
public:
    PPtr<TextAsset> m_Text;

    static int s_PostInitialized;
    static int s_CleanedUp;
    static void RegisterDescriptor()
    {
        RegisterClassInfo(kClassID, GetClassInfoStorage(kClassID), FindClassInfo(ClassID(NamedObject)), "AssetUser",
                          static_cast<int32_t>(sizeof(AssetUser)), &ProduceHelper<AssetUser>, false);
    }
    static void Register()
    {
        EXPECT_FALSE(IsClassInClassList(kClassID)) << "the test class needs an identifier of its own";
        RegisterClassCallbacks(kClassID, &RegisterDescriptor, nullptr, [] { ++s_PostInitialized; }, [] { ++s_CleanedUp; });
    }

protected:
    AssetUser(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    ~AssetUser() override {}
};
int AssetUser::s_PostInitialized = 0;
int AssetUser::s_CleanedUp = 0;

template <class TransferFunction>
void AssetUser::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Text, "m_Text");
}
ORVAN_IMPLEMENT_SERIALIZE(AssetUser)

namespace
{
    // One text asset at local identifier 1 of a file the engine knows by name.
    void WriteTextAssetFile(const std::string& name, const std::string& output, const char* text)
    {
        SerializedFileBuilder b(name);
        auto* asset = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), 1));
        ASSERT_NE(asset, nullptr);
        asset->SetName(name.c_str());
        asset->SetScript(text);
        std::string error;
        ASSERT_TRUE(b.WriteToFile(output, true, &error)) << error;
    }

    std::vector<TextAsset*> LoadedTextAssets()
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(TextAsset), found);
        std::vector<TextAsset*> r;
        for (Object* o : found)
            r.push_back(static_cast<TextAsset*>(o));
        return r;
    }

    // Where the program is started from: elsewhere, or from inside the data folder.
    enum class StartFolder { Elsewhere, DataFolder };

    class SceneWithSharedAssets : public PlayerEndToEnd, public ::testing::WithParamInterface<StartFolder>
    {
    protected:
        void RegisterTestClasses() override { AssetUser::Register(); }
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.writeFirstScene = false;
            return o;
        }
        void WriteMoreData(const std::string& data) override
        {
            // Written as the data builder names them: each file by its plain name.
            WriteTextAssetFile("sharedassets0.assets", data + "/sharedassets0.assets", "Credits: the Orvan team");
            SerializedFileBuilder level("level0");
            auto* user = static_cast<AssetUser*>(level.Produce(kClassID_AssetUser, 1));
            ASSERT_NE(user, nullptr);
            user->SetName("CreditsRoll");
            user->m_Text = PPtr<TextAsset>::FromInstanceID(SerializedFileBuilder::ReferenceTo("sharedassets0.assets", 1));
            std::string error;
            ASSERT_TRUE(level.WriteToFile(data + "/level0", true, &error)) << error;
            ASSERT_EQ(chdir(GetParam() == StartFolder::DataFolder ? data.c_str() : home.Path().c_str()), 0);
        }
    };
}

TEST_P(SceneWithSharedAssets, TheFirstScenesReferenceIntoItsSharedAssetsFindsTheOneLoadedCopy)
{
    Start();
    ASSERT_EQ(PlayerFirstSceneLoaded(), "level0") << PlayerFirstSceneError();
    // Both files were closed once the loading thread had read them.
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("level0"));
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("sharedassets0.assets"));
    dynamic_array<Object*> users(kMemTempAlloc);
    FindLoadedObjectsOfClass(kClassID_AssetUser, users);
    ASSERT_EQ(users.size(), 1u);
    TextAsset* text = static_cast<AssetUser*>(users[0])->m_Text;
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetText().c_str()), "Credits: the Orvan team");
    // The shared assets were loaded once, and the reference lands on that copy.
    const std::vector<TextAsset*> all = LoadedTextAssets();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], text);
}
INSTANTIATE_TEST_SUITE_P(StartedFrom, SceneWithSharedAssets, ::testing::Values(StartFolder::Elsewhere, StartFolder::DataFolder),
                         [](const ::testing::TestParamInfo<StartFolder>& info) {
                             return info.param == StartFolder::DataFolder ? std::string("TheDataFolder") : std::string("Elsewhere");
                         });

namespace
{
    class PlayerStartupSteps : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override { AssetUser::Register(); }
        void WriteMoreData(const std::string& data) override
        {
            WriteTextAssetFile("library/orvan default resources", data + "/orvan default resources", "default");
            ASSERT_EQ(mkdir((data + "/Resources").c_str(), 0755), 0);
            WriteTextAssetFile("resources/orvan_builtin_extra", data + "/Resources/orvan_builtin_extra", "extra");
        }
    };
}

TEST_F(PlayerStartupSteps, LaunchRegistersTheBuiltinResourcesStartsTheReadManagerAndPostInitialisesTheClasses)
{
    EXPECT_EQ(AssetUser::s_PostInitialized, 1);
    EXPECT_EQ(AssetUser::s_CleanedUp, 0);
    // Both built-in resource files load under the names the engine asks for.
    for (auto [name, text] : {std::pair{"library/orvan default resources", "default"}, std::pair{"resources/orvan_builtin_extra", "extra"}})
    {
        Object* o = FindObjectOrLoad(GetPersistentManager().GetInstanceIDFromPathAndLocalID(name, 1));
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->Is<TextAsset>()) << name;
        EXPECT_EQ(std::string(static_cast<TextAsset*>(o)->GetText().c_str()), text) << name;
    }
    // Block-cached reads go to the read manager's thread, which keeps the file open.
    ASSERT_NE(GetAsyncReadManager(), nullptr);
    FileCacherRead cacher(kGlobalGameManagersFile);
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    cacher.LockCacheBlock(0, &start, &end);
    EXPECT_GT(end - start, 20);
    bool cached = false;
    for (int slot = 0; slot < kAsyncReadCacheSlots; ++slot)
        cached |= GetAsyncReadCachedPath(slot) == GetPlayerDataFolder() + "/globalgamemanagers";
    EXPECT_TRUE(cached);
}

TEST_F(PlayerStartupSteps, ShutdownRunsTheClassCleanupAndStopsTheReadManager)
{
    Start();
    ASSERT_NE(GetAsyncReadManager(), nullptr);
    app().Terminate();
    EXPECT_EQ(AssetUser::s_CleanedUp, 1);
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
}

namespace
{
    std::vector<std::string> g_Lifecycle;
    void NoteModulesStarted(void* argument)
    {
        g_Lifecycle.push_back(argument == &GetStaticLifecycleCallbacks() ? "modules started" : "modules started: wrong argument");
    }
    void NoteEngineInitialized(void*) { g_Lifecycle.push_back(IsRuntimeInitialized() ? "engine initialized" : "engine initialized: no runtime"); }
    void NoteEngineCleanup(void* data) { g_Lifecycle.push_back(data == &g_Lifecycle ? "engine cleanup" : "engine cleanup: wrong data"); }

    // Modules register into the lifecycle lists before the engine starts.
    class PlayerLifecycleLists : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override
        {
            g_Lifecycle.clear();
            StaticLifecycleCallbacks& lists = GetStaticLifecycleCallbacks();
            lists.Register(StaticLifecycleCallbacks::kModulesStarted, &NoteModulesStarted);
            lists.Register(StaticLifecycleCallbacks::kEngineInitialized, &NoteEngineInitialized);
            lists.Register(StaticLifecycleCallbacks::kEngineCleanup, &NoteEngineCleanup, &g_Lifecycle);
        }
    };
}

TEST_F(PlayerLifecycleLists, TheEnginesStartAndShutdownRunTheModulesLists)
{
    EXPECT_EQ(g_Lifecycle, (std::vector<std::string>{"modules started", "engine initialized"}));
    EXPECT_TRUE(GetStaticLifecycleCallbacks().AreModulesStarted());
    Start();
    app().Terminate();
    EXPECT_EQ(g_Lifecycle, (std::vector<std::string>{"modules started", "engine initialized", "engine cleanup"}))
        << "the shutdown starts no module again";
}

TEST_F(PlayerEndToEnd, TheControllersPauseGoesThroughTheEnginesPause)
{
    Start();
    app().AdvanceDisplayFrames(3);
    static std::vector<bool> s_PauseCallbacks;
    GetEngineCallbacks().playerPause.Register([](bool paused) { s_PauseCallbacks.push_back(paused); });
    PlayerPrefsSetInt("lastFloor", 7);
    const std::string prefs = pal::PreferencesFolder() + "/com.example.playertest.json";
    std::remove(prefs.c_str());
    g_Messages.clear();

    controller()->SetPaused(true);
    EXPECT_TRUE(controller()->Paused());
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationPause true"}));
    EXPECT_EQ(s_PauseCallbacks, std::vector<bool>({true}));
    std::ifstream saved(prefs);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("lastFloor"), std::string::npos) << prefs;

    controller()->SetPaused(false);
    EXPECT_EQ(s_PauseCallbacks, std::vector<bool>({true, false}));
    // The first frame after a pause steps the time by the fixed first-frame step.
    app().AdvanceDisplayFrames(1);
    EXPECT_FLOAT_EQ(GetTimeManager().GetDeltaTime(), 0.02f);
    app().AdvanceDisplayFrames(1);
    EXPECT_NEAR(GetTimeManager().GetDeltaTime(), 1.0f / 60, 1e-4);
}

namespace
{
    struct ApiCase
    {
        const char* name;
        std::vector<int> build;
        int selected;
    };

    class RenderingApiChoice : public PlayerEndToEnd, public ::testing::WithParamInterface<ApiCase>
    {
    protected:
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.graphicsAPIs = GetParam().build;
            return o;
        }
    };
}

TEST_P(RenderingApiChoice, FollowsTheBuildSettingsList)
{
    EXPECT_EQ(OrvanSelectedRenderingAPI(), GetParam().selected);
}
INSTANTIATE_TEST_SUITE_P(BuildSettings, RenderingApiChoice,
                         ::testing::Values(ApiCase{"ES3ThenES2", {11, 8}, apiOpenGLES3}, ApiCase{"ES2Only", {8}, apiOpenGLES2},
                                           ApiCase{"Empty", {}, apiOpenGLES2}, ApiCase{"MetalFallsThrough", {16, 8}, apiOpenGLES2},
                                           ApiCase{"OnlyTheFirstThreeCount", {1, 2, 3, 11}, apiOpenGLES2}),
                         [](const ::testing::TestParamInfo<ApiCase>& info) { return std::string(info.param.name); });

namespace
{
    class NoExtensionsOption : public PlayerEndToEnd, public ::testing::WithParamInterface<bool>
    {
    protected:
        // On OpenGL ES 2 the surfaces learn their capabilities from the extensions.
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.graphicsAPIs = {8};
            return o;
        }
        std::vector<std::string> ExtraArguments() override
        {
            if (GetParam())
                return {"-no-extensions"};
            return {};
        }
    };
}

TEST_P(NoExtensionsOption, HidesEveryExtensionFromTheSurfaces)
{
    Start();
    pal::GLContext* context = GetSelectedGLESContext();
    ASSERT_NE(context, nullptr);
    pal::GLContext::SetCurrent(context);
    const char* const name = "GL_OES_packed_depth_stencil";
    const bool reported = context->HasExtension(name);
    if (!GetParam() && !reported)
        GTEST_SKIP() << "the driver has no " << name;
    EXPECT_EQ(PlayerHasGLESExtension(name), !GetParam() && reported);
    EXPECT_EQ(gGLESPackedDepthStencil, PlayerHasGLESExtension(name) ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(CommandLine, NoExtensionsOption, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Given" : "Absent"); });

namespace
{
    class FirstScene : public PlayerEndToEnd
    {
    protected:
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.scenes = {"Assets/Scenes/Tower.scene", "Assets/Scenes/Boot.scene"};
            o.writeFirstScene = WritesLevel();
            return o;
        }
        virtual bool WritesLevel() { return true; }
    };
    class MissingFirstScene : public FirstScene
    {
    protected:
        bool WritesLevel() override { return false; }
    };
}

TEST_F(FirstScene, LoadsLevel0UnderTheFirstPathOfTheBuildSettings)
{
    Start();
    EXPECT_EQ(PlayerFirstSceneLoaded(), "level0");
    EXPECT_EQ(PlayerFirstScenePath(), "Assets/Scenes/Tower.scene");
    EXPECT_EQ(PlayerFirstSceneError(), "");
}

TEST_F(MissingFirstScene, IsReportedNotLoaded)
{
    Start();
    EXPECT_EQ(PlayerFirstSceneLoaded(), "");
    EXPECT_EQ(PlayerFirstSceneError(), "the level file 'level0' does not exist");
}

// The scripting runtime through the player's own start-up: every internal call
// registered before the engine initialises, the script images in their order,
// the scripting manager loaded from the global managers with its assemblies,
// and log records of script code carrying the script stack.
#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    class ScriptingStartup : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override { InitializeScriptingModuleClasses(); }
    };

    struct LoggingScript : OrvanEngine::ScriptObject
    {
        static void Report() { ErrorString("reported from script code"); }
    };
}

TEST_F(ScriptingStartup, TheRuntimeStartsBeforeTheEngineAndTheManagerLoadsItsAssemblies)
{
    using namespace OrvanEngine;
    EXPECT_TRUE(IsScriptingRuntimeInitialized());
    EXPECT_EQ(0, GetScriptingRuntimeStartInfo().unhandledExceptionPolicy);
    EXPECT_EQ(1, GetScriptingRuntimeStartInfo().argc);
    EXPECT_NE(nullptr, ResolveInternalCall("OrvanEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()"));
    size_t named = 0, withParameters = 0;
    ForEachInternalCallName([&](std::string_view n) {
        ++named;
        withParameters += n.find('(') != std::string_view::npos;
    });
    EXPECT_GT(named, 10u);
    EXPECT_EQ(0u, withParameters);
    // The images in their fixed order: the core library, then the engine's.
    ASSERT_GE(GetScriptImages().size(), 2u);
    EXPECT_EQ(kCoreLibraryName, GetScriptImages()[0].name);
    EXPECT_EQ(kEngineImageName, GetScriptImages()[1].name);
    EXPECT_NE(nullptr, FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"));

    // The engine's start loads the remaining global managers, the scripting manager among them.
    Start();
    MonoManager* manager = GetMonoManagerIfExists();
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(FindScriptImage(kEngineImageName), manager->GetAssemblyImage(0));
    EXPECT_EQ(FindClassInImage(FindScriptImage(kEngineImageName), "OrvanEngine", "GameObject"),
              manager->GetScriptClassForClassID(ClassID(GameObject)));

    RegisterScriptImage("EndToEnd.dll").Class<LoggingScript>("Test", "LoggingScript").StaticMethod("Report", &LoggingScript::Report);
    LogCapture log;
    Ref<ExceptionObject> exception;
    InvokeScriptMethod(FindScriptMethod(ScriptClassOf<LoggingScript>(), "Report", 0, 0).method, nullptr, nullptr, &exception);
    const std::vector<CapturedLogRecord> records = log.Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_NE(std::string::npos, records[0].stackTrace.find("Test.LoggingScript:Report ()")) << records[0].stackTrace;
}

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"

// Script code in the running player: the start registered the object bindings
// and the script API's classes, so a scene object is reached by name through
// its wrapper, and a game object made and destroyed from script code goes the
// engine's way (destroyed at the frame's delayed calls).
TEST_F(ScriptingStartup, ScriptCodeReachesTheSceneThroughTheBindingsTheStartRegistered)
{
    Start();
    namespace oe = OrvanEngine;
    // The first scene's game object is stored inactive: found among all objects, not by name.
    EXPECT_EQ(oe::GameObject::Find("Root"), nullptr);
    oe::Ref<oe::GameObject> root;
    oe::ObjectArray<oe::Object> all = oe::Object::FindObjectsOfTypeIncludingAssets(oe::TypeOf<oe::GameObject>());
    for (const oe::Ref<oe::Object>& o : *all)
        if (oe::ToUTF8(o->get_name()) == "Root")
            root = oe::Ref<oe::GameObject>(static_cast<oe::GameObject*>(o.Get()));
    ASSERT_TRUE(root);
    root->SetActive(true);
    oe::Ref<oe::Transform> transform = root->get_transform();
    ASSERT_TRUE(transform);
    EXPECT_EQ(transform->GetScriptClass(), oe::ScriptClassOf<oe::Transform>());
    EXPECT_EQ(root->GetComponent(oe::TypeOf<oe::Transform>()).Get(), transform.Get());
    EXPECT_EQ(oe::GameObject::Find("Root").Get(), root.Get());

    oe::Ref<oe::GameObject> spawned = oe::New<oe::GameObject>("Spawned");
    EXPECT_EQ(oe::ToUTF8(spawned->ToString()), "Spawned (OrvanEngine.GameObject)");
    oe::Object::Destroy(spawned);
    EXPECT_TRUE(spawned);
    app().AdvanceDisplayFrames(2);
    EXPECT_FALSE(spawned);
    EXPECT_EQ(oe::GameObject::Find("Spawned"), nullptr);
}

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"

TEST_F(ScriptingStartup, ValueTypeOperationsReachTheEngineThroughTheStartUpLists)
{
    using namespace OrvanEngine;
    // Registered by the player's start-up, not by the test.
    Random::InitState(0);
    const Random::State s = Random::get_state();
    EXPECT_EQ(1812433254u, s.s2);
    EXPECT_EQ(1900727103u, s.s3);
    EXPECT_TRUE((Quaternion::Euler(0, 90, 0) * Vector3(0, 0, 1)) == Vector3(1, 0, 0));
    EXPECT_EQ(0.69f / 1.483f, Mathf::PerlinNoise(0, 0));
    EXPECT_NE(nullptr, ScriptClassOf<Vector3>());
    EXPECT_EQ(2.0f, AnimationCurve::Linear(0, 0, 1, 4)->Evaluate(0.5f));
    EXPECT_NE(nullptr, ResolveInternalCall("OrvanEngine.RectTransform::INTERNAL_get_rect"));
}

#include "ScriptApi/Physics2D.h"
#include "ScriptApi/TextEditor.h"

TEST_F(ScriptingStartup, TextEditorsCopyThroughTheBufferTheStartUpRegistered)
{
    using namespace OrvanEngine;
    Ref<TextEditor> editor = New<TextEditor>();
    editor->set_text("copy me");
    editor->Perform(TextEditOperation::SelectAll);
    editor->Perform(TextEditOperation::Copy);
    EXPECT_EQ("copy me", GUIUtility::get_systemCopyBuffer()->ToUTF8());
    // The collision record the 2D messages take is an engine class by name.
    EXPECT_NE(nullptr, FindClassInImage(FindScriptImage("OrvanEngine.dll"), "OrvanEngine", "Collision2D"));
}

#include "Runtime/Objects/MessageHandler.h"
#include "ScriptApi/TypedLookups.h"

namespace
{
// A game component with engine-message handlers of each parameter kind.
class MessageProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline std::vector<std::string> s_Seen;
    void OnCollisionEnter2D(OrvanEngine::Ref<OrvanEngine::Collision2D> hit)
    {
        const auto contacts = hit->get_contacts();
        s_Seen.push_back("enter " + std::to_string(hit->get_relativeVelocity().y) + " " + std::to_string(contacts->Length()) + " " +
                         std::to_string((*contacts)[0]->get_point().x));
    }
    void OnCollisionExit2D() { s_Seen.push_back("exit"); }
    void OnApplicationFocus(bool focus) { s_Seen.push_back(focus ? "focus true" : "focus false"); }
    void OnJointBreak(float force) { s_Seen.push_back("break " + std::to_string(force)); }
    void OnWillRenderObject() { s_Seen.push_back("render"); }
};
}

// Engine messages reach script components of the running player through the script
// component's fallback handler, each with its argument converted by parameter type;
// the 2D collision record arrives as the script's Collision2D.
TEST_F(ScriptingStartup, EngineMessagesReachScriptHandlersWithTheirArguments)
{
    namespace oe = OrvanEngine;
    Start();
    oe::RegisterScriptImage("MessageEndToEnd.dll")
        .Class<MessageProbe>("Test", "MessageProbe")
        .Base<oe::MonoBehaviour>()
        .Method("OnCollisionEnter2D", &MessageProbe::OnCollisionEnter2D)
        .Method("OnCollisionExit2D", &MessageProbe::OnCollisionExit2D)
        .Method("OnApplicationFocus", &MessageProbe::OnApplicationFocus)
        .Method("OnJointBreak", &MessageProbe::OnJointBreak)
        .Method("OnWillRenderObject", &MessageProbe::OnWillRenderObject);
    oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>("Hit");
    LogCapture log;
    oe::Ref<MessageProbe> probe = go->AddComponent<MessageProbe>();
    ASSERT_TRUE(probe);
    for (const CapturedLogRecord& r : log.Records())
        EXPECT_EQ(r.message.find("Script error"), std::string::npos) << "every handler's parameter fits its message: " << r.message;
    ::GameObject* native = static_cast<::GameObject*>(go->GetCachedNative());
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->WillHandleMessage(kMessageOnCollisionEnter2D));
    EXPECT_FALSE(native->WillHandleMessage(kMessageOnCollisionStay2D));

    oe::Ref<oe::ContactPoint2D> contact = oe::New<oe::ContactPoint2D>();
    contact->m_Point = oe::Vector2(1.5f, 2);
    oe::Ref<oe::Collision2D> record = oe::New<oe::Collision2D>();
    record->m_Contacts = oe::Array<oe::Ref<oe::ContactPoint2D>>::From({contact});
    record->m_RelativeVelocity = oe::Vector2(0, -4);
    MessageData hit;
    hit.type = MessageIdentifier::kCollision2D;
    hit.scriptObject = record.Get();
    MessageProbe::s_Seen.clear();
    native->SendMessageAny(kMessageOnCollisionEnter2D, hit);
    native->SendMessageAny(kMessageOnCollisionExit2D, hit);
    MessageData focus;
    focus.type = MessageIdentifier::kBool;
    focus.boolValue = true;
    native->SendMessageAny(kMessageOnApplicationFocus, focus);
    MessageData force;
    force.type = MessageIdentifier::kFloat;
    force.floatValue = 2.5f;
    native->SendMessageAny(kMessageOnJointBreak, force);
    MessageData none;
    native->SendMessageAny(kMessageOnWillRenderObject, none);
    // A disabled script still takes plain messages, but not the ones kept from disabled scripts.
    probe->set_enabled(false);
    native->SendMessageAny(kMessageOnWillRenderObject, none);
    native->SendMessageAny(kMessageOnCollisionExit2D, hit);
    EXPECT_EQ(MessageProbe::s_Seen, std::vector<std::string>({"enter -4.000000 1 1.500000", "exit", "focus true", "break 2.500000", "render", "exit"}));
    oe::Object::DestroyImmediate(go);
    // The level-of-detail and culling-group calls are in the player's list too.
    EXPECT_NE(nullptr, oe::ResolveInternalCall("OrvanEngine.LODGroup::SetLODs"));
    EXPECT_NE(nullptr, oe::ResolveInternalCall("OrvanEngine.CullingGroup::FinalizerFailure"));
}

// The pointer messages of the running player: a finger on the screen is the mouse,
// the loop's pointer step casts the camera's ray through the 3D physics scene, and
// the collider under it hears press, release-over and release; pressed there and
// dragged off, it hears the drag and the exit, and the release without release-over.
#include "ScriptApi/Camera.h"
#include "ScriptApi/Physics.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
class PointerStartup : public PlayerEndToEnd
{
protected:
    // The physics classes are added before the scripting module's start registers the list.
    void RegisterTestClasses() override
    {
        AddPhysicsModuleClasses();
        InitializeScriptingModuleClasses();
    }
};

class PointerProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline std::vector<std::string> s_Seen;
    void OnMouseDown() { s_Seen.push_back("down"); }
    void OnMouseDrag() { s_Seen.push_back("drag"); }
    void OnMouseUp() { s_Seen.push_back("up"); }
    void OnMouseUpAsButton() { s_Seen.push_back("upAsButton"); }
    void OnMouseEnter() { s_Seen.push_back("enter"); }
    void OnMouseExit() { s_Seen.push_back("exit"); }
};
} // namespace

TEST_F(PointerStartup, APointerOverAColliderSendsItsMessagesThroughTheCamerasRay)
{
    namespace oe = OrvanEngine;
    Start();
    oe::RegisterScriptImage("PointerEndToEnd.dll")
        .Class<PointerProbe>("Test", "PointerProbe")
        .Base<oe::MonoBehaviour>()
        .Method("OnMouseDown", &PointerProbe::OnMouseDown)
        .Method("OnMouseDrag", &PointerProbe::OnMouseDrag)
        .Method("OnMouseUp", &PointerProbe::OnMouseUp)
        .Method("OnMouseUpAsButton", &PointerProbe::OnMouseUpAsButton)
        .Method("OnMouseEnter", &PointerProbe::OnMouseEnter)
        .Method("OnMouseExit", &PointerProbe::OnMouseExit);
    ASSERT_NE(GetBuildSettingsIfExists(), nullptr);
    GetBuildSettingsIfExists()->usesOnMouseEvents = true;
    // The test bundle's managers hold no physics settings; the sample game's do.
    PhysicsManager* settings = nullptr;
    if (!GetPhysicsManagerIfExists())
    {
        settings = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, settings);
    }
    // A camera at the origin looking along +z, a box 5 units ahead of it in the middle of the view.
    oe::Ref<oe::GameObject> view = oe::New<oe::GameObject>("View");
    ASSERT_TRUE(view->AddComponent<oe::Camera>());
    oe::Ref<oe::GameObject> box = oe::New<oe::GameObject>("Box");
    box->get_transform()->set_position(oe::Vector3(0, 0, 5));
    ASSERT_TRUE(box->AddComponent<oe::BoxCollider>());
    ASSERT_TRUE(box->AddComponent<PointerProbe>());
    app().AdvanceDisplayFrames(1);

    // The view's middle (284, 160) is the screen's; (10, 10) is far off the box.
    PointerProbe::s_Seen.clear();
    app().TouchBegan(7, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(7, 284, 160);
    app().AdvanceDisplayFrames(2);
    // The finger appears and presses in one frame: the press, then the hover's enter.
    EXPECT_EQ(PointerProbe::s_Seen, (std::vector<std::string>{"down", "enter", "upAsButton", "up"}));

    PointerProbe::s_Seen.clear();
    app().TouchBegan(8, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchMoved(8, 10, 10);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(8, 10, 10);
    app().AdvanceDisplayFrames(2);
    const std::vector<std::string>& seen = PointerProbe::s_Seen;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "down");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "drag"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "exit"), seen.end());
    EXPECT_EQ(seen.back(), "up");
    EXPECT_EQ(std::find(seen.begin(), seen.end(), "upAsButton"), seen.end());

    // The camera's pointer ray never reaches layer 2, whatever the masks.
    box->set_layer(2);
    PointerProbe::s_Seen.clear();
    app().TouchBegan(9, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(9, 284, 160);
    app().AdvanceDisplayFrames(2);
    EXPECT_TRUE(PointerProbe::s_Seen.empty());
    oe::Object::DestroyImmediate(box);

    // A collider under a body: the messages go to the collider's own object.
    oe::Ref<oe::GameObject> body = oe::New<oe::GameObject>("Body");
    body->get_transform()->set_position(oe::Vector3(0, 0, 5));
    oe::Ref<oe::Rigidbody> rigidbody = body->AddComponent<oe::Rigidbody>();
    ASSERT_TRUE(rigidbody);
    rigidbody->set_isKinematic(true);
    oe::Ref<oe::GameObject> part = oe::New<oe::GameObject>("Part");
    part->get_transform()->SetParent(body->get_transform(), false);
    ASSERT_TRUE(part->AddComponent<oe::BoxCollider>());
    ASSERT_TRUE(part->AddComponent<PointerProbe>());
    PointerProbe::s_Seen.clear();
    // The pointer rests where the last touch ended: the part is hovered first.
    app().AdvanceDisplayFrames(1);
    app().TouchBegan(10, 284, 160);
    app().AdvanceDisplayFrames(1);
    app().TouchEnded(10, 284, 160);
    app().AdvanceDisplayFrames(2);
    EXPECT_EQ(PointerProbe::s_Seen, (std::vector<std::string>{"enter", "down", "upAsButton", "up"}));
    oe::Object::DestroyImmediate(body);
    oe::Object::DestroyImmediate(view);
    if (settings)
    {
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(settings);
    }
}

// The engine state script code reads in the running player: the start registered
// the player's own bindings, and the shell's displays reached the script display list.
#include "ScriptApi/Application.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"

TEST_F(ScriptingStartup, ScriptCodeReadsTheScreenDisplaysAndClocksOfTheRunningPlayer)
{
    using namespace OrvanEngine;
    Start();
    app().AdvanceDisplayFrames(4);
    EXPECT_EQ(Application::get_platform(), RuntimePlatform::IPhonePlayer);
    EXPECT_GT(Time::get_frameCount(), 0);
    EXPECT_GT(Screen::get_width(), 0);
    EXPECT_GT(Screen::get_height(), 0);
    Ref<Display> main = Display::get_main();
    ASSERT_TRUE(main);
    EXPECT_NE(main->nativeDisplay, 0);
    EXPECT_GT(main->get_systemWidth(), 0);
    EXPECT_GT(main->get_renderingWidth(), 0);
}

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/JsonUtility.h"

namespace
{
class SaveRecord : public OrvanEngine::ScriptObject
{
public:
    int32_t level = 0;
    OrvanEngine::Ref<OrvanEngine::Array<float>> times;
    OrvanEngine::Ref<OrvanEngine::Gradient> tint;
};
} // namespace

TEST_F(ScriptingStartup, JsonUtilityReachesTheEngineThroughTheStartUpLists)
{
    using namespace OrvanEngine;
    if (!ScriptClassOf<SaveRecord>())
        RegisterScriptImage("EndToEndJson.dll")
            .Class<SaveRecord>("Game", "SaveRecord")
            .Field("level", &SaveRecord::level)
            .Field("times", &SaveRecord::times)
            .Field("tint", &SaveRecord::tint);
    // The JSON calls and the gradient's native value are registered by the player's start.
    Ref<SaveRecord> save = New<SaveRecord>();
    save->level = 3;
    save->times = Array<float>::From({1.5f});
    save->tint = New<Gradient>();
    const std::string text = ToUTF8(JsonUtility::ToJson(save));
    EXPECT_EQ(0u, text.find("{\"level\":3,\"times\":[1.5],\"tint\":{\"key0\":{\"r\":255,"));
    Ref<SaveRecord> back = JsonUtility::FromJson<SaveRecord>(String::New(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(3, back->level);
    EXPECT_EQ(1.5f, (*back->times)[0]);
}

// A second scene loaded additively and asynchronously while the player runs:
// the player's frames integrate it, and the first scene, loaded by the start-up
// through the scene manager, stays active with its objects.
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    class SecondScene : public FirstScene
    {
    protected:
        void WriteMoreData(const std::string& dataFolder) override
        {
            SerializedFileBuilder b("level1");
            int64_t id = 1;
            for (const char* name : {"Floor", "Enemy"})
            {
                auto* go = static_cast<GameObject*>(b.Produce(ClassID(GameObject), id++));
                auto* t = static_cast<Transform*>(b.Produce(ClassID(Transform), id++));
                ASSERT_TRUE(go && t);
                go->SetName(name);
                go->AppendComponentNoAwake(t);
            }
            ASSERT_TRUE(b.WriteToFile(dataFolder + "/level1", true));
            b.DestroyObjects();
        }
    };

    std::vector<std::string> RootNamesOf(const RuntimeScene& scene)
    {
        std::vector<Transform*> roots;
        GetRuntimeSceneManager().GetRoots(scene, roots);
        std::vector<std::string> names;
        for (Transform* t : roots)
            names.push_back(t->GetGameObjectPtr()->GetName());
        return names;
    }
}

TEST_F(SecondScene, LoadsAdditivelyInThePlayersFramesBesideTheFirst)
{
    Start();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    RuntimeScene* first = scenes.GetActiveScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->path, "Assets/Scenes/Tower.scene");
    EXPECT_EQ(first->buildIndex, 0);
    EXPECT_EQ(RootNamesOf(*first), std::vector<std::string>{"Root"});

    SceneLoadInfo info;
    ASSERT_TRUE(scenes.GetSceneLoadInfo("Boot", -1, info));
    RuntimeScene* second = nullptr;
    LoadSceneOperation* op = scenes.LoadSceneAsync(info.path, info.levelPath, info.sharedAssetsPath, info.buildIndex, kLoadSceneAdditive, false, &second);
    for (int i = 0; i < 5000 && !op->IsDone(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(op->IsDone());
    op->Release();
    EXPECT_EQ(scenes.GetActiveScene(), first);
    EXPECT_EQ(RootNamesOf(*first), std::vector<std::string>{"Root"});
    EXPECT_EQ(RootNamesOf(*second), (std::vector<std::string>{"Floor", "Enemy"}));
    EXPECT_EQ(scenes.GetSceneCount(), 2);
}

// Run-on-load methods the bundle's manager lists run during the start-up load of
// the first scene: the before-awake ones once its objects exist, then the after ones.
namespace
{
    std::vector<std::string> g_RunOnLoad;

    struct BootScript : OrvanEngine::ScriptObject
    {
        static void Note(const char* when)
        {
            namespace oe = OrvanEngine;
            bool root = false;
            oe::ObjectArray<oe::Object> all = oe::Object::FindObjectsOfTypeIncludingAssets(oe::TypeOf<oe::GameObject>());
            for (const oe::Ref<oe::Object>& o : *all)
                root = root || oe::ToUTF8(o->get_name()) == "Root";
            g_RunOnLoad.push_back(std::string(when) + (root ? " with Root" : " without Root"));
        }
        static void Before() { Note("before"); }
        static void After() { Note("after"); }
    };

    class RunOnLoadStartup : public ScriptingStartup
    {
    protected:
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.scriptAssemblies = {"OrvanEngine.dll", "EndToEndBoot.dll"};
            o.runOnLoad = {{"Test", "BootScript", "After", false}, {"Test", "BootScript", "Missing", true}, {"Test", "BootScript", "Before", true}};
            return o;
        }
    };
}

TEST_F(RunOnLoadStartup, TheFirstScenesLoadRunsTheListedMethodsBeforeAndAfterItsObjectsWake)
{
    static bool registered = false;
    if (!registered)
        OrvanEngine::RegisterScriptImage("EndToEndBoot.dll")
            .Class<BootScript>("Test", "BootScript")
            .StaticMethod("Before", &BootScript::Before)
            .StaticMethod("After", &BootScript::After);
    registered = true;
    g_RunOnLoad.clear();
    Start();
    EXPECT_EQ(g_RunOnLoad, (std::vector<std::string>{"before with Root", "after with Root"}));
    app().AdvanceDisplayFrames(3);
    EXPECT_EQ(g_RunOnLoad.size(), 2u);
}

#include <mutex>
#include <thread>

#include "Runtime/Core/Threads/ThreadId.h"
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"

namespace
{
    std::mutex g_HeardLock;
    std::vector<std::string> g_Heard;
    void HearLog(const char* list, const OrvanEngine::Ref<OrvanEngine::String>& message)
    {
        std::lock_guard<std::mutex> guard(g_HeardLock);
        g_Heard.push_back(std::string(list) + " " + OrvanEngine::ToUTF8(message) + (CurrentThreadIsMainThread() ? " on main" : " on worker"));
    }
    void HearMainLog(OrvanEngine::Ref<OrvanEngine::String> m, OrvanEngine::Ref<OrvanEngine::String>, OrvanEngine::LogType) { HearLog("main", m); }
    void HearAnyLog(OrvanEngine::Ref<OrvanEngine::String> m, OrvanEngine::Ref<OrvanEngine::String>, OrvanEngine::LogType) { HearLog("any", m); }
}

// Script logging through the player's start-up lists: the log handler's binding
// writes the record, and the engine's forwarder reaches the script log callbacks
// on the thread that logged.
TEST_F(ScriptingStartup, ScriptLogsAndLogCallbacksRunThroughTheStartUpLists)
{
    namespace oe = OrvanEngine;
    Start();
    {
        LogCapture log;
        oe::Debug::LogWarning("from script");
        const std::vector<CapturedLogRecord> records = log.Records();
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(0x4200u, records[0].mode);
        EXPECT_EQ(kDebugBindingsFile, records[0].file);
        EXPECT_EQ(42, records[0].line);
    }
    g_Heard.clear();
    oe::Application::add_logMessageReceived(&HearMainLog);
    oe::Application::add_logMessageReceivedThreaded(&HearAnyLog);
    {
        LogCapture quiet;
        oe::Debug::Log("hello");
        std::thread([] { oe::Debug::LogError("from a worker"); }).join();
    }
    oe::Application::remove_logMessageReceived(&HearMainLog);
    oe::Application::remove_logMessageReceivedThreaded(&HearAnyLog);
    SetLogCallbackDefined(false);
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"main hello on main", "any hello on main", "any from a worker on worker"}));
}

#include "Game/Gameplay/Mode/ModeConfig.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeKit.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/OrderedDict.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/TypedLookups.h"

namespace
{
// A game component that raises an event each update; a handler raises a game error.
class GameErrorProbe : public OrvanEngine::MonoBehaviour
{
public:
    static inline int s_Updates = 0;
    Game::Event<int32_t> Ticked;
    void Update()
    {
        ++s_Updates;
        Ticked.Raise(s_Updates);
    }
};
}

// Game code in the running player: an error a game handler raises ends only that
// update; the engine logs it with the script frames, and the next frames run.
TEST_F(ScriptingStartup, AGameErrorEndsOnlyItsUpdateAndThePlayersFramesGoOn)
{
    namespace oe = OrvanEngine;
    Start();
    oe::RegisterScriptImage("GameEndToEnd.dll")
        .Class<GameErrorProbe>("Game.Test", "GameErrorProbe")
        .Base<oe::MonoBehaviour>()
        .Method("Update", &GameErrorProbe::Update);
    oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>("Probe");
    oe::Ref<GameErrorProbe> probe = go->AddComponent<GameErrorProbe>();
    ASSERT_TRUE(probe);
    Game::OrderedDict<std::string, int32_t> table;
    probe->Ticked += Game::Delegate<void(int32_t)>::Lambda([&](int32_t) { Game::At(table, std::string("missing")); });
    LogCapture log;
    app().AdvanceDisplayFrames(3);
    EXPECT_GE(GameErrorProbe::s_Updates, 2) << "the frames after an error run";
    const std::vector<CapturedLogRecord> records = log.Records();
    ASSERT_EQ(records.size(), static_cast<size_t>(GameErrorProbe::s_Updates));
    for (const CapturedLogRecord& r : records)
    {
        EXPECT_NE(r.message.find("KeyNotFoundException"), std::string::npos) << r.message;
        EXPECT_NE((r.message + r.stackTrace).find("Game.Test.GameErrorProbe:Update"), std::string::npos) << r.stackTrace;
    }
    log.Clear();
    Game::LogWarning("from game code");
    EXPECT_TRUE(log.ExpectMessages({"from game code"}));
    oe::Object::DestroyImmediate(go);
}

// The data builder's sample bundle through the player's own start-up: the
// global managers' preload data, the resource manager, the built-in resources,
// and script code that loads the second scene additively and asynchronously,
// reads resources by path and unloads what it no longer holds.
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"

namespace
{
    class SampleBundle : public ScriptingStartup
    {
    protected:
        void WriteMoreData(const std::string&) override
        {
#ifndef ORVAN_DATABUILD_TOOL
            GTEST_SKIP() << "no data builder";
#else
            const std::string command = std::string("'") + ORVAN_DATABUILD_TOOL + "' --assets '" + ORVAN_SOURCE_DIR + "/Assets' --out '" + bundlePath + "' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
#endif
        }
    };

    std::vector<std::string> NamesOf(const OrvanEngine::ObjectArray<OrvanEngine::GameObject>& objects)
    {
        std::vector<std::string> names;
        for (const OrvanEngine::Ref<OrvanEngine::GameObject>& o : *objects)
            names.push_back(OrvanEngine::ToUTF8(o->get_name()));
        return names;
    }
}

TEST_F(SampleBundle, StartsFromTheBuiltDataAndScriptCodeLoadsTheSecondSceneAndResources)
{
    namespace oe = OrvanEngine;
    namespace sm = OrvanEngine::SceneManagement;
    Start();
    EXPECT_EQ(PlayerFirstSceneLoaded(), "level0");
    ASSERT_NE(GetResourceManagerIfExists(), nullptr) << "the remaining managers come with the preload data";
    EXPECT_NE(GetBuiltinResourceManager().GetResource(ClassID(MonoScript), "GUISkin"), nullptr);

    // Resources by path: any case, either separator, typed.
    oe::Ref<oe::TextAsset> balance = oe::Resources::Load<oe::TextAsset>("Config/Balance");
    ASSERT_TRUE(balance);
    EXPECT_NE(oe::ToUTF8(balance->get_text()).find("\"heroHealth\": 120"), std::string::npos);
    oe::Ref<oe::Object> welcome = oe::Resources::Load("TEXTS\\Welcome");
    ASSERT_TRUE(welcome);
    const int32_t welcomeID = welcome->GetInstanceID();
    // The balance, the game configuration, the kind, skill, perk and runestone
    // tables, the skills, perk and runestone settings assets, the three item
    // tables, the character and companion tables, the product table and the
    // player record's template; the floor and stage tables; the modifier table; the weekday bonus and level threshold tables;
    // the dungeon block pool; the AI configuration; the survival mode's hero and configuration; the challenge table;
    // the unlockable, run start and starting item tables; the perk triggers' modifier settings; the collection catalogue;
    // the scenery's spawn configuration; the promotion event records.
    EXPECT_EQ(oe::Resources::LoadAll("config")->Length(), 33);
    // The text ones, the welcome text, the two language tables, the two prototype
    // texts, the two environment presets, the build information, the two bonus tables, the
    // two layouts of the fight's spot decorations, the JSON tree sample's document and the promotion event records.
    EXPECT_EQ(oe::Resources::LoadAll<oe::TextAsset>("")->Length(), 35);
    EXPECT_FALSE(oe::Resources::Load("Config"));

    // The second scene, additively and through the loading thread.
    oe::Ref<oe::AsyncOperation> op = sm::SceneManager::LoadSceneAsync("Dungeon", sm::LoadSceneMode::Additive);
    ASSERT_TRUE(op);
    for (int i = 0; i < 5000 && !op->get_isDone(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(op->get_isDone());
    EXPECT_EQ(op->get_progress(), 1.0f);
    EXPECT_EQ(sm::SceneManager::get_sceneCount(), 2);
    const sm::Scene first = sm::SceneManager::GetActiveScene();
    EXPECT_EQ(oe::ToUTF8(first.get_name()), "Boot");
    // The app bootstrap's object is kept across scene loads, outside the scene; the
    // boot cameras, the loading view it shows, the gameplay root, the block prefabs the
    // block pool loaded above, each character kind's look, the decoration prop the floor's
    // points draw from, the spot decorations' marker and the scenery prefab the altar's marker placed are roots of the scene.
    EXPECT_EQ(NamesOf(first.GetRootGameObjects()),
              (std::vector<std::string>{"BootCameras", "World", "Overlay", "Overlay Canvas", "LoadingView", "CryptAltar", "CryptHall", "CryptTrap", "golem",
                                        "imp", "knight", "ranger", "rat", "skeleton", "swarm", "Urn", "Marker", "GameplayRoot", "CryptUrn"}));
    const sm::Scene second = sm::SceneManager::GetSceneByName("Dungeon");
    EXPECT_EQ(second.get_buildIndex(), 1);
    EXPECT_EQ(NamesOf(second.GetRootGameObjects()), (std::vector<std::string>{"Dungeon", "Torch"}));

    // What script code still holds stays; the rest goes.
    welcome = nullptr;
    oe::Ref<oe::AsyncOperation> unload = oe::Resources::UnloadUnusedAssets();
    for (int i = 0; i < 5000 && !unload->get_isDone(); ++i)
    {
        app().AdvanceDisplayFrames(1);
        Thread::Sleep(0.001);
    }
    ASSERT_TRUE(unload->get_isDone());
    EXPECT_TRUE(balance);
    EXPECT_NE(oe::ToUTF8(balance->get_text()).find("floorsPerDungeon"), std::string::npos);
    EXPECT_EQ(FindObjectByInstanceID(welcomeID), nullptr);
    EXPECT_EQ(NamesOf(second.GetRootGameObjects()), (std::vector<std::string>{"Dungeon", "Torch"}));
    // An unloaded resource loads again from its file.
    oe::Ref<oe::TextAsset> again = oe::Resources::Load<oe::TextAsset>("texts/welcome");
    ASSERT_TRUE(again);
    EXPECT_EQ(oe::ToUTF8(again->get_text()), "Welcome to the tower.\n");
}

// The built data's meshes reach script code through the resources, and script code makes
// materials of the shaders the engine loaded from its built-in resource file.
// Once a scene's lists have reached their sizes, the cameras' culling and drawing take nothing
// from the heap: the cull results, render node queues and their working lists are kept from one
// render to the next, and a node's material slots live in the node.
TEST_F(SampleBundle, ASteadyRenderOfTheCamerasMakesNoHeapAllocation)
{
    Start();
    for (int i = 0; i < 20; ++i)
        app().AdvanceDisplayFrames(1);
    CameraManager& cameras = GetCameraManager();
    ASSERT_FALSE(cameras.GetOnscreenCameras().empty());
    cameras.RenderCameras(0);
    const uint64_t before = MemoryManager::GetThreadHeapAllocationCount();
    cameras.RenderCameras(0);
    cameras.RenderCameras(0);
    EXPECT_EQ(MemoryManager::GetThreadHeapAllocationCount() - before, 0u);
}

TEST_F(SampleBundle, ScriptCodeReadsTheBuiltMeshesAndMakesMaterialsOfLoadedShaders)
{
    namespace oe = OrvanEngine;
    Start();
    oe::Ref<oe::Mesh> quad = oe::Resources::Load<oe::Mesh>("Meshes/Quad");
    ASSERT_TRUE(quad);
    EXPECT_EQ(oe::ToUTF8(quad->get_name()), "Quad");
    EXPECT_EQ(quad->get_vertices()->Length(), 4);
    EXPECT_EQ(quad->get_triangles()->Length(), 6);
    EXPECT_EQ(oe::Resources::Load<oe::Mesh>("meshes/cube")->get_normals()->Length(), 24);
    oe::Ref<oe::Mesh> strip = oe::Resources::Load<oe::Mesh>("meshes/skinnedstrip");
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->get_boneWeights()->Length(), 6);
    EXPECT_EQ(strip->get_bindposes()->Length(), 2);
    EXPECT_FALSE(oe::Resources::Load<oe::TextAsset>("meshes/quad")) << "a mesh, not a text";

    ASSERT_NE(Shader::GetScreenClearShader(), nullptr);
    oe::Ref<oe::Shader> clear = oe::Shader::Find("Hidden/InternalClear");
    ASSERT_TRUE(clear);
    EXPECT_TRUE(clear->get_isSupported());
    oe::Ref<oe::Material> material = oe::New<oe::Material>(clear);
    EXPECT_EQ(oe::ToUTF8(material->get_name()), "Hidden/InternalClear");
    EXPECT_GE(material->get_passCount(), 1);
    EXPECT_FALSE(oe::Shader::Find("Unlit/Nothing"));
    oe::Object::DestroyImmediate(material);
}

#include "Game/Config/ConfigValidation.h"
#include "Game/Config/GameConfig.h"
#include "Game/Config/KindCatalog.h"
#include "Game/Config/PerkCatalog.h"
#include "Game/Config/PromotionEvents.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Config/SkillsConfig.h"
#include "Game/Config/TextTable.h"
#include "Game/Generic/JsonHelper.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Utilities/Localization/LocalizedText.h"
#include "Game/Utilities/Localization/TextLocalizer.h"

#include <set>
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/Player/ChallengeBoard.h"
#include "Game/Gameplay/Operations/LootOps.h"
#include "Game/Gameplay/Operations/ModeRunOps.h"
#include "Game/Gameplay/Operations/UnlockableOps.h"
#include "Game/Gameplay/Player/ProductRegistry.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Player/PlayerLoader.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "Game/Gameplay/Rewards/Reward.h"

// The game's data as the data builder packed it: the configuration, the kind and
// skill tables read through the resources, and every cross-reference between them
// holds; the balance is not degenerate.
TEST_F(SampleBundle, TheGameDataReadsBackAndItsCrossReferencesHold)
{
    namespace oe = OrvanEngine;
    Start();
    const Game::GameConfig config = Game::GameConfig::Load();
    EXPECT_EQ(config.Version, 1);
    const Game::KindCatalog kinds;
    const Game::SkillTable skills;
    EXPECT_GE(kinds.Count(), 5);
    EXPECT_EQ(skills.Count(), 7);
    EXPECT_EQ(Game::ConfigValidation::CheckGameData(config, kinds, skills), std::vector<std::string>{});
    const Game::PerkTable perks;
    Game::PerkCatalog::SetDefinitions(std::make_shared<Game::PerkTable>(perks));
    const Game::RunestoneTable runestones;
    EXPECT_EQ(Game::ConfigValidation::CheckPerks(perks, runestones), std::vector<std::string>{});
    EXPECT_EQ(runestones.Count(), 4) << "a row not stored is left out";
    EXPECT_EQ(Game::ConfigValidation::CheckContent(), std::vector<std::string>{});
    // The product catalogue: four rows, one column per product, each bonus a perk of the table.
    const Game::Products products;
    EXPECT_EQ(products.get_All().size(), 8u);
    EXPECT_EQ(products.get_BonusKinds().size(), 7u) << "the last product carries no bonus";
    EXPECT_EQ(Game::ConfigValidation::CheckProducts(products, perks), std::vector<std::string>{});
    // The challenge board: a pool for every slot, each entry a challenge of the table.
    Game::ChallengeDefinitions::Initialize();
    EXPECT_EQ(Game::ChallengeDefinitions::All().Count(), 7);
    EXPECT_EQ(config.Balance.ChallengeSlotCount, 3);
    EXPECT_EQ(Game::ConfigValidation::CheckChallenges(config.Layouts, config.Balance.ChallengeSlotCount), std::vector<std::string>{});
    // The unlockables: each a runestone of the table, opened at a level of its own.
    Game::UnlockableDefinitions::Initialize();
    EXPECT_EQ(Game::UnlockableDefinitions::All().size(), 3u);
    EXPECT_EQ(Game::UnlockableDefinitions::Check(runestones), std::vector<std::string>{});
    Game::UnlockableDefinitions::Clear();
    // The player record's slot definitions, deal pool and goals.
    EXPECT_EQ(Game::ConfigValidation::CheckRecordOffers(config.Balance), std::vector<std::string>{});
    EXPECT_EQ(config.Balance.GoalDefinitions.Count(), 4);
    EXPECT_EQ(Game::ConfigValidation::CheckGoals(config.Balance), std::vector<std::string>{});
    // The daily goals: one fixed objective, four named ones, the reward table's one definition.
    EXPECT_EQ(config.Balance.Setting183.size(), 1u);
    EXPECT_EQ(config.Balance.CycleTableByName.Count(), 4);
    ASSERT_TRUE(config.Layouts.SpecialTable2);
    EXPECT_EQ(config.Layouts.SpecialTable2->Entries.size(), 1u);
    EXPECT_EQ(Game::ConfigValidation::CheckDailyGoals(config.Balance, config.Layouts), std::vector<std::string>{});
    // The delivered promotion events: each goal a stat with a target.
    Game::PromotionEventRegistry::Initialize();
    const auto* events = dynamic_cast<const Game::PromotionEventRegistry*>(Game::Core::ServiceRegistry::get_MissionProvider());
    ASSERT_TRUE(events);
    EXPECT_EQ(events->All().Count(), 2);
    EXPECT_EQ(events->Check(), std::vector<std::string>{});
    Game::Core::ServiceRegistry::set_MissionProvider(nullptr);
    // The progress rules' values are the sample's own, not the members' defaults (a misspelt key would keep those).
    EXPECT_EQ(config.Balance.DailyLimit, 5000);
    EXPECT_EQ(config.Balance.OfferInterval, 3600);
    EXPECT_EQ(config.Balance.ProgressUseCost, 30);
    EXPECT_EQ(config.Balance.ProgressRewardedUses, 480);
    EXPECT_EQ(config.Balance.ProgressFloorPasses, 5);
    EXPECT_EQ(config.Balance.ProgressItemAmountPerFloor, 1);
    EXPECT_TRUE(config.Balance.LevelRecordFeature);
    EXPECT_FALSE(config.Balance.LevelRecordFeatureAlways);
    ASSERT_TRUE(config.Balance.FloorFactorRows);
    EXPECT_EQ(config.Balance.FloorFactorRows->Count(), 2);
    EXPECT_EQ(config.Balance.FloorFactorRows->Get(10), 1.5);
    EXPECT_EQ(config.Balance.KillRewardFactor, 0.4);
    EXPECT_FALSE(config.Balance.RewardItemFlag);
    // The progress rules' item values, counters, gates, bounds and limits.
    ASSERT_TRUE(config.Balance.ItemBaseValues);
    EXPECT_EQ(config.Balance.ItemBaseValues->Count(), 3);
    EXPECT_EQ(config.Balance.ItemBaseValues->Get("axe_ember"), 5.0);
    EXPECT_EQ(config.Balance.ItemValueStep, 0.25);
    EXPECT_EQ(config.Balance.ItemValueMinimum, 1.0);
    ASSERT_EQ(config.Balance.CounterDefinitions.Count(), 1);
    EXPECT_EQ(config.Balance.CounterDefinitions.Get("chest.daily").base, 5);
    EXPECT_EQ(config.Balance.CounterDefinitions.Get("chest.daily").offset, 2);
    EXPECT_FALSE(config.Balance.PinCounters);
    EXPECT_EQ(config.Balance.RequiredCappedLevel, 10);
    EXPECT_EQ(config.Balance.ItemTypeMinimumCappedLevel.Get(2), 5);
    EXPECT_EQ(config.Balance.ItemTypeFloorLimit.Get(3), 60);
    EXPECT_EQ(config.Balance.GatedItemMinimumFloor, 4);
    ASSERT_EQ(config.Balance.FloorBounds.Count(), 2);
    EXPECT_EQ(config.Balance.FloorBounds.Get(2), (Game::IntRange{1, 20}));
    EXPECT_EQ((std::vector<int32_t>{config.Balance.CharacterLimit1, config.Balance.CharacterLimit2, config.Balance.CharacterLimit3,
                                    config.Balance.CharacterLimit4}),
              (std::vector<int32_t>{3, 5, 2, 1}));
    EXPECT_TRUE(config.Balance.PromptEnabled);
    EXPECT_EQ(config.Balance.PromptMinimumFloor, 8);
    ASSERT_TRUE(config.Balance.ProgressKeyValues);
    EXPECT_TRUE(config.Balance.ProgressKeyValues->ContainsKey("progress.arena"));
    EXPECT_TRUE(config.Balance.OptionReferenceSwitch);
    EXPECT_EQ(config.Balance.SocialInt1, 25);
    // The name test's list: the flagged upgrade card only.
    EXPECT_TRUE(config.Balance.IsFlaggedEntryName("wolf"));
    EXPECT_FALSE(config.Balance.IsFlaggedEntryName("wisp"));

    // The skills settings asset, its fields set by the builder through the
    // transfer, its sections read back with their defaults.
    Game::TuningConfig::LoadSettings();
    ASSERT_TRUE(Game::TuningConfig::Settings());
    const OrvanEngine::Ref<OrvanEngine::List<int32_t>> order = Game::TuningConfig::get_SkillOrder();
    ASSERT_TRUE(order);
    std::vector<int32_t> skillKinds;
    for (int32_t i = 0; i < order->Count(); ++i)
        skillKinds.push_back((*order)[i]);
    EXPECT_EQ(skillKinds, (std::vector<int32_t>{2, 1, 14, 11, 10, 13}));
    EXPECT_FLOAT_EQ(Game::TuningConfig::get_Section01().value1, 0.6f);
    EXPECT_FLOAT_EQ(Game::TuningConfig::get_Section20().value1, 45.0f) << "the asset's own value, not the default 60";
    EXPECT_EQ(Game::TuningConfig::get_BehaviourSection().FindEntry(23).mode, 1);
    Game::TuningConfig::Settings() = nullptr;

    // The perk and runestone settings assets: the asset's own values over the
    // defaults, and the data check of both against the perk table.
    Game::PerkSetup::Run();
    ASSERT_TRUE(Game::PerkCatalog::Settings());
    ASSERT_TRUE(Game::RunestoneCatalog::Settings());
    EXPECT_FLOAT_EQ(Game::PerkCatalog::GetChanceHitMultiplier().max, 2.0f);
    EXPECT_EQ(Game::PerkCatalog::GetSplitCount().get_Range(), Game::IntRange(1, 2));
    EXPECT_FLOAT_EQ(Game::PerkCatalog::GetRadius4().value, 8.0f);
    EXPECT_FLOAT_EQ(Game::PerkCatalog::GetRadius6().value, 10.0f) << "not in the asset: the default";
    EXPECT_EQ(Game::PerkCatalog::GetFirstCategory().get_Category().get_Value(), Game::PerkCategory::Fury);
    EXPECT_EQ(Game::RunestoneCatalog::GetSprites().GetSprite(2).Value, Game::SpriteRef("MainSheet", "rune_kind_bow"));
    EXPECT_FALSE(Game::RunestoneCatalog::GetSprites().GetSprite(14).Value) << "the asset's table replaces the default one";
    EXPECT_EQ(Game::RunestoneCatalog::GetKinds()->Count(), 4);
    EXPECT_EQ(Game::ConfigValidation::CheckPerkSettings(*Game::PerkCatalog::Settings(), *Game::RunestoneCatalog::Settings(), perks),
              std::vector<std::string>{});
    for (const Game::RunestoneDefinition* stone : {Game::RunestoneCatalog::FindEntry("Ember"), Game::RunestoneCatalog::FindEntry("Gale")})
        EXPECT_TRUE(stone && Game::RunestoneCatalog::GetSprites().GetSprite(stone->Kind).Value) << "every runestone kind has its sprite";
    OrvanEngine::Object::DestroyImmediate(Game::PerkCatalog::Settings());
    OrvanEngine::Object::DestroyImmediate(Game::RunestoneCatalog::Settings());
    Game::PerkCatalog::Settings() = nullptr;
    Game::RunestoneCatalog::Settings() = nullptr;

    // The gameplay tables: the item catalogue and the character prototypes of the
    // character and companion tables and the prototype texts, checked against the perks.
    {
        Game::ModifierDefinitions::Initialize();
        EXPECT_EQ(Game::ModifierDefinitions::All().Count(), 22);
        Game::Inventory items;
        items.Initialize();
        EXPECT_EQ(items.Count(), 10);
        const Game::CharacterPrototypeRegistry prototypes;
        EXPECT_EQ(prototypes.Count(), 14);
        EXPECT_TRUE(prototypes.Has("training_dummy")) << "the prototype texts are read";
        ASSERT_TRUE(prototypes.Has("hero_warden"));
        EXPECT_EQ(prototypes.Get("hero_warden")->AiType, 8) << "the hero of the prototype texts has its behaviour";
        EXPECT_EQ(Game::ConfigValidation::CheckGameplayTables(items, prototypes, perks), std::vector<std::string>{});
        // The item-line table: an entry for each item-line definition, each a companion's card with its count range.
        ASSERT_TRUE(config.Layouts.NamedSet);
        EXPECT_EQ(config.Layouts.NamedSet->Count(), 4);
        EXPECT_EQ(Game::ConfigValidation::CheckItemLines(config.Layouts, config.Balance, prototypes), std::vector<std::string>{});
        // What the content words and the layout sets drop resolves to something granted.
        EXPECT_EQ(Game::LootOps::CheckDropTables(config.Layouts, &items, &prototypes), std::vector<std::string>{});
        // The mode runs' starting items: kinds 30 to 35, each an item of the catalogue.
        Game::StartingItems::Initialize();
        EXPECT_EQ(Game::StartingItems::Check(items), std::vector<std::string>{});
        Game::StartingItems::Clear();
        // The enemies with a special ability: the table's two further columns, checked against the skills.
        ASSERT_TRUE(prototypes.Has("skeleton_warden") && prototypes.Has("imp_caller"));
        EXPECT_EQ(prototypes.Get("skeleton_warden")->SpecialKind, 19);
        EXPECT_EQ(prototypes.Get("imp_caller")->SpecialParameters, std::vector<std::string>{"Totem"});
        Game::TuningConfig::LoadSettings();
        ASSERT_TRUE(Game::TuningConfig::Settings());
        EXPECT_EQ(Game::TuningConfig::get_BehaviourSection().FindEntry(2).mode, 1) << "the warden's trigger";
        EXPECT_EQ(Game::ConfigValidation::CheckSpecialFighters(prototypes, skills, skillKinds, Game::TuningConfig::get_BehaviourSection()),
                  std::vector<std::string>{});
        Game::TuningConfig::Settings() = nullptr;
        // The floors' categories, entries and presets, and the stages' enemies and bosses.
        std::set<std::string> presets;
        for (const oe::Ref<oe::TextAsset>& preset : Game::ResourceUtil::LoadAll<oe::TextAsset>("Environments"))
            presets.insert(oe::ToUTF8(preset->get_name()));
        EXPECT_EQ(presets, (std::set<std::string>{"arena", "crypt"})) << "the first floors' preset and the built-in floor's";
        const Game::TextTable floors("Config/Floors");
        EXPECT_EQ(floors.GetRows().size(), 3u) << "two numbered floors and the survival mode's special one";
        EXPECT_EQ(Game::ConfigValidation::CheckFloors(floors, prototypes, presets), std::vector<std::string>{});
        // Every floor's scene is one of the bundle's scenes.
        const BuildSettings* build = GetBuildSettingsIfExists();
        ASSERT_TRUE(build);
        EXPECT_EQ(Game::ConfigValidation::CheckFloorScenes(
                      floors, [build](const std::string& scene) { return build->FindSceneIndex(core::string(scene.c_str())) >= 0; }),
                  std::vector<std::string>{});
        EXPECT_EQ(build->FindSceneIndex("Floor1"), 2);
        // The block pool serves every floor's block set from prefabs that exist.
        const oe::Ref<Game::DungeonBlockPool> pool = Game::ResourceUtil::LoadCopy<Game::DungeonBlockPool>(Game::DungeonBlockPool::kResourcePath);
        ASSERT_TRUE(pool);
        EXPECT_EQ(Game::ConfigValidation::CheckBlockPool(*pool, floors), std::vector<std::string>{});
        // The decoration prefabs of the floors' block sets are props.
        EXPECT_EQ(Game::ConfigValidation::CheckDecorations(floors), std::vector<std::string>{});
        oe::Object::DestroyImmediate(pool);
        const Game::TextTable stages("Config/ModeStages");
        EXPECT_EQ(stages.GetRows().size(), 6u);
        EXPECT_EQ(Game::ConfigValidation::CheckStages(stages, prototypes), std::vector<std::string>{});
        EXPECT_EQ(Game::ConfigValidation::CheckModeRewards(stages, config.Layouts, config.Balance), std::vector<std::string>{});
        ASSERT_TRUE(config.Layouts.ModeTablesByName);
        EXPECT_EQ(config.Layouts.ModeTablesByName->Count(), 1) << "the boss stages' reward";
        // The survival mode: every chapter's goal items resolve, its preset hero is
        // a prototype under its own name, and its configuration asset loads.
        {
            const Game::ModeStageTable modeTable;
            EXPECT_EQ(Game::ModeChapterGoalList(modeTable).Count(), 2);
            const Game::CharacterRef modeHero = Game::ModeHeroSwitcher::ReadPresetHero();
            EXPECT_EQ(modeHero->PrototypeName, Game::ModeHeroSwitcher::kPresetHeroId);
            EXPECT_TRUE(prototypes.Has(modeHero->PrototypeName));
            EXPECT_TRUE(Game::PlayerSaveLoader::LoadTemplate()->HasCharacter(Game::ModeHeroSwitcher::kStandardHeroId))
                << "leaving a run makes the template's hero active again";
            const oe::Ref<Game::SurvivalModeConfig> modeConfig = Game::ResourceUtil::LoadCopy<Game::SurvivalModeConfig>(Game::SurvivalModeConfig::kResourcePath);
            ASSERT_TRUE(modeConfig);
            EXPECT_FLOAT_EQ(modeConfig->engageDistance, 12.0f);
            oe::Object::DestroyImmediate(modeConfig);
            // A cycle's growth is the balance's: a misspelt key would leave a flat 1, 0, 0.
            EXPECT_EQ(config.Balance.ModeScaleBase, 1.0);
            EXPECT_EQ(config.Balance.ModeScalePerCycle, 0.5);
            EXPECT_EQ(config.Balance.ModeScalePerCycleSquared, 0.1);
        }
        // The template a new player starts on: its heroes, items and currencies exist.
        const Game::PlayerRef first = Game::PlayerSaveLoader::LoadTemplate();
        EXPECT_TRUE(first) << "the template record ships";
        if (first)
            EXPECT_EQ(Game::PlayerSaveLoader::CheckRecord(*first, items, prototypes), std::vector<std::string>{});
        // A fresh record takes the default name from the language table, and the
        // save keeps it: every shipped language has that text.
        std::vector<std::string> shipped;
        const std::filesystem::path languages = std::filesystem::path(ORVAN_SOURCE_DIR) / "Assets/Resources/Localization";
        for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(languages))
        {
            if (file.path().extension() != ".json")
                continue;
            const std::string code = file.path().stem().string();
            shipped.push_back(code);
            const oe::Ref<oe::TextAsset> table = Game::SoftCast<oe::TextAsset>(oe::Resources::Load(Game::TextLocalizer::kResourceFolder + code));
            ASSERT_TRUE(table) << code;
            const oe::Ref<oe::Array<uint8_t>> bytes = table->get_bytes();
            const std::string json(reinterpret_cast<const char*>(bytes->begin()), static_cast<size_t>(bytes->Length()));
            const Game::LocalizedTextTable texts(
                std::make_shared<Game::LocalizedTextTable::Texts>(Game::JsonHelper::Deserialize<Game::LocalizedTextTable::Texts>(json, true)), false);
            const std::string name = texts.Resolve(Game::Player::kDefaultNameKey, nullptr, true);
            EXPECT_NE(name, Game::Player::kDefaultNameKey) << code;
            EXPECT_FALSE(name.empty()) << code;
        }
        EXPECT_GE(shipped.size(), 2u);
    }
    Game::RunestoneCatalog::SetDefinitions(nullptr);
    Game::PerkCatalog::SetDefinitions(nullptr);
}

#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "ScriptApi/TypedLookups.h"

// The gameplay set-up as the sample game's start runs it: its ten steps in the
// start-up's frames, one line each with the registry's services and the
// prototypes and items of the sample tables; a restart's set-up runs seven steps
// and keeps the pools the first start made.
TEST_F(SampleBundle, TheGameplaySetUpRunsTenStepsInItsFramesAndARestartSeven)
{
    namespace oe = OrvanEngine;
    LogCapture log;
    Start();
    for (int frame = 0; frame < 20; ++frame)
        app().AdvanceDisplayFrames(1);
    auto steps = [&log] {
        std::vector<std::string> lines;
        for (const std::string& m : log.Messages())
            if (m.rfind("Gameplay set-up step", 0) == 0)
                lines.push_back(m);
        return lines;
    };
    std::vector<std::string> first = steps();
    ASSERT_EQ(first.size(), 10u) << ::testing::PrintToString(first);
    EXPECT_EQ(first[9], "Gameplay set-up step 9: 38 of 42 services, 14 prototypes, 10 items");
    const oe::Ref<Game::GameBootstrap> gameplay = oe::Object::FindObjectOfType<Game::GameBootstrap>();
    ASSERT_TRUE(gameplay);
    const std::shared_ptr<void> characters = Game::ServiceRegistry::GetObject(Game::GameService::CharacterPool);
    ASSERT_TRUE(characters);

    log.Clear();
    gameplay->DisposeRegistrations();
    gameplay->TeardownServices();
    EXPECT_EQ(Game::ServiceRegistry::CountSet(), 7);
    gameplay->StartCoroutine(gameplay->Initialize(false));
    for (int frame = 0; frame < 10; ++frame)
        app().AdvanceDisplayFrames(1);
    const std::vector<std::string> second = steps();
    ASSERT_EQ(second.size(), 7u) << ::testing::PrintToString(second);
    EXPECT_EQ(second.front(), "Gameplay set-up step 0: 10 of 42 services, 0 prototypes, 0 items") << "the kept ones, the bootstrap twice and the coroutines";
    EXPECT_EQ(second.back(), "Gameplay set-up step 9: 38 of 42 services, 14 prototypes, 10 items");
    EXPECT_EQ(Game::ServiceRegistry::GetObject(Game::GameService::CharacterPool), characters);
}

// An item-line definition of the sample configuration, granted to the started
// game's player, adds its count range's points to the companion card its
// item-line entry names.
TEST_F(SampleBundle, AnItemLineRewardAddsPointsToTheCardItsTableEntryNames)
{
    Start();
    for (int frame = 0; frame < 20; ++frame)
        app().AdvanceDisplayFrames(1);
    Game::IGameModel* model = Game::ServiceRegistry::get_Game();
    ASSERT_TRUE(model && model->get_Player());
    Game::Player& player = *model->get_Player();
    const Game::UpgradeCard* before = player.upgradeCards.Find("wolf");
    const int32_t had = before ? before->points : 0;
    Game::Reward reward;
    reward.AddItem(&player, "emote.4");
    ASSERT_EQ(reward.itemLines.size(), 1u);
    EXPECT_EQ(reward.itemLines[0]->id, "wolf");
    const int32_t count = reward.itemLines[0]->count;
    EXPECT_TRUE(count >= 2 && count <= 4) << count;
    Game::RewardOps::Grant(&player, &reward, false, "test", nullptr);
    const Game::UpgradeCard* card = player.upgradeCards.Find("wolf");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->points, had + count);
}

namespace
{
    // The engine's own shaders in the built-in resource file, as the shader tool writes them.
    class BuiltinShaderStartup : public PlayerEndToEnd
    {
    protected:
        void WriteMoreData(const std::string& data) override
        {
            std::string error;
            SerializedFileBuilder b("library/orvan default resources");
            ASSERT_GT(AddBuiltinShadersToResources(b, 20000, error), 0) << error;
            ASSERT_TRUE(b.WriteToFile(data + "/orvan default resources", true, &error)) << error;
        }
    };
}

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
void RegisterSplashHeadset()
{
    static bool registered = false;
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

// ---------------------------------------------------------------- input, keyboard, sensors, quality, screenshots

namespace
{
    class InputStartup : public PlayerEndToEnd
    {
    protected:
        void SetUp() override
        {
            // The sample bundle's settings carry no accelerometer frequency; this run asks for 60 a second.
            GetPlayerEngineServices().accelerometerFrequency = [] { return 60; };
            PlayerEndToEnd::SetUp();
        }
        static void DecodePNGFile(const std::string& path, ImageBuffer& image, int* colorType)
        {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            *colorType = bytes.size() > 25 ? bytes[25] : -1;
            ASSERT_TRUE(DecodeImageBytes(bytes.data(), bytes.size(), kTexFormatRGBA32, true, image)) << path;
        }
    };
}

TEST_F(InputStartup, LaunchAndStartBringUpKeyboardSensorsAndInputAndTerminationStopsThem)
{
    // Launch made the keyboard; the start made the motion manager and the input manager exists.
    EXPECT_TRUE(KeyboardDelegate::Exists());
    EXPECT_EQ(GetKeyboardShellFunctions().open, &KeyboardOpen);
    Start();
    ASSERT_NE(GetInputManagerPtr(), nullptr);
    EXPECT_EQ(GetInputManager().GetAxisCount(), 18);
    ASSERT_NE(GetQualitySettingsIfExists(), nullptr);
    EXPECT_EQ(GetQualitySettings().GetCurrentIndex(), 5);
    EXPECT_EQ(PlayerGetMSAASampleCount(), 2);

    // Accelerometer samples arrive on the sensor thread into this frame's list.
    app().AdvanceDisplayFrames(1);
    pal::SimulatedMotion::QueueAcceleration(0.25, 0.5, -0.75);
    ASSERT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    EXPECT_EQ(GetAccelerationEventCount(), 1);
    EXPECT_FLOAT_EQ(GetAcceleration().z, -0.75f);

    // Keys handed over by the shell move the axes in the loop's input step.
    PlayerSetKeyState(kKeyRightArrow, true);
    app().AdvanceDisplayFrames(3);
    EXPECT_GT(GetInputManager().GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(GetInputManager().GetKeyDown(kKeyRightArrow));   // reset at the frame's end
    PlayerSetKeyState(kKeyRightArrow, false);

    // A finger is mouse button 0 at its position; the frame's GUI events are gone at its end.
    app().TouchBegan(1, 142, 80);
    app().AdvanceDisplayFrames(1);
    EXPECT_TRUE(GetInputManager().GetMouseButton(0));
    EXPECT_EQ(GetInputManager().GetMousePosition(), Vector2f(1136.0f * 142 / 568, 640.0f * (1 - 80.0f / 320)));
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0);
    app().TouchEnded(1, 142, 80);
    app().AdvanceDisplayFrames(1);
    EXPECT_FALSE(GetInputManager().GetMouseButton(0));

    // A controller's button is a joystick key through the touch update's poll.
    const int pad = pal::GameControllers::ConnectSimulated(pal::ControllerState::kExtendedProfile);
    pal::GameControllers::SimulatedState(pad)->a = {true, 1.0f};
    app().AdvanceDisplayFrames(1);
    EXPECT_TRUE(GetInputManager().GetKey(KeyNameToCode("joystick 1 button 14")));
    EXPECT_EQ(GetInputManager().GetJoystickAxis(1, 14), 1.0f);

    // The engine opens a keyboard; the next repaint shows it and typing reaches its text.
    TouchScreenKeyboard keyboard("", 0, true, false, false, false, "Name");
    app().AdvanceDisplayFrames(1);
    app().PumpMainQueue();
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_EQ(KeyboardDelegate::Instance().VisibleState(), 1);
    pal::SystemKeyboard::Type("Hero");
    EXPECT_EQ(keyboard.GetText(), "Hero");
    pal::SystemKeyboard::PressReturn();
    EXPECT_TRUE(keyboard.IsDone());

    // Termination runs the cleanup, then stops the motion sensors: no more samples are taken.
    app().Terminate();
    EXPECT_FALSE(IsRuntimeInitialized());
    pal::SimulatedMotion::QueueAcceleration(1.0, 1.0, 1.0);
    EXPECT_TRUE(pal::SimulatedMotion::WaitUntilDelivered());
    EXPECT_EQ(GetAccelerationEventCount(), 0);
}

TEST_F(InputStartup, AScreenshotRequestIsSavedAsThePresentedFrameInThreeChannels)
{
    Start();
    SetDisplayClearColor(0.0f, 0.5f, 1.0f, 1.0f);
    pal::SetPresentCapture(true);
    const std::string plain = home / "shot.png";
    const std::string super = home / "shot2.png";
    // Asked for as script code asks, through the engine's internal call.
    OrvanEngine::Application::CaptureScreenshot(plain, 0);
    EXPECT_TRUE(Screenshot::IsCapturePending());
    app().AdvanceDisplayFrames(1);
    EXPECT_FALSE(Screenshot::IsCapturePending());
    OrvanEngine::Application::CaptureScreenshot(super, 2);
    app().AdvanceDisplayFrames(1);
    Screenshot::WaitForSaveToFinish();

    const pal::PresentedFrame& f = pal::LastPresentedFrame();
    ASSERT_EQ(f.width, 1136);
    ImageBuffer image;
    int colorType = 0;
    DecodePNGFile(plain, image, &colorType);
    EXPECT_EQ(colorType, 2);
    ASSERT_EQ(image.GetWidth(), 1136);
    ASSERT_EQ(image.GetHeight(), 640);
    // Decoded bottom row first, as the presented frame is kept.
    for (int y : {0, 320, 639})
        for (int x : {0, 568, 1135})
        {
            const uint8_t* p = image.GetRow(y) + x * 4;
            const size_t i = (static_cast<size_t>(y) * f.width + x) * 4;
            EXPECT_EQ(p[0], static_cast<uint8_t>(f.rgba[i]));
            EXPECT_EQ(p[1], static_cast<uint8_t>(f.rgba[i + 1]));
            EXPECT_EQ(p[2], static_cast<uint8_t>(f.rgba[i + 2]));
        }
    EXPECT_EQ(image.GetRow(100)[2], 255);

    ImageBuffer big;
    DecodePNGFile(super, big, &colorType);
    EXPECT_EQ(colorType, 2);
    EXPECT_EQ(big.GetWidth(), 2272);
    EXPECT_EQ(big.GetHeight(), 1280);
    EXPECT_EQ(big.GetRow(1000)[2], 255);
    pal::SetPresentCapture(false);
}

#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "ScriptApi/Events/ScriptEvent.h"

namespace
{
    class EventCarrier : public OrvanEngine::ScriptObject
    {
    public:
        OrvanEngine::Ref<OrvanEngine::ScriptEvent<int32_t>> onValue = OrvanEngine::New<OrvanEngine::ScriptEvent<int32_t>>();
    };
}

// The start registers the event classes with the engine's image: an event field of a game
// class is stored with its persistent listeners, and its runtime listeners run.
TEST_F(ScriptingStartup, EventClassesRegisteredAtStartAreStoredWithTheirListeners)
{
    namespace oe = OrvanEngine;
    Start();
    if (!oe::ScriptClassOf<EventCarrier>())
        oe::RegisterScriptImage("EndToEndEvents.dll").Class<EventCarrier>("Test", "EventCarrier").Field("onValue", &EventCarrier::onValue);
    const oe::ScriptClass* eventClass = oe::FindClassInImage(oe::FindScriptImage(oe::kEngineImageName), "OrvanEngine", "ScriptEvent`1[System.Int32]");
    ASSERT_NE(nullptr, eventClass);
    EXPECT_EQ(eventClass, oe::ScriptClassOf<oe::ScriptEvent<int32_t>>());
    EXPECT_TRUE(IsSerializableNestedClass(eventClass));
    const std::string commands = DescribeScriptFieldCommands(oe::ScriptClassOf<EventCarrier>(), false);
    EXPECT_NE(std::string::npos, commands.find("NestedCollection m_Entries")) << commands;
    EXPECT_NE(std::string::npos, commands.find("String m_EventTypeName")) << commands;
    oe::Ref<EventCarrier> carrier = oe::New<EventCarrier>();
    int32_t heard = 0;
    carrier->onValue->AddListener(oe::ScriptAction<int32_t>([&](int32_t v) { heard = v; }));
    carrier->onValue->Invoke(5);
    EXPECT_EQ(5, heard);
}

// The start plugs the bundle loader into download streams and starts the background
// workers; a downloaded LZMA bundle is re-packed into the cache and loads; shutdown
// unloads it.
TEST_F(PlayerEndToEnd, TheStartPlugsBundleLoadsIntoDownloadsAndShutdownUnloadsThem)
{
    Start();
    ASSERT_TRUE(GetBackgroundJobQueue()->IsStarted());
    AssetBundleBuildOptions options;
    options.bundleName = "downloaded";
    options.compression = 1;
    options.streamed = true;
    const std::string path = home.Path() + "/downloaded.bundle";
    std::string error;
    ASSERT_TRUE(BuildAssetBundle(path, options, {{"Assets/News.txt", "the cellar is open"}}, {}, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    WWWBundleStream* stream = WWWBundleStream::Create("http://example.com/bundles/downloaded.bundle?v=3", 5, 6, 0, true);
    stream->Retain();   // the download's reference
    const size_t half = bytes.size() / 2;
    stream->Feed(bytes.data(), half, false);
    stream->Feed(bytes.data() + half, bytes.size() - half, true);
    stream->WaitForData();
    ASSERT_FALSE(stream->IsFailed()) << stream->GetError();
    EXPECT_TRUE(stream->IsCached());
    Object* bundle = FindObjectOrLoad(stream->TakeAssetBundle());
    stream->Release();
    ASSERT_NE(bundle, nullptr);
    ASSERT_TRUE(bundle->Is<AssetBundle>());
    std::vector<Object*> assets;
    static_cast<AssetBundle*>(bundle)->LoadAssetWithSubAssets("news", nullptr, assets);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(std::string(static_cast<TextAsset*>(assets[0])->GetText().c_str()), "the cellar is open");
    const std::string folder = home.Path() + "/Library/OrvanCache/Shared/" +
                               Cache::GetFolderNameForUrl("http://example.com/bundles/downloaded.bundle", Hash128(5, 6));
    EXPECT_TRUE(pal::FileExists(folder + "/__data"));

    app().Terminate();
    EXPECT_EQ(GetAssetBundleManager().GetBundleCount(), 0u);
    EXPECT_TRUE(GetAssetBundleManager().GetLoadedBundles().empty());
    // Shut-down stopped the workers; asking for the queue afterwards must not start new ones.
    EXPECT_FALSE(GetBackgroundJobQueue()->IsStarted());
    EXPECT_FALSE(GetBackgroundJobQueue()->ScheduleJob([](void*) {}, nullptr));
}

// Launched by a notification and a URL: the launch options reach the store and
// the start parameters before the engine starts, and a notification scheduled in
// the running player fires by the platform clock inside the player's frames.
#include "Platform/Notifications/NotificationStore.h"
#include "ScriptApi/iOSNotifications.h"

namespace
{
    class LaunchedFromANotification : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override { InitializeScriptingModuleClasses(); }
        std::vector<std::string> ExtraArguments() override
        {
            WriteText(home / "launch.json", R"({"localNotification": {"alertBody": "your crops are ready", "userInfo": {"field": 3}},
                "remoteNotification": {"aps": {"alert": {"body": "a friend visited", "show-view": false}, "badge": 2}, "friend": "ann"},
                "url": "orvangame://invite%3Fcode=42", "sourceApplication": "com.example.mail"})");
            return {"-launch", home / "launch.json"};
        }
    };
}

TEST_F(LaunchedFromANotification, TheLaunchStoresItsNotificationsAndScriptScheduledOnesFireInThePlayersFrames)
{
    namespace ios = OrvanEngine::iOS;
    pal::NotificationStore& store = pal::NotificationStore::Shared();
    ASSERT_EQ(store.localNotifications.size(), 1u);
    EXPECT_EQ(store.localNotifications[0].alertBody, std::optional<std::string>("your crops are ready"));
    EXPECT_EQ(GetStartupParams(), "orvangame://invite?code=42");

    AppDelegateListener plugin;
    std::vector<std::string> heard;
    plugin.didReceiveLocalNotification = [&](const pal::Notification& n) { heard.push_back(n.localNotification->alertBody.value_or("")); };
    RegisterAppDelegateListener(&plugin);
    Start();
    // Script code reads what the launch brought, through the bindings the start registered.
    ASSERT_EQ(ios::NotificationServices::get_localNotificationCount(), 1);
    EXPECT_EQ(OrvanEngine::ToUTF8(ios::NotificationServices::GetLocalNotification(0)->get_alertBody()), "your crops are ready");
    ASSERT_EQ(ios::NotificationServices::get_remoteNotificationCount(), 1);
    OrvanEngine::Ref<ios::RemoteNotification> remote = ios::NotificationServices::GetRemoteNotification(0);
    EXPECT_EQ(OrvanEngine::ToUTF8(remote->get_alertBody()), "a friend visited");
    EXPECT_FALSE(remote->get_hasAction());
    EXPECT_EQ(remote->get_applicationIconBadgeNumber(), 2);
    EXPECT_TRUE(remote->get_userInfo()->ContainsKey(OrvanEngine::String::New("friend")));

    // A notification script code schedules a quarter second ahead fires within the next frames.
    OrvanEngine::Ref<ios::LocalNotification> n = OrvanEngine::New<ios::LocalNotification>();
    n->set_alertBody(OrvanEngine::String::New("the bakery opened"));
    n->set_fireDate(OrvanEngine::DateTime{static_cast<int64_t>((pal::DateNow() + 0.25) * 10000000.0) + OrvanEngine::DateTime::kTicksAt2001});
    ios::NotificationServices::ScheduleLocalNotification(n);
    EXPECT_EQ(ios::NotificationServices::get_scheduledLocalNotifications()->Length(), 1);
    app().AdvanceDisplayFrames(30);
    EXPECT_EQ(heard, std::vector<std::string>({"the bakery opened"}));
    ASSERT_EQ(ios::NotificationServices::get_localNotificationCount(), 2);
    EXPECT_EQ(OrvanEngine::ToUTF8(ios::NotificationServices::GetLocalNotification(1)->get_alertBody()), "the bakery opened");

    // No push service here: the registration's answer is its error.
    ios::NotificationServices::RegisterForNotifications(ios::NotificationType::Alert, true);
    app().PumpMainQueue();
    EXPECT_EQ(ios::NotificationServices::get_deviceToken(), nullptr);
    EXPECT_EQ(OrvanEngine::ToUTF8(ios::NotificationServices::get_registrationError()), "no push service is available on this device");
    pal::NotificationCenter::Default().RemoveObserver(&plugin);
}

// The game service in the running player: unavailable without one; with one, the
// sign-in and reports answer script code through the queue the player's frames
// drain, one answer per frame, and the service's screen takes the focus.
#include "Platform/GameService/FakeGameService.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/Texture.h"

namespace
{
    class GameServiceStartup : public ScriptingStartup
    {
    protected:
        void SetUp() override
        {
            pal::SetGameServiceForTesting(WithService() ? &service : nullptr);
            ScriptingStartup::SetUp();
        }
        // The case's callbacks go first (they capture its locals), then the engine
        // ends while the fake service still stands.
        void TearDown() override
        {
            OrvanEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Results() = {};
            ScriptingStartup::TearDown();
            pal::SetGameServiceForTesting(nullptr);
        }
        virtual bool WithService() const { return true; }
        pal::FakeGameService service;
    };

    class NoGameServiceStartup : public GameServiceStartup
    {
        bool WithService() const override { return false; }
    };
}

TEST_F(NoGameServiceStartup, SignInIsRefusedAtOnceAsOnADeviceWithoutTheService)
{
    using namespace OrvanEngine::SocialPlatforms::GameCenter;
    Start();
    std::vector<bool> answers;
    GameCenterPlatform::Results().authenticate = [&](bool ok) { answers.push_back(ok); };
    GameCenterPlatform::Internal_Authenticate();
    EXPECT_EQ(answers, std::vector<bool>({false}));
    EXPECT_FALSE(GameCenterPlatform::Internal_Authenticated());
    app().AdvanceDisplayFrames(2);
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(GameServiceStartup, AnswersReachScriptCodeOnePerPlayerFrameInOrder)
{
    using namespace OrvanEngine;
    using namespace OrvanEngine::SocialPlatforms::GameCenter;
    Start();
    service.photos[service.localPlayer.playerID] = pal::FakeGameService::MakeImage(4, 4);
    std::vector<std::string> answers;
    GameCenterPlatform::Results().authenticate = [&](bool ok) { answers.push_back(ok ? "signed in" : "refused"); };
    GameCenterPlatform::Results().score = [&](bool ok) { answers.push_back(ok ? "score" : "no score"); };
    GameCenterPlatform::Results().reset = [&](bool ok) { answers.push_back(ok ? "reset" : "no reset"); };
    GameCenterPlatform::Internal_Authenticate();
    GameCenterPlatform::Internal_ReportScore(int64_t(1) << 40, String::New("board"));
    GameCenterPlatform::Internal_ResetAllAchievements();
    EXPECT_TRUE(answers.empty());
    const unsigned long long pass = PlayerLoopPassCount();
    while (answers.size() < 3 && PlayerLoopPassCount() < pass + 10)
    {
        const size_t before = answers.size();
        const unsigned long long at = PlayerLoopPassCount();
        app().AdvanceDisplayFrames(1);
        // Never more than one answer in one player frame.
        EXPECT_LE(answers.size() - before, PlayerLoopPassCount() - at);
    }
    EXPECT_EQ(answers, std::vector<std::string>({"signed in", "score", "reset"}));
    ASSERT_EQ(service.reportedScores.size(), 1u);
    EXPECT_EQ(service.reportedScores[0].value, int64_t(1) << 40);

    // The stored picture is the photo, as a script texture.
    Ref<ScriptObject> image = GameCenterPlatform::Internal_UserImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetScriptClass(), ScriptClassOf<OrvanEngine::Texture2D>());

    // The achievements screen covers the game and takes the focus until it is closed.
    g_Messages.clear();
    GameCenterPlatform::Internal_ShowAchievementsUI();
    ASSERT_EQ(service.screens.size(), 1u);
    pal::ViewController* root = GetAppRootViewController();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->PresentedViewController(), service.screens[0]->controller.get());
    service.CloseScreen(service.screens[0]);
    EXPECT_EQ(root->PresentedViewController(), nullptr);
    EXPECT_EQ(Texts(), std::vector<std::string>({"OnApplicationFocus false", "OnApplicationFocus true"}));
}

// Advertisement views made by script code in the running player: the start
// registered the shell's calls, the banner sits in the game's view, and its
// events reach the script handlers on the next frame.
#include "Platform/Ads/AdViews.h"
#include "ScriptApi/iOSAds.h"

TEST_F(ScriptingStartup, ScriptAdViewsLiveInTheGamesViewAndTheirEventsArriveNextFrame)
{
    using namespace OrvanEngine;
    using namespace OrvanEngine::iOS;
    Start();
    int loaded = 0, interstitials = 0;
    ADBannerView::add_onBannerWasLoaded([&] { ++loaded; });
    ADInterstitialAd::add_onInterstitialWasLoaded([&] { ++interstitials; });
    {
        Ref<ADBannerView> banner = New<ADBannerView>(ADBannerView::Type::Banner, ADBannerView::Layout::Bottom);
        ASSERT_NE(banner->m_BannerView, 0);
        pal::ViewController* root = GetAppRootViewController();
        ASSERT_NE(root, nullptr);
        pal::AdBannerView* view = nullptr;
        for (const auto& s : root->GetView()->Subviews())
            if (auto* b = dynamic_cast<pal::AdBannerView*>(s.get()))
                view = b;
        ASSERT_NE(view, nullptr);
        banner->set_visible(true);
        EXPECT_TRUE(banner->get_visible());
        const pal::Rect bounds = root->GetView()->Bounds();
        EXPECT_DOUBLE_EQ(view->Frame().origin.y + view->Frame().size.height, bounds.size.height);
        view->InjectLoad();
        EXPECT_TRUE(banner->get_loaded());
        EXPECT_EQ(loaded, 0);
        app().AdvanceDisplayFrames(2);
        EXPECT_EQ(loaded, 1);

        Ref<ADInterstitialAd> ad = New<ADInterstitialAd>(false);
        ASSERT_FALSE(pal::AdInterstitial::Live().empty());
        pal::AdInterstitial::Live().back()->InjectLoad();
        EXPECT_TRUE(ad->get_loaded());
        app().AdvanceDisplayFrames(2);
        EXPECT_EQ(interstitials, 1);
    }
    // Released by script code: the native objects go with them.
    EXPECT_TRUE(pal::AdInterstitial::Live().empty());
    ADBannerView::RemoveAllHandlers();
    ADInterstitialAd::RemoveAllHandlers();
}

// ---------------------------------------------------------------- textures

#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "ScriptApi/Texture.h"

namespace
{
    namespace oe = OrvanEngine;
}

#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"

TEST_F(BuiltinShaderStartup, GraphicsStartMakesTheBuiltinTexturesAndScriptTexturesDrawReadAndRecycle)
{
    Start();
    ASSERT_TRUE(IsEngineGraphicsInitialized());
    ASSERT_TRUE(IsGfxDevice());
    // Made at graphics start and bound to the device's built-in texture names.
    ASSERT_NE(GetBuiltinWhiteTexture(), nullptr);
    EXPECT_EQ(GetGfxDevice().GetBuiltinValues().textures[0].textureID, GetBuiltinWhiteTexture()->GetTextureID());
    oe::Ref<oe::Texture2D> white = oe::Texture2D::get_whiteTexture();
    ASSERT_TRUE(white);
    EXPECT_EQ(white->get_width(), 4);

    // A script texture filled, applied, encoded and loaded back.
    oe::Ref<oe::Texture2D> t = oe::New<oe::Texture2D>(8, 8, oe::TextureFormat::RGBA32, false);
    oe::Ref<oe::Array<oe::Color32>> pixels = oe::New<oe::Array<oe::Color32>>(64);
    for (int i = 0; i < 64; ++i)
        (*pixels)[i] = oe::Color32(uint8_t(i * 4), 0, 255, 255);
    t->SetPixels32(pixels);
    t->Apply(false, false);
    oe::Ref<oe::Array<uint8_t>> png = t->EncodeToPNG();
    ASSERT_TRUE(png);
    oe::Ref<oe::Texture2D> loaded = oe::New<oe::Texture2D>(2, 2);
    ASSERT_TRUE(loaded->LoadImage(png));
    EXPECT_EQ(loaded->get_width(), 8);
    oe::Ref<oe::Array<oe::Color32>> back = loaded->GetPixels32();
    ASSERT_EQ(back->Length(), 64);
    EXPECT_EQ((*back)[10].r, 40);
    EXPECT_EQ((*back)[10].b, 255);
    // A material of a textured shader holds the script texture as its main texture.
    ::Shader* unlit = CreateObjectFromCode<::Shader>();
    unlit->SetScript(core::string(R"(Shader "Test/Textured" { Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Program "vp" { SubProgram { } } Program "fp" { SubProgram { } } } } })"));
    oe::Ref<oe::Material> textured = oe::New<oe::Material>(GetScriptingObjectFor(unlit).As<oe::Shader>());
    EXPECT_TRUE(textured->get_mainTexture().IsNullReference());
    textured->set_mainTexture(t);
    EXPECT_EQ(textured->GetTexture("_MainTex"), t);
    textured->SetTexture("_MainTex", nullptr);
    EXPECT_TRUE(textured->get_mainTexture().IsNullReference());
    oe::Object::DestroyImmediate(textured);
    ::DestroyObject(unlit);
    // Levels the texture lacks, however far out, read nothing and write nothing; the read
    // answers null after naming the valid range.
    {
        LogCapture log;
        EXPECT_TRUE(loaded->GetPixels32(40).IsNullReference());
        EXPECT_TRUE(loaded->GetPixels32(-1).IsNullReference());
        EXPECT_EQ(loaded->get_mipmapCount(), 4);
        EXPECT_TRUE(log.ExpectMessages({"GetPixels32 failed: invalid miplevel, must be between 0 and 4",
                                        "GetPixels32 failed: invalid miplevel, must be between 0 and 4"}));
    }
    loaded->SetPixels32(pixels, 33);
    EXPECT_EQ((*loaded->GetPixels32())[10].r, 40);
    // A rectangle far larger than the texture is refused without sizing a buffer for it.
    EXPECT_EQ(loaded->GetPixels(0, 0, 1 << 15, 1 << 15, 0)->Length(), 0);
    EXPECT_EQ(loaded->GetPixels(2, 3, 1, 1, 0)->Length(), 1);

    // A temporary render texture made the target, cleared and read back into a script texture.
    oe::Ref<oe::RenderTexture> rt = oe::RenderTexture::GetTemporary(16, 16, 24);
    ASSERT_TRUE(rt);
    const int rtID = rt->GetInstanceID();
    oe::Graphics::SetRenderTarget(rt->get_colorBuffer(), rt->get_depthBuffer());
    EXPECT_EQ(oe::RenderTexture::get_active(), rt);
    GetGfxDevice().BeginFrame();
    GetGfxDevice().Clear(kGfxClearAll, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    oe::Ref<oe::Texture2D> grab = oe::New<oe::Texture2D>(16, 16, oe::TextureFormat::RGB24, false);
    grab->ReadPixels(oe::Rect(0, 0, 16, 16), 0, 0, false);
    // The start installs the clear shader's passes for clears drawn as a quad: a colour clear of
    // the left half leaves the right half alone.
    GetGfxDevice().SetViewport(RectInt{0, 0, 8, 16});
    GraphicsHelper::ClearWithQuad(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), nullptr);
    GetGfxDevice().SetViewport(RectInt{0, 0, 16, 16});
    oe::Ref<oe::Texture2D> halves = oe::New<oe::Texture2D>(16, 16, oe::TextureFormat::RGB24, false);
    halves->ReadPixels(oe::Rect(0, 0, 16, 16), 0, 0, false);
    GetGfxDevice().EndFrame();
    EXPECT_EQ(grab->GetPixel(3, 3).g, 1.0f);
    EXPECT_EQ(grab->GetPixel(3, 3).r, 0.0f);
    EXPECT_EQ(halves->GetPixel(3, 3), oe::Color(1, 0, 0, 1));
    EXPECT_EQ(halves->GetPixel(12, 3), oe::Color(0, 1, 0, 1));
    oe::RenderTexture::set_active(nullptr);
    oe::RenderTexture::ReleaseTemporary(rt);
    // The player loop frees it once it has gone unused for more than 15 frames.
    app().AdvanceDisplayFrames(5);
    EXPECT_NE(FindObjectByInstanceID(rtID), nullptr);
    app().AdvanceDisplayFrames(15);
    EXPECT_EQ(FindObjectByInstanceID(rtID), nullptr);

    // Buffers kept past their texture's release name no surface any more: refused, never read.
    oe::Ref<oe::RenderTexture> own = oe::New<oe::RenderTexture>(16, 16, 24);
    const oe::RenderBuffer color = own->get_colorBuffer(), depth = own->get_depthBuffer();
    ASSERT_TRUE(own->IsCreated());
    own->ReleaseTexture();
    std::string refused;
    try
    {
        oe::Graphics::SetRenderTarget(color, depth);
    }
    catch (const oe::ArgumentException& e)
    {
        refused = e.what();
    }
    EXPECT_NE(refused.find("Graphics.SetRenderTarget called with bad depth RenderBuffer."), std::string::npos) << refused;
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);
    app().Terminate();
    EXPECT_EQ(GetBuiltinWhiteTexture(), nullptr);
}

// A script in the running player downloads over the network: a text it yields
// for in a coroutine, then a bundle through the cache, which lands in the
// player's cache folder and loads.
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Network/WWW.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/WWW.h"

namespace
{
    std::vector<std::string> g_DownloadNotes;
    std::string g_TextUrl, g_BundleUrl;

    class PlayerDownloader : public OrvanEngine::MonoBehaviour
    {
    public:
        OrvanEngine::Enumerator Start()
        {
            namespace oe = OrvanEngine;
            oe::Ref<oe::WWW> text = oe::New<oe::WWW>(oe::String::New(g_TextUrl));
            co_yield text;
            g_DownloadNotes.push_back(oe::ToUTF8(text->get_text()));
            g_DownloadNotes.push_back(oe::ToUTF8(text->get_responseHeaders()->get_Item(oe::String::New("X-SHOP"))));
            text->Dispose();
            oe::Ref<oe::WWW> cached = oe::WWW::LoadFromCacheOrDownload(oe::String::New(g_BundleUrl), 7);
            co_yield cached;
            oe::Ref<oe::AssetBundle> bundle = cached->get_assetBundle();
            if (!bundle)
            {
                g_DownloadNotes.push_back("no bundle: " + oe::ToUTF8(cached->get_error()));
                co_return;
            }
            oe::ObjectArray<oe::TextAsset> notes = bundle->LoadAssetWithSubAssets<oe::TextAsset>("notice");
            g_DownloadNotes.push_back(notes->Length() == 1 ? oe::ToUTF8(notes[0]->get_text()) : "no notice");
            cached->Dispose();
        }
    };
}

TEST_F(PlayerEndToEnd, AScriptDownloadsTextAndACachedBundleInThePlayersFrames)
{
    for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(v);
    Start();
    AssetBundleBuildOptions options;
    options.bundleName = "notices";
    options.compression = 1;
    options.streamed = true;
    const std::string path = home.Path() + "/notices.bundle";
    std::string error;
    ASSERT_TRUE(BuildAssetBundle(path, options, {{"Assets/Notice.txt", "the gates open at dawn"}}, {}, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.target == "/greeting")
            c.Send(HttpResponse(200, "OK", "welcome, traveller", "Content-Type: text/plain; charset=utf-8\r\nX-Shop: open\r\n"));
        else
            c.Send(HttpResponse(200, "OK", bytes));
    }, 2);
    g_TextUrl = server.URL("/greeting");
    g_BundleUrl = server.URL("/notices.bundle?v=7");
    g_DownloadNotes.clear();

    namespace oe = OrvanEngine;
    oe::ScriptImageBuilder img = oe::RegisterScriptImage("DownloadEndToEnd.dll");
    img.Class<PlayerDownloader>("Test", "PlayerDownloader").Base<oe::MonoBehaviour>().Method("Start", &PlayerDownloader::Start);
    oe::Ref<oe::GameObject> go = oe::New<oe::GameObject>("Downloader");
    go->AddComponent(oe::TypeOf<PlayerDownloader>());
    for (int i = 0; i < 30000 && g_DownloadNotes.size() < 3; ++i)
    {
        app().AdvanceDisplayFrames(1);
        usleep(1000);
    }
    EXPECT_EQ(g_DownloadNotes, (std::vector<std::string>{"welcome, traveller", "open", "the gates open at dawn"}));
    ::Hash128 version;
    version.hashData.u32[3] = 7;
    const std::string folder = home.Path() + "/Library/OrvanCache/Shared/" + Cache::GetFolderNameForUrl(g_BundleUrl, version);
    EXPECT_TRUE(pal::FileExists(folder + "/__data")) << folder;
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_EQ(*server.Requests()[0].Header("X-Orvan-Version"), "5.4.2f2");
    oe::Object::Destroy(go);
    app().AdvanceDisplayFrames(1);
    // A disposed download is let go on a background worker.
    for (int i = 0; i < 10000 && ::WWW::GetLiveCount() != 0; ++i)
        usleep(1000);
    EXPECT_EQ(::WWW::GetLiveCount(), 0u);
}

#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

TEST_F(PlayerEndToEnd, TheStartInstallsTheProbeRendererAndAnEveryFrameProbeGetsItsTextureInThePlayersFrames)
{
    Start();
    ReflectionProbeManager& probes = GetReflectionProbeManager();
    ASSERT_NE(probes.GetRenderer(), nullptr);
    ASSERT_NE(GetRenderSettingsHooks().setDefaultReflection, nullptr);
    ASSERT_NE(GetRenderSettingsHooks().refreshLights, nullptr);
    probes.SetRealtimeProbesEnabled(true);
    ReflectionProbeRecord probe;
    probe.name = "EveryFrame";
    probe.mode = kReflectionProbeRealtime;
    probe.refreshMode = 1;
    probe.timeSlicingMode = kReflectionProbeNoTimeSlicing;
    probe.resolution = 16;
    probes.AddProbe(&probe);
    app().AdvanceDisplayFrames(3);
    EXPECT_TRUE(probe.realtimeTextureValid);
    ASSERT_NE(probe.realtimeTexture, 0);
    RenderTexture* texture = PPtr<RenderTexture>::FromInstanceID(probe.realtimeTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDimension(), kTexDimCUBE);
    EXPECT_GE(probe.finishedFrame, 0);
    // The renderers' blend records point at the probe's own texture now.
    ASSERT_EQ(probes.GetCullingData().cubeEntries.size(), 1u);
    EXPECT_EQ(probes.GetCullingData().cubeEntries[0].textureID, texture->GetTextureID());
    probes.RemoveProbe(&probe);
    DestroyObject(texture);
}

// Script textures that cannot be made or decoded: a texture too wide is refused
// with the creation error and leaves no native texture behind (a 3D one too), and
// bytes that are no image leave the texture's placeholder and report failure.
#include "Runtime/Graphics/Texture/VolumeTextures.h"

// Render targets chosen from script: a colour buffer that names no surface, or a screen buffer
// paired with a render texture's, is refused with the active target left as it was.
TEST_F(BuiltinShaderStartup, ScriptRenderTargetsRefuseBadAndMixedBuffersLeavingTheTargetAsItWas)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    ASSERT_NE(device.GetBackBufferColorSurface(), nullptr);
    ASSERT_NE(device.GetBackBufferDepthSurface(), nullptr);
    const oe::RenderBuffer screenColor{0, reinterpret_cast<intptr_t>(device.GetBackBufferColorSurface())};
    const oe::RenderBuffer screenDepth{0, reinterpret_cast<intptr_t>(device.GetBackBufferDepthSurface())};
    oe::Ref<oe::RenderTexture> rt = oe::New<oe::RenderTexture>(16, 16, 24);
    ASSERT_TRUE(rt->Create());
    oe::Ref<oe::RenderTexture> gone = oe::New<oe::RenderTexture>(16, 16, 24);
    ASSERT_TRUE(gone->Create());
    const oe::RenderBuffer goneColor = gone->get_colorBuffer();
    gone->ReleaseTexture();

    oe::Graphics::SetRenderTarget(rt);
    ASSERT_EQ(oe::RenderTexture::get_active(), rt);
    const struct
    {
        oe::RenderBuffer color, depth;
        const char* message;
    } refused[] = {
        {goneColor, rt->get_depthBuffer(), "Graphics.SetRenderTarget called with bad color RenderBuffer."},
        {screenColor, rt->get_depthBuffer(), "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from RenderTexture"},
        {rt->get_colorBuffer(), screenDepth, "Graphics.SetRenderTarget called with depth RenderBuffer from screen and color RenderBuffer from RenderTexture"},
    };
    for (const auto& c : refused)
    {
        try
        {
            oe::Graphics::SetRenderTarget(c.color, c.depth);
            ADD_FAILURE() << "taken: " << c.message;
        }
        catch (const oe::ArgumentException& e)
        {
            EXPECT_EQ(e.Object()->GetMessage(), c.message);
        }
        EXPECT_EQ(oe::RenderTexture::get_active(), rt) << c.message;
    }
    // Both of the screen's buffers are a pair.
    oe::Graphics::SetRenderTarget(screenColor, screenDepth);
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);

    oe::Object::DestroyImmediate(rt);
    oe::Object::DestroyImmediate(gone);
    app().Terminate();
}

// A script texture made the target at a mip level draws into that level; a null or destroyed
// one at any level is the screen.
TEST_F(BuiltinShaderStartup, ScriptRenderTargetsTakeATexturesMipLevel)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    GfxDevice& device = GetGfxDevice();
    // Mip level 2 of a 16 x 16 texture is 4 x 4.
    oe::Ref<oe::RenderTexture> mipped = oe::New<oe::RenderTexture>(16, 16, 0);
    mipped->set_useMipMap(true);
    ASSERT_TRUE(mipped->Create());
    oe::Graphics::SetRenderTarget(mipped, 2, -1, 0);
    EXPECT_EQ(oe::RenderTexture::get_active(), mipped);
    EXPECT_EQ(device.GetViewport().width, 4);
    EXPECT_EQ(device.GetViewport().height, 4);
    oe::Graphics::SetRenderTarget(mipped);
    EXPECT_EQ(device.GetViewport().width, 16);
    oe::Graphics::SetRenderTarget(nullptr, 1, -1, 0);
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);
    oe::Graphics::SetRenderTarget(mipped, 1, -1, 0);
    EXPECT_EQ(device.GetViewport().width, 8);
    oe::Object::DestroyImmediate(mipped);
    oe::Graphics::SetRenderTarget(mipped, 1, -1, 0);
    EXPECT_EQ(oe::RenderTexture::get_active(), nullptr);
    app().Terminate();
}

TEST_F(BuiltinShaderStartup, ScriptTexturesRefuseBadParametersAndUndecodableBytesAndVolumesFillThroughTheBindings)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    const auto count = [](int classID) {
        dynamic_array<Object*> found;
        FindLoadedObjectsOfClass(classID, found);
        return found.size();
    };
    const size_t textures2D = count(ClassID(Texture2D)), textures3D = count(ClassID(Texture3D));
    {
        LogCapture log;
        try
        {
            oe::New<oe::Texture2D>(16385, 4, oe::TextureFormat::RGBA32, false);
            ADD_FAILURE() << "a texture 16,385 wide was made";
        }
        catch (const oe::OrvanException& e)
        {
            EXPECT_EQ(e.Object()->GetMessage(), "Failed to create texture because of invalid parameters.");
        }
        EXPECT_TRUE(log.ExpectMessages({"Texture has out of range width / height"}));
    }
    EXPECT_EQ(count(ClassID(Texture2D)), textures2D) << "the half-made texture is destroyed";
    try
    {
        oe::New<oe::Texture3D>(3, 4, 4, oe::TextureFormat::RGBA32, false);   // not a power of two
        ADD_FAILURE() << "a 3 x 4 x 4 volume was made";
    }
    catch (const oe::OrvanException& e)
    {
        EXPECT_EQ(e.Object()->GetMessage(), "Failed to create texture because of invalid parameters.");
    }
    EXPECT_EQ(count(ClassID(Texture3D)), textures3D) << "the half-made volume is destroyed";

    // A volume filled level by level and applied; unreadable afterwards, its pixels are refused.
    oe::Ref<oe::Texture3D> volume = oe::New<oe::Texture3D>(2, 2, 2, oe::TextureFormat::RGBA32, false);
    oe::Ref<oe::Array<oe::Color>> colors = oe::New<oe::Array<oe::Color>>(8);
    for (int i = 0; i < 8; ++i)
        (*colors)[i] = oe::Color(i / 8.0f, 0, 1, 1);
    volume->SetPixels(colors);
    volume->Apply(false, true);
    EXPECT_FALSE(static_cast<Texture3D*>(volume->GetCachedNative())->IsReadable());
    try
    {
        volume->SetPixels(colors);
        ADD_FAILURE() << "an unreadable volume took pixels";
    }
    catch (const oe::OrvanException& e)
    {
        EXPECT_NE(e.Object()->GetMessage().find("is not readable, the texture memory can not be accessed from scripts. You can make the texture "
                                                 "readable in the Texture Import Settings."),
                  std::string::npos);
    }
    oe::Object::DestroyImmediate(volume);

    // Bytes that are no image: false, and the texture keeps its 8 x 8 placeholder.
    oe::Ref<oe::Texture2D> t = oe::New<oe::Texture2D>(2, 2);
    EXPECT_FALSE(t->LoadImage(oe::Array<uint8_t>::From({1, 2, 3, 4, 5, 6, 7, 8, 9})));
    EXPECT_EQ(t->get_width(), 8);
    EXPECT_EQ(t->get_height(), 8);
    oe::Object::DestroyImmediate(t);
}

namespace
{
    std::vector<std::string> s_MetalRulesBroken;
    void KeepMetalRule(const mtl::RuleViolation& v) { s_MetalRulesBroken.push_back(v.rule + ": " + v.detail); }

    // A bundle that lists Metal first, with the project's Metal stand-in enabled by its setting.
    class MetalPlayer : public PlayerEndToEnd
    {
    protected:
        void SetUp() override
        {
            setenv("ORVAN_METAL_STAND_IN", "gles", 1);
            s_MetalRulesBroken.clear();
            mtl::SetRuleHandler(&KeepMetalRule);
            PlayerEndToEnd::SetUp();
        }
        void TearDown() override
        {
            PlayerEndToEnd::TearDown();
            unsetenv("ORVAN_METAL_STAND_IN");
            mtl::EnableSystemDevice(false);
            mtl::SetRuleHandler(nullptr);
        }
        TestBundleOptions BundleOptions() override
        {
            TestBundleOptions o;
            o.graphicsAPIs = {16, 11};
            return o;
        }
    };
}

TEST_F(MetalPlayer, SelectsMetalAndRendersThroughTheRecordingDevice)
{
    Start();
    EXPECT_EQ(OrvanSelectedRenderingAPI(), apiMetal);
    ASSERT_TRUE(IsGfxDevice()) << launchOutput;
    EXPECT_NE(dynamic_cast<GfxDeviceClient*>(&GetGfxDevice()), nullptr);
    GfxDeviceMetal* metal = GetRealGfxDeviceMetal();
    ASSERT_NE(metal, nullptr);
    SetDisplayClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    const uint32_t before = metal->FrameCounter();
    app().AdvanceDisplayFrames(4);
    // The frames end on the device's worker thread: count them once it has run them all.
    GetGfxDevice().FinishCommands();
    EXPECT_GE(metal->FrameCounter(), before + 4);
    // The frame as the player's screenshot reads it: the display's clear, drawn by the GPU timeline.
    int w = 0, h = 0;
    GetDisplaySystemSize(pal::Screen::Main().get(), &w, &h);
    ASSERT_GT(w, 0);
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 0);
    EXPECT_TRUE(GetGfxDevice().CaptureScreenshot(0, 0, w, h, rgba.data()));
    for (const size_t i : {size_t(0), (size_t(h / 2) * size_t(w) + size_t(w / 2)) * 4, rgba.size() - 4})
    {
        EXPECT_EQ(rgba[i], 255) << i;
        EXPECT_NEAR(rgba[i + 1], 128, 1) << i;
        EXPECT_EQ(rgba[i + 2], 0) << i;
        EXPECT_EQ(rgba[i + 3], 255) << i;
    }
    EXPECT_EQ(s_MetalRulesBroken, std::vector<std::string>());
}

// Texture memory is guarded by the readable flag, screen reads by the download permission, and
// a script-made render texture takes its settings until its surfaces exist.
TEST_F(BuiltinShaderStartup, ScriptTexturesGuardTheirMemoryAndRenderTexturesTakeSettingsUntilCreated)
{
    Start();
    ASSERT_TRUE(IsGfxDevice());
    const std::string notReadable = "Texture 'locked' is not readable, the texture memory can not be accessed from scripts. You can make the "
                                    "texture readable in the Texture Import Settings.";
    // The two-size form: ARGB32 with mipmaps, in sRGB colour space.
    oe::Ref<oe::Texture2D> t = oe::New<oe::Texture2D>(4, 4);
    auto* native = static_cast<::Texture2D*>(t->GetCachedNative());
    EXPECT_EQ(t->get_format(), oe::TextureFormat::ARGB32);
    EXPECT_GT(t->get_mipmapCount(), 1);
    EXPECT_EQ(native->GetStoredColorSpace(), 1);
    {
        LogCapture log;
        EXPECT_EQ(t->GetRawTextureData()->Length(), int32_t(native->GetSharedTextureData()->GetImageSize()));
        t->LoadRawTextureData(oe::New<oe::Array<uint8_t>>(0));
        EXPECT_TRUE(log.ExpectMessages({"No texture data provided to LoadRawTextureData"}));
    }
    try
    {
        t->LoadRawTextureData(oe::New<oe::Array<uint8_t>>(3));
        ADD_FAILURE() << "three bytes were taken for a 4 x 4 texture";
    }
    catch (const oe::OrvanException& e)
    {
        EXPECT_EQ(e.Object()->GetMessage(), "LoadRawTextureData: not enough data provided (will result in overread).");
    }
    try
    {
        t->set_width(8);
        ADD_FAILURE() << "a texture's width was set";
    }
    catch (const oe::ScriptException&)
    {
    }
    EXPECT_EQ(t->get_width(), 4);

    // Screen reads are refused for the rest of the run once a download lacked permission,
    // whichever texture asks.
    SetScreenReadAllowed(false);
    try
    {
        t->ReadPixels(oe::Rect(0, 0, 4, 4), 0, 0);
        ADD_FAILURE() << "the screen was read";
    }
    catch (const oe::SecurityException& e)
    {
        EXPECT_EQ(e.Object()->GetMessage(),
                  "Reading from the screen is not allowed when you have used a downloaded texture without proper crossdomain.xml authorization");
    }
    SetScreenReadAllowed(true);

    // Made unreadable: every call that touches its memory raises, loading an image still works.
    native->SetName("locked");
    t->Apply(false, true);
    ASSERT_FALSE(native->IsReadable());
    const std::vector<std::pair<const char*, std::function<void()>>> guarded = {
        {"SetPixel", [&] { t->SetPixel(0, 0, oe::Color(1, 0, 0, 1)); }},
        {"GetPixelBilinear", [&] { t->GetPixelBilinear(0.5f, 0.5f); }},
        {"SetPixels", [&] { t->SetPixels(oe::New<oe::Array<oe::Color>>(16)); }},
        {"GetPixels", [&] { t->GetPixels(); }},
        {"GetPixels32", [&] { t->GetPixels32(); }},
        {"Apply", [&] { t->Apply(); }},
        {"Resize", [&] { t->Resize(2, 2); }},
        {"ReadPixels", [&] { t->ReadPixels(oe::Rect(0, 0, 4, 4), 0, 0); }},
        {"LoadRawTextureData", [&] { t->LoadRawTextureData(oe::New<oe::Array<uint8_t>>(64)); }},
        {"EncodeToPNG", [&] { t->EncodeToPNG(); }},
    };
    for (const auto& [name, call] : guarded)
    {
        try
        {
            call();
            ADD_FAILURE() << name << " touched an unreadable texture";
        }
        catch (const oe::OrvanException& e)
        {
            EXPECT_EQ(e.Object()->GetMessage(), notReadable) << name;
        }
    }
    // The full resize has a check of its own that logs instead.
    {
        LogCapture log;
        EXPECT_FALSE(t->Resize(2, 2, oe::TextureFormat::RGB24, false));
        EXPECT_TRUE(log.ExpectMessages({"Texture is not readable."}));
        EXPECT_EQ(t->get_width(), 4);
    }
    {
        LogCapture log;
        oe::Ref<oe::Array<uint8_t>> raw = t->GetRawTextureData();
        ASSERT_TRUE(raw);
        EXPECT_TRUE(std::all_of(raw->begin(), raw->end(), [](uint8_t b) { return b == 0; }));
        EXPECT_TRUE(log.ExpectMessages({"Texture needs to be marked as Read/Write to be able to GetRawTextureData in player"}));
    }
    oe::Object::DestroyImmediate(t);

    // A script render texture: settings taken before its surfaces exist, refused after.
    oe::Ref<oe::RenderTexture> rt = oe::New<oe::RenderTexture>(32, 16, 8, oe::RenderTextureFormat::ARGB32, oe::RenderTextureReadWrite::sRGB);
    auto* rtNative = static_cast<::RenderTexture*>(rt->GetCachedNative());
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_EQ(rt->get_width(), 32);
    EXPECT_EQ(static_cast<oe::Texture*>(rt.Get())->get_height(), 16) << "the texture's getter answers the set size";
    EXPECT_EQ(rt->get_depth(), 16);
    EXPECT_FALSE(rtNative->GetSRGBReadWrite()) << "sRGB reads and writes only in the linear colour space";
    EXPECT_TRUE(rtNative->m_CreatedFromScript);
    // In the linear colour space (on a device with sRGB reads and writes) the asked mode reaches
    // the texture, the default following the space.
    {
        PlayerSettings& settings = GetPlayerSettings();
        const int32_t space = settings.m_ActiveColorSpace;
        const bool sRGBSupport = GetGraphicsCapsSRGBSupport();
        settings.m_ActiveColorSpace = kLinearColorSpace;
        SetGraphicsCapsSRGBSupport(true);
        if (GetActiveColorSpace() == kLinearColorSpace)
            for (auto [readWrite, sRGB] : {std::pair{oe::RenderTextureReadWrite::sRGB, true}, std::pair{oe::RenderTextureReadWrite::Linear, false},
                                           std::pair{oe::RenderTextureReadWrite::Default, true}})
            {
                oe::Ref<oe::RenderTexture> made = oe::New<oe::RenderTexture>(8, 8, 0, oe::RenderTextureFormat::ARGB32, readWrite);
                EXPECT_EQ(static_cast<::RenderTexture*>(made->GetCachedNative())->GetSRGBReadWrite(), sRGB) << int(readWrite);
                oe::Object::DestroyImmediate(made);
            }
        else
            ADD_FAILURE() << "the player settings' colour space is not the active one";
        settings.m_ActiveColorSpace = space;
        SetGraphicsCapsSRGBSupport(sRGBSupport);
    }
    rt->set_width(64);
    EXPECT_EQ(rt->get_width(), 64);
    EXPECT_NE(rt->get_colorBuffer().m_BufferPtr, 0);
    EXPECT_TRUE(rt->IsCreated()) << "asking for a buffer makes the surfaces";
    {
        LogCapture log;
        rt->set_width(128);
        rt->set_height(128);
        EXPECT_TRUE(log.ExpectMessages({"Setting width of already created render texture is not supported!",
                                        "Setting height of already created render texture is not supported!"}));
    }
    EXPECT_EQ(rt->get_width(), 64);

    // The temporary pool: two held at once are two textures, one given back is handed out
    // again; an anti-aliasing count the device cannot have gives none; a texture that is
    // not the pool's is refused with the message.
    oe::Ref<oe::RenderTexture> first = oe::RenderTexture::GetTemporary(32, 32);
    oe::Ref<oe::RenderTexture> second = oe::RenderTexture::GetTemporary(32, 32);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    oe::RenderTexture::ReleaseTemporary(first);
    EXPECT_EQ(oe::RenderTexture::GetTemporary(32, 32).Get(), first.Get());
    EXPECT_TRUE(oe::RenderTexture::GetTemporary(32, 32, 0, oe::RenderTextureFormat::Default, oe::RenderTextureReadWrite::Default, 3).IsNullReference());
    {
        LogCapture log;
        oe::RenderTexture::ReleaseTemporary(rt);
        EXPECT_TRUE(log.ExpectMessages({"Attempting to release RenderTexture that were not gotten as a temp buffer"}));
    }
    oe::RenderTexture::ReleaseTemporary(first);
    oe::RenderTexture::ReleaseTemporary(second);
    oe::Object::DestroyImmediate(rt);

    // Depth bits become the pool's depth formats (none, 16 bits, 24 with stencil); a texture
    // made with bits between 16 and 24 reads 24.
    for (const auto [bits, format] : {std::pair{24, 2}, std::pair{17, 2}, std::pair{16, 1}, std::pair{0, 0}})
    {
        oe::Ref<oe::RenderTexture> temp = oe::RenderTexture::GetTemporary(8, 8, bits);
        ASSERT_TRUE(temp) << bits;
        EXPECT_EQ(static_cast<::RenderTexture*>(temp->GetCachedNative())->GetDepthFormat(), format) << bits;
        oe::RenderTexture::ReleaseTemporary(temp);
    }
    oe::Ref<oe::RenderTexture> deep = oe::New<oe::RenderTexture>(8, 8, 17);
    EXPECT_EQ(deep->get_depth(), 24);
    oe::Object::DestroyImmediate(deep);
}

// The start installs the cloth hand-off with the physics module: a cloth added beside a skinned
// mesh renderer takes its skin from it, and the fixed steps of the player's frames skin the
// renderer for it and give it back the cloth's positions (its bounds blown out of the strip),
// until the cloth is disabled.
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/PhysicsCloth.h"

TEST_F(PointerStartup, TheStartInstallsTheClothHandOffAndTheFixedStepsDriveACapesCloth)
{
    Start();
    ASSERT_NE(GetClothRendererHooks(), nullptr);
    PhysicsManager* settings = nullptr;
    if (!GetPhysicsManagerIfExists())
    {
        settings = CreateObjectFromCode<PhysicsManager>();
        SetManager(kPhysicsManager, settings);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->SetVertices(v, 4);
    const uint32_t tris[6] = {0, 2, 1, 1, 2, 3};
    mesh->SetTriangles(tris, 6, 0, kPrimitiveTriangles, true);
    const Matrix4x4f bind = Matrix4x4f::identity;
    mesh->SetBindposes(&bind, 1);
    std::vector<BoneInfluence> w(4, BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
    ASSERT_TRUE(mesh->SetBoneWeights(w.data(), w.size()));
    mesh->RecalculateBounds();
    const char* const capeComponents[] = {"Transform", "SkinnedMeshRenderer", nullptr};
    const char* const boneComponents[] = {"Transform", nullptr};
    GameObject* cape = CreateGameObjectWithComponents("Cape", capeComponents);
    GameObject* bone = CreateGameObjectWithComponents("CapeBone", boneComponents);
    SkinnedMeshRenderer& r = *cape->QueryComponent<SkinnedMeshRenderer>();
    r.SetMesh(mesh);
    r.SetBones({bone->GetComponentTransform().GetInstanceID()});
    r.RendererBecameVisible();
    Cloth* cloth = static_cast<Cloth*>(AddComponent(*cape, ClassID(Cloth)));
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    // The lower edge pinned, the upper blown along +z within half a unit.
    cloth->SetMaxDistances({0, 0, 0.5f, 0.5f});
    cloth->SetUseGravity(false);
    cloth->SetExternalAcceleration(Vector3f(0, 0, 20));
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    const uint64_t stepsBefore = GetPhysicsStepsRun();
    app().AdvanceDisplayFrames(30);
    EXPECT_GT(GetPhysicsStepsRun(), stepsBefore);
    const AABB bounds = r.GetLocalBounds();
    EXPECT_GT(bounds.GetMax().z, 0.2f);
    EXPECT_LE(bounds.GetMax().z, 0.5001f);
    EXPECT_NEAR(bounds.GetMin().z, 0.0f, 1e-4f);
    // Disabled, the renderer draws its own skinning (the flat strip) while the kit cloth sleeps;
    // enabled again, the same kit cloth wakes and blows out anew.
    physkit::Cloth* kit = cloth->GetKitCloth();
    cloth->SetEnabled(false);
    ASSERT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_EQ(r.GetCloth(), 0);
    EXPECT_TRUE(kit->IsSleeping());
    app().AdvanceDisplayFrames(5);
    EXPECT_NEAR(r.GetLocalBounds().GetMax().z, 0.0f, 1e-4f);
    cloth->SetEnabled(true);
    EXPECT_EQ(cloth->GetKitCloth(), kit);
    EXPECT_EQ(r.GetCloth(), cloth->GetInstanceID());
    app().AdvanceDisplayFrames(30);
    EXPECT_FALSE(kit->IsSleeping());
    EXPECT_GT(r.GetLocalBounds().GetMax().z, 0.2f);
    DestroyGameObjectHierarchy(*cape);
    DestroyGameObjectHierarchy(*bone);
    DestroyObject(mesh);
    if (settings)
    {
        SetManager(kPhysicsManager, nullptr);
        DestroyObject(settings);
    }
}

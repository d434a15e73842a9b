// The player program, made as main() makes it and driven headless the way the
// platform would: launch, activation, display frames, touches, resigning,
// quitting. Each case runs in a process of its own (CTest runs them so). The
// cases live in one file per area; this is what they share.
#pragma once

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

// What the areas use beyond the above, in the order the cases first needed it.
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/TypeOf.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Mesh.h"
#include "ScriptApi/Shader.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Physics2D.h"
#include "ScriptApi/TextEditor.h"
#include "Runtime/Objects/MessageHandler.h"
#include "ScriptApi/TypedLookups.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Physics.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Screen.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/JsonUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include <mutex>
#include "Runtime/Scripting/Bindings/DebugBindings.h"
#include "ScriptApi/Debug.h"
#include "Game/Gameplay/Mode/ModeConfig.h"
#include "Game/Gameplay/Mode/ModeHeroSwitcher.h"
#include "Game/Gameplay/Mode/ModeKit.h"
#include "Game/Gameplay/Floors/DungeonBlocks.h"
#include "Game/Base/Delegate.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Base/OrderedDict.h"
#include "ScriptApi/MonoBehaviour.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/SceneManager.h"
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
#include "Game/Bootstrap/GameBootstrap.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Graphics/Image/ImageCodecs.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Player/VR/VRSplashScreen.h"
#include "Runtime/Scripting/Bindings/ScriptFields/ScriptFieldTransfer.h"
#include "ScriptApi/Events/ScriptEvent.h"
#include "Platform/Notifications/NotificationStore.h"
#include "ScriptApi/iOSNotifications.h"
#include "Platform/GameService/FakeGameService.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/Texture.h"
#include "Platform/Ads/AdViews.h"
#include "ScriptApi/iOSAds.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/TempBufferManager.h"
#include "Runtime/Scripting/Bindings/ScriptingWrappers.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Network/WWW.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/WWW.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Graphics/Texture/VolumeTextures.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Physics/PhysicsCloth.h"

namespace player_e2e
{
    // Drives the whole player program inside a test process and records what the engine sends out,
    // so that a case can check both. SetUp writes a small bundle to a temporary folder and
    // launches the shell on it; the engine itself starts later, when the case calls Start. The
    // engine reaches the test through plain function pointers, so the recorded messages and the
    // switches it reads are namespace-level variables, which TearDown puts back for the next case.
    // Fixtures for other areas derive from the base one and change the bundle, the arguments or
    // the registered classes by overriding hooks that Prepare calls.
    struct Message
    {
        unsigned long long pass;   // player-loop passes run when it was sent
        std::string text;
    };
    // Inline, so every area file that includes this header shares one list. It is in sending order
    // and grows until a case or TearDown clears it; cases often clear it just before the step they
    // examine.
    inline std::vector<Message> g_Messages;

    // Stands in for the engine's message broadcast. A null argument means a message without a
    // value and leaves the name alone, as in "OnApplicationQuit"; otherwise the value is appended,
    // so a pause with true becomes "OnApplicationPause true".
    inline void RecordMessage(const char* message, const bool* argument)
    {
        std::string text = message;
        if (argument)
            text += *argument ? " true" : " false";
        // The pass count is read at sending time, which tells a message sent between frames from
        // one sent inside a frame. With 10 passes run, a focus loss sent at once is stored with
        // 10, and a pause sent inside the next frame with 11.
        g_Messages.push_back({PlayerLoopPassCount(), text});
        // Also goes to stderr because a death test runs its statement in a child process: the
        // parent can't see the child's g_Messages, but it can match this line.
        std::fprintf(stderr, "sent %s\n", text.c_str());
    }

    // The engine reads this through QuitRequested, so a case quits by setting it to true and
    // advancing a display frame.
    inline bool g_QuitRequested = false;
    inline bool QuitRequested() { return g_QuitRequested; }

    // Read through BackgroundBehavior. At 0 resigning pauses the player; with 2 the engine stays
    // unpaused and only the loss of focus is announced.
    inline int g_BackgroundBehavior = 0;
    inline int BackgroundBehavior() { return g_BackgroundBehavior; }

    // Drops the pass numbers, so a case can compare the whole sequence, order and duplicates
    // included, with one list of strings.
    inline std::vector<std::string> Texts()
    {
        std::vector<std::string> r;
        for (const Message& m : g_Messages)
            r.push_back(m.text);
        return r;
    }

    // The test framework makes a new fixture object for each case, so the folders, arguments and
    // captured output below are never shared between cases. Process-wide state is, and TearDown
    // has to reset it.
    class PlayerEndToEnd : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The skip returns from SetUp before anything is prepared. The case body doesn't run,
            // but TearDown still does, so it must cope with an engine that never started.
            if (!pal::IsGLAvailable())
                GTEST_SKIP() << "no OpenGL ES driver";
            Prepare();
            // A failed ASSERT in Prepare or in one of its hooks only returns from that function.
            // This check keeps the program from launching on a bundle that is incomplete.
            if (!HasFatalFailure())
                Launch();
        }

        // A case that leaves the engine running ends it as the system does, so
        // what the engine owns is freed before the process exits.
        void TearDown() override
        {
            // False when the case was skipped, failed early, or already quit or terminated the
            // engine itself; ending it twice is avoided that way. The capture around the call
            // keeps the shutdown's output out of the test log.
            if (IsRuntimeInitialized())
            {
                ::testing::internal::CaptureStdout();
                app().Terminate();
                ::testing::internal::GetCapturedStdout();
            }
            // The shell is made once per process on a device (also after a quit that ended the
            // engine): the next case launches a fresh one.
            DisplayManager::Destroy();
            app().Reset();
            pal::GLContext::SetCurrent(nullptr);
            pal::Screen::ResetScreens();
            // Assigning a fresh value resets all flags at once. A leftover applicationReady would
            // let the next case's Start pass its check without the engine having started.
            GetShellFlags() = ShellFlags();
            // Comes after Terminate, since the shutdown itself sends OnApplicationQuit through
            // RecordMessage and that entry would otherwise open the next case's list.
            g_Messages.clear();
            g_QuitRequested = false;
            g_BackgroundBehavior = 0;
        }

        // The bundle and the program set up as main() does, not launched yet.
        void Prepare()
        {
            // The last argument overwrites a value left by an earlier case. The folder cache is
            // reset right after it, so that paths looked up from here on follow the new home.
            setenv("ORVAN_HOME", home.Path().c_str(), 1);
            pal::ResetFolderCache();
            bundlePath = bundle.Path();
            arguments = {"orvan-player", "-bundle", bundlePath, "-frames", "0"};
            // The hook runs when the home folder exists but the bundle isn't written yet. An
            // override may therefore create a file in home and pass its path, as a launch options
            // file needs.
            for (const std::string& a : ExtraArguments())
                arguments.push_back(a);
            argv.clear();
            // Filled only once arguments is complete: these are pointers into its strings, and a
            // later push_back could move them. Launch parses the same argv again, so arguments
            // must stay unchanged until then.
            for (const std::string& a : arguments)
                argv.push_back(a.c_str());
            PlayerProgramSetUp(static_cast<int>(argv.size()), argv.data());
            // Placed before the bundle is written, so that classes a derived fixture adds are
            // registered by the time its objects are serialized.
            RegisterTestClasses();
            // The bundle's files are written with the program's own classes; the
            // program then starts with a persistent manager of its own.
            InitializeLoadingModuleClasses();
            CreatePersistentManager();
            std::string error;
            ASSERT_TRUE(WriteTestBundle(bundlePath, &error, BundleOptions())) << error;
            // Runs after the standard files are in place and while the temporary persistent
            // manager still exists, so an override can add files to the Data folder and build
            // serialized objects for them.
            WriteMoreData(bundlePath + "/Data");
            DestroyPersistentManager();
            PlayerEngineServices& e = GetPlayerEngineServices();
            // Installed before the launch, so no message of the engine's start is missed.
            e.sendMessageToEveryone = &RecordMessage;
            e.iosAppInBackgroundBehavior = &BackgroundBehavior;
            GetShellEngineEntries().isQuitRequested = &QuitRequested;
        }

        // Brings up the shell and its controller only. Afterwards the global managers exist, but
        // graphics don't and applicationReady is still false until Start.
        void Launch()
        {
            // As the program's entry does: the launch options file, then the launch.
            const pal::ShellOptions options = pal::ParseShellOptions(static_cast<int>(argv.size()), argv.data());
            pal::LaunchOptions launch;
            // Without a launch argument the default, empty launch options are used; with one, a
            // file that can't be loaded fails the case before the launch.
            if (!options.launch.empty())
            {
                ASSERT_TRUE(pal::LoadLaunchOptions(options.launch, launch));
            }
            ::testing::internal::CaptureStdout();
            ASSERT_TRUE(app().Launch("OrvanAppController", options, launch));
            // Kept rather than dropped, so that a case can look for the shell's callback lines,
            // such as "-> applicationDidFinishLaunching()".
            launchOutput = ::testing::internal::GetCapturedStdout();
        }

        // The four hooks below are called by Prepare in the order ExtraArguments,
        // RegisterTestClasses, BundleOptions, WriteMoreData. Their defaults give the plain test
        // bundle, so a fixture overrides just what it changes.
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
            // Activation only queues the engine's start; pumping the queue is what runs it.
            app().PumpMainQueue();
            ASSERT_TRUE(GetShellFlags().applicationReady);
            // At 60 one display frame gives one player-loop pass, so cases can count passes by the
            // frames they advance. At 30, 20 display frames would give only 10 passes.
            SetTargetFrameRate(60);
        }

        // Both folders are members, so they outlive TearDown and the engine's files are still
        // there while it shuts down.
        TempFolder home;
        TempFolder bundle;
        std::string bundlePath;
        std::vector<std::string> arguments;
        std::vector<const char*> argv;
        std::string launchOutput;
    };
}



namespace player_e2e
{
    // Lists two scenes in the build settings. The first one, Tower, has index 0 and is loaded from
    // the file level0; Boot has index 1 and gets no level file here.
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
        // Separate from BundleOptions so that a derived fixture can leave out the level file and
        // keep the same scene list.
        virtual bool WritesLevel() { return true; }
    };
    // The build settings still name a first scene, but level0 isn't written, so the start has to
    // report the missing file instead of loading it.
    class MissingFirstScene : public FirstScene
    {
    protected:
        bool WritesLevel() override { return false; }
    };
}

#include "Platform/ScriptRuntime/InternalCall.h"
#include "Platform/ScriptRuntime/ScriptInvoke.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace player_e2e
{
    // Registers the scripting classes before the bundle is written, because the bundle's scripting
    // manager is serialized with the program's own classes.
    class ScriptingStartup : public PlayerEndToEnd
    {
    protected:
        void RegisterTestClasses() override { InitializeScriptingModuleClasses(); }
    };

    // Gives a case script code that logs. Once it is registered as a script class and Report is
    // invoked as a script method, the log record can be checked for the script stack.
    struct LoggingScript : OrvanEngine::ScriptObject
    {
        static void Report() { ErrorString("reported from script code"); }
    };
}

#include "ScriptApi/Camera.h"
#include "ScriptApi/Physics.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace player_e2e
{
class PointerStartup : public PlayerEndToEnd
{
protected:
    // The physics classes are added before the scripting module's start registers the list.
    void RegisterTestClasses() override
    {
        AddPhysicsModuleClasses();
        // Repeated here because this fixture derives from PlayerEndToEnd directly and doesn't
        // inherit the scripting registration.
        InitializeScriptingModuleClasses();
    }
};

}

namespace player_e2e
{
    // The engine's own shaders in the built-in resource file, as the shader tool writes them.
    class BuiltinShaderStartup : public PlayerEndToEnd
    {
    protected:
        void WriteMoreData(const std::string& data) override
        {
            std::string error;
            // This is the name the engine asks for the file by. On disk it lies directly in the
            // Data folder, without the "library/" part.
            SerializedFileBuilder b("library/orvan default resources");
            // A result of zero or less fails the case with the builder's message, so a resource
            // file without shaders is never written.
            ASSERT_GT(AddBuiltinShadersToResources(b, 20000, error), 0) << error;
            ASSERT_TRUE(b.WriteToFile(data + "/orvan default resources", true, &error)) << error;
        }
    };
}

// One fixture class per suite across the area files, as the test framework needs.
using player_e2e::BackgroundBehavior;
using player_e2e::BuiltinShaderStartup;
using player_e2e::FirstScene;
using player_e2e::g_BackgroundBehavior;
using player_e2e::g_Messages;
using player_e2e::g_QuitRequested;
using player_e2e::LoggingScript;
using player_e2e::Message;
using player_e2e::MissingFirstScene;
using player_e2e::PlayerEndToEnd;
using player_e2e::PointerStartup;
using player_e2e::QuitRequested;
using player_e2e::RecordMessage;
using player_e2e::ScriptingStartup;
using player_e2e::Texts;

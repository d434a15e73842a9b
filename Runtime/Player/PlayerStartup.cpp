/*
 * Takes a player process from boot options to exit: runtime, engine without graphics, graphics,
 * first scene, then shutdown in roughly the reverse order. Work that belongs to other modules goes
 * through one table of function pointers, which their installers fill and each step here tests for
 * null before calling. The start-up steps depend on each other: the runtime start creates the file
 * system that the engine start uses, and the graphics start expects the engine's classes and
 * persistent manager. Failures travel up as false with a console line, and the application-level
 * steps turn them into a process exit with status 1.
 */
#include "Runtime/Player/PlayerStartup.h"

#include <atomic>

#include "Runtime/Camera/IVRDevice.h"
#include "Runtime/Player/Settings/PlayerDataServices.h"

#include "Platform/Helpers/PlayerPrefs.h"
#include "Runtime/Core/Files/AssetCatalogFileSystem.h"
#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/BootOptions.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Core/Utilities/StaticLifecycleCallbacks.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Graphics/GraphicsClasses.h"
#include "Runtime/Animation/AnimationClasses.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Loading/BackgroundJobQueue.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/ObjectsClasses.h"
#include "Runtime/Player/GameCenter.h"
#include "Runtime/Player/PlatformEvents.h"
#include "Runtime/Player/PlayerEngineServices.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/ShellInterface.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Player/TouchInput.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Bare names, resolved against the data folder, which becomes the current folder in
// PlayerInitEngineNoGraphics.
const char* const kGlobalGameManagersFile = "globalgamemanagers";
const char* const kGlobalGameManagerAssetsFile = "globalgamemanagers.assets";
const char* const kPlayerDataArchiveFile = "data.orvan3d";
const char* const kFirstLevelFile = "level0";
const char* const kFirstSharedAssetsFile = "sharedassets0.assets";

namespace
{
    // Each of these flags guards one start/cleanup pair and is cleared by the matching cleanup, so
    // one process can start and stop more than once.
    bool s_RuntimeInitialized = false;
    bool s_GraphicsInitialized = false;
    bool s_GlobalManagersLoaded = false;
    std::string s_DataFolder;
    std::string s_ApplicationFolder;
    std::string s_FirstSceneLoaded;
    std::string s_FirstScenePath;
    // Set through SetPlayerFirstSceneChoice and not cleared by a load, so it stays in force for
    // later LoadFirstLevel calls until it is set to an empty string.
    std::string s_FirstSceneChoice;
    std::string s_FirstSceneError;
    // Owned here: created in PlayerInitApplicationNoGraphics, unmounted and deleted in
    // PlayerCleanup.
    AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;
    // A null entry means nobody offers that service. Installers that test for null leave an entry
    // alone when something else filled it first.
    PlayerEngineServices s_StartupServices;

    // An empty first part gives the second alone, so the result stays relative. "/app" and "/app/"
    // joined with "Data" both give "/app/Data".
    std::string JoinPath(const std::string& a, const char* b)
    {
        if (a.empty())
            return b;
        return a.back() == '/' ? a + b : a + "/" + b;
    }

    // Changes only the bytes A to Z, whatever the locale, so UTF-8 sequences pass through
    // untouched.
    std::string ToLowerASCII(const char* s)
    {
        std::string r(s);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return r;
    }

    // Relative paths resolve against the data folder once it is the current
    // folder, so the folder itself must not depend on where the process runs.
    std::string AbsoluteFolder(const std::string& folder)
    {
        std::string r = folder;
        if (r.empty() || r[0] != '/')
        {
            // With the current folder at /app, "." gives "/app" and "./Data" gives "/app/./Data":
            // dot segments inside a path are not folded. If getcwd fails, the path stays relative.
            char cwd[4096];
            if (getcwd(cwd, sizeof(cwd)))
                r = r.empty() || r == "." ? std::string(cwd) : JoinPath(cwd, r.c_str());
        }
        // The size test keeps the root folder "/" from being stripped to nothing.
        while (r.size() > 1 && r.back() == '/')
            r.pop_back();
        return r;
    }

    void RegisterBuiltinResourceFile(const char* name, const char* path)
    {
        if (s_StartupServices.registerResourceFile)
            s_StartupServices.registerResourceFile(name, path);
        else
            RegisterResourceFile(name, path);
    }

    // The non-zero status matters: PlayerExitProcess would replace 0 with the status the game had
    // set.
    [[noreturn]] void StartupFailed(const char* what)
    {
        PrintConsole("   %s\n", what);
        PlayerExitProcess(1);
    }

    void SendToEveryone(const char* message)
    {
        if (s_StartupServices.sendMessageToEveryone)
            s_StartupServices.sendMessageToEveryone(message, nullptr);
    }

    // Destroys the objects the predicate picks, by instance ID, re-collecting
    // first; an object destroyed with an earlier one is skipped.
    template <class Pick>
    void DestroyObjectsPass(Pick pick)
    {
        // The IDs are gathered before anything is destroyed, so an object created during the pass
        // is not in the list and waits for a later one.
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        FindLoadedInstanceIDsOfClass(ClassID(Object), ids);
        for (InstanceID id : ids)
        {
            Object* o = FindObjectByInstanceID(id);
            if (o && pick(o))
            {
                // The service may decline an object: the one from the scene services leaves a
                // transform that still has a game object. A pass therefore does not promise that
                // everything it picked is gone.
                if (s_StartupServices.destroyObjectForCleanup)
                    s_StartupServices.destroyObjectForCleanup(o);
                else
                    DestroyObject(o);
            }
        }
    }

    // Header word bits 16 and 20. In CleanupAllObjects a parentless game object with mark A alone
    // goes in the second pass, one with mark B alone in the third, and one with both in the
    // fourth.
    constexpr uint32_t kKeepMarkA = 1u << 16;
    constexpr uint32_t kKeepMarkB = 1u << 20;
}

// Hands out the live table, not a copy. An entry has to be filled before the step that reads it;
// filling it later has no effect on a step already run.
PlayerEngineServices& GetPlayerEngineServices() { return s_StartupServices; }
bool PlayerGlobalManagersLoaded() { return s_GlobalManagersLoaded; }
void SetPlayerGlobalManagersLoaded(bool loaded) { s_GlobalManagersLoaded = loaded; }
const std::string& GetPlayerDataFolder() { return s_DataFolder; }
const std::string& GetPlayerApplicationFolder() { return s_ApplicationFolder; }
bool IsRuntimeInitialized() { return s_RuntimeInitialized; }
const std::string& PlayerFirstSceneLoaded() { return s_FirstSceneLoaded; }
const std::string& PlayerFirstScenePath() { return s_FirstScenePath; }
const std::string& PlayerFirstSceneError() { return s_FirstSceneError; }

namespace
{
    // Relaxed order is enough because the number stands alone: no other data is published through
    // it.
    std::atomic<int> s_PlayerExitStatus{0};
}
int PlayerExitStatus() { return s_PlayerExitStatus.load(std::memory_order_relaxed); }
void SetPlayerExitStatus(int status) { s_PlayerExitStatus.store(status, std::memory_order_relaxed); }
bool IsEngineGraphicsInitialized() { return s_GraphicsInitialized; }

namespace
{
    std::atomic<void (*)(int)> s_ExitReport{nullptr};
}

void SetPlayerExitReport(void (*report)(int status)) { s_ExitReport.store(report); }

void PlayerExitProcess(int status)
{
    // A quit the game asked for with a status of its own ends with that status.
    if (status == 0)
        status = PlayerExitStatus();
    // The exchange takes the report and clears it in one step, so it runs at most once even if two
    // threads exit together or the report itself calls PlayerExitProcess.
    if (void (*report)(int) = s_ExitReport.exchange(nullptr))
        report(status);
    // _Exit runs no atexit handlers and no static destructors and need not flush streams, so
    // buffered output is written out here first.
    std::fflush(nullptr);
    std::_Exit(status);
}

// ---------------------------------------------------------------- runtime

void RuntimeInitialize(int argc, const char* const* argv)
{
    // A second call does nothing, and its arguments are not parsed, until RuntimeCleanup has
    // cleared the flag.
    if (s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = true;
    // What a previous start in this process left: its shut-down's pause, its frame rate, its loop.
    ResetPlayerRunState();
    ResetPlayerLoopState();
    // The boot options come first: the memory manager reads "debugallocator".
    ParseBootOptions(argc, argv);
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(0x100000);
    // Made before the static initialisers run; RuntimeCleanup keeps the mirror order, static
    // cleanup first and the file system after it.
    CreateFileSystem();
    ExecuteStaticInitializers();
}

void RuntimeCleanup()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    ExecuteStaticCleanup();
    GetFileSystem().SetCurrentDirectory("");
    DestroyFileSystem();
    const std::string temporaryCache = GetTemporaryCachePath();
    // Guards the delete against an empty path.
    if (!temporaryCache.empty())
        DeleteIfExists(temporaryCache.c_str(), true);
    GetMemoryManager().FrameMaintenance(true);
    // Not shut down: a later start in this process (tests) gets its temporary stack again.
    GetMemoryManager().ReleaseThreadAllocators();
}

// ---------------------------------------------------------------- no graphics

void PlayerInitApplicationNoGraphics(const char* bundlePath)
{
    // A null or empty bundle path means the current folder, giving "./Data" and "./Data/Managed".
    const std::string bundle = bundlePath && *bundlePath ? bundlePath : ".";
    const std::string dataFolder = JoinPath(bundle, "Data");
    const std::string managedFolder = JoinPath(dataFolder, "Managed");

    // Every internal call is registered before the engine initialises.
    InstallScriptingEngineServices();
    // The install call above fills this entry only if it was empty, so a replacement set earlier
    // is the one that runs. A missing starter is not a failure; only a false result ends the
    // process.
    if (s_StartupServices.startScriptingRuntime && !s_StartupServices.startScriptingRuntime(managedFolder.c_str()))
        StartupFailed("scripting runtime initialization failed");

    s_AssetCatalog = new AssetCatalogFileSystemHandler("res:");
    GetFileSystem().MountHandler(s_AssetCatalog);

    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        StartupFailed("engine intialization failed");

    // The allowed orientations and the default one, from the player settings.
    ScreenManager& screen = GetScreenManager();
    // Without the service all four orientations are allowed.
    bool p = true, pu = true, lr = true, ll = true;
    if (s_StartupServices.allowedOrientations)
        s_StartupServices.allowedOrientations(&p, &pu, &lr, &ll);
    screen.EnableOrientationsFromPlayerSettings(p, pu, lr, ll);
    // Without the service the value is 4, the one the branch below turns into auto rotation; other
    // values are passed on as the player setting.
    const int def = s_StartupServices.defaultScreenOrientation ? s_StartupServices.defaultScreenOrientation() : 4;
    if (def == 4)
        screen.SetRequestedOrientation(kAutoRotation);
    else
        screen.SetRequestedOrientationFromPlayerSetting(def);
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    // The data folder becomes the current folder: data files are opened by the
    // names they use for each other ("level0", "sharedassets0.assets").
    s_DataFolder = AbsoluteFolder(dataFolder);
    s_ApplicationFolder = AbsoluteFolder(applicationFolder);
    // Both folders were made absolute above, before this changes what relative paths mean.
    GetFileSystem().SetCurrentDirectory(s_DataFolder.c_str());
    CreatePersistentManager();
    // This path is absolute and under the application folder, while the extra file below is given
    // relative to the data folder.
    const std::string defaults = JoinPath(s_ApplicationFolder, "Data/orvan default resources");
    RegisterBuiltinResourceFile(kBuiltinResourcesPath, defaults.c_str());
    const char* extra = "Resources/orvan_builtin_extra";
    // The lookup name is lower case, "resources/orvan_builtin_extra", while the path keeps the
    // capitals a case-sensitive disk needs.
    RegisterBuiltinResourceFile(ToLowerASCII(extra).c_str(), extra);

    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // Mounted ahead of the existence test and the load below, so both run with the archive in
    // place.
    GetFileSystem().MountPlayerDataArchive(s_DataFolder.c_str(), JoinPath(s_DataFolder, kPlayerDataArchiveFile).c_str());

    if (!FileExists(JoinPath(s_DataFolder, kGlobalGameManagersFile).c_str()))
    {
        PrintConsole("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    std::string error;
    // Without a loader the error text stays empty, which counts as success.
    if (s_StartupServices.loadGlobalGameManagers)
        error = s_StartupServices.loadGlobalGameManagers(kGlobalGameManagersFile);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // Set before the callbacks, so a handler that asks PlayerGlobalManagersLoaded() gets true.
    s_GlobalManagersLoaded = true;
    GetEngineCallbacks().globalGameManagersLoaded.Invoke();
    return true;
}

bool InitializeEngine()
{
    Thread::SetCurrentThreadAsMainThread();
    InstallPlayerDataServices();
    // Repeats the call from PlayerInitApplicationNoGraphics for callers that enter here. Entries
    // already filled are kept, so the repeat changes nothing.
    InstallScriptingEngineServices();
    if (s_StartupServices.createBatchDeleteWorker)
        s_StartupServices.createBatchDeleteWorker();
    // The class list, the manager table's class IDs and the classes' own start-up.
    AddGraphicsModuleClasses();
    // Clips, Animation components and avatars; the legacy animation hooks.
    InstallAnimationEngineServices();
    // The installers mostly add classes and register callbacks; the modules themselves start when
    // initializeModules is invoked further down. A new module's installer has to stand before that
    // call or its start-up is missed.
    InstallCameraEngineServices();
    InstallTextEngineServices();
    InstallPhysicsEngineServices();
    InstallAudioEngineServices();
    InstallGIEngineServices();
    InstallTreeWindEngineServices();
    InstallTerrainEngineServices();
    InstallWebRequestEngineServices();
    InstallNetworkEngineServices();
    InstallAnalyticsEngineServices();
    InstallVREngineServices();
    InstallProceduralEngineServices();
    InstallParticleEngineServices();
    InstallPhysics2DEngineServices();
    InstallMouseEventEngineServices();
    InstallUIEngineServices();
    InstallIMGUIEngineServices();
    InstallShaderEngineServices();
    InstallTextureEngineServices();
    InstallLoadingEngineServices();
    // The scripting installer above has put its own class set-up here if the entry was empty. It
    // runs after the module installers, which add their classes first.
    if (s_StartupServices.registerBuildClasses)
        s_StartupServices.registerBuildClasses();
    else
        InitializeObjectsModuleClasses();
    InstallSceneEngineServices();
    InstallCoreEngineServices();
    InstallInputEngineServices();
    InstallScreenshotEngineServices();
    InstallGameServiceEngineServices();
    // The remaining managers' loader is chosen once the classes are known.
    InstallLoadingEngineServices();
    // PlayerShutdownEngine destroys it, after the persistent manager.
    CreateAsyncReadManager();
    // Once per process: the module registrations, the static initialisers added
    // since the runtime started, and the modules' own started list.
    StartStaticModules();
    // Physics, particles and the other modules create their state and set their loop hooks here.
    // CleanupEngine invokes cleanupModules as the counterpart.
    GetEngineCallbacks().initializeModules.Invoke();
    GetStaticLifecycleCallbacks().Invoke(StaticLifecycleCallbacks::kEngineInitialized);
    if (!GetScreenManagerPtr())
        InitScreenManager();
    PlayerLoopServices& loop = GetPlayerLoopServices();
    // Assigned without a null test, so these two replace whatever an earlier start or another
    // installer left.
    loop.isBatchMode = &IsBatchMode;
    loop.deliverDeferredPlatformEvents = &DeliverDeferredPlatformEvents;
    // By now the interfaces that modules publish, such as GetIPhysics(), are in place.
    PostInitializeAllClasses();
    return true;
}

// ---------------------------------------------------------------- graphics

void PlayerInitApplicationGraphics()
{
    // The device has to exist before PlayerInitEngineGraphics, which loads shaders and managers'
    // assets. A build without a device creator just goes on.
    if (s_StartupServices.createGfxDevice && !s_StartupServices.createGfxDevice())
        StartupFailed("gfx device intialization failed");
    if (GetShellEngineEntries().notifyGfxInited)
        GetShellEngineEntries().notifyGfxInited();
    if (ScreenManagerIPhone* screen = GetScreenManagerPtr())
        screen->GetLowerResBlitTexture();
    if (!PlayerInitEngineGraphics())
        StartupFailed("gfx intialization failed");
    if (GetShellEngineEntries().startMotionSensors)
        GetShellEngineEntries().startMotionSensors();
    InitTouchInput();
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // An empty reason means the GPU is supported. The test precedes the managers' assets, so an
    // unsupported GPU ends start-up before they load.
    if (s_StartupServices.gpuNotSupportedReason)
    {
        const std::string reason = s_StartupServices.gpuNotSupportedReason();
        if (!reason.empty())
        {
            PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", reason.c_str());
            return false;
        }
    }
    if (s_StartupServices.loadGlobalGameManagerAssets)
    {
        const std::string error = s_StartupServices.loadGlobalGameManagerAssets(kGlobalGameManagersFile, kGlobalGameManagerAssetsFile);
        if (!error.empty())
        {
            PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
            return false;
        }
    }
    // On a first start InitializeEngineGraphics has already invoked this event at its end, so its
    // handlers run twice and have to bear that. graphicsInitialized comes once, after the
    // managers' assets are loaded.
    GetEngineCallbacks().initializedEngineGraphics.Invoke();
    GetEngineCallbacks().graphicsInitialized.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call reports success without doing the work or invoking the event again.
    if (s_GraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", ORVAN_ENGINE_VERSION_FULL);
    // CleanupEngine undoes these two in reverse: the background queue stops first, then the job
    // system goes.
    CreateJobSystem();
    GetBackgroundJobQueue()->Start();
    // The table names objects of the built-in resource file: the persistent manager numbers them.
    if (GetPersistentManagerPtr())
        GetBuiltinResourceManager().InitializeResources();
    // The vertex formats declared at static initialisation, before anything draws.
    ResolveStaticVertexFormats();
    if (s_StartupServices.loadBuiltinShaders)
        s_StartupServices.loadBuiltinShaders();
    // Set before the event, so handlers see IsEngineGraphicsInitialized() return true.
    s_GraphicsInitialized = true;
    GetEngineCallbacks().initializedEngineGraphics.Invoke();
    return true;
}

void CleanupEngineGraphics()
{
    if (!s_GraphicsInitialized)
        return;
    // Shaders and the materials made from them go before the built-in resources, the reverse of
    // the order in which they were set up.
    if (s_StartupServices.releaseBuiltinShaders)
        s_StartupServices.releaseBuiltinShaders();
    GetBuiltinResourceManager().DestroyAllResources();
    s_GraphicsInitialized = false;
}

// ---------------------------------------------------------------- scenes

void PlayerLoadApplication()
{
    PlayerLoadFirstScene();
    if (s_StartupServices.gfxBeginFrameStats)
        s_StartupServices.gfxBeginFrameStats();
}

void* PlayerLoadFirstScene()
{
    if (s_StartupServices.prepareFirstSceneLoad)
        s_StartupServices.prepareFirstSceneLoad();
    // Handlers finish before any scene object exists; the network options, for one, start their
    // server or connection here.
    GetEngineCallbacks().beforeLoadFirstScene.Invoke();
    // A headset shows its splash instead, and the splash loads the scene.
    if (IVRDevice* vr = GetIVRDevice(); vr && vr->ShouldShowSplashScreen())
    {
        vr->CreateSplashScreen();
        return nullptr;
    }
    return LoadFirstLevel(false);
}

// The returned operation alone does not tell success from failure. PlayerFirstSceneLoaded() names
// the level file after a success and PlayerFirstSceneError() holds the reason after a failure;
// with no loadScene service both stay empty.
void* LoadFirstLevel(bool async)
{
    if (s_StartupServices.clearLoadedScenes)
        s_StartupServices.clearLoadedScenes();
    if (s_StartupServices.timeResetForPlay)
        s_StartupServices.timeResetForPlay();
    const char* scene = s_StartupServices.firstScenePath ? s_StartupServices.firstScenePath() : nullptr;
    s_FirstScenePath = scene ? scene : "";
    s_FirstSceneLoaded.clear();
    s_FirstSceneError.clear();
    // -first-scene PATH starts at another scene of the build list (levelN with sharedassetsN):
    // one bundle then serves runs of each of its scenes.
    std::string levelFile = kFirstLevelFile, sharedAssetsFile = kFirstSharedAssetsFile;
    int buildIndex = 0;
    // A choice made in code wins over the command line option.
    const core::string chosen = !s_FirstSceneChoice.empty() ? core::string(s_FirstSceneChoice.c_str()) : GetFirstCommandLineValue("first-scene");
    if (!chosen.empty())
    {
        s_FirstScenePath = chosen.c_str();
        // Without the index service every chosen scene counts as unlisted and the load is refused.
        const int index = s_StartupServices.buildSceneIndex ? s_StartupServices.buildSceneIndex(chosen.c_str()) : -1;
        if (index < 0)
        {
            s_FirstSceneError = "the build settings list no scene " + s_FirstScenePath;
            return nullptr;
        }
        buildIndex = index;
        // Index 3 gives "level3" and "sharedassets3.assets".
        levelFile = "level" + std::to_string(index);
        sharedAssetsFile = "sharedassets" + std::to_string(index) + ".assets";
    }
    if (!s_StartupServices.loadScene)
        return nullptr;
    void* operation = nullptr;
    std::string error;
    if (s_StartupServices.loadScene(s_FirstScenePath.c_str(), levelFile.c_str(), sharedAssetsFile.c_str(), buildIndex, async, &operation, &error))
        s_FirstSceneLoaded = levelFile;
    else
        s_FirstSceneError = error.empty() ? std::string("the level file could not be loaded") : error;
    return operation;
}

void SetPlayerFirstSceneChoice(const std::string& path) { s_FirstSceneChoice = path; }

bool PlayerLoadListedScene(const std::string& path, std::string* level, std::string* error)
{
    // Both pointers must be valid. The level is emptied at once, so it is non-empty only after
    // success; the error is not emptied, so the caller should pass it in empty or old text hides
    // the fallback message.
    level->clear();
    const int index = s_StartupServices.buildSceneIndex ? s_StartupServices.buildSceneIndex(path.c_str()) : -1;
    if (index < 0)
    {
        *error = "the build settings list no scene " + path;
        return false;
    }
    // Both refusals return before the clock is reset, so a refused scene leaves the running one's
    // time alone.
    if (!s_StartupServices.loadSceneSingle)
    {
        *error = "this build has no scene loader";
        return false;
    }
    // Each scene starts on a clock at 0, as it would as the first scene of a start.
    if (s_StartupServices.timeResetForPlay)
        s_StartupServices.timeResetForPlay();
    const std::string levelFile = "level" + std::to_string(index);
    const std::string sharedAssetsFile = "sharedassets" + std::to_string(index) + ".assets";
    if (!s_StartupServices.loadSceneSingle(path.c_str(), levelFile.c_str(), sharedAssetsFile.c_str(), index, error))
    {
        if (error->empty())
            *error = "the level file could not be loaded";
        return false;
    }
    *level = levelFile;
    return true;
}

void PlayerAfterSceneLoad()
{
    GetEngineCallbacks().afterSceneLoad.Invoke();
    if (s_StartupServices.gfxInvalidateState)
        s_StartupServices.gfxInvalidateState();
    ClearLogMessageOnce();
    if (s_StartupServices.collectScriptGarbage)
        s_StartupServices.collectScriptGarbage();
    // Runs the delayed calls that wait for a level load, through the same entry the frame loop
    // uses.
    if (void (*delayedCalls)(int) = GetPlayerLoopServices().delayedCalls)
        delayedCalls(kDelayedCallAfterLevelLoad);
    if (s_StartupServices.applyQualityLevel)
        s_StartupServices.applyQualityLevel();
}

void UnloadUnusedAssets()
{
    // A steady clock, so a change of the system time cannot distort the figure. The time includes
    // the callbacks' work.
    const auto start = std::chrono::steady_clock::now();
    if (s_StartupServices.unloadUnusedAssets)
        s_StartupServices.unloadUnusedAssets();
    GetEngineCallbacks().unloadedUnusedAssets.Invoke();
    const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000.0;
    PrintConsole("UnloadTime: %f ms\n", ms);
}

// ---------------------------------------------------------------- shutdown

void PlayerCleanup()
{
    if (s_AssetCatalog)
    {
        // Unmounted before the delete, so the file system never holds a pointer to a freed
        // handler, and while the file system still exists: RuntimeCleanup destroys it last.
        GetFileSystem().UnmountHandler(s_AssetCatalog);
        delete s_AssetCatalog;
        s_AssetCatalog = nullptr;
    }
    PlayerShutdownEngine();
    if (GetShellEngineEntries().destroyDisplayRenderBuffers)
        GetShellEngineEntries().destroyDisplayRenderBuffers();
    // The device outlives the engine, whose cleanup still finishes commands and releases shaders
    // and materials.
    if (s_StartupServices.destroyGfxDevice)
        s_StartupServices.destroyGfxDevice();
    RuntimeCleanup();
}

bool PlayerShutdownEngine()
{
    SetPlayerPause(2, true);
    // Quit messages go out while scenes, scripts and managers are all still alive.
    NotifyPlayerQuit();
    GetEngineCallbacks().playerShutdown.Invoke();
    if (s_StartupServices.stopPreloadThread)
        s_StartupServices.stopPreloadThread();
    // Comes after the quit message, so preferences a script sets in its quit handler are saved
    // too.
    PlayerPrefsSave();
    CleanupEngine();
    // Scripting outlives CleanupEngine, where objects are destroyed and modules clean up.
    if (s_StartupServices.shutdownScriptingRuntime)
        s_StartupServices.shutdownScriptingRuntime();
    ShutdownTouchInput();
    if (GetShellEngineEntries().stopDeviceOrientationNotifications)
        GetShellEngineEntries().stopDeviceOrientationNotifications();
    DestroyPersistentManager();
    // After the persistent manager: its files close through the read manager.
    DestroyAsyncReadManager();
    s_GlobalManagersLoaded = false;
    return true;
}

bool NotifyPlayerQuit()
{
    // Nothing to notify if start-up never got as far as the global managers. Either the flag or a
    // player settings manager is enough to go on.
    if (!s_GlobalManagersLoaded && !ManagerExists(kPlayerSettings))
        return true;
    if (s_StartupServices.inputSetQuitRequested)
        s_StartupServices.inputSetQuitRequested();
    // The scene services match this text against three known message names and silently drop any
    // other.
    SendToEveryone("OnApplicationQuit");
    // The network managers shut down (the network manager only while the quit still stands), then the master server's.
    for (int slot : {int(kNetworkManager), int(kMasterServerInterface)})
        if (Object* manager = GetManagerIfExists(slot); manager && manager->Is<GameManager>())
            static_cast<GameManager*>(manager)->NetworkShutdown();
    if (s_StartupServices.stopAllAudioSources)
        s_StartupServices.stopAllAudioSources();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        // Gives the user back a visible, free cursor whatever the game had set.
        screen->SetShowCursor(true);
        screen->SetCursorLock(false);
        screen->SetCursorInsideWindow(false);
    }
    // Must happen while the preload thread still runs; PlayerShutdownEngine stops it right after
    // the playerShutdown event.
    if (s_StartupServices.finishPendingPreloads)
        s_StartupServices.finishPendingPreloads();
    return true;
}

void CleanupEngine()
{
    StartStaticModules();
    GetStaticLifecycleCallbacks().Invoke(StaticLifecycleCallbacks::kEngineCleanup);
    // Submitted graphics work ends before the objects it may use are destroyed.
    if (s_StartupServices.gfxFinishCommands)
        s_StartupServices.gfxFinishCommands();
    // Objects go first, then their classes, then the modules: an object being destroyed may still
    // call its module, and cleanupModules takes away interfaces such as GetIPhysics().
    CleanupAllObjects();
    CleanupAllClasses();
    GetEngineCallbacks().cleanupModules.Invoke();
    CleanupEngineGraphics();
    if (s_StartupServices.stopBatchDeleteWorker)
        s_StartupServices.stopBatchDeleteWorker();
    GetBackgroundJobQueue()->Stop();
    DestroyJobSystem();
    ReleaseScreenManager();
}

void CleanupAllObjects()
{
    GetEngineCallbacks().beforeCleanupAllObjects.Invoke();
    // Objects with either keep-mark survive the first passes; every later pass
    // takes more, until nothing is left.
    int (*rootKind)(Object*) = s_StartupServices.rootGameObjectKind;
    // Without the service the two root passes are skipped and the later passes take the game
    // objects as well.
    if (rootKind)
    {
        // Kind 2 is a game object with no parent, kind 1 one without a transform, and 0 a child or
        // anything else. Children are left to their root, which takes its hierarchy along.
        DestroyObjectsPass([rootKind](Object* o) { return rootKind(o) != 0 && (o->GetHeaderWord() & (kKeepMarkA | kKeepMarkB)) == 0; });
        // Takes parentless game objects that only mark A had saved from the first pass.
        DestroyObjectsPass([rootKind](Object* o) { return rootKind(o) == 2 && (o->GetHeaderWord() & kKeepMarkB) == 0; });
    }
    // Destroying persistent objects calls into the persistent manager, whose lock comes
    // before the table's: take it first so the loading thread cannot deadlock with us.
    PersistentObjectProvider* persistent = GetPersistentObjectProvider();
    // There may be no provider; then the table's lock alone is taken.
    if (persistent)
        persistent->Lock();
    LockObjectTable();
    if (s_StartupServices.releaseFontsAndIntermediateRenderers)
        s_StartupServices.releaseFontsAndIntermediateRenderers();
    // The managers go last, slot by slot from the top, so a manager never
    // outlives the objects that use it.
    DestroyObjectsPass([](Object* o) { return (o->GetHeaderWord() & kKeepMarkA) == 0 && !o->Is<GameManager>(); });
    GetEngineCallbacks().afterCleanupFirstObjectPasses.Invoke();
    // The marks no longer count here: everything but the managers goes.
    DestroyObjectsPass([](Object* o) { return !o->Is<GameManager>(); });
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
        if (Object* manager = GetManagerIfExists(slot))
        {
            DestroyObject(manager);
            // Emptied at once, so a lookup made while the next manager is being destroyed gets
            // null and not a dead pointer.
            SetManager(slot, nullptr);
        }
    // Catches what is left, such as a manager object that sat in none of the slots visited above.
    DestroyObjectsPass([](Object*) { return true; });
    if (s_StartupServices.clearMaterialShaderCaches)
        s_StartupServices.clearMaterialShaderCaches();
    if (GetShellEngineEntries().waitForScreenshotWriter)
        GetShellEngineEntries().waitForScreenshotWriter();
    // Released in the opposite order to the locking.
    UnlockObjectTable();
    if (persistent)
        persistent->Unlock();
}

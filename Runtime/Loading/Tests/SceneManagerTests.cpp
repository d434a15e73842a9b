/*
 * Drives the scene manager end to end against real files: a fixture changes into a test folder,
 * writes two small levels and lists them in the build settings, and the tests load, merge, unload
 * and activate scenes from them. Synchronous loads return the finished scene, while asynchronous
 * ones move on only as the test pumps the preload manager on the main thread. The managers, the
 * callback lists and the recorded events are process-wide, so set-up clears or registers them and
 * tear-down undoes this in order. Handlers are plain functions and pass their results to the tests
 * through static variables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/LoadSceneOperation.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The null entry ends the list, which is passed on without a length.
const char* const kTransformOnly[] = {"Transform", nullptr};

// A level file of root game objects, each with its transform.
void WriteLevel(const std::string& name, std::initializer_list<const char*> roots)
{
    // The same name serves as the builder's name and as the file path, which is relative to the
    // folder SetUp changes into.
    SerializedFileBuilder b(name);
    // Local ids run in pairs, game object then transform: {"B1", "B2"} gives B1 the ids 1 and 2,
    // and B2 the ids 3 and 4.
    int64_t id = 1;
    for (const char* root : roots)
    {
        auto* go = static_cast<GameObject*>(b.Produce(ClassID(GameObject), id++));
        auto* t = static_cast<Transform*>(b.Produce(ClassID(Transform), id++));
        // ASSERT macros return from the enclosing function without a value, so a helper that uses
        // them has to return void.
        ASSERT_TRUE(go && t);
        go->SetName(root);
        // Attached without waking the component, as these objects exist only to be written out and
        // are destroyed below.
        go->AppendComponentNoAwake(t);
    }
    ASSERT_TRUE(b.WriteToFile(name, true));
    b.DestroyObjects();
    // Comes last, after the write and the destroy, so the ids tied to this path are dropped before
    // a test loads the level. The tests that write asset files skip this step, because they look
    // the loaded asset up by its id afterwards.
    GetPersistentManager().ForgetFileInstanceIDs(name);
}

// Gives the names in the order GetRoots reports them. Callers compare whole vectors, so the order
// of the roots is checked along with their names, and a scene without roots gives an empty vector.
std::vector<std::string> RootNames(const RuntimeScene& scene)
{
    std::vector<Transform*> roots;
    GetRuntimeSceneManager().GetRoots(scene, roots);
    std::vector<std::string> names;
    for (Transform* t : roots)
        names.push_back(t->GetGameObjectPtr()->GetName());
    return names;
}

// Records what the engine callbacks report. The members are static because the callbacks are
// registered as plain function addresses, and the vectors outlive a single test, so SetUp empties
// them.
struct SceneEvents
{
    // Pairs of scene handle and load mode, oldest first, so back() is the latest load.
    static std::vector<std::pair<int, int>>& Loaded()
    {
        static std::vector<std::pair<int, int>> s;
        return s;
    }
    // Handles only: the scene record may be gone by the time a test looks at them.
    static std::vector<int>& Unloaded()
    {
        static std::vector<int> s;
        return s;
    }
    static void OnLoaded(int handle, int mode) { Loaded().push_back({handle, mode}); }
    static void OnUnloaded(int handle) { Unloaded().push_back(handle); }
};

// Build index 0 is First.scene with level0 and the root A; index 1 is Second.scene with level1 and
// the roots B1 and B2. A test that wants Load to accept index 2 or more must first append to
// m_Build->scenes.
class Scenes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Given a null buffer, getcwd allocates the string itself; TearDown changes back to it and
        // then frees it.
        m_Previous = getcwd(nullptr, 0);
        // Has to precede the writes below, since the level names are relative paths.
        ASSERT_EQ(chdir(LoadingTestFolder().c_str()), 0);
        WriteLevel("level0", {"A"});
        WriteLevel("level1", {"B1", "B2"});
        m_Build = CreateObjectFromCode<BuildSettings>();
        m_Build->scenes = {"Assets/Scenes/First.scene", "Assets/Scenes/Second.scene"};
        SetManager(kBuildSettings, m_Build);
        // Gives every test an active scene to start from. The first single load replaces it, which
        // is why tests that count unload events clear the record after that load.
        GetRuntimeSceneManager().CreateAndActivateEmptyScene();
        // Emptied before the handlers are registered, so events of an earlier test do not show up
        // in this one.
        SceneEvents::Loaded().clear();
        SceneEvents::Unloaded().clear();
        GetEngineCallbacks().sceneLoaded.Register(&SceneEvents::OnLoaded);
        GetEngineCallbacks().sceneUnloaded.Register(&SceneEvents::OnUnloaded);
    }
    void TearDown() override
    {
        // The preload manager goes first, so that no load is still under way while the objects and
        // the scene manager are taken down.
        DestroyPreloadManager();
        GetEngineCallbacks().sceneLoaded.Unregister(&SceneEvents::OnLoaded);
        GetEngineCallbacks().sceneUnloaded.Unregister(&SceneEvents::OnUnloaded);
        dynamic_array<Object*> all(kMemTempAlloc);
        FindLoadedObjectsOfClass(ClassID(GameObject), all);
        for (Object* o : all)
            if (!static_cast<GameObject*>(o)->GetTransform() || !static_cast<GameObject*>(o)->GetTransform()->GetParent())
                DestroyObjectChecked(o);
        DestroyRuntimeSceneManager();
        // Objects destroyed from a file are remembered by its path, and a file written anew under
        // it would not produce them: a repeat of a case writes the same paths.
        for (const char* path : {"level0", "level1", "level2", "level3", "extra.assets", "sharedassets1.assets", "sharedassets2.assets", "bundle/level0"})
            GetPersistentManager().UnloadStream(path, true);
        // The manager slot is emptied before the object is destroyed, so it does not point at a
        // dead object in between.
        SetManager(kBuildSettings, nullptr);
        DestroyObject(m_Build);
        // Only now, as the streams above are unloaded by paths relative to the test folder.
        ASSERT_EQ(chdir(m_Previous), 0);
        free(m_Previous);
    }

    // Resolves the index through the build settings and loads at once. Load(1, mode) passes on
    // Second.scene, level1, sharedassets1.assets and 1. The result is null when the index is not
    // in the build list, and also when LoadScene itself returns null, as for a single load of an
    // unreadable level.
    RuntimeScene* Load(int index, int mode)
    {
        SceneLoadInfo info;
        if (!GetRuntimeSceneManager().GetSceneLoadInfo("", index, info))
            return nullptr;
        return GetRuntimeSceneManager().LoadScene(info.path, info.levelPath, info.sharedAssetsPath, info.buildIndex, mode);
    }

    // Plays the part of the main loop for asynchronous loads: each round integrates finished work
    // and then sleeps briefly to give the loading thread time. After 5000 rounds it gives up, so a
    // stuck load fails the test instead of hanging it. The condition is evaluated once more for
    // the result, so it must bear repeated calls.
    template <class F>
    bool FramesUntil(F condition)
    {
        for (int i = 0; i < 5000 && !condition(); ++i)
        {
            GetPreloadManager().IntegrateOnMainThread();
            Thread::Sleep(0.0005);
        }
        return condition();
    }

    BuildSettings* m_Build = nullptr;
    char* m_Previous = nullptr;
};
} // namespace

TEST_F(Scenes, ResolvingByNameOrIndexFollowsTheBuildSettings)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    SceneLoadInfo info;
    // An index of -1 selects the lookup by name. The lower-case "second" finds Second.scene, so
    // neither case, folder nor extension has to match. Its place in the list, 1, then yields
    // level1 and sharedassets1.assets.
    ASSERT_TRUE(m.GetSceneLoadInfo("second", -1, info));
    EXPECT_EQ(info.path, "Assets/Scenes/Second.scene");
    EXPECT_EQ(info.levelPath, "level1");
    EXPECT_EQ(info.sharedAssetsPath, "sharedassets1.assets");
    EXPECT_EQ(info.buildIndex, 1);

    LogCapture log;
    // With two scenes listed, 2 is the first index past the end. These indices fail without a
    // message, unlike -1 with an unknown or empty name further down.
    for (int index : {2, -2, 100})
        EXPECT_FALSE(m.GetSceneLoadInfo("", index, info)) << index;
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(m.GetSceneLoadInfo("Missing", -1, info));
    EXPECT_FALSE(m.GetSceneLoadInfo("", -1, info));
    // The doubled backslash stands for a backslash followed by the letter n in the logged text,
    // not for a line break.
    EXPECT_TRUE(log.ExpectMessages(
        {"Scene 'Missing' (-1) couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\\nTo add a scene to the build settings use the menu File->Build Settings...",
         "Scene '' (-1) couldn't be loaded because it has not been added to the build settings or the AssetBundle has not been loaded.\\nTo add a scene to the build settings use the menu File->Build Settings..."}));
}

TEST_F(Scenes, AnAdditiveAsyncLoadWaitsForActivationAndKeepsTheActiveScene)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    ASSERT_TRUE(first);
    // Drops the event of the empty start scene, so the check at the end sees only what the
    // additive load causes.
    SceneEvents::Unloaded().clear();
    EXPECT_EQ(m.GetActiveScene(), first);
    EXPECT_EQ(RootNames(*first), std::vector<std::string>{"A"});

    RuntimeScene* second = nullptr;
    LoadSceneOperation* op = m.LoadSceneAsync("Assets/Scenes/Second.scene", "level1", "sharedassets1.assets", 1, kLoadSceneAdditive, false, &second);
    // Set before any frame is pumped, so the operation cannot activate its scene first.
    op->SetAllowSceneActivation(false);
    // The scene record exists as soon as the load is requested, before anything of the level has
    // been integrated.
    EXPECT_EQ(second->loadState, kSceneLoading);
    // Progress stops at 0.9 while activation is held back; the remaining tenth comes with
    // activation.
    ASSERT_TRUE(FramesUntil([&] { return op->GetProgress() >= 0.9f; }));
    // Further frames must not finish the held operation by themselves.
    for (int i = 0; i < 10; ++i)
        GetPreloadManager().IntegrateOnMainThread();
    EXPECT_FALSE(op->IsDone());
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);
    // Until activation the level's objects are not among the scene's roots, even though they have
    // been read.
    EXPECT_TRUE(RootNames(*second).empty());

    op->SetAllowSceneActivation(true);
    ASSERT_TRUE(FramesUntil([&] { return op->IsDone(); }));
    EXPECT_FLOAT_EQ(op->GetProgress(), 1.0f);
    // The caller holds a reference to the operation and gives it up here, after the last read
    // through op.
    op->Release();
    EXPECT_EQ(second->loadState, kSceneLoaded);
    // The name is taken from the scene path: "Assets/Scenes/Second.scene" without its folder and
    // extension.
    EXPECT_EQ(second->name, "Second");
    EXPECT_EQ(m.GetActiveScene(), first);
    EXPECT_EQ(RootNames(*first), std::vector<std::string>{"A"});
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(SceneEvents::Loaded().back(), (std::pair<int, int>{second->handle, kLoadSceneAdditive}));
    EXPECT_TRUE(SceneEvents::Unloaded().empty());

    // A root made from code while nothing loads belongs to the active scene.
    GameObject* made = CreateGameObjectWithComponents("Made", kTransformOnly);
    EXPECT_EQ(m.GetRootScene(*made->GetTransform()), first);
}

TEST_F(Scenes, ASingleLoadReplacesTheScenesButKeepsWhatIsMarkedAndItsChildren)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    // Copied because the single load below removes the scene record, after which first must not be
    // read.
    const int32_t firstHandle = first->handle;
    SceneEvents::Unloaded().clear();
    GameObject* kept = CreateGameObjectWithComponents("Kept", kTransformOnly);
    GameObject* child = CreateGameObjectWithComponents("Child", kTransformOnly);
    ASSERT_TRUE(child->GetTransform()->SetParent(kept->GetTransform()));
    GameObject* flagged = CreateGameObjectWithComponents("Flagged", kTransformOnly);
    // Flagged is never passed to DontDestroyOnLoad: this flag alone has to carry it through the
    // load.
    flagged->SetHideFlags(4);
    GameObject* loose = CreateGameObjectWithComponents("Loose", kTransformOnly);
    // Ids instead of pointers, because an id can still be looked up after its object is destroyed.
    const InstanceID keptID = kept->GetInstanceID(), childID = child->GetInstanceID(), looseID = loose->GetInstanceID();
    {
        LogCapture log;
        // Child has a parent, so it is refused with a message. It survives the load only through
        // its root, Kept.
        EXPECT_FALSE(m.DontDestroyOnLoad(child));
        EXPECT_TRUE(log.ExpectMessages({"DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."}));
    }
    EXPECT_TRUE(m.DontDestroyOnLoad(kept));
    EXPECT_TRUE(m.DontDestroyOnLoad(kept->GetTransform()));
    // The game object and its transform are two entries, although both keep the same root.
    EXPECT_EQ(m.GetDontDestroyOnLoadList().size(), 2u);

    RuntimeScene* second = Load(1, kLoadSceneSingle);
    ASSERT_TRUE(second);
    EXPECT_EQ(m.GetSceneByHandle(firstHandle), nullptr);
    EXPECT_EQ(m.GetActiveScene(), second);
    EXPECT_EQ(m.GetSceneCount(), 1);
    EXPECT_EQ(FindObjectByInstanceID(looseID), nullptr);
    EXPECT_TRUE(FindObjectByInstanceID(keptID));
    EXPECT_TRUE(FindObjectByInstanceID(childID));
    // The two ways to survive stay apart: Kept is held by the list and never gets the flag, while
    // Flagged still has it.
    EXPECT_EQ(kept->GetHideFlags() & 4, 0u);
    EXPECT_EQ(flagged->GetHideFlags(), 4u);
    // A kept root leaves its old scene and does not join the new one, so it has no scene at all
    // and is missing from the names below.
    EXPECT_EQ(m.GetRootScene(*kept->GetTransform()), nullptr);
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(SceneEvents::Unloaded(), std::vector<int>{firstHandle});

    // Gone objects leave the kept list when it is next collected.
    DestroyObjectChecked(kept);
    std::vector<InstanceID> collected;
    // Collecting is what prunes the list, so the list is checked only after this call. Both
    // entries go, since the transform dies with its game object.
    m.CollectDontDestroyOnLoadObjects(collected);
    EXPECT_TRUE(collected.empty());
    EXPECT_TRUE(m.GetDontDestroyOnLoadList().empty());
}

TEST_F(Scenes, UnloadingAndMergingMoveRootsAndSpareTheLastScene)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    RuntimeScene* second = Load(1, kLoadSceneAdditive);
    // Loading the same level again makes a separate scene with its own copy of A.
    RuntimeScene* third = Load(0, kLoadSceneAdditive);
    ASSERT_TRUE(first && second && third);
    EXPECT_TRUE(m.SetActiveScene(*second));
    // Returns false because the scene is already active; nothing changes.
    EXPECT_FALSE(m.SetActiveScene(*second));

    // The source comes first and the target second. The source's roots are appended to the
    // target's and the source scene is removed, so the count drops from three to two and third
    // must not be used afterwards.
    m.MergeScenes(*third, *first);
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(m.GetSceneCount(), 2);

    EXPECT_TRUE(m.UnloadAndRemoveScene(*second));
    // The removed scene was the active one, so the remaining scene takes its place.
    EXPECT_EQ(m.GetActiveScene(), first);
    {
        LogCapture log;
        // One scene always has to remain. The refusal leaves the scene untouched, and both of its
        // roots are still there below.
        EXPECT_FALSE(m.UnloadScene(*first));
        EXPECT_TRUE(log.ExpectMessages({"Unloading the last scene Assets/Scenes/First.scene(build index: 0), is not supported. Please use SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene."}));
    }
    EXPECT_EQ(RootNames(*first).size(), 2u);
}

// An unload event handler that unloads and removes the same scene again (as a
// script may) is refused: the scene record must outlive the outer unload.
TEST_F(Scenes, UnloadingTheSceneAgainFromItsUnloadEventIsRefused)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    RuntimeScene* second = Load(1, kLoadSceneAdditive);
    ASSERT_TRUE(first && second);
    // A member function of a local struct can reach only static variables of the test. They keep
    // their values when the test is repeated, hence the explicit reset.
    static int s_Nested;
    static bool s_Refused;
    s_Nested = 0;
    s_Refused = false;
    struct Again
    {
        static void OnUnloaded(int handle)
        {
            // Bounds the recursion: if the nested unload raised the event again, the test would
            // fail on the count instead of overflowing the stack.
            if (++s_Nested > 3)
                return;
            // The scene can still be found by its handle during its own unload event. Should the
            // first call succeed, the && skips the second, which would otherwise use a removed
            // scene.
            if (RuntimeScene* s = GetRuntimeSceneManager().GetSceneByHandle(handle))
                s_Refused = !GetRuntimeSceneManager().UnloadAndRemoveScene(*s) && !GetRuntimeSceneManager().RemoveScene(*s);
        }
    };
    GetEngineCallbacks().sceneUnloaded.Register(&Again::OnUnloaded);
    const bool unloaded = m.UnloadAndRemoveScene(*second);
    GetEngineCallbacks().sceneUnloaded.Unregister(&Again::OnUnloaded);
    EXPECT_TRUE(unloaded);
    // The refused nested unload must not announce the scene a second time.
    EXPECT_EQ(s_Nested, 1);
    EXPECT_TRUE(s_Refused);
    EXPECT_EQ(m.GetSceneCount(), 1);
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"A"}));
}

// A script that answers a scene's unload event by loading another scene at once:
// the scene unloaded is announced once, and the scene loaded from the handler
// outlives the single load that is still integrating.
TEST_F(Scenes, ASceneLoadedSynchronouslyFromAnUnloadEventStaysLoaded)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    ASSERT_TRUE(first);
    static int s_FirstHandle, s_Calls, s_LoadedHandle;
    s_FirstHandle = first->handle;
    s_Calls = 0;
    s_LoadedHandle = 0;
    struct LoadFromHandler
    {
        static void OnUnloaded(int handle)
        {
            // The handle is compared first, so s_Calls counts only announcements of the first
            // scene. The guard also keeps the handler from starting another load if that scene
            // were announced again.
            if (handle != s_FirstHandle || ++s_Calls > 1)
                return;
            // Runs to completion inside the outer load: the outer load unloads first, this handler
            // loads level1, and only then does the outer load go on to finish its own scene.
            RuntimeScene* s = GetRuntimeSceneManager().LoadScene("Assets/Scenes/Second.scene", "level1", "sharedassets1.assets", 1, kLoadSceneSingle);
            s_LoadedHandle = s ? s->handle : 0;
        }
    };
    SceneEvents::Unloaded().clear();
    GetEngineCallbacks().sceneUnloaded.Register(&LoadFromHandler::OnUnloaded);
    RuntimeScene* again = Load(0, kLoadSceneSingle);
    GetEngineCallbacks().sceneUnloaded.Unregister(&LoadFromHandler::OnUnloaded);
    ASSERT_TRUE(again);
    EXPECT_EQ(s_Calls, 1);
    // Just one entry: the nested single load unloads neither the scene the outer load is working
    // on nor the first scene a second time.
    EXPECT_EQ(SceneEvents::Unloaded(), std::vector<int>{s_FirstHandle});
    EXPECT_EQ(m.GetSceneByHandle(s_FirstHandle), nullptr);
    RuntimeScene* loaded = m.GetSceneByHandle(s_LoadedHandle);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->loadState, kSceneLoaded);
    EXPECT_EQ(RootNames(*loaded), (std::vector<std::string>{"B1", "B2"}));
    // The outer load ends last and becomes the active scene.
    EXPECT_EQ(m.GetActiveScene(), again);
    EXPECT_EQ(RootNames(*again), std::vector<std::string>{"A"});
    // The scene loaded by the handler and the one of the outer load.
    EXPECT_EQ(m.GetSceneCount(), 2);
}

TEST_F(Scenes, ALoadDestroyedBeforeItWasIntegratedTakesItsSceneAlong)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    const int before = m.GetSceneCount();
    // The last argument, which would receive the scene, may be null; the count is enough here.
    LoadSceneOperation* op = m.LoadSceneAsync("Assets/Scenes/Second.scene", "level1", "sharedassets1.assets", 1, kLoadSceneAdditive, false, nullptr);
    EXPECT_EQ(m.GetSceneCount(), before + 1);
    // No frame has been pumped, so the operation is still not integrated when the manager stops.
    // The release below then drops the operation, and the scene made for it has to go too.
    StopPreloadManager();
    op->Release();
    EXPECT_EQ(m.GetSceneCount(), before);
}

TEST_F(Scenes, DamagedLevelFilesAreReportedAndTheLoadedScenesStay)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    // A real level cut short, and bytes that are no serialized file at all.
    std::vector<uint8_t> real;
    {
        FILE* f = fopen("level1", "rb");
        ASSERT_TRUE(f);
        // Reads at most 4096 bytes, then shrinks the buffer to what the file really held.
        real.resize(4096);
        real.resize(fread(real.data(), 1, real.size(), f));
        fclose(f);
    }
    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string message;
    };
    // Half of a real level begins correctly but ends too early. The run of 0x7f bytes is read as a
    // file version that is too high, which gives the other message.
    const Case cases[] = {
        {std::vector<uint8_t>(real.begin(), real.begin() + long(real.size() / 2)), "Unknown error occurred while loading 'level2'."},
        {std::vector<uint8_t>(64, 0x7f), "Failed to load 'level3' because its serialized file version is higher than what this version of Orvan supports."},
    };
    // Indices 0 and 1 belong to the fixture. Each pass appends one entry and writes the file for
    // it, so the first pass uses level2 and the second level3, as the expected messages say.
    int index = 2;
    for (const Case& c : cases)
    {
        // Without an entry for this index, Load would return null before the file is even opened.
        m_Build->scenes.push_back("Assets/Scenes/Broken.scene");
        const std::string name = "level" + std::to_string(index);
        FILE* f = fopen(name.c_str(), "wb");
        ASSERT_TRUE(f);
        fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        fclose(f);
        LogCapture log;
        RuntimeScene* broken = Load(index++, kLoadSceneAdditive);
        // An additive load of a damaged level still yields a scene, only without roots. A single
        // load returns null instead, as the last test shows.
        ASSERT_TRUE(broken);
        const std::vector<std::string> messages = log.Messages();
        // Searched for among all messages, because a damaged file may log more than one.
        EXPECT_NE(std::find(messages.begin(), messages.end(), c.message), messages.end()) << ::testing::PrintToString(messages);
        EXPECT_TRUE(RootNames(*broken).empty());
        EXPECT_EQ(RootNames(*first), std::vector<std::string>{"A"});
        EXPECT_EQ(m.GetActiveScene(), first);
    }
}

#include "Runtime/Loading/Resources/PreloadData.h"
#include "Runtime/Loading/TextAsset.h"

// The shared assets' preload data names what loads first, from any file; a later
// single load's unloading of unused assets takes those assets again and keeps the scene.
TEST_F(Scenes, ASceneLoadsWhatItsSharedAssetsPreloadDataListsAndTheNextSingleLoadFreesIt)
{
    SerializedFileBuilder extra("extra.assets");
    auto* listed = static_cast<TextAsset*>(extra.Produce(ClassID(TextAsset), 1));
    listed->SetName("listed");
    // Taken while the builder's object exists and used later to find the object loaded from the
    // file under the same id.
    const InstanceID listedID = listed->GetInstanceID();
    ASSERT_TRUE(extra.WriteToFile("extra.assets", true));
    extra.DestroyObjects();
    SerializedFileBuilder shared("sharedassets1.assets");
    auto* preload = static_cast<PreloadData*>(shared.Produce(ClassID(PreloadData), 1));
    // The scene itself does not refer to the asset; this entry is the only reason it gets loaded
    // with the scene.
    preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(listedID));
    ASSERT_TRUE(shared.WriteToFile("sharedassets1.assets", true));
    shared.DestroyObjects();

    // Index 1 resolves to sharedassets1.assets, the file that holds the preload list written
    // above.
    RuntimeScene* second = Load(1, kLoadSceneAdditive);
    ASSERT_TRUE(second);
    Object* loaded = FindObjectByInstanceID(listedID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "listed");
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2"}));

    ::testing::internal::CaptureStdout();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    // The unused assets are freed by work that may still be queued when the load returns, so
    // frames are pumped until the preload manager is idle.
    ASSERT_TRUE(FramesUntil([] { return !GetPreloadManager().IsLoadingOrQueued(); }));
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(first);
    // The clean-up reports on standard output, which is why the capture spans both the load and
    // the frames after it.
    EXPECT_NE(out.find("unused Assets to reduce memory usage"), std::string::npos) << out;
    EXPECT_EQ(FindObjectByInstanceID(listedID), nullptr);
    EXPECT_EQ(RootNames(*first), std::vector<std::string>{"A"});
    // The files nothing needs any more were closed on the loading thread before that.
    EXPECT_NE(out.find(" Unused Serialized files (Serialized files now loaded: "), std::string::npos) << out;
    EXPECT_LT(out.find(" Unused Serialized files"), out.find("unused Assets to reduce memory usage"));
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("extra.assets"));
    EXPECT_FALSE(GetPersistentManager().IsFileOpen("level0"));
    // A closed file opens again for what is loaded from it later.
    Object* again = FindObjectOrLoad(listedID);
    ASSERT_NE(again, nullptr);
    // TearDown looks for game objects only, so the asset is destroyed here.
    DestroyObject(again);
}

#include <dirent.h>
#include <limits.h>

#include "Runtime/Core/Files/AsyncReadManager.h"

namespace
{
// Descriptors of this process open on the file.
int OpenHandlesTo(const std::string& path)
{
    char wanted[PATH_MAX];
    // The links hold absolute paths, so the relative name is resolved before it is compared.
    if (!realpath(path.c_str(), wanted))
        return 0;
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (dirent* e = readdir(dir))
        {
            char target[PATH_MAX];
            const std::string link = std::string("/proc/self/fd/") + e->d_name;
            // readlink adds no terminating zero, so the string is built from the returned length.
            // For "." and "..", which are not links, it returns -1 and the entry is skipped.
            const ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
            if (n > 0 && std::string(target, size_t(n)) == wanted)
                ++count;
        }
        closedir(dir);
    }
    return count;
}
} // namespace

// The loading thread closes a scene's level and shared-assets files once it has
// read them (the read manager's open handles too); a bundle's stream stays open.
TEST_F(Scenes, ASceneLoadClosesItsFilesOnceReadAndABundlesStreamStaysOpen)
{
    // The fixture makes no read manager. This test needs one, to check that its handles are closed
    // as well, and destroys it at the end.
    CreateAsyncReadManager();
    PersistentManager& pm = GetPersistentManager();
    SerializedFileBuilder shared("sharedassets1.assets");
    auto* asset = static_cast<TextAsset*>(shared.Produce(ClassID(TextAsset), 2));
    asset->SetName("shared");
    const InstanceID assetID = asset->GetInstanceID();
    ASSERT_TRUE(shared.WriteToFile("sharedassets1.assets", true));
    shared.DestroyObjects();
    // Files may already be open at this point, so later counts are compared with this one and not
    // with zero.
    const int openBefore = pm.GetOpenFileCount();

    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* second = nullptr;
    LoadSceneOperation* op = m.LoadSceneAsync("Assets/Scenes/Second.scene", "level1", "sharedassets1.assets", 1, kLoadSceneAdditive, false, &second);
    // Holding activation back opens a window in which the files have been read but the scene is
    // not yet active.
    op->SetAllowSceneActivation(false);
    // Progress reaches 0.9 with the last object read, a moment before the files
    // close: wait for the thread to be done with the operation.
    ASSERT_TRUE(FramesUntil([&] { return op->GetStatus() == PreloadManagerOperation::kPerformed; }));
    EXPECT_FLOAT_EQ(op->GetProgress(), 0.9f);
    // Closed as soon as the thread is done with them, before the scene activates.
    EXPECT_FALSE(pm.IsFileOpen("level1"));
    EXPECT_FALSE(pm.IsFileOpen("sharedassets1.assets"));
    EXPECT_EQ(pm.GetOpenFileCount(), openBefore);
    // The persistent manager's own count does not cover the read manager's handles, so the
    // process's descriptors are checked too.
    EXPECT_EQ(OpenHandlesTo("level1"), 0);
    EXPECT_EQ(OpenHandlesTo("sharedassets1.assets"), 0);
    op->SetAllowSceneActivation(true);
    ASSERT_TRUE(FramesUntil([&] { return op->IsDone(); }));
    op->Release();
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2"}));
    Object* loaded = FindObjectByInstanceID(assetID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetName(), "shared");
    EXPECT_EQ(pm.GetOpenFileCount(), openBefore);

    // Destroying an asset of a closed file leaves it closed, and it is not read again.
    DestroyObject(loaded);
    EXPECT_FALSE(pm.IsFileOpen("sharedassets1.assets"));
    // Local id 2 is the id the asset was produced with. The destroyed object must not come back
    // from the file.
    EXPECT_EQ(FindObjectOrLoad(pm.GetInstanceIDFromPathAndLocalID("sharedassets1.assets", 2)), nullptr);

    char absolute[PATH_MAX];
    ASSERT_TRUE(realpath("level0", absolute));
    // Maps the name "bundle/level0" to the fixture's level0, so no such folder is needed and the
    // scene has the same root A.
    ASSERT_TRUE(pm.LoadExternalStream("bundle/level0", absolute, 0, 0, -1));
    // A bundled scene has no place in the build list, hence the index -1, and this one has no
    // shared assets file either.
    RuntimeScene* bundled = m.LoadScene("bundle/level0", "bundle/level0", "", -1, kLoadSceneAdditive);
    ASSERT_TRUE(bundled);
    EXPECT_EQ(RootNames(*bundled), std::vector<std::string>{"A"});
    EXPECT_TRUE(pm.IsFileOpen("bundle/level0"));
    // The scene load leaves this stream open, so whoever opened it has to unload it.
    pm.UnloadStream("bundle/level0", true);
    DestroyAsyncReadManager();
}

#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/Tests/LoadingTestClasses.h"

// A scene load's objects are registered only after its unload events have run: a
// single load started from one of them (and the unloading of unused assets it
// brings) keeps what those objects reference instead of freeing it to be read again.
TEST_F(Scenes, ANestedLoadFromAnUnloadEventKeepsWhatTheOuterScenesObjectsReference)
{
    PersistentManager& pm = GetPersistentManager();
    SerializedFileBuilder shared("sharedassets2.assets");
    // The name tells a fresh read from a surviving object: the file says "as stored", while the
    // handler below renames the object in memory.
    static_cast<TextAsset*>(shared.Produce(ClassID(TextAsset), 2))->SetName("as stored");
    ASSERT_TRUE(shared.WriteToFile("sharedassets2.assets", true));
    shared.DestroyObjects();
    const InstanceID assetID = pm.GetInstanceIDFromPathAndLocalID("sharedassets2.assets", 2);
    {
        SerializedFileBuilder level("level2");
        auto* go = static_cast<GameObject*>(level.Produce(ClassID(GameObject), 1));
        auto* t = static_cast<Transform*>(level.Produce(ClassID(Transform), 2));
        // The object produced for this class id has to be an AssetUser; the cast gives null
        // otherwise, and the assertion below stops the test.
        auto* user = dynamic_cast<AssetUser*>(level.Produce(ClassID(MeshFilter), 3));
        ASSERT_TRUE(go && t && user);
        go->SetName("User");
        // The only reference to the asset is in the level's data, so the asset stays alive only if
        // the clean-up takes the outer scene's objects into account.
        user->m_Asset = PPtr<Object>::FromInstanceID(SerializedFileBuilder::ReferenceTo("sharedassets2.assets", 2));
        go->AppendComponentNoAwake(t);
        // Appended after the transform, which makes it component 1; the check at the end reads it
        // by that index.
        go->AppendComponentNoAwake(user);
        ASSERT_TRUE(level.WriteToFile("level2", true));
        level.DestroyObjects();
        pm.ForgetFileInstanceIDs("level2");
    }
    // Started before any load that may free objects. The test later waits for its deletes to
    // finish before it looks at the results.
    CreateBatchDeleteThread();
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    ASSERT_TRUE(first);
    static int s_FirstHandle;
    static InstanceID s_Asset;
    static bool s_Nested;
    s_FirstHandle = first->handle;
    s_Asset = assetID;
    s_Nested = false;
    struct LoadFromHandler
    {
        static void OnUnloaded(int handle)
        {
            if (handle != s_FirstHandle || s_Nested)
                return;
            // Set before the nested load, so that unload events raised by that load do not start
            // another one.
            s_Nested = true;
            // A change made at run time, which a read from the file would undo.
            if (Object* asset = FindObjectByInstanceID(s_Asset))
                asset->SetName("changed at run time");
            GetRuntimeSceneManager().LoadScene("Assets/Scenes/Second.scene", "level1", "sharedassets1.assets", 1, kLoadSceneSingle);
        }
    };
    GetEngineCallbacks().sceneUnloaded.Register(&LoadFromHandler::OnUnloaded);
    ::testing::internal::CaptureStdout();
    // The paths are given directly, so index 2 needs no entry in the build settings.
    RuntimeScene* outer = m.LoadScene("Assets/Scenes/Third.scene", "level2", "sharedassets2.assets", 2, kLoadSceneSingle);
    const std::string out = ::testing::internal::GetCapturedStdout();
    GetEngineCallbacks().sceneUnloaded.Unregister(&LoadFromHandler::OnUnloaded);
    WaitForBatchDeletes();
    ASSERT_TRUE(s_Nested);
    ASSERT_TRUE(outer);
    // Shows that the clean-up really ran; otherwise a surviving asset would prove nothing.
    EXPECT_NE(out.find("unused Assets to reduce memory usage"), std::string::npos) << out;
    EXPECT_EQ(RootNames(*outer), std::vector<std::string>{"User"});
    Object* asset = FindObjectByInstanceID(assetID);
    ASSERT_NE(asset, nullptr);
    // Had the asset been freed and read again, its name would be "as stored".
    EXPECT_STREQ(asset->GetName(), "changed at run time");
    std::vector<Transform*> roots;
    m.GetRoots(*outer, roots);
    ASSERT_EQ(roots.size(), 1u);
    GameObject& go = *roots[0]->GetGameObjectPtr();
    ASSERT_EQ(go.GetComponentCount(), 2);
    auto* user = dynamic_cast<AssetUser*>(&go.GetComponentAtIndex(1));
    ASSERT_NE(user, nullptr);
    // The reference must lead to that same object, not to a second copy.
    EXPECT_EQ(static_cast<Object*>(user->m_Asset), asset);
    ShutdownBatchDeleteThread();
    DestroyObject(asset);
}

// A root that leaves and joins again goes to the end of its scene's roots; a
// scene whose roots come and go many times keeps a short list.
TEST_F(Scenes, RootsKeepTheOrderTheyJoinedAndAChurningSceneKeepsItsListShort)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    ASSERT_TRUE(first);
    GameObject* r1 = CreateGameObjectWithComponents("R1", kTransformOnly);
    GameObject* r2 = CreateGameObjectWithComponents("R2", kTransformOnly);
    // With a parent, R1 is no longer a root, so only A and R2 are left.
    ASSERT_TRUE(r1->GetTransform()->SetParent(r2->GetTransform()));
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"A", "R2"}));
    ASSERT_TRUE(r1->GetTransform()->SetParent(nullptr));
    // R1 was made before R2 but now follows it, because the order is that of joining and not of
    // creation.
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"A", "R2", "R1"}));
    DestroyObjectChecked(r2);
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"A", "R1"}));

    std::vector<Transform*> roots;
    m.GetRoots(*first, roots);
    Transform* a = roots.front();
    // Each round makes R1 leave the roots and join them again. With one stale entry left per
    // round, the list would grow to more than 5000.
    for (int i = 0; i < 5000; ++i)
    {
        ASSERT_TRUE(r1->GetTransform()->SetParent(a));
        ASSERT_TRUE(r1->GetTransform()->SetParent(nullptr));
    }
    EXPECT_EQ(RootNames(*first), (std::vector<std::string>{"A", "R1"}));
    // Looks at the raw list instead of GetRoots. It may hold more than the two live roots, but its
    // length must not follow the number of rounds.
    EXPECT_LE(first->roots.size(), 64u);

    // Unloading takes every root, those made by the destroy of others too.
    RuntimeScene* second = Load(1, kLoadSceneAdditive);
    ASSERT_TRUE(second);
    // UnloadScene empties the scene but keeps its record, so first can still be read below. It is
    // allowed here because second is loaded too.
    EXPECT_TRUE(m.UnloadScene(*first));
    EXPECT_TRUE(RootNames(*first).empty());
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2"}));
}

namespace
{
// The order in which the handlers ran. It lives as long as the process, so the test clears it
// before use.
std::vector<std::string>& LoadSteps()
{
    static std::vector<std::string> s;
    return s;
}
// What the handler leaves for the test. Each load overwrites the id, so after two loads it names
// the root made during the second.
InstanceID s_MadeOnLoad = 0;
bool s_ActivatedOnLoad = false;
void NoteAfterLevelLoad()
{
    LoadSteps().push_back("after level load");
}
void NoteSingleLoadCompleted()
{
    LoadSteps().push_back("single load completed");
}
// Makes a root first and activates the scene afterwards, so the root can join this scene only
// because the scene is the loading one, not because it is active.
void MakeRootOnLoad(int handle, int)
{
    LoadSteps().push_back("scene loaded");
    s_MadeOnLoad = CreateGameObjectWithComponents("MadeOnLoad", kTransformOnly)->GetInstanceID();
    if (RuntimeScene* s = GetRuntimeSceneManager().GetSceneByHandle(handle))
        s_ActivatedOnLoad = GetRuntimeSceneManager().SetActiveScene(*s);
}
} // namespace

// The scene-loaded event runs while the scene is still the loading scene: a
// root its handler makes joins that scene, and the handler may make it active.
// A single load announces it before its later steps.
TEST_F(Scenes, TheSceneLoadedEventRunsWhileTheSceneIsTheLoadingOne)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    ASSERT_TRUE(first);
    LoadSteps().clear();
    SetAfterLevelLoadFunction(&NoteAfterLevelLoad);
    GetEngineCallbacks().singleSceneLoadCompleted.Register(&NoteSingleLoadCompleted);
    GetEngineCallbacks().sceneLoaded.Register(&MakeRootOnLoad);

    RuntimeScene* second = Load(1, kLoadSceneSingle);
    EXPECT_EQ(LoadSteps(), (std::vector<std::string>{"scene loaded", "after level load", "single load completed"}));
    ASSERT_TRUE(second);
    // The handler's root comes after the level's own roots, which had already joined when the
    // event ran.
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2", "MadeOnLoad"}));

    // Cleared so that the check below reflects the additive load alone.
    s_ActivatedOnLoad = false;
    RuntimeScene* third = Load(0, kLoadSceneAdditive);
    GetEngineCallbacks().sceneLoaded.Unregister(&MakeRootOnLoad);
    GetEngineCallbacks().singleSceneLoadCompleted.Unregister(&NoteSingleLoadCompleted);
    // The fixture does not reset this function, so the test has to take it out again.
    SetAfterLevelLoadFunction(nullptr);
    ASSERT_TRUE(third);
    Object* made = FindObjectByInstanceID(s_MadeOnLoad);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(m.GetRootScene(*static_cast<GameObject*>(made)->GetTransform()), third);
    EXPECT_EQ(RootNames(*third), (std::vector<std::string>{"A", "MadeOnLoad"}));
    EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2", "MadeOnLoad"}));
    EXPECT_TRUE(s_ActivatedOnLoad);
    // An additive load by itself leaves the active scene alone; third is active because the
    // handler asked for it during the event.
    EXPECT_EQ(m.GetActiveScene(), third);
    EXPECT_EQ(third->loadState, kSceneLoaded);
}

// A single load whose level file is missing or cannot be read reports it and
// leaves the game as it was, instead of unloading it for an empty scene.
TEST_F(Scenes, ASingleLoadOfALevelThatCannotBeReadKeepsTheLoadedScenes)
{
    RuntimeSceneManager& m = GetRuntimeSceneManager();
    RuntimeScene* first = Load(0, kLoadSceneSingle);
    RuntimeScene* second = Load(1, kLoadSceneAdditive);
    ASSERT_TRUE(first && second);
    const int count = m.GetSceneCount();
    std::vector<uint8_t> real;
    {
        FILE* f = fopen("level1", "rb");
        ASSERT_TRUE(f);
        real.resize(4096);
        real.resize(fread(real.data(), 1, real.size(), f));
        fclose(f);
    }
    struct Case
    {
        bool write;
        std::vector<uint8_t> bytes;
    };
    // A truncated level, bytes that are no level, and no file at all. They become level2, level3
    // and level4, and the same message is expected for all three.
    const Case cases[] = {
        {true, std::vector<uint8_t>(real.begin(), real.begin() + long(real.size() / 2))},
        {true, std::vector<uint8_t>(64, 0x7f)},
        {false, {}},
    };
    int index = 2;
    for (const Case& c : cases)
    {
        // Lets Load resolve the index, so that the failure comes from the level file and not from
        // the build list.
        m_Build->scenes.push_back("Assets/Scenes/Broken.scene");
        const std::string name = "level" + std::to_string(index);
        if (c.write)
        {
            FILE* f = fopen(name.c_str(), "wb");
            ASSERT_TRUE(f);
            fwrite(c.bytes.data(), 1, c.bytes.size(), f);
            fclose(f);
        }
        SceneEvents::Unloaded().clear();
        LogCapture log;
        // Null tells the caller that nothing was replaced; the checks below confirm this for the
        // count, the active scene, the events and the roots.
        EXPECT_EQ(Load(index++, kLoadSceneSingle), nullptr) << name;
        const std::vector<std::string> messages = log.Messages();
        const std::string expected =
            "The scene 'Assets/Scenes/Broken.scene' cannot be loaded because its level file '" + name + "' cannot be read; the loaded scenes stay.";
        EXPECT_NE(std::find(messages.begin(), messages.end(), expected), messages.end()) << ::testing::PrintToString(messages);
        EXPECT_EQ(m.GetSceneCount(), count) << name;
        EXPECT_EQ(m.GetActiveScene(), first) << name;
        EXPECT_TRUE(SceneEvents::Unloaded().empty()) << name;
        EXPECT_EQ(RootNames(*first), std::vector<std::string>{"A"}) << name;
        EXPECT_EQ(RootNames(*second), (std::vector<std::string>{"B1", "B2"})) << name;
    }
    // A readable one still replaces them.
    RuntimeScene* again = Load(1, kLoadSceneSingle);
    ASSERT_TRUE(again);
    EXPECT_EQ(m.GetSceneCount(), 1);
}

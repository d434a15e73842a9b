// Scenes from script code: an additive load started by a behaviour's coroutine,
// waited on as an async operation through headless frames, then both scenes'
// objects and the scene events.
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Loading/BuildSettings.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "ScriptApi/SceneManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "Runtime/Testing/TestFolders.h"

namespace OrvanEngine::scripttest
{
namespace
{
using namespace SceneManagement;

// Written by the coroutine and read by the test, which takes five entries as the sign that the
// coroutine has finished.
std::vector<std::string> g_Notes;

// Keeps the order of the array, so the expected strings also pin the order of the root objects.
std::string Join(const ObjectArray<GameObject>& objects)
{
    std::string s;
    for (const Ref<GameObject>& go : objects)
        s += (s.empty() ? "" : ",") + go->get_name()->ToUTF8();
    return s;
}

// Each step of the coroutine leaves a note instead of asserting, so the test can compare the whole
// sequence at once.
class SecondSceneLoader : public MonoBehaviour
{
public:
    Enumerator Start()
    {
        Ref<AsyncOperation> op = SceneManager::LoadSceneAsync("Second", LoadSceneMode::Additive);
        g_Notes.push_back(op->get_isDone() ? "done at once" : "loading");
        // Suspends the coroutine until the operation is done; the lookups of "Second" below depend
        // on that.
        co_yield op;
        g_Notes.push_back("resumed progress " + std::to_string(op->get_progress()));
        const Scene active = SceneManager::GetActiveScene();
        const Scene second = SceneManager::GetSceneByName("Second");
        g_Notes.push_back(active.get_name()->ToUTF8() + ": " + Join(active.GetRootGameObjects()));
        g_Notes.push_back(second.get_name()->ToUTF8() + " " + std::to_string(second.get_buildIndex()) + ": " + Join(second.GetRootGameObjects()));
        g_Notes.push_back("scenes " + std::to_string(SceneManager::get_sceneCount()));
    }
};

// Writes a scene file with one GameObject and Transform per root name. Ids count up in pairs: for
// {"Floor", "Enemy"} they are 1 and 2, then 3 and 4.
void WriteLevel(const std::string& name, std::initializer_list<const char*> roots)
{
    SerializedFileBuilder b(name);
    int64_t id = 1;
    for (const char* root : roots)
    {
        auto* go = static_cast<::GameObject*>(b.Produce(ClassID(GameObject), id++));
        auto* t = static_cast<::Transform*>(b.Produce(ClassID(Transform), id++));
        go->SetName(root);
        // Attaches the transform without waking it, as these objects exist only to be written out.
        go->AppendComponentNoAwake(t);
    }
    ASSERT_TRUE(b.WriteToFile(name, true));
    b.DestroyObjects();
    // Drops the instance IDs tied to this file name, so a later load does not start from those of
    // the builder's destroyed objects.
    GetPersistentManager().ForgetFileInstanceIDs(name);
}

struct ScriptScenes : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        // Image, bindings and hooks are registered once per process, while the folder, levels and
        // build settings are made for each test.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            ScriptImageBuilder img = RegisterScriptImage("SceneTest.dll");
            RegisterSceneBindings();
            InstallSceneScriptingHooks();
            img.Class<SecondSceneLoader>("Test", "SecondSceneLoader").Base<MonoBehaviour>().Method("Start", &SecondSceneLoader::Start);
        }
        // With a null buffer getcwd allocates the string itself; TearDown returns to that
        // directory and then frees it.
        m_Previous = getcwd(nullptr, 0);
        m_Folder = NewTestFolder("scriptscenes");
        // Must come before WriteLevel, whose file names are relative to the working directory.
        ASSERT_EQ(chdir(m_Folder.c_str()), 0);
        WriteLevel("level0", {"Hero"});
        WriteLevel("level1", {"Floor", "Enemy"});
        m_Build = CreateObjectFromCode<BuildSettings>();
        // The position in this list is the build index: First is 0 and is read from level0, Second
        // is 1 and is read from level1.
        m_Build->scenes = {"Assets/Scenes/First.scene", "Assets/Scenes/Second.scene"};
        SetManager(kBuildSettings, m_Build);
        GetRuntimeSceneManager().CreateAndActivateEmptyScene();
        g_Notes.clear();
    }
    void TearDown() override
    {
        // Preloading is shut down before the script world, and the scene manager only after it.
        // The build settings leave their slot before they are destroyed.
        DestroyPreloadManager();
        ScriptWorld::TearDown();
        DestroyRuntimeSceneManager();
        SetManager(kBuildSettings, nullptr);
        ::DestroyObject(m_Build);
        ASSERT_EQ(chdir(m_Previous), 0);
        free(m_Previous);
    }
    // A frame: the start-of-frame calls (Start), the updates, the preload step.
    static void Frame()
    {
        GetDelayedCallManager().Update(4);
        GetBehaviourManager().Update();
        GetDelayedCallManager().Update(2);
        GetPreloadManager().IntegrateOnMainThread();
        // A short pause that gives the loading thread time to work between frames.
        Thread::Sleep(0.0005);
    }
    BuildSettings* m_Build = nullptr;
    char* m_Previous = nullptr;
    std::string m_Folder;
};
} // namespace

TEST_F(ScriptScenes, ACoroutineLoadsASecondSceneAdditivelyAndFindsTheObjectsOfBoth)
{
    // A single load completes in the next frame, replacing what the empty scene held.
    SceneManager::LoadScene("First");
    Frame();
    std::vector<std::pair<int32_t, LoadSceneMode>> loaded;
    // Added after "First" has loaded, so only the additive load is recorded and the list ends with
    // one entry.
    const int token = SceneManager::sceneLoaded.Add([&](Scene s, LoadSceneMode mode) { loaded.push_back({s.get_handle(), mode}); });

    Ref<GameObject> go = New<GameObject>("Loader");
    go->AddComponent(TypeOf<SecondSceneLoader>());
    // The limit of 5000 frames ends the loop if the coroutine stalls; the comparison of the notes
    // then fails instead of the test hanging.
    for (int i = 0; i < 5000 && g_Notes.size() < 5; ++i)
        Frame();
    // The handler refers to the local list, so it is removed before that goes out of scope.
    SceneManager::sceneLoaded.Remove(token);

    // Loader stands beside Hero because it was created while First was the active scene, and the
    // additive load left First active.
    EXPECT_EQ(g_Notes, (std::vector<std::string>{"loading", "resumed progress 1.000000", "First: Hero,Loader", "Second 1: Floor,Enemy", "scenes 2"}));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].first, SceneManager::GetSceneByName("Second").get_handle());
    EXPECT_EQ(loaded[0].second, LoadSceneMode::Additive);
    EXPECT_EQ(SceneManager::GetRootScene(go), SceneManager::GetActiveScene());
}

TEST_F(ScriptScenes, ALoadOfAnUnknownSceneGivesNoOperationAndLogsWhy)
{
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneAsync("Nowhere"));
    // Only indices 0 and 1 exist. Both calls return null, yet the two together leave a single log
    // record.
    EXPECT_FALSE(SceneManager::LoadSceneAsync(7));
    EXPECT_EQ(log.Count(), 1u);
}
} // namespace OrvanEngine::scripttest

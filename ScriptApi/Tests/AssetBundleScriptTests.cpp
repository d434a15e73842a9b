// Asset bundles from script code: a synchronous load and a request a coroutine
// yields, typed loads of the bundle's assets, the argument and state errors, unloading.
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Objects/DelayedCall/DelayedCallManager.h"
#include "Runtime/Objects/Behaviour/Behaviour.h"
#include "Runtime/Scripting/Bindings/AssetBundleBindings.h"
#include "Runtime/Scripting/Bindings/CoreScriptingClasses.h"
#include "Runtime/Scripting/Bindings/SceneBindings.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "ScriptApi/AssetBundle.h"
#include "ScriptApi/Resources.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "Runtime/Testing/TestFolders.h"

namespace OrvanEngine::scripttest
{
namespace
{
// The engine starts the coroutine and passes it nothing, so the path goes in and the notes come
// out through these globals. A test has to set the path before it adds the component.
std::vector<std::string> g_BundleNotes;
std::string g_BundlePath;

class BundleLoader : public MonoBehaviour
{
public:
    // Notes its progress at three points, which lets the test see both what happened and in what
    // order. A failed load leaves two notes, since the assets are counted only when there is a
    // bundle.
    Enumerator Start()
    {
        Ref<AssetBundleCreateRequest> request = AssetBundle::LoadFromFileAsync(g_BundlePath);
        // Read before the yield, so the request has to answer this without waiting for the load.
        g_BundleNotes.push_back("checks " + std::to_string(request->get_compatibilityChecks()));
        // Hands the request to the engine, which resumes the coroutine once the load is done; the
        // bundle is asked for only after that.
        co_yield request;
        Ref<AssetBundle> bundle = request->get_assetBundle();
        g_BundleNotes.push_back(bundle ? "loaded" : "not loaded");
        if (bundle)
            g_BundleNotes.push_back("text assets " + std::to_string(bundle->LoadAllAssets<TextAsset>()->Length()));
    }
};

// An asset request as a bundle's asynchronous asset load makes it: an operation that
// carries the request's entries.
class TestAssetRequest final : public ::AsyncOperation, public AssetBundleAssetRequest
{
public:
    // Takes the bundle's whole container as its entries, whatever their type, so picking out those
    // of the wanted class is left to the request's getters.
    TestAssetRequest(::AssetBundle* bundle, const ScriptClass* klass) : AssetBundleAssetRequest(bundle, klass) { m_Entries = bundle->m_Container; }
    // Finished from the start, so a test can read the assets without running frames.
    bool IsDone() const override { return true; }
    float GetProgress() const override { return 1.0f; }
};

// Joins the two sides: the native bundle is taken from behind the script object, and the native
// request is wrapped as the script class for bundle requests, which the final cast relies on.
Ref<AssetBundleRequest> NewAssetRequest(const Ref<AssetBundle>& bundle, const ScriptClass* klass)
{
    auto* native = static_cast<::AssetBundle*>(bundle->GetCachedPtr());
    Ref<ScriptObject> wrapper = WrapAsyncOperation(new TestAssetRequest(native, klass), GetCoreScriptingClasses().assetBundleRequest);
    return wrapper.As<AssetBundleRequest>();
}

// Builds real bundle files in a new folder for each test and loads them through the script API.
// Script classes and hooks are registered once per process, while bundles and the preload manager
// are cleared away after each test.
struct ScriptBundles : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        InitializeLoadingModuleClasses();
        // Made only when missing and not destroyed in TearDown, so later tests go on using it.
        if (!GetPersistentManagerPtr())
            CreatePersistentManager();
        // The script image and its hooks outlive the fixture, so a second test must not register
        // them again.
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            ScriptImageBuilder img = RegisterScriptImage("BundleTest.dll");
            RegisterAssetBundleBindings();
            InstallAssetBundleScriptingHooks();
            img.Class<BundleLoader>("Test", "BundleLoader").Base<MonoBehaviour>().Method("Start", &BundleLoader::Start);
        }
        m_Folder = NewTestFolder("scriptbundles");
        g_BundleNotes.clear();
    }
    void TearDown() override
    {
        // Bundles go first, together with the objects loaded from them, while the preload manager
        // and the script world still exist.
        UnloadAllAssetBundles(true);
        DestroyPreloadManager();
        ScriptWorld::TearDown();
    }
    // Writes a bundle with either one scene or two text assets and returns its path. The name
    // serves for both file and bundle, so "sync" gives the file "sync" and the bundle
    // "script-sync", and bundles of different names can be loaded side by side.
    std::string Build(const std::string& name, bool scenes)
    {
        AssetBundleBuildOptions o;
        o.bundleName = "script-" + name;
        const std::string path = m_Folder + "/" + name;
        std::string error;
        std::vector<AssetBundleTextAssetSource> assets;
        std::vector<AssetBundleSceneSource> levels;
        if (scenes)
        {
            // The smallest useful level: a game object with id 1 and its transform with id 2,
            // joined without waking either, since they are only written out.
            SerializedFileBuilder level(path + "-level");
            auto* go = static_cast<::GameObject*>(level.Produce(ClassID(GameObject), 1));
            auto* t = static_cast<::Transform*>(level.Produce(ClassID(Transform), 2));
            go->SetName("InBundle");
            go->AppendComponentNoAwake(t);
            // Added before writing because the level is written directly into this entry's
            // levelFile.
            levels.push_back({"Level", {}});
            EXPECT_TRUE(level.Write(levels.back().levelFile, true));
        }
        else
            assets = {{"Assets/a.txt", "a"}, {"Assets/b.txt", "b"}};
        // A non-fatal check, because the fatal kind needs a function that returns void. The path
        // is returned even when the build failed, and the load that follows then fails too.
        EXPECT_TRUE(BuildAssetBundle(path, o, assets, levels, error)) << error;
        return path;
    }
    // Runs one engine frame by hand: delayed calls, behaviours, delayed calls of another mode,
    // then the main-thread part of loading. The short sleep leaves other threads time to get on
    // with the load between frames.
    static void Frame()
    {
        GetDelayedCallManager().Update(4);
        GetBehaviourManager().Update();
        GetDelayedCallManager().Update(2);
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
    std::string m_Folder;
};
} // namespace

TEST_F(ScriptBundles, LoadsABundleAndItsAssetsAndUnloadsIt)
{
    const std::string path = Build("sync", false);
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->LoadAllAssets(TypeOf<Object>())->Length(), 2);
    // No match gives an empty array, not null and not an error.
    EXPECT_EQ(bundle->LoadAllAssets(TypeOf<GameObject>())->Length(), 0);
    // The asset was built as "Assets/b.txt", so the lookup works without folder or extension and
    // ignores case.
    ObjectArray<TextAsset> b = bundle->LoadAssetWithSubAssets<TextAsset>("B");
    ASSERT_EQ(b->Length(), 1);
    EXPECT_EQ(b[0]->get_name()->ToUTF8(), "b");
    EXPECT_EQ(RaisedMessage<ArgumentNullException>([&] { bundle->LoadAllAssets(nullptr); }), "Value cannot be null.");
    {
        LogCapture log;
        // The first bundle is still loaded here; a second load of its file gives null and doesn't
        // raise.
        EXPECT_FALSE(AssetBundle::LoadFromFile(path));
        EXPECT_EQ(log.Count(), 1u) << "the same bundle twice is refused with its message";
    }
    bundle->Unload(true);
    // The variable still holds its reference, but it tests false once the native bundle is gone,
    // and a call through it raises with an empty message.
    EXPECT_FALSE(bundle);
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { bundle->LoadAllAssets(TypeOf<Object>()); }), "");

    // A scene bundle loads like any other; only asking it for assets raises.
    Ref<AssetBundle> scenes = AssetBundle::LoadFromFile(Build("scenes", true));
    ASSERT_TRUE(scenes);
    EXPECT_EQ(RaisedMessage<InvalidOperationException>([&] { scenes->LoadAllAssets(TypeOf<Object>()); }),
              "This method cannot be used on a streamed scene AssetBundle.");
}

TEST_F(ScriptBundles, AnAssetRequestAnswersTheAssetsOfItsType)
{
    Ref<AssetBundle> bundle = AssetBundle::LoadFromFile(Build("requests", false));
    ASSERT_TRUE(bundle);
    Ref<AssetBundleRequest> texts = NewAssetRequest(bundle, ScriptClassOf<TextAsset>());
    ASSERT_TRUE(texts);
    ASSERT_TRUE(texts->get_asset());
    EXPECT_EQ(Name(texts->get_asset()), "a") << "the first of the bundle's assets";
    ObjectArray<Object> all = texts->get_allAssets();
    ASSERT_EQ(all->Length(), 2);
    EXPECT_EQ(Name(all[1]), "b");

    // The bundle has no game object, so the single getter gives null and the array getter an empty
    // array.
    Ref<AssetBundleRequest> none = NewAssetRequest(bundle, ScriptClassOf<GameObject>());
    EXPECT_FALSE(none->get_asset());
    EXPECT_EQ(none->get_allAssets()->Length(), 0);

    // Made from script alone, with no native request behind it, so both getters raise where the
    // request above could answer.
    Ref<AssetBundleRequest> empty = New<AssetBundleRequest>();
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { empty->get_asset(); }), "GetRef");
    EXPECT_EQ(RaisedMessage<NullReferenceException>([&] { empty->get_allAssets(); }), "GetRef");
}

TEST_F(ScriptBundles, ACoroutineWaitsForAnAsynchronousLoad)
{
    // Set before the component is added, since Start reads it when it runs.
    g_BundlePath = Build("async", false);
    Ref<GameObject> go = New<GameObject>("Loader");
    go->AddComponent(TypeOf<BundleLoader>());
    // Stops at the third note. The limit of 5000 frames turns a stuck or failed load into a failed
    // comparison below instead of an endless loop.
    for (int i = 0; i < 5000 && g_BundleNotes.size() < 3; ++i)
        Frame();
    EXPECT_EQ(g_BundleNotes, (std::vector<std::string>{"checks 3", "loaded", "text assets 2"}));
}
} // namespace OrvanEngine::scripttest

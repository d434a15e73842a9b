// Resources from script code: loads by path and type from a resource file, the
// folder walk, text assets, the asynchronous load through the loading thread,
// and the unloading of unused assets that keeps what script memory holds.
#include <string>
#include <vector>

#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Tests/ScriptWorld.h"
#include "ScriptApi/Tests/TestResourceFile.h"

namespace OrvanEngine::scripttest
{
namespace
{
struct ScriptResources : ScriptWorld
{
    void SetUp() override
    {
        ScriptWorld::SetUp();
        m_File.AddText(1, "balance", "{\"heroHealth\": 120}");
        // The explicit length keeps the zero byte and what follows it: 2 + 1 + 5 = 8 bytes.
        // Without it the string would end after "Hi".
        m_File.AddText(2, "welcome", std::string("Hi\0there", 8));
        m_File.AddPrefab(3, "Hero");
        m_File.AddText(5, "dup", "second under the key");
        m_File.AddText(6, "upper", "stored with capitals");
        m_File.AddPath("config/balance", 1);
        m_File.AddPath("texts/welcome", 2);
        m_File.AddPath("prefabs/hero", 3);
        // The order of these two entries matters: the prefab comes first, so an untyped load of
        // "dup" gives Hero, while a load for TextAsset passes over it to object 5.
        m_File.AddPath("dup", 3);
        m_File.AddPath("dup", 5);
        m_File.AddPath("Upper/Key", 6);
        ASSERT_TRUE(m_File.Open("scriptresources"));
    }
    void TearDown() override
    {
        // The script world goes first, while the resource file its objects were loaded from is
        // still open.
        ScriptWorld::TearDown();
        m_File.Close();
    }
    // Turns an id within the file into an instance ID, so a test can ask FindObjectByInstanceID
    // whether an object is in memory without loading it.
    InstanceID IDOf(int64_t local) const { return m_File.InstanceIDOf(local); }
    template <class F>
    static bool FramesUntil(F done)
    {
        return TestResourceFile::LoadFramesUntil(done);
    }

    TestResourceFile m_File{"resources.assets"};
};

// Filled by Journal::OnDisable in the order the calls arrive; a test clears it before the step it
// wants to observe.
std::vector<std::string> g_Disabled;

// A data asset that notes its disable step.
class Journal : public ScriptableObject
{
public:
    void OnDisable() { g_Disabled.push_back(get_name()->ToUTF8()); }
};

std::string AssetText(const Ref<Object>& o)
{
    // The cast gives null for another type, so a wrong asset shows up as a readable mismatch
    // instead of a null dereference.
    Ref<TextAsset> t = o.As<TextAsset>();
    return t ? t->get_text()->ToUTF8() : std::string("<not a text asset>");
}
} // namespace

TEST_F(ScriptResources, LoadFindsThePathInAnyCaseAndTakesTheFirstEntryOfTheType)
{
    EXPECT_EQ(AssetText(Resources::Load("Config/Balance")), "{\"heroHealth\": 120}");
    EXPECT_EQ(AssetText(Resources::Load<TextAsset>("CONFIG\\balance")), "{\"heroHealth\": 120}");
    // A component type on a prefab's path: the prefab's component.
    Ref<Transform> transform = Resources::Load<Transform>("Prefabs/Hero");
    ASSERT_TRUE(transform);
    EXPECT_EQ(transform->get_gameObject()->get_name()->ToUTF8(), "Hero");
    // Two entries under one path: the first of the type asked for.
    EXPECT_EQ(Name(Resources::Load("dup")), "Hero");
    EXPECT_EQ(AssetText(Resources::Load<TextAsset>("dup")), "second under the key");
    // The path exists but holds only text, so asking for a Transform gives null. The folder name
    // "config" below is not a path of its own either.
    EXPECT_FALSE(Resources::Load<Transform>("config/balance"));
    EXPECT_FALSE(Resources::Load("Upper/Key")) << "a key stored with capitals is never found by path";
    EXPECT_FALSE(Resources::Load("config"));
    EXPECT_EQ(RaisedMessage<NullReferenceException>([] { Resources::Load(String::New("x"), nullptr); }), "(null)");
}

TEST_F(ScriptResources, LoadAllWalksFoldersWithoutRegardToCase)
{
    struct Case
    {
        const char* folder;
        size_t count;
    };
    // Six paths were added, and the empty folder matches them all, both "dup" entries included.
    // "upper" finds Upper/Key, which a load by path cannot, and a trailing slash is accepted.
    // "conf" gives 0 because a folder must match as a whole name, not as a prefix of "config".
    for (const Case& c : {Case{"", 6}, Case{"upper", 1}, Case{"CONFIG/", 1}, Case{"conf", 0}, Case{"texts", 1}})
        EXPECT_EQ(Resources::LoadAll(c.folder)->Length(), int32_t(c.count)) << "'" << c.folder << "'";
    // Four text entries: balance, welcome, the second "dup" and Upper/Key. The other two paths
    // lead to the prefab.
    EXPECT_EQ(Resources::LoadAll<TextAsset>("")->Length(), 4);
    EXPECT_EQ(Resources::LoadAll<Transform>("prefabs")->Length(), 1);
    EXPECT_EQ(RaisedMessage<ArgumentException>([] { Resources::LoadAll(Ref<String>(), TypeOf<Object>()); }), "Input path is null.");
}

TEST_F(ScriptResources, TextEndsAtTheFirstZeroByteAndBytesKeepThemAll)
{
    Ref<TextAsset> welcome = Resources::Load<TextAsset>("texts/welcome");
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->get_text()->ToUTF8(), "Hi");
    Ref<Array<uint8_t>> bytes = welcome->get_bytes();
    ASSERT_EQ(bytes->Length(), 8);
    // Index 2 is the embedded zero byte and index 7 the final 'e' of "there", so nothing was cut
    // or shifted.
    EXPECT_EQ((*bytes)[2], 0);
    EXPECT_EQ((*bytes)[7], 'e');
    EXPECT_EQ(welcome->ToString()->ToUTF8(), "Hi");
}

TEST_F(ScriptResources, LoadAsyncReadsOnTheLoadingThreadAndAnswersTheAsset)
{
    // Shows that the asset is not in memory yet, so finding it after the request proves that the
    // request loaded it.
    ASSERT_EQ(FindObjectByInstanceID(IDOf(1)), nullptr);
    Ref<ResourceRequest> request = Resources::LoadAsync<TextAsset>("Config/Balance");
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->get_isDone());
    ASSERT_TRUE(FramesUntil([&] { return request->get_isDone(); }));
    EXPECT_EQ(request->get_progress(), 1.0f);
    EXPECT_NE(FindObjectByInstanceID(IDOf(1)), nullptr) << "in memory before anyone asks for it";
    EXPECT_EQ(AssetText(request->get_asset()), "{\"heroHealth\": 120}");
    // A path with nothing under it completes without an asset.
    Ref<ResourceRequest> none = Resources::LoadAsync("missing");
    ASSERT_TRUE(FramesUntil([&] { return none->get_isDone(); }));
    EXPECT_FALSE(none->get_asset());
}

TEST_F(ScriptResources, UnloadingUnusedAssetsKeepsWhatScriptCodeStillReferences)
{
    // Sets up the different ways an asset can be held: by a direct reference, through a component
    // only, by a reference plus a hide flag, and not at all.
    Ref<TextAsset> held = Resources::Load<TextAsset>("config/balance");
    Ref<Transform> prefab = Resources::Load<Transform>("prefabs/hero");
    Ref<Object> dropped = Resources::Load("texts/welcome");
    Ref<Object> kept = Resources::Load<TextAsset>("Dup");
    kept->set_hideFlags(HideFlags::DontUnloadUnusedAsset);
    ASSERT_TRUE(held && prefab && dropped && kept);
    dropped = nullptr;
    Resources::Load("upper");   // loaded by the folder walk below and never held
    // The returned array is a temporary, so object 6 is in memory but unreferenced when the unload
    // starts.
    EXPECT_EQ(Resources::LoadAll("upper")->Length(), 1);
    // A scene object made by script code, outside any file.
    Ref<GameObject> sceneObject = New<GameObject>("Scene");

    Ref<AsyncOperation> op = Resources::UnloadUnusedAssets();
    ASSERT_TRUE(op);
    ASSERT_TRUE(FramesUntil([&] { return op->get_isDone(); }));
    // Waits for the pending deletions, so that the lookups below see the final state.
    WaitForBatchDeletes();

    EXPECT_TRUE(held);
    EXPECT_EQ(AssetText(held), "{\"heroHealth\": 120}");
    EXPECT_TRUE(prefab) << "held through its component";
    EXPECT_NE(FindObjectByInstanceID(IDOf(3)), nullptr) << "the prefab's game object goes with its held component";
    EXPECT_TRUE(kept);
    EXPECT_EQ(FindObjectByInstanceID(IDOf(2)), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(IDOf(6)), nullptr);
    EXPECT_TRUE(sceneObject);

    // Dropping the last reference lets the next collection take it; a new load reads it again.
    held = nullptr;
    // Object 1 had survived the first pass only through held; with that cleared, the same call now
    // removes it.
    op = Resources::UnloadUnusedAssets();
    ASSERT_TRUE(FramesUntil([&] { return op->get_isDone(); }));
    EXPECT_EQ(FindObjectByInstanceID(IDOf(1)), nullptr);
    EXPECT_EQ(AssetText(Resources::Load("config/balance")), "{\"heroHealth\": 120}");
}
} // namespace OrvanEngine::scripttest

namespace OrvanEngine::scripttest
{
TEST_F(ScriptResources, ADataAssetHeldOnlyByAStaticStaysAndAnUnheldOneIsDisabledThenFreed)
{
    // The image is registered once per process, even if the test is repeated; the manager below is
    // made anew on each run.
    static bool registered = false;
    if (!registered)
        RegisterScriptImage("ResourceTest.dll").Class<Journal>("Test", "Journal").Base<ScriptableObject>().Method("OnDisable", &Journal::OnDisable);
    registered = true;
    auto* manager = static_cast<MonoManager*>(CreateObjectFromCode(ClassID(MonoManager)));
    manager->m_AssemblyNames = {"OrvanEngine.dll", "ResourceTest.dll"};
    SetManager(kMonoManager, manager);
    {
        LogCapture quiet;
        manager->AwakeAfterLoad(0);
    }
    static Ref<Journal> s_Held;
    // Assigned in a separate statement, because an initializer on the static would run only the
    // first time the test does.
    s_Held = ScriptableObject::CreateInstance<Journal>();
    Ref<Journal> loose = ScriptableObject::CreateInstance<Journal>();
    ASSERT_TRUE(s_Held && loose);
    s_Held->set_name("held");
    loose->set_name("loose");
    // Read while the reference is still there; afterwards the ID is the only way to ask about the
    // object.
    const int32_t looseID = loose->GetInstanceID();
    loose = nullptr;
    // Cleared here so that only disables caused by the collection are counted.
    g_Disabled.clear();

    {
        LogCapture quiet;
        GarbageCollectSharedAssets();
    }
    WaitForBatchDeletes();
    // The loose asset got its OnDisable before it was freed, and the held one was not disabled at
    // all.
    EXPECT_EQ(g_Disabled, std::vector<std::string>{"loose"});
    EXPECT_EQ(FindObjectByInstanceID(looseID), nullptr);
    EXPECT_TRUE(s_Held);
    EXPECT_EQ(s_Held->get_name()->ToUTF8(), "held");

    ::DestroyObject(s_Held->GetCachedPtr());
    s_Held = nullptr;
    // The slot is emptied before the manager is destroyed, so it does not point at a freed object.
    SetManager(kMonoManager, nullptr);
    ::DestroyObject(manager);
}
} // namespace OrvanEngine::scripttest

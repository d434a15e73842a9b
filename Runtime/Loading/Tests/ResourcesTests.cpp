/*
 * Tests how resources are found, loaded and dropped: the path table and dependency records of the
 * resource manager, the preload list of a file, the built-in resources, and the collection of
 * unused assets. Many of the tests write small files of text assets, destroy the objects used for
 * writing, and later see which instance IDs lead to a live object again. An instance ID stays tied
 * to its file and local identifier, so it can be kept across that gap. The object registry and the
 * persistent manager are shared by the whole process, so tests destroy what they loaded.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Loading/GlobalGameManagers.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Resources/BuiltinResourceManager.h"
#include "Runtime/Loading/Resources/PreloadData.h"
#include "Runtime/Loading/Resources/ResourceManager.h"
#include "Runtime/Loading/Resources/UnloadUnusedAssets.h"
#include "Runtime/Loading/Settings/LaterManagers.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A file of text assets, local identifiers from 1; the instance IDs they get.
std::vector<InstanceID> WriteTextAssets(const std::string& path, const std::vector<std::string>& texts)
{
    SerializedFileBuilder b(path);
    std::vector<InstanceID> ids;
    int64_t local = 1;
    for (const std::string& text : texts)
    {
        auto* asset = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), local++));
        // The name repeats the text, so a list of names tells a test which assets are loaded.
        asset->SetName(text.c_str());
        asset->SetScript(core::string(text));
        ids.push_back(asset->GetInstanceID());
    }
    EXPECT_TRUE(b.WriteToFile(path, true));
    // Follows the write, which still needs the objects. Once they are gone, a lookup by instance
    // ID can succeed only after the file has been read.
    b.DestroyObjects();
    return ids;
}

// Looks objects up without loading them, so it shows what other code has loaded. The names follow
// the order of ids, not the order of loading.
std::vector<std::string> LoadedNames(const std::vector<InstanceID>& ids)
{
    std::vector<std::string> names;
    for (InstanceID id : ids)
        if (Object* o = FindObjectByInstanceID(id))
            names.push_back(o->GetName());
    return names;
}

// Identifiers with no live object are skipped, so a test may pass its whole list whatever was
// loaded.
void DestroyAll(const std::vector<InstanceID>& ids)
{
    for (InstanceID id : ids)
        if (Object* o = FindObjectByInstanceID(id))
            DestroyObject(o);
}

// Joins key and instance ID as "key#id", which keeps two entries with the same key apart.
std::vector<std::string> Keys(ResourceManager::Range range)
{
    std::vector<std::string> keys;
    for (auto it = range.first; it != range.second; ++it)
        keys.push_back(std::string(it->first.c_str()) + "#" + std::to_string(it->second.GetInstanceID()));
    return keys;
}
} // namespace

TEST(ResourceManager, PathsAreFoundLowerCasedAndEqualKeysKeepTheirStoredOrderThroughAFile)
{
    const std::string path = LoadingTestFolder() + "/globalgamemanagers";
    SerializedFileBuilder b(path);
    auto* written = static_cast<ResourceManager*>(b.Produce(ClassID(ResourceManager), 13));
    ASSERT_TRUE(written);
    const std::string assets = LoadingTestFolder() + "/resources.assets";
    // The references are compared by identifier only; this test writes no such assets file.
    auto ref = [&](int64_t local) { return SerializedFileBuilder::ReferenceTo(assets, local); };
    // The duplicate key is added with local identifier 4 before 3, so an order by identifier would
    // be noticed after the read.
    written->AddResource("prefabs/hero", ref(4));
    written->AddResource("Upper/Key", ref(5));
    written->AddResource("prefabs/hero", ref(3));
    written->AddResource("prefabs\\hero", ref(6));
    // Added with 9 before 8 to show that reading sorts the records.
    written->AddDependencies(ref(9), {ref(1), ref(2)});
    written->AddDependencies(ref(8), {ref(3)});
    const InstanceID id = written->GetInstanceID();
    ASSERT_TRUE(b.WriteToFile(path, true));
    b.DestroyObjects();

    auto* m = static_cast<ResourceManager*>(FindObjectOrLoad(id));
    ASSERT_TRUE(m);
    // Duplicates in stored order, then the key with a backslash (compared as it is).
    auto key = [&](const char* k, int64_t local) { return std::string(k) + "#" + std::to_string(ref(local)); };
    EXPECT_EQ(Keys(m->GetPathRange("Prefabs/Hero")), (std::vector<std::string>{key("prefabs/hero", 4), key("prefabs/hero", 3)}));
    // The query is lower-cased but its backslash is not turned into a slash, so it finds its own
    // entry and not the two with a slash.
    EXPECT_EQ(Keys(m->GetPathRange("prefabs\\HERO")), (std::vector<std::string>{key("prefabs\\hero", 6)}));
    EXPECT_TRUE(Keys(m->GetPathRange("Upper/Key")).empty()) << "a stored upper-case key is never found by path";
    // The path has to be the whole key: an extension is not cut off before the search.
    EXPECT_TRUE(Keys(m->GetPathRange("prefabs/hero.prefab")).empty());
    EXPECT_EQ(Keys(m->GetAllRange()).size(), 4u);
    ASSERT_EQ(m->GetDependentAssets().size(), 2u);
    EXPECT_EQ(m->GetDependentAssets()[0].m_Object.GetInstanceID(), std::min(ref(8), ref(9))) << "sorted by instance ID after the read";
    // Which of the two records comes first depends on the identifiers handed out, so the position
    // is worked out here. The record of 8 is the one with a single dependency.
    EXPECT_EQ(m->GetDependentAssets()[ref(8) < ref(9) ? 0 : 1].m_Dependencies.size(), 1u);
    DestroyObject(m);
}

TEST(ResourceManager, FolderMatchesIgnoreAsciiCaseAndStopAtSlashes)
{
    struct Case
    {
        const char* key;
        const char* folder;
        bool under;
    };
    // A key is under a folder if the folder name is all of it or ends at a slash in it:
    // "uiextra/x" starts with "ui", but an "e" follows. An empty folder takes every key, and a
    // slash at the end of the folder changes nothing for "ui/icon". The last pair differs in bytes
    // outside ASCII, which are compared as they are.
    const Case cases[] = {
        {"UI/Icon", "ui", true}, {"ui", "ui", true}, {"uiextra/x", "ui", false}, {"uiextra/x", "", true},
        {"ui/icon", "UI/", true}, {"uix", "ui/", false}, {"u", "ui", false}, {"\xc3\x9c/x", "\xc3\xbc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResourcePathIsUnderFolder(c.key, c.folder), c.under) << c.key << " under " << c.folder;
}

TEST(ResourceManager, DependenciesLoadDepthFirstAndCyclesEndOnce)
{
    const std::string path = LoadingTestFolder() + "/resources.assets";
    const std::vector<InstanceID> ids = WriteTextAssets(path, {"root", "a", "b", "c", "unrelated"});
    ResourceManager* m = CreateObjectFromCode<ResourceManager>();
    m->AddDependencies(ids[0], {ids[1]});
    m->AddDependencies(ids[1], {ids[2], ids[0]});   // back to the root
    m->AddDependencies(ids[2], {ids[3]});
    // This asset exists in the file but has no dependency record, so not even the asset itself is
    // loaded.
    m->PreloadDependencies(ids[4]);
    EXPECT_TRUE(LoadedNames(ids).empty()) << "no record: nothing loads";
    m->PreloadDependencies(ids[0]);
    // The root is in the list because a names it as a dependency; the call does not load its own
    // argument.
    EXPECT_EQ(LoadedNames(ids), (std::vector<std::string>{"root", "a", "b", "c"}));
    DestroyAll(ids);
    DestroyObject(m);
}

namespace
{
// Passes every request to the persistent manager and notes which objects were read.
class LoadRecorder : public PersistentObjectProvider
{
public:
    // The provider in use is remembered before this object takes its place, so one must already be
    // installed. The destructor puts it back, which limits the recording to the enclosing block.
    LoadRecorder() : m_Real(*GetPersistentObjectProvider()) { SetPersistentObjectProvider(this); }
    ~LoadRecorder() override { SetPersistentObjectProvider(&m_Real); }
    Object* LoadObject(InstanceID id) override
    {
        // Noted before the request is passed on, so a request that yields no object is recorded
        // too.
        loads.push_back(id);
        return m_Real.LoadObject(id);
    }
    Object* GetObjectOnLoadingThread(InstanceID id) override { return m_Real.GetObjectOnLoadingThread(id); }
    Object* FindCompletedInActivationQueue(InstanceID id) override { return m_Real.FindCompletedInActivationQueue(id); }
    bool IsObjectProducible(InstanceID id) override { return m_Real.IsObjectProducible(id); }
    void MakeObjectUnpersistent(InstanceID id, bool destroyed) override { m_Real.MakeObjectUnpersistent(id, destroyed); }
    InstanceID LocalToInstanceID(const LocalSerializedObjectIdentifier& local) override { return m_Real.LocalToInstanceID(local); }
    LocalSerializedObjectIdentifier InstanceIDToLocal(InstanceID id) override { return m_Real.InstanceIDToLocal(id); }
    void Lock() override { m_Real.Lock(); }
    void Unlock() override { m_Real.Unlock(); }

    std::vector<InstanceID> loads;

private:
    PersistentObjectProvider& m_Real;
};
} // namespace

TEST(ResourceManager, EachDependencyLoadsBeforeItsOwnDependenciesAndThoseBeforeItsNextSibling)
{
    const std::string path = LoadingTestFolder() + "/order.assets";
    const std::vector<InstanceID> ids = WriteTextAssets(path, {"root", "a", "b", "c", "d", "e"});
    // Names for the positions in ids, in the same order as the texts above.
    enum { root, a, b, c, d, e };
    ResourceManager* m = CreateObjectFromCode<ResourceManager>();
    // Added out of order: the lookup must not depend on it.
    m->AddDependencies(ids[b], {ids[e]});
    // The root's list has a before d, but everything below a has to load before d does.
    m->AddDependencies(ids[root], {ids[a], ids[d]});
    m->AddDependencies(ids[c], {ids[root]});
    m->AddDependencies(ids[a], {ids[b], ids[c]});
    {
        LoadRecorder recorder;
        // The walk loads a, goes down to b and its e, comes back to a's second entry c, and from
        // there reaches the root. The root's record has already been walked, so it is loaded but
        // not entered again, and d comes last.
        m->PreloadDependencies(ids[root]);
        // The root is read only when the cycle through c reaches it.
        EXPECT_EQ(recorder.loads, (std::vector<InstanceID>{ids[a], ids[b], ids[e], ids[c], ids[root], ids[d]}));
    }
    // Runs after the recorder's block, with the original provider back in place.
    DestroyAll(ids);
    DestroyObject(m);
}

TEST(ResourceManager, AChainOfAHundredThousandRecordsIsWalkedToItsEnd)
{
    // Identifiers of no file: each one is asked for and nothing loads.
    const InstanceID first = 1 << 28;
    // At this length, a walk that nests one call per record would need 100000 stack frames.
    const int kRecords = 100000;
    ResourceManager* m = CreateObjectFromCode<ResourceManager>();
    // Record i points to the identifier of record i + 1, two higher. The last one points to first
    // + 200000, which has no record of its own and so ends the walk.
    for (int i = 0; i < kRecords; ++i)
        m->AddDependencies(first + 2 * i, {first + 2 * (i + 1)});
    {
        LoadRecorder recorder;
        m->PreloadDependencies(first);
        // The starting identifier is not requested but the end of the chain is, so there are as
        // many requests as records. The assertion also protects front and back below from an empty
        // list.
        ASSERT_EQ(recorder.loads.size(), size_t(kRecords));
        EXPECT_EQ(recorder.loads.front(), first + 2);
        EXPECT_EQ(recorder.loads.back(), first + 2 * kRecords);
    }
    DestroyObject(m);
}

TEST(PreloadData, TheGlobalManagersAssetsLoadWhatThePreloadDataLists)
{
    const std::string folder = LoadingTestFolder();
    const std::vector<InstanceID> assets = WriteTextAssets(folder + "/shared.assets", {"listed", "other"});
    SerializedFileBuilder managers(folder + "/globalgamemanagers");
    // The settings are written at their slot number plus one, the place where the loader is
    // expected to find them.
    ASSERT_TRUE(managers.Produce(ClassID(PlayerSettings), kPlayerSettings + 1));
    ASSERT_TRUE(managers.WriteToFile(folder + "/globalgamemanagers", true));
    managers.DestroyObjects();
    SerializedFileBuilder b(folder + "/globalgamemanagers.assets");
    auto* preload = static_cast<PreloadData*>(b.Produce(ClassID(PreloadData), 1));
    // One of the two shared assets is listed, so the other one staying unloaded shows that the
    // list decides, not the file.
    preload->m_Assets.push_back(PPtr<Object>::FromInstanceID(assets[0]));
    // A dependency is a name and not an object; it must not show up in the preload list read
    // below.
    preload->m_Dependencies.push_back("bundle");
    ASSERT_TRUE(b.WriteToFile(folder + "/globalgamemanagers.assets", true));
    b.DestroyObjects();

    // The mask has just the bit of the player settings set, matching the one manager written to
    // the file.
    EXPECT_EQ(LoadGlobalGameManagerAssets(folder + "/globalgamemanagers", folder + "/globalgamemanagers.assets", 1u << kPlayerSettings), "");
    EXPECT_EQ(LoadedNames(assets), std::vector<std::string>{"listed"});
    std::vector<InstanceID> list;
    GetPreloadListOfFile(folder + "/globalgamemanagers.assets", list);
    EXPECT_EQ(list, std::vector<InstanceID>{assets[0]});
    // The vector still holds the previous result, so the check below also shows that the call
    // empties it first.
    GetPreloadListOfFile(folder + "/shared.assets", list);
    EXPECT_TRUE(list.empty()) << "another class at local identifier 1";
    DestroyAll(assets);
    // The identifiers are gathered into a separate set first, so destroying objects does not
    // disturb the loop.
    std::set<InstanceID> loaded;
    GetPersistentManager().GetLoadedInstanceIDsOfFile(folder + "/globalgamemanagers.assets", loaded);
    DestroyAll(std::vector<InstanceID>(loaded.begin(), loaded.end()));
    if (Object* settings = GetManagerIfExists(kPlayerSettings))
        DestroyObject(settings);
}

namespace
{
// Backs the name of the built-in resources with a small file written for each test. It holds one
// text asset that the test registers itself and one whose class does not fit the table's row.
class BuiltinResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_File = LoadingTestFolder() + "/orvan default resources";
        // Another test may have had the name open on another file.
        GetPersistentManager().UnloadStream(kBuiltinResourcesPath, true);
        // The name is mapped to the test's own file before anything is built. The builder then
        // works under the built-in name, which ties the instance IDs to it, while the bytes go to
        // m_File.
        RegisterResourceFile(kBuiltinResourcesPath, m_File);
        SerializedFileBuilder b(kBuiltinResourcesPath);
        auto* notes = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), 500));
        notes->SetName("Notes.txt");
        b.Produce(ClassID(TextAsset), 10001);   // where the table expects a texture
        ASSERT_TRUE(b.WriteToFile(m_File, true));
        b.DestroyObjects();
    }
    void TearDown() override
    {
        // Undoes the set-up step by step: the objects, the open stream, the remembered identifiers
        // and last the mapping, so the next test can tie the name to a file of its own.
        m_Manager.DestroyAllResources();
        GetPersistentManager().UnloadStream(kBuiltinResourcesPath, true);
        GetPersistentManager().ForgetFileInstanceIDs(kBuiltinResourcesPath);
        RegisterResourceFile(kBuiltinResourcesPath, "");
    }
    BuiltinResourceManager m_Manager;
    std::string m_File;
};
} // namespace

TEST_F(BuiltinResources, RowsAreFoundByNameAndClassAndLoadFromTheResourceFile)
{
    LogCapture log;
    EXPECT_EQ(m_Manager.GetResource(ClassID(TextAsset), "Notes.txt"), nullptr) << "not ready: no lookup, no message";
    EXPECT_EQ(m_Manager.GetResource(28, "Soft.psd"), nullptr) << "looked up even before: no row yet";
    // Of the two early requests only this one may log, so exactly one message is expected.
    EXPECT_TRUE(log.ExpectMessages({"The resource Soft.psd could not be loaded from the resource file!"}));
    log.Clear();

    m_Manager.InitializeResources();
    // Added after the table is set up; the 58 rows counted next include it.
    m_Manager.RegisterResource(500, "Notes.txt", ClassID(TextAsset));
    EXPECT_EQ(m_Manager.GetRows().size(), 58u);
    // One name can have a row for several classes. Arial.ttf has rows for 128, 21 and 28, the last
    // with an object of its own, and none for 48.
    EXPECT_NE(m_Manager.GetInstanceID(128, "Arial.ttf"), 0);
    EXPECT_NE(m_Manager.GetInstanceID(21, "Arial.ttf"), 0);
    EXPECT_NE(m_Manager.GetInstanceID(28, "Arial.ttf"), m_Manager.GetInstanceID(128, "Arial.ttf"));
    EXPECT_EQ(m_Manager.GetInstanceID(48, "Arial.ttf"), 0);
    EXPECT_EQ(m_Manager.GetInstanceID(128, "arial.ttf"), 0) << "names are case-sensitive";
    // The row's identifier must be the one the persistent manager gives for local identifier 11012
    // under the built-in name.
    EXPECT_EQ(m_Manager.GetInstanceID(28, "GameSkin/slidert humb hover.png"),
              GetPersistentManager().GetInstanceIDFromPathAndLocalID(kBuiltinResourcesPath, 11012));

    // Registered rows load through the start-up's mapping of the file name.
    Object* notes = m_Manager.GetResource(ClassID(TextAsset), "Notes.txt");
    ASSERT_NE(notes, nullptr);
    EXPECT_STREQ(notes->GetName(), "Notes.txt");
    EXPECT_TRUE(log.ExpectNothing());
    // An object of another class, a missing one and a missing row log and answer null.
    EXPECT_EQ(m_Manager.GetResource(28, "Soft.psd"), nullptr);
    // The table has a row for this name, but the file written in SetUp has no object for it.
    EXPECT_EQ(m_Manager.GetResource(43, "Cube.fbx"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(48, "Arial.ttf"), nullptr);
    // Each of the three failed requests logs one message, whatever its reason.
    EXPECT_EQ(log.Records().size(), 3u);
    log.Clear();

    m_Manager.DestroyAllResources();
    EXPECT_EQ(FindObjectByInstanceID(m_Manager.GetInstanceID(ClassID(TextAsset), "Notes.txt")), nullptr);
    // A text asset request is no longer silent as it was before initialisation: it now logs that
    // nothing could be loaded.
    EXPECT_EQ(m_Manager.GetResource(ClassID(TextAsset), "Notes.txt"), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"The resource Notes.txt could not be loaded from the resource file!"}));
}

namespace
{
// Runs collections with the batch delete thread in place. Objects in manager slots can keep assets
// alive, so they are destroyed after each test and cannot influence the next one.
class UnloadAssets : public ::testing::Test
{
protected:
    void SetUp() override { CreateBatchDeleteThread(); }
    void TearDown() override
    {
        // The thread is stopped before the managers are destroyed one slot at a time; empty slots
        // are skipped.
        ShutdownBatchDeleteThread();
        for (int slot = 0; slot < kManagerCount; ++slot)
            if (Object* manager = GetManagerIfExists(slot))
                DestroyObject(manager);
    }
    static UnloadUnusedAssetsResult Collect()
    {
        ::testing::internal::CaptureStdout();
        // Standard output is captured around the collection alone, so tests can expect its report
        // at the very start of s_Output.
        const UnloadUnusedAssetsResult r = GarbageCollectSharedAssets();
        s_Output = ::testing::internal::GetCapturedStdout();
        // The collection may return while objects are still waiting to be freed; the wait makes
        // the state final before a test looks at it.
        WaitForBatchDeletes();
        return r;
    }
    // Static because Collect is static; it holds the report of the latest collection.
    static std::string s_Output;
};
std::string UnloadAssets::s_Output;
} // namespace

TEST_F(UnloadAssets, OnlyWhatNothingReachesGoesAndTheScenesAndKeptAssetsStay)
{
    const std::string folder = LoadingTestFolder();
    const std::vector<InstanceID> ids = WriteTextAssets(folder + "/assets", {"kept by flag", "by a manager", "unused", "also unused"});
    for (InstanceID id : ids)
        ASSERT_TRUE(FindObjectOrLoad(id));
    // Nothing refers to this asset, so the hide flag alone has to keep it.
    FindObjectByInstanceID(ids[0])->SetHideFlags(32);
    PlayerSettings* settings = CreateObjectFromCode<PlayerSettings>();
    // The second asset is held by nothing but this list, which the collection reaches through the
    // manager slot filled in the next line.
    settings->preloadedAssets.push_back(PPtr<Object>::FromInstanceID(ids[1]));
    SetManager(kPlayerSettings, settings);
    // A scene object made at run time and an asset made by code.
    GameObject* sceneObject = CreateObjectFromCode<GameObject>();
    TextAsset* madeByCode = CreateObjectFromCode<TextAsset>();
    const InstanceID madeID = madeByCode->GetInstanceID();

    const UnloadUnusedAssetsResult r = Collect();
    // Two assets from the file and the text asset made by code make 3. The scene object has no
    // references either but is not an asset, so it is neither removed nor counted.
    EXPECT_EQ(r.removed, 3u);
    EXPECT_EQ(LoadedNames(ids), (std::vector<std::string>{"kept by flag", "by a manager"}));
    EXPECT_EQ(FindObjectByInstanceID(madeID), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(sceneObject->GetInstanceID()), sceneObject);
    // A position of 0 means that the report begins with this text, including its line break.
    EXPECT_EQ(s_Output.find("\nUnloading 3 unused Assets to reduce memory usage. Loaded Objects now: "), 0u) << s_Output;
    EXPECT_NE(s_Output.find("ms (FindLiveObjects: "), std::string::npos);
    EXPECT_NE(s_Output.find(" MarkObjects: "), std::string::npos);
    EXPECT_NE(s_Output.find(" ms  DeleteObjects: "), std::string::npos);

    // Unloaded assets load again from their file.
    ASSERT_TRUE(FindObjectOrLoad(ids[2]));
    // Unloading destroyed the object but left its identifier usable, so the same ID brings the
    // asset back from the file.
    EXPECT_STREQ(FindObjectByInstanceID(ids[2])->GetName(), "unused");
    DestroyAll(ids);
    DestroyObject(sceneObject);
}

TEST_F(UnloadAssets, ManyUnusedObjectsAreFreedInBatchesAndANothingToFreeCollectionSaysSo)
{
    std::vector<InstanceID> made;
    for (int i = 0; i < 600; ++i)
        made.push_back(CreateObjectFromCode<TextAsset>()->GetInstanceID());
    // Taken before the collection, so the difference of exactly 600 also shows that no other
    // object was removed.
    const size_t before = GetLoadedObjectCount();
    EXPECT_EQ(Collect().removed, 600u);
    EXPECT_EQ(GetLoadedObjectCount(), before - 600);
    for (InstanceID id : made)
        EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
    // The first collection left nothing unused, so the second removes none and still prints its
    // report.
    EXPECT_EQ(Collect().removed, 0u);
    EXPECT_EQ(s_Output.find("\nUnloading 0 unused Assets to reduce memory usage."), 0u) << s_Output;
}

TEST_F(UnloadAssets, ObjectsStillLoadingOnTheThreadAreNotTouched)
{
    const std::string path = LoadingTestFolder() + "/pending.assets";
    const std::vector<InstanceID> ids = WriteTextAssets(path, {"pending"});
    // Read by a load whose main-thread part has not run: in the activation queue, not the registry.
    LoadProgress progress;
    // Reads the object but leaves out the step that wakes it, so it waits in the activation queue
    // where the registry does not know it.
    GetPersistentManager().LoadObjectsByInstanceID(ids.data(), 1, progress);
    ASSERT_TRUE(GetPersistentManager().FindInActivationQueue(ids[0]));
    Collect();
    // The collection must leave the queue alone; otherwise the step below would have no object to
    // finish.
    EXPECT_TRUE(GetPersistentManager().FindInActivationQueue(ids[0]));
    // Finishes the load and moves the object into the registry, where the lookup by instance ID
    // can now find it with its name intact.
    GetPersistentManager().AwakeQueuedObjects();
    ASSERT_TRUE(FindObjectByInstanceID(ids[0]));
    EXPECT_STREQ(FindObjectByInstanceID(ids[0])->GetName(), "pending");
    DestroyAll(ids);
}

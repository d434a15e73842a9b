/*
 * Checks asset bundles from the lookups of a single bundle object up to loading real archives and
 * the scenes inside them. The early tests fill AssetBundle objects by hand and need no archive on
 * disk, while the fixture tests write archives to a test folder and load them from file or memory.
 * Loaded bundles, class versions, preloading and scenes live in managers that outlast a test.
 * Tests therefore undo what they register, and the fixture unloads the bundles that are still
 * open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Loading/Tests/AssetBundleTestUtil.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Builds a bundle by hand, giving each entry one preload slot of its own. The slot holds the
// asset's ID plus 1000, so a first entry with ID 10 gets the range index 0, size 1, and slot 0
// refers to 1010. The caller owns the bundle and has to destroy it.
AssetBundle* MakeBundle(std::initializer_list<std::pair<const char*, InstanceID>> entries)
{
    AssetBundle* b = CreateObjectFromCode<AssetBundle>();
    for (const auto& [key, id] : entries)
    {
        AssetInfo info;
        info.asset = PPtr<Object>::FromInstanceID(id);
        info.preloadIndex = int32_t(b->m_PreloadTable.size());
        info.preloadSize = 1;
        b->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(id + 1000));
        // The container keeps entries with equal keys, which the duplicate path test relies on.
        b->m_Container.insert({core::string(key), info});
    }
    // Runs after the loop so that the lookups cover the complete container.
    b->BuildLookups();
    return b;
}

// Keeps the order of the range, so comparing the result checks the order of the matches as well as
// their IDs.
std::vector<InstanceID> Ids(AssetBundle::range r)
{
    std::vector<InstanceID> out;
    for (auto it = r.first; it != r.second; ++it)
        out.push_back(it->second.asset.GetInstanceID());
    return out;
}

// The cast is unchecked, so pass only objects known to be text assets, such as those loaded from a
// bundle of kTwoTexts.
std::vector<std::string> Texts(const std::vector<Object*>& objects)
{
    std::vector<std::string> out;
    for (Object* o : objects)
        out.push_back(static_cast<TextAsset*>(o)->GetText().c_str());
    return out;
}

const std::vector<AssetBundleTextAssetSource> kTwoTexts = {{"Assets/Text/Hello.txt", "hello"}, {"Assets/Text/World.txt", "world"}};

// Runs a file load to its end and keeps the operation for its error.
struct FileLoad
{
    // The destructor releases this operation but does not unload the bundle. A loaded bundle stays
    // open until the test unloads it or TearDown does.
    AssetBundleLoadFromFileAsyncOperation* op;
    FileLoad(const std::string& path, uint32_t crc = 0, uint32_t checks = 3) : op(new AssetBundleLoadFromFileAsyncOperation(path))
    {
        op->SetExpectedCrc(crc);
        op->SetCompatibilityChecks(checks);
        // Both halves of the load run here on the calling thread, loading first and integration
        // second, so the result can be read as soon as the constructor returns.
        op->LoadNow();
        op->IntegrateNow();
    }
    ~FileLoad() { op->Release(); }
    AssetBundle* Bundle() const { return op->GetAssetBundle(); }
};

class AssetBundles : public ::testing::Test
{
protected:
    // Also runs when an ASSERT ends a test early. A bundle left open would make a later load of
    // the same internal files fail as a duplicate.
    void TearDown() override { UnloadAllAssetBundles(true); }
    std::string m_Dir = LoadingTestFolder();
};
} // namespace

TEST(AssetBundleObject, PathLookupsLowerCaseTheQueryAndFallBackToFileNames)
{
    // In key order the entries are a/hero.png (11), b/hero.png (12), dup/x.txt (14, 15),
    // models/hero.fbx (13) and textures/hero.png (10). That is why "hero" expects 11, 12, 13, 10
    // and not the order of insertion.
    AssetBundle* b = MakeBundle({{"textures/hero.png", 10}, {"a/hero.png", 11}, {"b/hero.png", 12}, {"models/hero.fbx", 13},
                                 {"dup/x.txt", 14}, {"dup/x.txt", 15}});
    // A full path matches after lower-casing and turning backslashes into slashes. Leaving out the
    // extension works for a bare file name but not for a path with a folder, so "textures/hero"
    // finds nothing.
    const struct
    {
        const char* query;
        std::vector<InstanceID> expected;
    } cases[] = {
        {"Textures\\Hero.png", {10}},
        {"hero.png", {11}},                 // the first key in key order with that file name
        {"hero", {11, 12, 13, 10}},         // every file name without extension, in key order
        {"textures/hero", {}},
        {"dup/x.txt", {14, 15}},            // equal keys keep file order
        {"missing.png", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ids(b->GetPathRange(c.query)), c.expected) << c.query;
    DestroyObject(b);
}

TEST(AssetBundleObject, PreloadDataUsesTheFirstKeyAndCutsDamagedRanges)
{
    AssetBundle* b = CreateObjectFromCode<AssetBundle>();
    b->m_PreloadTable = {PPtr<Object>::FromInstanceID(1), PPtr<Object>::FromInstanceID(2), PPtr<Object>::FromInstanceID(3)};
    // Two keys point at asset 50 with different preload ranges. "a/asset" sorts before "z/asset",
    // so its range (index 0, size 1) wins although it is inserted later, and the preload data is
    // {1} rather than {2, 3}.
    AssetInfo second{1, 2, PPtr<Object>::FromInstanceID(50)};
    AssetInfo first{0, 1, PPtr<Object>::FromInstanceID(50)};
    // The range starts at the last of three slots and asks for a million. Cut to the end of the
    // table it keeps one slot, which gives {3}.
    AssetInfo damaged{2, 1000000, PPtr<Object>::FromInstanceID(60)};
    b->m_Container.insert({core::string("z/asset"), second});
    b->m_Container.insert({core::string("a/asset"), first});
    b->m_Container.insert({core::string("d/damaged"), damaged});
    // Has to exist before BuildLookups, because the message is logged there and not when the
    // preload data is read.
    LogCapture log;
    b->BuildLookups();
    EXPECT_EQ(log.Messages().size(), 1u);

    std::vector<InstanceID> out;
    EXPECT_TRUE(b->GetPreloadData(50, out));
    EXPECT_EQ(out, std::vector<InstanceID>({1}));
    out.clear();
    EXPECT_TRUE(b->GetPreloadData(60, out));
    EXPECT_EQ(out, std::vector<InstanceID>({3}));
    out.clear();
    // An asset without a container entry gives false and leaves the output empty.
    EXPECT_FALSE(b->GetPreloadData(70, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(b->GetHideFlags(), 61u);
    DestroyObject(b);
}

TEST(AssetBundleObject, SceneNamesAndClassVersions)
{
    AssetBundle* b = MakeBundle({{"assets/scenes/Forest.unity", 1}, {"assets/Cave.scene", 2}});
    std::vector<core::string> names;
    // The keys look like scenes, but a bundle reports no scene names until it is flagged as a
    // streamed scene bundle.
    b->GetSceneNames(names);
    EXPECT_TRUE(names.empty());
    b->m_IsStreamedSceneAssetBundle = true;
    b->GetSceneNames(names);
    ASSERT_EQ(names.size(), 2u);
    // A name is the file name without folder and extension, with its case kept. Key order and name
    // order both put Cave first.
    EXPECT_EQ(names[0], "Cave");
    EXPECT_EQ(names[1], "Forest");

    b->m_ClassVersionMap.push_back({28, 2});
    b->m_ClassVersionMap.push_back({48, 1});
    // Stops the test if the class is not found, since the next line dereferences the result.
    ASSERT_TRUE(b->FindClassVersion(48));
    EXPECT_EQ(b->FindClassVersion(48)->second, 1);
    EXPECT_FALSE(b->FindClassVersion(49));

    // Marks the classes that are in use. The check looks at these alone, so the entry for 48 has
    // no effect until bit 48 is set.
    std::bitset<327> classes;
    classes.set(28);
    std::string message;
    EXPECT_TRUE(CheckClassVersions(*b, classes, "b", message));   // the table's shader entry is not used here
    classes.set(48);
    // Removes the entry for 48, the last one pushed. A class that is in use but has no entry in
    // the table counts as incompatible.
    b->m_ClassVersionMap.pop_back();
    EXPECT_FALSE(CheckClassVersions(*b, classes, "b", message));
    EXPECT_EQ(message, "The AssetBundle 'b' could not be loaded because it contains run-time classes of incompatible version. Rebuild the "
                       "AssetBundle to fix this error. Incompatible class: Shader");
    DestroyObject(b);
}

TEST(AssetBundleNaming, ArchivePrefixes)
{
    // For BuildPlayer names the prefix stops at the dot, so a level and its shared assets file
    // share one archive folder. A name of no known kind gets no prefix, and its path is the bare
    // archive root.
    const struct
    {
        const char* first;
        const char* prefix;
    } cases[] = {{"CAB-5a0c", "CAB-5a0c/"}, {"CustomAssetBundle-1", "CustomAssetBundle-1/"},
                 {"BuildPlayer-Level2.sharedAssets", "BuildPlayer-Level2/"}, {"sharedassets0.assets", ""}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GetArchivePrefix(c.first), c.prefix);
        EXPECT_EQ(GetArchivePath(c.first), std::string("archive:/") + c.prefix);
    }
    EXPECT_EQ(GetAssetBundleLoadErrorText(12, "x"), "The AssetBundle 'x' can't be loaded because of internal error.");
    EXPECT_EQ(GetAssetBundleLoadErrorText(4, "x"), "The 'x' file is not a valid AssetBundle.");
}

TEST(AssetBundleRegistry, NamesAndScenesStayWithTheirBundle)
{
    AssetBundleManager& m = GetAssetBundleManager();
    AssetBundle* first = MakeBundle({{"assets/scenes/Forest.scene", 1}});
    AssetBundle* second = MakeBundle({{"assets/scenes/Forest.scene", 2}});
    // Both bundles claim the same name and the same scene, so the test can show that the two
    // clashes are settled differently.
    for (AssetBundle* b : {first, second})
    {
        b->m_AssetBundleName.assign("shared", kMemString);
        b->m_IsStreamedSceneAssetBundle = true;
    }
    LogCapture log;
    m.RegisterAssetBundle(first);
    m.RegisterAssetBundle(second);
    // The scene stays with the bundle that registered it first and the second claim is logged. The
    // bundle name, by contrast, goes to the newest bundle, as the lookup below shows.
    EXPECT_TRUE(log.ExpectMessages({"Level 'Forest' is already registered with another AssetBundle"}));
    {
        // The lock is held just for the lookups in this block and is released before the next call
        // that changes the registry.
        ReadLockScope lock(m.GetLock());
        EXPECT_EQ(m.FindAssetBundleByName("shared"), second);
        EXPECT_EQ(m.FindAssetBundleByName(""), nullptr);
    }
    // Letting go of the older bundle leaves the newer one findable by name.
    m.UnregisterAssetBundle(first);
    {
        ReadLockScope lock(m.GetLock());
        EXPECT_EQ(m.FindAssetBundleByName("shared"), second);
    }
    m.UnregisterAssetBundle(second);
    {
        ReadLockScope lock(m.GetLock());
        EXPECT_EQ(m.FindAssetBundleByName("shared"), nullptr);
    }
    // An unknown scene gives an empty path, so neither bundle has left its scene behind.
    EXPECT_EQ(m.GetScenePath("Forest"), "");
    DestroyObject(first);
    DestroyObject(second);
}

TEST(AssetBundleRegistry, PreloadObjectsWithoutDependenciesAreOnlySorted)
{
    PersistentManager& pm = GetPersistentManager();
    // The ID for local ID 5 is requested before the one for 2, yet 2 is expected first. The sort
    // follows the local ID within a file, not the order of the requests.
    const InstanceID a5 = pm.GetInstanceIDFromPathAndLocalID("sortA", 5);
    const InstanceID a2 = pm.GetInstanceIDFromPathAndLocalID("sortA", 2);
    const InstanceID b1 = pm.GetInstanceIDFromPathAndLocalID("sortB", 1);
    AssetBundle* bundle = MakeBundle({{"x", a5}});
    std::vector<InstanceID> ids = {b1, a5, a2};
    // The list is changed in place. The preload slot that MakeBundle adds for a5 does not show up
    // in the result, so the bundle's own table is not pulled in here.
    GetAssetBundleManager().CollectPreloadObjects(bundle, {}, false, ids);
    EXPECT_EQ(ids, std::vector<InstanceID>({a2, a5, b1}));
    // With the flag set, the same list is filtered down to scripts.
    GetAssetBundleManager().CollectPreloadObjects(bundle, {}, true, ids);
    EXPECT_TRUE(ids.empty());   // none of them is a script
    DestroyObject(bundle);
}

TEST_F(AssetBundles, LoadsEveryCompressionInPlaceOrThroughMemory)
{
    const struct
    {
        const char* name;
        uint32_t compression;
        bool streamed;
        // True when the bundle is read straight from its archive and has no data folder. Streamed
        // lzma is the one case here that is unpacked into a memory folder first.
        bool inPlace;
    } cases[] = {{"stored", 0, false, true}, {"lz4", 2, false, true}, {"lzma", 1, false, true}, {"lzma-streamed", 1, true, false}};
    for (const auto& c : cases)
    {
        AssetBundleBuildOptions o;
        o.bundleName = std::string("variant-") + c.name;
        o.compression = c.compression;
        o.streamed = c.streamed;
        const std::string path = WriteTestBundle(m_Dir, c.name, o, kTwoTexts);
        // Passing the real checksum makes every variant go through the CRC check too. The checksum
        // covers the unpacked stream, so it is taken the same way for each compression.
        AssetBundle* bundle = LoadAssetBundleFromFile(path, TestBundleCrc(path), 0);
        ASSERT_TRUE(bundle) << c.name;
        // Copied because the bundle is gone by the time the folder is checked again after the
        // unload.
        const std::string folder = bundle->m_DataFolder.c_str();
        EXPECT_EQ(folder.empty(), c.inPlace) << c.name;
        if (!c.inPlace)
        {
            EXPECT_EQ(folder.compare(0, 5, "mem:/"), 0) << folder;
            EXPECT_TRUE(IsDirectoryCreated(folder.c_str()));
        }
        std::vector<Object*> all;
        bundle->LoadAssetWithSubAssets("", nullptr, all);
        EXPECT_EQ(Texts(all), std::vector<std::string>({"hello", "world"})) << c.name;
        std::vector<Object*> one;
        // Finds Assets/Text/World.txt by its bare file name, without folder or extension.
        bundle->LoadAssetWithSubAssets("World", nullptr, one);
        EXPECT_EQ(Texts(one), std::vector<std::string>({"world"}));
        UnloadAssetBundle(bundle, true);
        if (!c.inPlace)
        {
            EXPECT_FALSE(IsDirectoryCreated(folder.c_str())) << "the memory folder goes with the bundle";
        }
    }
}

TEST_F(AssetBundles, FailuresGiveTheirCodesAndMessages)
{
    AssetBundleBuildOptions o;
    o.bundleName = "failures";
    const std::string good = WriteTestBundle(m_Dir, "good", o, kTwoTexts);
    const uint32_t crc = TestBundleCrc(good);
    AssetBundleBuildOptions resources = o;
    resources.bundleName = "resources-only";
    // Gives a well-formed archive in which no file is marked as serialized, so it opens but holds
    // nothing to load as a bundle.
    resources.serializedFlag = false;
    const std::string resourceOnly = WriteTestBundle(m_Dir, "resources", resources, kTwoTexts);
    // 21 is the length of the text without its terminator.
    WriteBytesToFile("not an archive at all", 21, (m_Dir + "/garbage").c_str());

    {
        LogCapture log;
        // Flipping one bit guarantees a checksum that differs from the real one.
        FileLoad wrong(good, crc ^ 1);
        EXPECT_EQ(wrong.op->GetErrorCode(), kAssetBundleLoadInvalidCrc);
        const std::string text = FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", crc ^ 1, crc,
                                              good.c_str())
                                     .c_str();
        EXPECT_TRUE(log.ExpectMessages({text}));
    }
    const struct
    {
        std::string path;
        int32_t code;
    } cases[] = {
        {resourceOnly, kAssetBundleLoadNoSerializedData},
        {m_Dir + "/garbage", kAssetBundleLoadNotAnAssetBundle},   // reported, not a silent empty result
        {m_Dir + "/missing", kAssetBundleLoadReadFailed},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        FileLoad load(c.path);
        EXPECT_FALSE(load.Bundle());
        EXPECT_EQ(load.op->GetErrorCode(), c.code) << c.path;
        EXPECT_EQ(load.op->GetErrorMessage(), GetAssetBundleLoadErrorText(c.code, c.path));
        // A failed load must count as done as well, or a caller polling IsDone would wait forever.
        EXPECT_TRUE(load.op->IsDone());
    }

    // This also shows that the CRC failure above left nothing mounted, since the same file would
    // otherwise be refused as a duplicate. The bundle has to stay open while the second load runs.
    FileLoad first(good);
    ASSERT_TRUE(first.Bundle());
    {
        LogCapture log;
        FileLoad again(good);
        EXPECT_EQ(again.op->GetErrorCode(), kAssetBundleLoadDuplicateFiles);
        EXPECT_TRUE(log.ExpectMessages({GetAssetBundleLoadErrorText(kAssetBundleLoadDuplicateFiles, good)}));
    }
    std::vector<Object*> all;
    first.Bundle()->LoadAssetWithSubAssets("", nullptr, all);
    EXPECT_EQ(all.size(), 2u) << "the first copy stays untouched";
}

TEST_F(AssetBundles, CompatibilityChecksDecideWhatLoads)
{
    AssetBundleBuildOptions none;
    none.bundleName = "no-bundle-object";
    // Without a bundle object the archive carries no compatibility information, so the default
    // checks refuse it.
    none.writeBundleObject = false;
    const std::string path = WriteTestBundle(m_Dir, "bare", none, kTwoTexts);
    {
        LogCapture log;
        FileLoad refused(path);
        EXPECT_FALSE(refused.Bundle());
        EXPECT_TRUE(log.ExpectMessages({"The AssetBundle '" + path +
                                        "' could not be loaded because it is not compatible with this newer version of the Orvan runtime. "
                                        "Rebuild the AssetBundle to fix this error."}));
    }
    {
        // With the checks set to 0 the same file loads, and its compatibility value reads 0.
        FileLoad unchecked(path, 0, 0);
        ASSERT_TRUE(unchecked.Bundle());
        EXPECT_EQ(unchecked.Bundle()->m_RuntimeCompatibility, 0u);
        UnloadAssetBundle(unchecked.Bundle(), true);
    }

    // Text assets need version 2 from now on: only the class-version check sees it.
    RegisterRuntimeClassVersion(ClassID(TextAsset), 2, 2);
    // Records no version for TextAsset, which is what the class-version check has to notice.
    AssetBundleBuildOptions old;
    old.bundleName = "old-text";
    const std::string oldPath = WriteTestBundle(m_Dir, "old", old, kTwoTexts);
    AssetBundleBuildOptions current = old;
    current.bundleName = "current-text";
    current.classVersions = {{ClassID(TextAsset), 2}};
    const std::string currentPath = WriteTestBundle(m_Dir, "current", current, kTwoTexts);
    {
        // The default checks don't include class versions, so the old bundle still loads here.
        FileLoad defaults(oldPath);
        EXPECT_TRUE(defaults.Bundle());
        // Needed before the same file is loaded again, or that load would stop at the duplicate
        // check and never reach the versions.
        UnloadAssetBundle(defaults.Bundle(), true);
        LogCapture log;
        FileLoad versions(oldPath, 0, kCheckClassVersions);
        EXPECT_FALSE(versions.Bundle());
        EXPECT_EQ(versions.op->GetErrorCode(), kAssetBundleLoadIncompatibleBuild);
        EXPECT_NE(versions.op->GetErrorMessage().find("Incompatible class: TextAsset"), std::string::npos);
        FileLoad fine(currentPath, 0, kCheckClassVersions);
        EXPECT_TRUE(fine.Bundle());
    }
    // The version table is global. If the entry stayed, later class-version checks in this process
    // would still demand version 2 of TextAsset.
    GetRuntimeClassVersionTable().erase(ClassID(TextAsset));
}

TEST_F(AssetBundles, LoadsFromMemoryAndAsynchronously)
{
    AssetBundleBuildOptions o;
    o.bundleName = "memory";
    o.compression = 1;
    o.streamed = true;
    const std::string path = WriteTestBundle(m_Dir, "memory", o, kTwoTexts);
    const std::vector<uint8_t> bytes = ReadTestFile(path);
    AssetBundle* fromMemory = LoadAssetBundleFromMemory(bytes.data(), bytes.size(), TestBundleCrc(path));
    ASSERT_TRUE(fromMemory);
    UnloadAssetBundle(fromMemory, true);

    AssetBundleLoadFromAsyncOperation* fileOp = LoadAssetBundleFromFileAsync(path, 0, 0);
    AssetBundleLoadFromAsyncOperation* memoryOp = nullptr;
    // The load finishes only if the main thread keeps integrating, so the loop drives it between
    // short sleeps. The limit of 20000 turns makes a stuck load fail the test instead of hanging
    // it.
    for (int i = 0; i < 20000 && !fileOp->IsDone(); ++i)
    {
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
    ASSERT_TRUE(fileOp->IsDone());
    EXPECT_EQ(fileOp->GetProgress(), 1.0f);
    ASSERT_TRUE(fileOp->GetAssetBundle());
    // The memory load below uses the same bundle, so its files must be free again by then.
    UnloadAssetBundle(fileOp->GetAssetBundle(), true);
    fileOp->Release();

    memoryOp = LoadAssetBundleFromMemoryAsync(bytes.data(), bytes.size(), 0);
    for (int i = 0; i < 20000 && !memoryOp->IsDone(); ++i)
    {
        GetPreloadManager().IntegrateOnMainThread();
        Thread::Sleep(0.0005);
    }
    ASSERT_TRUE(memoryOp->IsDone());
    EXPECT_TRUE(memoryOp->GetAssetBundle());
    memoryOp->Release();
    // Comes after both operations are released. The bundle loaded from memory is left to TearDown.
    DestroyPreloadManager();
}

TEST_F(AssetBundles, ScenesInsideABundleLoadThroughTheSceneManager)
{
    SerializedFileBuilder level(m_Dir + "/forest-level");
    auto* go = static_cast<GameObject*>(level.Produce(ClassID(GameObject), 1));
    auto* t = static_cast<Transform*>(level.Produce(ClassID(Transform), 2));
    go->SetName("ForestRoot");
    // The transform is attached without being woken, as these objects exist just to be written to
    // the level file.
    go->AppendComponentNoAwake(t);
    AssetBundleSceneSource forest{"Forest", {}};
    ASSERT_TRUE(level.Write(forest.levelFile, true));
    // Only after Write, which needs the objects. With them gone, the root found later must come
    // from the bundle.
    level.DestroyObjects();

    AssetBundleBuildOptions o;
    o.bundleName = "scenes";
    std::string error;
    const std::string path = m_Dir + "/scenes";
    // Passing scenes and no text assets is what makes this a streamed scene bundle.
    ASSERT_TRUE(BuildAssetBundle(path, o, {}, {forest}, error)) << error;
    AssetBundle* bundle = LoadAssetBundleFromFile(path, 0, 0);
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->m_IsStreamedSceneAssetBundle);
    // The first part is the archive prefix made from the level's file name, and the second is the
    // level file inside it.
    EXPECT_EQ(GetAssetBundleManager().GetScenePath("Forest"), "archive:/BuildPlayer-Forest/BuildPlayer-Forest");

    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.CreateAndActivateEmptyScene();
    SceneLoadInfo info;
    // The scene is looked up by name with no build index. It comes from a bundle and not from the
    // build's scene list, so the index stays -1.
    ASSERT_TRUE(scenes.GetSceneLoadInfo("Forest", -1, info));
    EXPECT_EQ(info.buildIndex, -1);
    RuntimeScene* scene = scenes.LoadScene(info.path, info.levelPath, info.sharedAssetsPath, info.buildIndex, kLoadSceneAdditive);
    ASSERT_TRUE(scene);
    std::vector<Transform*> roots;
    scenes.GetRoots(*scene, roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_STREQ(roots[0]->GetGameObjectPtr()->GetName(), "ForestRoot");

    // Takes things down from the top: the scene's objects, then the managers that loaded them, and
    // last the bundle that holds the level file.
    DestroyObjectChecked(roots[0]->GetGameObjectPtr());
    DestroyPreloadManager();
    DestroyRuntimeSceneManager();
    UnloadAssetBundle(bundle, true);
    // Unloaded, the scene is no longer found.
    LogCapture log;
    EXPECT_FALSE(GetRuntimeSceneManager().GetSceneLoadInfo("Forest", -1, info));
    // Asking for the scene manager above created it again, so it has to be destroyed a second
    // time.
    DestroyRuntimeSceneManager();
}

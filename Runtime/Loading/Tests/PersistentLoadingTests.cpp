/*
 * Checks how objects come out of serialized files, with their values, instance IDs and logged
 * errors, and in which order they awake. A typical test writes a file into a fresh folder, loads
 * it through the persistent manager and looks the objects up. SerializedFileBuilder writes live
 * objects, while SerializedFileWriter takes raw bytes and unusual headers. The global manager is
 * shared by the tests, so they forget the IDs mapped while building where a load must map them
 * anew, and destroy what they loaded. A LogCapture is made after the setup, just before the step
 * whose messages count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/Core/Strings/StringUtility.h"
#include "Runtime/Loading/Settings/PlayerSettings.h"
#include "Runtime/Loading/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Loading/Tests/LoadingTestClasses.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/SerializedFileBuilder.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// ASSERT_TRUE needs a function that returns void, and it leaves just this function: after a failed
// open the calling test goes on.
void Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The stored bytes of a text asset named "t" holding "abc".
std::vector<uint8_t> TextAssetBytes(SerializedTypeTree* tree)
{
    // Writing a whole file and parsing it again gives the bytes in exactly the layout a file
    // holds, along with the type tree that describes them.
    SerializedFileBuilder b(LoadingTestFolder() + "/source");
    auto* t = static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), 1));
    t->SetName("t");
    t->SetScript("abc");
    std::vector<uint8_t> file;
    EXPECT_TRUE(b.Write(file, true));
    MemorySerializedFileSource source(file.data(), file.size());
    SerializedFileContents c;
    EXPECT_EQ(ParseSerializedFile(source, 0, UINT64_MAX, "source", 0, c), 0);
    // The file has a single object, so index 0 is right for both its type and its entry. Callers
    // that write no type trees pass null.
    if (tree)
        *tree = c.types[0].tree;
    // The parse began at offset 0, so byteStart counts from the start of the buffer. The bytes are
    // copied out because the buffer ends with this function.
    return std::vector<uint8_t>(file.begin() + c.objects[0].byteStart, file.begin() + c.objects[0].byteStart + c.objects[0].byteSize);
}

// Loads synchronously the object with local identifier 1, the one the tests give to the object
// they look for. Null means that the file was refused or the object could not be produced.
Object* LoadFirst(const std::string& path)
{
    return FindObjectOrLoad(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path, 1));
}

// A manager apart from the global one that can pretend to be in the middle of reading a file, so a
// test needs no class that loads objects during its own read.
class RecursionProbe : public PathNamePersistentManager
{
public:
    RecursionProbe() : PathNamePersistentManager(2) {}
    void SetLoading(int32_t index) { m_LoadingFileIndex = index; }
};
} // namespace

TEST(ObjectReading, StoredSizeMismatchIsReportedAfterAPlainRead)
{
    SerializedTypeTree tree;
    std::vector<uint8_t> data = TextAssetBytes(&tree);
    data.push_back(0);   // one byte more than the class reads
    // The same bytes are read in two ways. Without trees the class reads straight through and
    // leaves one byte over, which is an error; with trees the stored description guides the read
    // and the surplus is passed over.
    for (bool trees : {false, true})
    {
        SCOPED_TRACE(trees ? "read by type tree" : "plain read");
        SerializedFileWriter w;
        w.typeTrees = trees;
        // The entry consists of the local identifier, the index AddType returns for the type, and
        // the stored bytes.
        w.objects.push_back({1, w.AddType(ClassID(TextAsset), tree), data});
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Write(bytes));
        const std::string path = LoadingTestFolder() + "/mismatch";
        Save(path, bytes);
        // The difference to this count leaves out errors noted before the load.
        const uint32_t damagedBefore = GetPersistentManager().GetReadErrorCount(path);
        LogCapture log;
        auto* t = dynamic_cast<TextAsset*>(LoadFirst(path));
        ASSERT_TRUE(t);
        // The surplus byte lies behind the fields, so the script is right in both rounds.
        EXPECT_EQ(t->GetScript(), "abc");
        // The file keeps count of its damaged objects; extra bytes after a read by type tree are no damage.
        EXPECT_EQ(GetPersistentManager().GetReadErrorCount(path) - damagedBefore, trees ? 0u : 1u);
        // The expected text follows from the data, which includes the added byte: the class reads
        // one byte less than the entry holds.
        if (trees)
            EXPECT_TRUE(log.ExpectNothing());
        else
            EXPECT_TRUE(log.ExpectMessages({FormatString("Mismatched serialization in the builtin class 'TextAsset'. (Read %d bytes but expected %d bytes)",
                                                         int(data.size() - 1), int(data.size())).c_str()}));
        DestroyObject(t);
    }
}

TEST(ObjectReading, BigEndianFilesAreReadSwapped)
{
    SerializedFileWriter w;
    w.bigEndian = true;
    w.typeTrees = false;
    std::vector<uint8_t> data;
    // The floats stand in the order in which the class reads them: fixed step, maximum step,
    // scale. Their bytes are reversed, which assumes a little-endian host: 0.5f lies in memory as
    // 00 00 00 3F and is written as 3F 00 00 00.
    for (float f : {0.05f, 0.5f, 3.0f})
    {
        uint8_t b[4];
        std::memcpy(b, &f, 4);
        data.insert(data.end(), {b[3], b[2], b[1], b[0]});
    }
    w.objects.push_back({1, w.AddType(ClassID(TimeManager), {}), data});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
    const std::string path = LoadingTestFolder() + "/bigendian";
    Save(path, bytes);
    LogCapture log;
    auto* time = dynamic_cast<TimeManager*>(LoadFirst(path));
    ASSERT_TRUE(time);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.5f);
    EXPECT_FLOAT_EQ(time->GetTimeScale(), 3.0f);
    // Silence also shows that these twelve bytes are exactly what the class reads, as a differing
    // size would be reported.
    EXPECT_TRUE(log.ExpectNothing());
    DestroyObject(time);
}

TEST(ObjectReading, BuiltinResourceObjectsAreHiddenAndNeedNoMatchingVersion)
{
    SerializedFileWriter w;
    w.typeTrees = false;
    // A version the engine refuses in an ordinary file, so the load succeeds only if the built-in
    // name is exempt from the check.
    w.engineVersion = "4.0.0f1";
    w.objects.push_back({1, w.AddType(ClassID(TextAsset), {}), TextAssetBytes(nullptr)});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
    const std::string file = LoadingTestFolder() + "/builtin";
    Save(file, bytes);
    // The remap lets the file in the test folder be opened under the built-in name, which is what
    // the special treatment goes by.
    GetPersistentManager().SetPathRemap("library/orvan default resources", file);
    LogCapture log;
    Object* t = LoadFirst("library/orvan default resources");
    ASSERT_TRUE(t);
    // The text asset was stored without any flags being set on it; they come from the name its
    // file is loaded under.
    EXPECT_EQ(t->GetHideFlags(), 63u);
    EXPECT_TRUE(log.ExpectNothing());
    DestroyObject(t);
    // The same file under another name is refused for its version.
    GetPersistentManager().SetPathRemap("library/orvan default resources", "");
    EXPECT_EQ(LoadFirst(file), nullptr);
}

TEST(ObjectReading, PreallocatedFilesTakeOneRangeAndStayUnpersistent)
{
    const std::string path = LoadingTestFolder() + "/range";
    SerializedFileBuilder b(path);
    for (int64_t id : {1, 3, 10})
        ASSERT_TRUE(b.Produce(ClassID(TextAsset), id));
    ASSERT_TRUE(b.WriteToFile(path, true));
    b.DestroyObjects();
    // The builder has already mapped these objects; forgetting that lets the load hand out a fresh
    // range.
    GetPersistentManager().ForgetFileInstanceIDs(path);

    PersistentManager& pm = GetPersistentManager();
    const InstanceID before = pm.GetRemapper().GetHighest();
    const int64_t ids[] = {1, 3, 10};
    InstanceID instances[3] = {};
    LoadProgress progress;
    // LoadFileObjects returns true on failure, as the absent file at the end shows. With the fifth
    // argument true it reserves a range of IDs and writes them to instances. The objects stay
    // queued until AwakeQueuedObjects.
    EXPECT_FALSE(pm.LoadFileObjects(path, ids, instances, 3, true, progress));
    pm.AwakeQueuedObjects();
    // An ID is first plus twice the local identifier, so the range spans the gaps between
    // identifiers too. With a former highest ID of 100, first is 102 and the identifiers 1, 3 and
    // 10 become 104, 108 and 122, which is then the new highest.
    const InstanceID first = before + 2;
    EXPECT_EQ(instances[0], first + 2);
    EXPECT_EQ(instances[1], first + 6);
    EXPECT_EQ(instances[2], first + 20);
    EXPECT_EQ(pm.GetRemapper().GetHighest(), first + 20);
    for (InstanceID id : instances)
    {
        Object* o = FindObjectByInstanceID(id);
        ASSERT_TRUE(o);
        EXPECT_FALSE(o->IsPersistent());
        DestroyObject(o);
    }
    EXPECT_TRUE(pm.LoadFileObjects(LoadingTestFolder() + "/absent", ids, instances, 3, false, progress));
}

// A scene's objects wait for its activation: a synchronous load in between
// (an asset's awake reading what it needs) awakens everything else, not them.
TEST(ObjectReading, HeldObjectsWaitForTheirOwnerThroughOtherLoads)
{
    const std::string path = LoadingTestFolder() + "/held";
    SerializedFileBuilder b(path);
    for (int64_t id : {1, 2, 3})
        ASSERT_TRUE(b.Produce(ClassID(TextAsset), id));
    ASSERT_TRUE(b.WriteToFile(path, true));
    b.DestroyObjects();
    PersistentManager& pm = GetPersistentManager();
    pm.ForgetFileInstanceIDs(path);

    const int64_t ids[] = {1, 2, 3};
    // One byte for each identifier: the first and third objects are held, the second is not.
    const uint8_t hold[] = {1, 0, 1};
    InstanceID instances[3] = {};
    LoadProgress progress;
    ASSERT_FALSE(pm.LoadFileObjects(path, ids, instances, 3, true, progress, hold));
    // Finishes what is pending, as a load in between would. The held entries stay in the queue, so
    // two of the three remain.
    pm.FinishPendingLoads();
    EXPECT_EQ(FindObjectByInstanceID(instances[0]), nullptr);
    EXPECT_NE(FindObjectByInstanceID(instances[1]), nullptr);
    EXPECT_EQ(FindObjectByInstanceID(instances[2]), nullptr);
    EXPECT_EQ(pm.GetActivationQueueSize(), 2u);

    // The owner takes one; a released hold goes with the next awakening.
    AwakeOrderBuckets awake;
    // An extracted object has left the queue, so its owner must do the rest: Init before anything
    // is added, RegisterAll so that objects can be found by ID before they awake, and Free at the
    // end.
    awake.Init(kMemTempAlloc);
    pm.ExtractFromActivationQueue(&instances[0], 1, awake);
    awake.RegisterAll();
    awake.SortAndAwake();
    awake.Free();
    // Releasing awakes nothing by itself: it lifts the hold, and the call after it does the work.
    pm.ReleaseActivationHold(&instances[2], 1);
    pm.AwakeQueuedObjects();
    EXPECT_EQ(pm.GetActivationQueueSize(), 0u);
    for (InstanceID id : instances)
    {
        Object* o = FindObjectByInstanceID(id);
        ASSERT_TRUE(o);
        DestroyObject(o);
    }
}

TEST(ObjectReading, PreallocatedFilesKeepObjectsWhoseIdentifiersLieFarApart)
{
    // At two IDs per identifier the second object would lie at offset 2 * (2^31 + 1) = 4294967298.
    // Cut to 32 bits that is 2, the offset of the first object, so plain range arithmetic would
    // give both the same ID.
    const int64_t ids[] = {1, (int64_t(1) << 31) + 1};
    const std::string path = LoadingTestFolder() + "/wide";
    SerializedFileBuilder b(path);
    for (int i = 0; i < 2; ++i)
        static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), ids[i]))->SetScript(i ? "two" : "one");
    ASSERT_TRUE(b.WriteToFile(path, true));
    b.DestroyObjects();
    PersistentManager& pm = GetPersistentManager();
    pm.ForgetFileInstanceIDs(path);

    InstanceID instances[2] = {};
    LoadProgress progress;
    EXPECT_FALSE(pm.LoadFileObjects(path, ids, instances, 2, true, progress));
    pm.AwakeQueuedObjects();
    // Distinct IDs are not enough: the scripts below show that each ID leads to its own object.
    EXPECT_NE(instances[0], instances[1]);
    for (int i = 0; i < 2; ++i)
    {
        auto* t = dynamic_cast<TextAsset*>(FindObjectByInstanceID(instances[i]));
        ASSERT_TRUE(t) << i;
        EXPECT_EQ(t->GetScript(), i ? "two" : "one");
        EXPECT_FALSE(t->IsPersistent());
    }
    for (InstanceID id : instances)
        if (Object* o = FindObjectByInstanceID(id))
            DestroyObject(o);
}

TEST(ObjectReading, AReferenceBelowAReservedRangeFindsNoOtherFilesObject)
{
    PersistentManager& pm = GetPersistentManager();
    // A component whose owner reference names local identifier -1 of its own file.
    const std::string path = LoadingTestFolder() + "/scene";
    std::vector<uint8_t> bytes;
    {
        SerializedFileBuilder b(path);
        // Identifier 5 makes the component's reference appear in the file as the 8-byte value 5,
        // which can be searched for and overwritten.
        auto* go = static_cast<GameObject*>(b.Produce(ClassID(GameObject), 5));
        auto* component = static_cast<Orvan::Component*>(b.Produce(ClassID(Component), 1));
        component->SetGameObjectInternal(go);
        ASSERT_TRUE(b.Write(bytes, false));
    }
    pm.ForgetFileInstanceIDs(path);
    MemorySerializedFileSource source(bytes.data(), bytes.size());
    SerializedFileContents contents;
    ASSERT_EQ(ParseSerializedFile(source, 0, UINT64_MAX, "scene", 0, contents), 0);
    const SerializedObjectEntryData& entry = contents.objects[0];
    // The component was produced second but has the lower identifier; this makes sure that the
    // first entry is really the component before its bytes are changed.
    ASSERT_EQ(entry.localIdentifier, 1);
    const int64_t five = 5, minusOne = -1;
    // The search stays within the component's own bytes, so a 5 elsewhere in the file is left
    // alone. The new value is as long as the old one, so offsets and sizes in the file remain
    // valid.
    auto at = std::search(bytes.begin() + entry.byteStart, bytes.begin() + entry.byteStart + entry.byteSize,
                          reinterpret_cast<const uint8_t*>(&five), reinterpret_cast<const uint8_t*>(&five) + 8);
    ASSERT_NE(at, bytes.begin() + entry.byteStart + entry.byteSize);
    std::memcpy(&*at, &minusOne, 8);
    Save(path, bytes);

    // Another file's game object, mapped last before the range is made.
    const std::string otherPath = LoadingTestFolder() + "/other";
    {
        SerializedFileBuilder b(otherPath);
        ASSERT_TRUE(b.Produce(ClassID(GameObject), 1));
        ASSERT_TRUE(b.WriteToFile(otherPath, true));
    }
    pm.ForgetFileInstanceIDs(otherPath);
    // This object's ID is now the highest. A range starts 2 above the highest ID, so identifier -1
    // would work out as first - 2, which is exactly this object, if the reference were resolved by
    // arithmetic alone.
    Object* other = LoadFirst(otherPath);
    ASSERT_TRUE(other);

    const int64_t ids[] = {1};
    InstanceID instances[1] = {};
    LoadProgress progress;
    EXPECT_FALSE(pm.LoadFileObjects(path, ids, instances, 1, true, progress));
    pm.AwakeQueuedObjects();
    auto* component = dynamic_cast<Orvan::Component*>(FindObjectByInstanceID(instances[0]));
    ASSERT_TRUE(component);
    EXPECT_EQ(component->GetGameObjectPtr(), nullptr);
    DestroyObject(component);
    DestroyObject(other);
}

TEST(ObjectReading, ObjectsReadOnAThreadAreIntegratedAsEachCompletes)
{
    // The frame loop takes each object as soon as its read completes, while the
    // loading thread goes on; what the loader reports must be the object read.
    // (A loader that looks at a queue entry after handing it over reads freed
    // memory here; AddressSanitizer sees that in most runs.)
    const int kCount = 3000;
    const std::string path = LoadingTestFolder() + "/threaded";
    {
        SerializedFileBuilder b(path);
        for (int i = 1; i <= kCount; ++i)
            static_cast<TextAsset*>(b.Produce(ClassID(TextAsset), i))->SetScript(std::to_string(i).c_str());
        ASSERT_TRUE(b.WriteToFile(path, true));
    }
    PersistentManager& pm = GetPersistentManager();
    // Whether the threads collide is a matter of chance, so the load is repeated. Each round maps
    // the identifiers anew and destroys its objects at the end, so the next one has to read the
    // file again.
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        pm.ForgetFileInstanceIDs(path);
        std::vector<int64_t> locals;
        std::vector<InstanceID> ids;
        for (int i = 1; i <= kCount; ++i)
        {
            locals.push_back(i);
            ids.push_back(pm.GetInstanceIDFromPathAndLocalID(path, i));
        }
        // The load gets a writable copy, so the main thread can read ids at the same time without
        // sharing memory that the loader may write.
        std::vector<InstanceID> instances(ids);
        std::vector<std::pair<Object*, InstanceID>> reported;
        LoadProgress progress;
        // The callback captures nothing and gets the vector through the user pointer. The vector
        // is read after the join, so it needs no lock.
        progress.callbacks.push_back({[](Object* o, void* user) {
                                          static_cast<std::vector<std::pair<Object*, InstanceID>>*>(user)->push_back({o, o->GetInstanceID()});
                                      },
                                      &reported});
        std::atomic<bool> done{false};
        std::thread loader([&] {
            pm.LoadFileObjects(path, locals.data(), instances.data(), kCount, false, progress);
            done = true;
        });
        size_t next = 0;
        while (next < ids.size())
        {
            if (!pm.GetIntegrationLock().TryLock())
                continue;
            // Objects are taken strictly in the order of ids. A failure usually means that the
            // object has not been read yet, so the same ID is tried again until the loader has
            // finished and no completed entry for it is left.
            if (pm.IntegrateQueuedObject(ids[next]))
                ++next;
            else if (done && !pm.FindCompletedInActivationQueue(ids[next]))
                break;   // it will never complete: the checks below say which
        }
        loader.join();
        pm.AwakeQueuedObjects();
        ASSERT_EQ(reported.size(), size_t(kCount));
        // The loader reports in the order it was asked, so entry i must be the very object now
        // registered under ids[i], whose script is i + 1.
        for (int i = 0; i < kCount; ++i)
        {
            auto* t = dynamic_cast<TextAsset*>(FindObjectByInstanceID(ids[i]));
            ASSERT_TRUE(t) << i;
            EXPECT_EQ(t->GetScript(), std::to_string(i + 1));
            EXPECT_EQ(reported[i].first, t);
            EXPECT_EQ(reported[i].second, ids[i]);
        }
        for (InstanceID id : ids)
            DestroyObject(FindObjectByInstanceID(id));
    }
}

TEST(ObjectReading, DereferencingWhileAFileIsReadIsRefused)
{
    RecursionProbe probe;
    probe.SetLoading(0);
    LogCapture log;
    // This ID is mapped to no file in the new manager, so there is no file to name and the
    // recursion message appears. IDs of files that cannot be opened get a message about the file,
    // as the next test shows.
    EXPECT_EQ(probe.LoadObject(1234), nullptr);
    EXPECT_TRUE(log.ExpectMessages({"Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                                    "(Constructors of C# classes may not load objects either. See stacktrace.)"}));
}

TEST(ObjectReading, AReferenceIntoAFileThatCannotBeOpenedIsNullAndNamesTheFileOnceInsteadOfARecursion)
{
    RecursionProbe probe;
    const std::string missing = LoadingTestFolder() + "/never-written.assets";
    const std::string refused = LoadingTestFolder() + "/not-a-serialized-file";
    // 64 equal bytes make a file that exists but cannot be parsed, the second kind of failure
    // beside a missing one.
    Save(refused, std::vector<uint8_t>(64, 0x7f));
    const InstanceID first = probe.GetInstanceIDFromPathAndLocalID(missing, 1);
    // A second object of the same missing file shows that the message comes once per file and not
    // once per object.
    const InstanceID second = probe.GetInstanceIDFromPathAndLocalID(missing, 2);
    const InstanceID unreadable = probe.GetInstanceIDFromPathAndLocalID(refused, 1);
    probe.SetLoading(0);
    LogCapture log;
    EXPECT_EQ(probe.LoadObject(first), nullptr);
    EXPECT_EQ(probe.LoadObject(second), nullptr);
    EXPECT_EQ(probe.GetObjectOnLoadingThread(first), nullptr);
    EXPECT_EQ(probe.LoadObject(unreadable), nullptr);
    // Four failing calls leave two messages: the missing file is named at the first call and not
    // at the next two, and the unreadable file gets its own reason.
    EXPECT_TRUE(log.ExpectMessages({"The file '" + missing + "' cannot be loaded: it does not exist.",
                                    "The file '" + refused + "' cannot be loaded: it could not be read."}));
}

TEST(ObjectReading, TheFilesAFileRefersToAndCannotOpenAreListed)
{
    const std::string folder = LoadingTestFolder();
    const std::string present = folder + "/present.assets", missing = folder + "/absent.assets", level = folder + "/refers";
    {
        SerializedFileBuilder assets(present);
        ASSERT_TRUE(assets.Produce(ClassID(TextAsset), 1));
        ASSERT_TRUE(assets.WriteToFile(present, true));
    }
    SerializedFileBuilder b(level);
    int64_t local = 1;
    for (const std::string& target : {present, missing})
    {
        auto* user = static_cast<AssetUser*>(b.Produce(ClassID(MeshFilter), local++));
        ASSERT_TRUE(user);
        // ReferenceTo makes an ID for an object in another file without needing that file, so the
        // level can refer to one that was never written.
        user->m_Asset.SetInstanceID(SerializedFileBuilder::ReferenceTo(target, 1));
    }
    ASSERT_TRUE(b.WriteToFile(level, true));
    b.DestroyObjects();
    LogCapture log;
    EXPECT_EQ(GetPersistentManager().GetUnloadableExternalFiles(level), std::vector<std::string>{missing});
    // The present file refers to no other file, so it has nothing to list.
    EXPECT_TRUE(GetPersistentManager().GetUnloadableExternalFiles(present).empty());
    EXPECT_TRUE(log.ExpectNothing()) << "a question, not a load";
}

TEST(ObjectReading, UnproducibleClassesAreReported)
{
    SerializedFileWriter w;
    w.typeTrees = false;
    // The class cannot be produced here, so the object needs no data. Its class ID is the 28 in
    // the message.
    w.objects.push_back({1, w.AddType(ClassID(Texture2D), {}), {}});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(bytes));
    const std::string path = LoadingTestFolder() + "/stripped";
    Save(path, bytes);
    LogCapture log;
    EXPECT_EQ(LoadFirst(path), nullptr);
    // The expected text contains a backslash followed by an n, not a line break.
    EXPECT_TRUE(log.ExpectMessages({"Could not produce class with ID 28.\\nThis could be caused by a class being stripped from the build even "
                                    "though it is needed. Try disabling 'Strip Engine Code' in Player Settings."}));
}

TEST(AwakeOrderBuckets, ClassesFallIntoTheirBuckets)
{
    // A derived class does not always share the bucket of its base: RectTransform goes with
    // Transform into 2, while Texture is in 3 and Texture2D in 7.
    const std::pair<int32_t, int> cases[] = {
        {ClassID(Transform), 2}, {ClassID(RectTransform), 2}, {ClassID(MonoBehaviour), 13}, {ClassID(GameObject), 1},
        {ClassID(TerrainData), 6}, {ClassID(Animator), 12}, {50, 9}, {ClassID(Rigidbody), 9}, {ClassID(Collider2D), 10},
        {ClassID(Canvas), 8}, {ClassID(MeshFilter), 11}, {ClassID(Camera), 11}, {ClassID(TimeManager), 0}, {ClassID(TagManager), 0},
        {ClassID(Material), 5}, {ClassID(Shader), 4}, {ClassID(Texture), 3}, {ClassID(Texture2D), 7}, {ClassID(TextAsset), 7},
    };
    for (const auto& [classID, bucket] : cases)
        EXPECT_EQ(AwakeOrderBuckets::BucketOfClass(classID), bucket) << classID;
}

TEST(AwakeOrderBuckets, BehavioursAwakeByExecutionOrderThenDescendingID)
{
    std::vector<Object*> behaviours;
    for (int i = 0; i < 3; ++i)
        behaviours.push_back(CreateObjectFromCode(ClassID(MonoBehaviour)));
    // The function set below captures nothing, so the ID it compares with has to be static.
    static InstanceID s_Early = 0;
    s_Early = behaviours[1]->GetInstanceID();
    // The middle behaviour gets -100 and the others 0, so the expected order differs from both the
    // order of creation and the order of IDs.
    SetScriptExecutionOrderFunction([](Object* o) { return o->GetInstanceID() == s_Early ? -100 : 0; });
    for (bool byOrder : {true, false})
    {
        AwakeOrderBuckets buckets;
        buckets.Init(kMemTempAlloc);
        for (Object* o : behaviours)
            buckets.Add(o);
        // Awake goes by execution order and breaks ties by the higher ID: -100 comes first, then
        // the two at 0, which gives 1, 0, 2. SortAndAwake leaves the execution order out and goes
        // by ascending ID, which gives 2, 1, 0.
        if (byOrder)
            buckets.Awake(kActivateAwakeFromLoad, false);
        else
            buckets.SortAndAwake();
        // The calls sort the bucket in place, so the order can be read back from bucket 13, where
        // MonoBehaviour falls, as long as Free has not run.
        std::vector<InstanceID> order;
        for (const AwakeOrderBuckets::Item& item : buckets.Bucket(13))
            order.push_back(item.instanceID);
        // Run-time IDs count down: behaviours[0] has the highest.
        if (byOrder)
            EXPECT_EQ(order, (std::vector<InstanceID>{behaviours[1]->GetInstanceID(), behaviours[0]->GetInstanceID(), behaviours[2]->GetInstanceID()}));
        else
            EXPECT_EQ(order, (std::vector<InstanceID>{behaviours[2]->GetInstanceID(), behaviours[1]->GetInstanceID(), behaviours[0]->GetInstanceID()}));
        buckets.Free();
    }
    // The function is global and would otherwise go on ordering behaviours in later tests.
    SetScriptExecutionOrderFunction(nullptr);
    for (Object* o : behaviours)
        DestroyObject(o);
}

TEST(TypeTreePaths, FindsDescendantsByDottedFieldNames)
{
    Object* o = CreateObjectFromCode(ClassID(PlayerSettings));
    TypeTree tree;
    // The tree is generated from a live object, so its node names are the ones the class
    // serializes.
    GenerateTypeTree(*o, tree, 0);
    TypeTreeIterator x = FindTypeTreeNodeByPath(tree.Root(), "cursorHotspot.x");
    ASSERT_FALSE(x.IsNull());
    EXPECT_STREQ(x.Type(), "float");
    // Names must match in full down to the last part: an unknown child and a mere beginning of a
    // name, as cursor is of cursorHotspot, both give a null iterator instead of the nearest node.
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "cursorHotspot.z").IsNull());
    EXPECT_TRUE(FindTypeTreeNodeByPath(tree.Root(), "cursor").IsNull());
    // Dots alone separate the parts, so the colon in 16:9 belongs to the field's name.
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_SupportedAspectRatios.16:9").Type(), "bool");
    DestroyObject(o);
}

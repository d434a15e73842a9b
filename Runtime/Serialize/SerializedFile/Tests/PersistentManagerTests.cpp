/*
 * Checks how objects in serialized files get instance IDs and how files are opened, named,
 * remapped and closed. The InstanceIDRemapper tests work in memory and fix the numbering: even
 * IDs, 0 for no object, and no ID shared between files. The PersistentManager tests build on it;
 * where they need real files, they write small ones into a new folder and open them through the
 * manager. Many expected values depend on the order of earlier calls in the same test, because IDs
 * and path indices are handed out on first use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sys/stat.h>

#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile/Tests/SerializedFileTestUtil.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
// Exposes the file being read, which only loads set.
class TestPersistentManager : public PathNamePersistentManager
{
public:
    TestPersistentManager() : PathNamePersistentManager(2) {}
    // Local file indices are resolved against this file: 0 means the file itself and k its k-th
    // external. Its stream must be open for the externals to be known.
    void SetLoadingFile(int32_t index) { m_LoadingFileIndex = index; }
};

std::string TempFolder()
{
    return NewTestFolder("pm");
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test continues without the
// file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Builds a file in memory whose objects have the local identifiers 1 to objects, share one type
// and hold four zero bytes each. Type trees are off, so the empty tree given to AddType is not
// written.
std::vector<uint8_t> FileWithExternals(std::vector<std::string> externals, int objects = 2)
{
    SerializedFileWriter w;
    w.typeTrees = false;
    const int32_t type = w.AddType(49, {});
    for (int i = 1; i <= objects; ++i)
        w.objects.push_back({i, type, {0, 0, 0, 0}});
    for (const std::string& e : externals)
        w.externals.push_back({e, 0, {0, 0, 0, 0}});
    std::vector<uint8_t> bytes;
    w.Write(bytes);
    return bytes;
}
} // namespace

// IDs start at 2 and rise by 2 for each new pair of file and local identifier; a known pair gets
// its old ID back. A negative file index gives 0. A removed ID is not used again: the pair that
// had 4 comes back as 6.
TEST(InstanceIDRemapper, HandsOutEvenIDsInOrderOfFirstMappingAcrossFiles)
{
    InstanceIDRemapper r;
    EXPECT_EQ(r.GetOrCreate({3, 100}), 2);
    EXPECT_EQ(r.GetOrCreate({0, 1}), 4);
    EXPECT_EQ(r.GetOrCreate({3, 100}), 2);
    EXPECT_EQ(r.GetOrCreate({-1, 5}), 0);
    EXPECT_EQ(r.Lookup(4), (SerializedObjectIdentifier{0, 1}));
    EXPECT_EQ(r.Lookup(6), (SerializedObjectIdentifier{-1, 0}));
    r.Remove(4);
    EXPECT_EQ(r.Lookup(4).serializedFileIndex, -1);
    EXPECT_EQ(r.GetOrCreate({0, 1}), 6);
}

// Inside the range an ID is 10 + 2 * local identifier, so 3 gives 16 and 10 gives 30, and Lookup
// reverses this without a stored mapping for each object.
TEST(InstanceIDRemapper, RangeOfAFileMapsByArithmetic)
{
    InstanceIDRemapper r;
    for (int i = 0; i < 4; ++i)
        r.GetOrCreate({0, i + 1});   // up to ID 8
    // A file whose highest identifier is 10: first = highest + 2, last = first + 20.
    r.SetRange(10, 30, 1);
    r.SetHighest(30);
    EXPECT_EQ(r.GetOrCreate({1, 3}), 16);
    EXPECT_EQ(r.Lookup(16), (SerializedObjectIdentifier{1, 3}));
    EXPECT_EQ(r.Lookup(30), (SerializedObjectIdentifier{1, 10}));
    r.ClearRange();
    // Clearing the range does not lower the highest ID, so the next one is 32 and the old range is
    // not handed out again.
    EXPECT_EQ(r.GetOrCreate({2, 1}), 32);
    EXPECT_EQ(r.Lookup(16).serializedFileIndex, -1);
}

// The range's arithmetic would turn -1 into 10 - 2 = 8 and -4 into 2, which are IDs of file 0.
// Identifiers outside 0 to 10 must therefore get single IDs above 30, and these must be stable and
// reversible.
TEST(InstanceIDRemapper, IdentifiersOutsideARangeNeverTakeAnotherFilesIDs)
{
    InstanceIDRemapper r;
    for (int i = 0; i < 4; ++i)
        r.GetOrCreate({0, i + 1});   // IDs 2 to 8 belong to file 0
    r.SetRange(10, 30, 1);
    r.SetHighest(30);
    std::set<InstanceID> seen;
    for (int64_t local : {int64_t(-1), int64_t(-4), int64_t(11), int64_t(1) << 31, int64_t(1) << 40, INT64_MIN, INT64_MAX})
    {
        SCOPED_TRACE(local);
        const InstanceID id = r.GetOrCreate({1, local});
        EXPECT_GT(id, 30);
        EXPECT_EQ(id % 2, 0);
        EXPECT_TRUE(seen.insert(id).second);
        EXPECT_EQ(r.GetOrCreate({1, local}), id);
        EXPECT_EQ(r.Lookup(id), (SerializedObjectIdentifier{1, local}));
    }
    // The single IDs leave the range intact: identifier 10 still maps to 30, and file 0 keeps 2 to
    // 8.
    EXPECT_EQ(r.GetOrCreate({1, 10}), 30);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.Lookup(2 + 2 * i), (SerializedObjectIdentifier{0, i + 1}));
}

// ReserveFile spends IDs on gaps between identifiers when it uses one range, so it does that only
// if the whole span fits. Wide or negative identifiers get one ID for each object instead. Both
// ways must satisfy the same checks in the loop below.
TEST(InstanceIDRemapper, ReservedFilesGetOneIDPerObjectWhenARangeWouldNotFit)
{
    const int64_t kWide = int64_t(1) << 31;
    struct Case
    {
        const char* what;
        std::vector<int64_t> locals;
        bool oneRange;
    } cases[] = {
        {"near identifiers", {1, 3, 10}, true},
        {"past 32 bits", {1, kWide + 1}, false},
        {"about 2^30", {1, int64_t(1) << 30}, false},
        {"negative", {-5, 2}, false},
        {"largest", {INT64_MAX, 1}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InstanceIDRemapper r;
        const InstanceID other = r.GetOrCreate({0, 1});
        std::vector<InstanceID> ids(c.locals.size());
        r.ReserveFile(1, c.locals.data(), int(c.locals.size()), ids.data());
        std::set<InstanceID> distinct(ids.begin(), ids.end());
        EXPECT_EQ(distinct.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_GT(ids[i], other);
            EXPECT_EQ(ids[i] % 2, 0);
            EXPECT_LE(ids[i], r.GetHighest());
            EXPECT_EQ(r.Lookup(ids[i]), (SerializedObjectIdentifier{1, c.locals[i]}));
            // References inside the file being read find the same objects.
            EXPECT_EQ(r.GetOrCreate({1, c.locals[i]}), ids[i]);
        }
        // In a range the distance follows the identifiers: 2 * (10 - 1) = 18. Otherwise only the
        // count matters: after ID 2, two objects take 4 and 6, so the highest is 6 however far
        // apart they are.
        if (c.oneRange)
            EXPECT_EQ(ids[2] - ids[0], 18);
        else
            EXPECT_EQ(r.GetHighest(), other + 2 * InstanceID(ids.size()));
        // ClearRange must also drop the IDs reserved singly, while the mapping made before by
        // GetOrCreate stays.
        r.ClearRange();
        for (InstanceID id : ids)
            EXPECT_EQ(r.Lookup(id).serializedFileIndex, -1);
        EXPECT_EQ(r.Lookup(other), (SerializedObjectIdentifier{0, 1}));
    }
}

TEST(InstanceIDRemapper, NoIDIsHandedOutPastTheHighest)
{
    InstanceIDRemapper r;
    // Leaves room for exactly one more ID. After that a request gives 0 and the highest value
    // stays put, rather than running over.
    r.SetHighest(InstanceIDRemapper::kHighestInstanceID - 2);
    EXPECT_EQ(r.GetOrCreate({0, 1}), InstanceIDRemapper::kHighestInstanceID);
    EXPECT_EQ(r.GetOrCreate({0, 2}), 0);
    const int64_t locals[] = {1, 2};
    // Filled with -7 so that the zeros checked below must have been written by ReserveFile.
    InstanceID ids[2] = {-7, -7};
    r.ReserveFile(1, locals, 2, ids);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(r.GetHighest(), InstanceIDRemapper::kHighestInstanceID);
}

// The IDs are 2, 4 and 6, and file 1 owns the first and the last. RemoveFile reports just those
// two, and 4 between them survives.
TEST(InstanceIDRemapper, RemovingAFileForgetsOnlyItsMappings)
{
    InstanceIDRemapper r;
    r.GetOrCreate({1, 1});
    r.GetOrCreate({2, 1});
    r.GetOrCreate({1, 2});
    std::vector<InstanceID> removed;
    r.RemoveFile(1, &removed);
    EXPECT_EQ(removed, (std::vector<InstanceID>{2, 6}));
    EXPECT_EQ(r.Lookup(4), (SerializedObjectIdentifier{2, 1}));
    EXPECT_EQ(r.Lookup(2).serializedFileIndex, -1);
}

// With false the call only looks a path up and gives -1 for an unknown one; with true it adds the
// path. Names differing in case are different paths.
TEST(PersistentManager, PathsAreNumberedInOrderOfFirstUse)
{
    TestPersistentManager pm;
    EXPECT_EQ(pm.InsertPathName("globalgamemanagers", false), -1);
    EXPECT_EQ(pm.InsertPathName("globalgamemanagers", true), 0);
    EXPECT_EQ(pm.InsertPathName("level0", true), 1);
    EXPECT_EQ(pm.InsertPathName("Level0", true), 2);
    EXPECT_EQ(pm.InsertPathName("level0", false), 1);
    EXPECT_EQ(pm.PathIDToPathName(1), "level0");
    EXPECT_EQ(pm.PathIDToPathName(7), "");
    EXPECT_EQ(pm.PathIDToFileIdentifier(2).path, "Level0");
}

// The shared file is the second external of the scene but has index 0 in the manager, as it was
// inserted first. Local index 2 must be translated through the external's path, not used as a
// manager index.
TEST(PersistentManager, ReferencesResolveThroughTheFilesExternals)
{
    const std::string dir = TempFolder();
    WriteFile(dir + "/level0", FileWithExternals({dir + "/other.assets", dir + "/sharedassets0.assets"}));
    TestPersistentManager pm;
    // The shared file got its index long before the scene named it.
    const int32_t shared = pm.InsertPathName(dir + "/sharedassets0.assets", true);
    const int32_t scene = pm.InsertPathName(dir + "/level0", true);
    ASSERT_TRUE(pm.OpenStream(scene)->file);
    pm.SetLoadingFile(scene);
    const InstanceID id = pm.LocalToInstanceID({2, 5});
    SerializedObjectIdentifier target;
    ASSERT_TRUE(pm.InstanceIDToSerializedObjectIdentifier(id, target));
    EXPECT_EQ(target.serializedFileIndex, shared);
    EXPECT_EQ(target.localIdentifierInFile, 5);
    EXPECT_EQ(pm.LocalToInstanceID({0, 1}), pm.GetInstanceIDFromPathAndLocalID(dir + "/level0", 1));
    EXPECT_EQ(pm.LocalToInstanceID({3, 1}), 0);   // no third external
    // Local identifier 0 names no object, so it gives 0 even though external 1 exists.
    EXPECT_EQ(pm.LocalToInstanceID({1, 0}), 0);
}

// The opposite direction: an instance ID becomes an index into the active file's externals. The
// first reference to another file appends an external; the second finds it, so the list still has
// one entry. An object of the active file itself gets index 0 and adds nothing.
TEST(PersistentManager, ReferencesToNewFilesJoinTheActiveFilesExternals)
{
    const std::string dir = TempFolder();
    WriteFile(dir + "/level0", FileWithExternals({}));
    TestPersistentManager pm;
    const int32_t scene = pm.InsertPathName(dir + "/level0", true);
    ASSERT_TRUE(pm.OpenStream(scene)->file);
    const InstanceID far = pm.GetInstanceIDFromPathAndLocalID("resources.assets", 9);
    const InstanceID near = pm.GetInstanceIDFromPathAndLocalID(dir + "/level0", 2);
    // Without an active file nothing can be numbered.
    EXPECT_EQ(pm.InstanceIDToLocal(far).localIdentifierInFile, 0);
    pm.SetActiveFileIndex(scene);
    const LocalSerializedObjectIdentifier a = pm.InstanceIDToLocal(far);
    EXPECT_EQ(a.localSerializedFileIndex, 1);
    EXPECT_EQ(a.localIdentifierInFile, 9);
    EXPECT_EQ(pm.InstanceIDToLocal(far).localSerializedFileIndex, 1);
    EXPECT_EQ(pm.InstanceIDToLocal(near).localSerializedFileIndex, 0);
    ASSERT_EQ(pm.GetSerializedFile(dir + "/level0")->GetExternals().size(), 1u);
    EXPECT_EQ(pm.GetSerializedFile(dir + "/level0")->GetExternals()[0].path, "resources.assets");
}

TEST(PersistentManager, StreamLoadErrorsAreTexts)
{
    const std::string dir = TempFolder();
    std::vector<uint8_t> tooNew = FileWithExternals({});
    // The format version is the third 32-bit header field, at byte 8; 18 is one above the newest
    // version that can be read.
    PutBE32(tooNew, 8, 18);
    WriteFile(dir + "/new", tooNew);
    std::vector<uint8_t> damaged = FileWithExternals({});
    // Byte 16 follows the four 32-bit header fields and holds the byte order, where 0 and 1 are
    // the defined values.
    damaged[16] = 7;
    WriteFile(dir + "/damaged", damaged);
    WriteFile(dir + "/good", FileWithExternals({}));
    TestPersistentManager pm;
    LogCapture log;
    EXPECT_EQ(pm.GetStreamLoadError(dir + "/missing"), "");
    EXPECT_EQ(pm.GetStreamLoadError(dir + "/good"), "");
    EXPECT_EQ(pm.GetStreamLoadError(dir + "/new"),
              "Failed to load '" + dir + "/new' because its serialized file version is higher than what this version of Orvan supports.");
    EXPECT_EQ(pm.GetStreamLoadError(dir + "/damaged"), "Unknown error occurred while loading '" + dir + "/damaged'.");
    EXPECT_FALSE(pm.IsFileOpen(dir + "/damaged"));
    EXPECT_TRUE(pm.IsFileOpen(dir + "/good"));
}

TEST(PersistentManager, PathRemapsOpenAnotherFile)
{
    const std::string dir = TempFolder();
    WriteFile(dir + "/real", FileWithExternals({}, 3));
    TestPersistentManager pm;
    EXPECT_EQ(pm.GetSerializedFile("level9"), nullptr);
    pm.SetPathRemap("level8", dir + "/real");
    SerializedFile* file = pm.GetSerializedFile("level8");
    ASSERT_TRUE(file);
    // The real file was written with three objects instead of the usual two, so a highest
    // identifier of 3 shows which file was opened.
    EXPECT_EQ(file->GetHighestLocalIdentifier(), 3);
    pm.SetPathRemap("level8", "");
    EXPECT_NE(pm.RemapToAbsolutePath("level8"), dir + "/real");
}

TEST(PersistentManager, ExternalStreamsLoadOnceAndStayThroughUnusedUnloads)
{
    const std::string dir = TempFolder();
    // The 64 filler bytes put the inner file at offset 64, so it can be read only if the offset
    // given to LoadExternalStream is applied.
    std::vector<uint8_t> bundle(64, 0xEE);
    std::vector<uint8_t> inner = FileWithExternals({});
    bundle.insert(bundle.end(), inner.begin(), inner.end());
    WriteFile(dir + "/bundle", bundle);
    WriteFile(dir + "/scene", FileWithExternals({}));
    WriteFile(dir + "/kept", FileWithExternals({}));
    TestPersistentManager pm;
    LogCapture log;
    ASSERT_TRUE(pm.LoadExternalStream("archive:/CAB-1", dir + "/bundle", 0, 64, int64_t(inner.size())));
    EXPECT_TRUE(pm.IsStreamLoaded("archive:/CAB-1"));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-1", dir + "/bundle", 0, 64, int64_t(inner.size())));
    EXPECT_FALSE(pm.LoadExternalStream("archive:/CAB-2", dir + "/nothing", 0, 0, -1));
    EXPECT_TRUE(log.ExpectMessages({"Tryng to load a stream which is already loaded."}));

    ASSERT_TRUE(pm.GetSerializedFile(dir + "/scene"));
    ASSERT_TRUE(pm.GetSerializedFile(dir + "/kept"));
    // An object destroyed from "kept" stays destroyed after the file closes and opens again.
    const InstanceID destroyed = pm.GetInstanceIDFromPathAndLocalID(dir + "/kept", 2);
    pm.MakeObjectUnpersistent(destroyed, true);
    std::vector<int64_t> ids;
    pm.GetLocalIdentifiersInFile(dir + "/kept", ids);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), 0);
    EXPECT_FALSE(pm.IsObjectProducible(destroyed));

    pm.UnloadUnusedStreams();
    // The sweep closes the two files opened by path; the one left is the external stream.
    EXPECT_NE(log.ConsoleText().find("Unloading 2 Unused Serialized files (Serialized files now loaded: 1)\n"), std::string::npos);
    EXPECT_FALSE(pm.IsFileOpen(dir + "/scene"));
    EXPECT_FALSE(pm.IsFileOpen(dir + "/kept"));
    EXPECT_TRUE(pm.IsFileOpen("archive:/CAB-1"));
    ids.clear();
    // Asking for the identifiers opens the closed file again, and the record of the destroyed
    // object must have outlived the closing.
    pm.GetLocalIdentifiersInFile(dir + "/kept", ids);
    EXPECT_TRUE(pm.IsFileOpen(dir + "/kept"));
    EXPECT_FALSE(ids.empty());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2), 0);
    EXPECT_FALSE(pm.IsObjectProducible(pm.GetInstanceIDFromPathAndLocalID(dir + "/kept", 2)));
    // Closed by the sweep again, then unloaded with its destroyed list: the file
    // opened afresh produces the object once more.
    pm.UnloadUnusedStreams();
    ASSERT_FALSE(pm.IsFileOpen(dir + "/kept"));
    pm.UnloadStream(dir + "/kept", true);
    EXPECT_TRUE(pm.IsObjectProducible(pm.GetInstanceIDFromPathAndLocalID(dir + "/kept", 2)));
    // An external stream has to be unloaded by name; this drops both its registration and its open
    // file.
    pm.UnloadStream("archive:/CAB-1", true);
    EXPECT_FALSE(pm.IsStreamLoaded("archive:/CAB-1"));
    EXPECT_FALSE(pm.IsFileOpen("archive:/CAB-1"));
}

// Instance IDs need no open or existing file: "a" and "b" are just names here. Forgetting "a"
// leaves the ID of "b" valid, and a name that was never used gives false.
TEST(PersistentManager, ForgettingAFileDropsItsIdentifiers)
{
    TestPersistentManager pm;
    const InstanceID a = pm.GetInstanceIDFromPathAndLocalID("a", 1);
    const InstanceID b = pm.GetInstanceIDFromPathAndLocalID("b", 1);
    EXPECT_FALSE(pm.ForgetFileInstanceIDs("c"));
    EXPECT_TRUE(pm.ForgetFileInstanceIDs("a"));
    SerializedObjectIdentifier id;
    EXPECT_FALSE(pm.InstanceIDToSerializedObjectIdentifier(a, id));
    EXPECT_TRUE(pm.InstanceIDToSerializedObjectIdentifier(b, id));
    EXPECT_EQ(pm.GetSerializedClassID(b), -1);   // no such file
}

// The .resG file next to the level becomes image 0, and its size and last byte show that it was
// read whole. The .resS file is on disk as well, yet images 1 and 2 stay null.
TEST(PersistentManager, CompanionImagesAreHeldWithTheFile)
{
    const std::string dir = TempFolder();
    WriteFile(dir + "/level3", FileWithExternals({}));
    WriteFile(dir + "/level3.resG", {1, 2, 3, 4, 5});
    WriteFile(dir + "/level3.resS", {9});
    TestPersistentManager pm;
    SerializedFile* file = pm.GetSerializedFile(dir + "/level3");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->GetResourceImage(0));
    EXPECT_EQ(file->GetResourceImage(0)->size, 5);
    EXPECT_EQ(file->GetResourceImage(0)->data[4], 5);
    EXPECT_EQ(file->GetResourceImage(1), nullptr);
    EXPECT_EQ(file->GetResourceImage(2), nullptr);
}

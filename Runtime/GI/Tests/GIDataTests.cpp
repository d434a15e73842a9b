// The module's keyed sets, its chunk files and their stream, and the data store.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Files/ArchiveFileSystem.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Files/FileEntry.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Strings/PathNameUtility.h"
#include "Runtime/GI/GIDataFiles.h"
#include "Runtime/GI/GIDataStore.h"
#include "Runtime/GI/GIKeyedSet.h"
#include "Runtime/GI/Tests/GITestScene.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
// Appends in the order given and keeps repeats, so a test can hand over unsorted or duplicated
// keys and leave the ordering to the set's own methods.
GIHashSet SetOf(std::initializer_list<GIKey> keys)
{
    GIHashSet s;
    for (const GIKey& k : keys)
        s.Append(GIHashRecord{k});
    return s;
}

// Keeps the records' order, so comparing the result with a vector checks the sequence as well as
// the members.
std::vector<GIKey> Keys(const std::vector<GIHashRecord>& records)
{
    std::vector<GIKey> out;
    for (const GIHashRecord& r : records)
        out.push_back(r.key);
    return out;
}

TEST(GIKeyedSet, DiffNamesWhatToAddAndRemoveAndEqualContentIsNoWork)
{
    const GIKey a(1, 0), b(2, 0), c(3, 0);
    struct Case
    {
        // An initializer_list only points at its array. These arrays live as long as `cases`
        // because its elements are brace-initialised in place; a Case copied out of this scope
        // would carry dangling lists.
        std::initializer_list<GIKey> current, wanted;
        std::vector<GIKey> added, removed;
    };
    // The first row traced: going from {a, b} to {b, c} keeps b, adds c and removes a, so the
    // returned count is 2. In the last row the sorted, unique contents match, so both lists stay
    // empty and the count is 0.
    const Case cases[] = {
        {{a, b}, {b, c}, {c}, {a}},
        {{}, {a, b}, {a, b}, {}},
        {{a, b}, {}, {}, {a, b}},
        {{b, a, a}, {a, b}, {}, {}},   // order and duplicates are not content
    };
    for (const Case& k : cases)
    {
        GIHashSet current = SetOf(k.current), wanted = SetOf(k.wanted);
        std::vector<GIHashRecord> added, removed;
        // The count is the sum of both lists, which lets a caller take zero as "nothing to do"
        // without looking at either list.
        const size_t n = GIDiff(current, wanted, added, removed);
        EXPECT_EQ(Keys(added), k.added);
        EXPECT_EQ(Keys(removed), k.removed);
        EXPECT_EQ(n, k.added.size() + k.removed.size());
    }
    // The empty set's content key is zero, and a set's key follows its content only.
    EXPECT_TRUE(GIHashSet().ContentKey().IsZero());
    // The two sets are filled in opposite orders, so equal keys show that the key does not depend
    // on how the set was built.
    GIHashSet x = SetOf({c, a}), y = SetOf({a, c});
    EXPECT_EQ(x.ContentKey(), y.ContentKey());
    // The key of x has already been asked for once. Erasing must make it follow the new content
    // {a}; a remembered key from before the erasure would still equal y's.
    x.EraseKey(c);
    EXPECT_NE(x.ContentKey(), y.ContentKey());
}

TEST(GIKeyedSet, KeysOrderAsUnsignedHalvesAndFindSurvivesErasure)
{
    // ~0ull is the largest unsigned value but -1 when signed. A signed compare would put (~0, 0)
    // first and (1, ~0) ahead of (1, 2); the expected order has them last and after it. The first
    // half decides, and the second breaks ties.
    GIHashSet s = SetOf({GIKey(1, ~0ull), GIKey(~0ull, 0), GIKey(1, 2), GIKey(0, 5)});
    s.EnsureSorted();
    const std::vector<GIKey> order = Keys(s.Elements());
    EXPECT_EQ(order, (std::vector<GIKey>{GIKey(0, 5), GIKey(1, 2), GIKey(1, ~0ull), GIKey(~0ull, 0)}));

    // One key is present, one was never there and one is repeated. A single record goes, so the
    // size falls from four to three, not to one.
    s.EraseKeys({GIKey(1, 2), GIKey(7, 7), GIKey(1, 2)});
    EXPECT_EQ(s.Find(GIKey(1, 2)), nullptr);
    // The largest and the smallest remaining keys are looked up, so both ends of the sorted range
    // must still be reachable after the records have moved.
    ASSERT_NE(s.Find(GIKey(~0ull, 0)), nullptr);
    ASSERT_NE(s.Find(GIKey(0, 5)), nullptr);
    EXPECT_EQ(s.Size(), 3u);

    // A wanted record's payload goes to added when it is the wanted type.
    GILightSet lights, wanted;
    // The current set is empty, so this entry is the whole difference. Reading 42 back from it
    // shows that the full record was copied and not just its key.
    wanted.Append(GILightEntry{GIKey(4, 4), 42});
    std::vector<GILightEntry> added, removed;
    GIDiff(lights, wanted, added, removed);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].instanceID, 42);
}

TEST(GIDataFiles, ChunkPathsSuffixesAndSceneFolders)
{
    const Hash128 h(0x1122334455667788ull, 0x99aabbccddeeff00ull);
    const std::string digits = Hash128ToString(h).c_str();
    // The folder is the first two digits of the hash's own text. Here the first half's lowest byte
    // is 0x88, so the path starts with "88/88". A suffix may hold a dot itself.
    EXPECT_EQ(GetGIChunkPath(h, "rsc.neo"), digits.substr(0, 2) + "/" + digits + ".rsc.neo");
    const char* const suffixes[] = {"ref", "sse", "nil", "nil", "nil", "neo", "nil"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(GetGISolverSuffix(i), suffixes[i]) << i;
    // An index below the table is accepted and gives the same suffix as index 5.
    EXPECT_STREQ(GetGISolverSuffix(-1), "neo");
    // "GI" goes between the scene's parent folder and its name, and the extension is dropped.
    EXPECT_EQ(GetSceneGIFolder("Levels/Castle.level"), "Levels/GI/Castle");
    // An absolute folder is joined as it stands, without the data folder in front.
    EXPECT_EQ(ResolveGIFilePath("/abs/GI", "0a/x.vis"), "/abs/GI/0a/x.vis");
    // A folder no file system claims is the player data folder's.
    EXPECT_EQ(ResolveGIFilePath("Levels/GI/Castle", "0a/x.vis"), std::string(JoinPath(GetDataPath(), "Levels/GI/Castle/0a/x.vis").c_str()));
    // Bytes in memory order, a leading zero byte kept, lowercase throughout.
    EXPECT_EQ(GetGIChunkPath(Hash128(0xABCDEF0123456700ull, 0xFFull), "vis"), "00/0067452301efcdabff00000000000000.vis");
}

// Files of any bytes in a fresh folder.
struct ChunkFolder
{
    // Made anew for each ChunkFolder, so chunks written by one test can't be found by another.
    std::string folder = NewTestFolder("gi-chunks");
    // The parent folder is created first because chunk paths carry a two-digit subfolder. A failed
    // ASSERT here returns from Write alone; the calling test is marked as failed but runs on.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes)
    {
        const std::string path = JoinPath(folder, relative).c_str();
        CreateDirectoryRecursive(ParentPath(path).c_str());
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path.c_str()));
    }
    // Packs the values as raw 32-bit integers in this machine's byte order, so {2, 1} becomes
    // eight bytes.
    static std::vector<uint8_t> Ints(std::initializer_list<int32_t> v)
    {
        std::vector<uint8_t> b(v.size() * 4);
        std::memcpy(b.data(), v.begin(), b.size());
        return b;
    }
};

// A chunk that can't be opened and one that can't be read whole give different messages. Both name
// the chunk relative to the GI folder, and both leave the caller's pointer null.
TEST(GIDataFiles, MissingShortAndOversizedChunksAreReported)
{
    ChunkFolder f;
    const Hash128 h(5, 6);
    const std::string ecm = GetGIChunkPath(h, "ecm");
    {
        LogCapture log;
        TexelGroupMap* map = nullptr;
        EXPECT_FALSE(LoadTexelGroupMap(f.folder, h, map));
        EXPECT_EQ(map, nullptr);
        EXPECT_TRUE(log.ExpectMessages({"Failed opening GI file: '" + ecm + "'.\\n"}));
    }
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool loads;
        int32_t width;
    };
    // The layout is width, height, then width x height texels of four bytes. {2, 2, 7, 8} promises
    // 16 bytes of texels and holds 8. 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits and
    // pass for an empty map. -4 x -4 is a positive 16 with no texels behind it, while -4 x 4 is
    // negative and counts as empty.
    const Case cases[] = {
        {ChunkFolder::Ints({2, 1, 7, 8}), true, 2},
        {ChunkFolder::Ints({0, 9}), true, 0},              // no groups: a map without texels
        {ChunkFolder::Ints({2, 2, 7, 8}), false, 0},       // short of its texels
        {ChunkFolder::Ints({1 << 16, 1 << 16}), false, 0}, // past the kit's limit
        {ChunkFolder::Ints({-4, -4}), false, 0},
        {ChunkFolder::Ints({-4, 4}), true, 0},            // a negative product: empty too
    };
    for (const Case& c : cases)
    {
        // The cases share one hash, so each overwrites the chunk of the one before.
        f.Write(ecm, c.bytes);
        LogCapture log;
        TexelGroupMap* map = nullptr;
        EXPECT_EQ(LoadTexelGroupMap(f.folder, h, map), c.loads);
        if (c.loads)
        {
            ASSERT_NE(map, nullptr);
            // For the {-4, 4} chunk this expects 0: an empty map does not keep the negative width
            // from the file.
            EXPECT_EQ(map->width, c.width);
            // A map without texels has no data[1] to read.
            if (c.width)
            {
                EXPECT_EQ(map->data[1], 8u);
            }
            EXPECT_TRUE(log.ExpectNothing());
            // A loaded map belongs to the caller. After a failure there is nothing to free,
            // because the pointer stays null.
            TexelGroupMap::Destroy(map);
        }
        else
        {
            EXPECT_EQ(map, nullptr);
            EXPECT_TRUE(log.ExpectMessages({"Failed reading from: '" + ecm + "'.\\n"}));
        }
    }
}

TEST(GIDataFiles, ProbePositionsLoadWholeOrNotAtAll)
{
    ChunkFolder f;
    const Hash128 h(5, 7);
    const std::string pos = GetGIChunkPath(h, "pos");
    // A count of 2 followed by eight floats, 0.5 to 7.5: four floats per probe, 36 bytes in all.
    // Halves are exact in binary, so the values can be compared with plain equality.
    std::vector<uint8_t> two = ChunkFolder::Ints({2});
    for (int i = 0; i < 8; ++i)
    {
        const float v = float(i) + 0.5f;
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
        two.insert(two.end(), b, b + 4);
    }
    struct Case
    {
        std::vector<uint8_t> bytes;
        bool loads;
        size_t floats;
    };
    // The third row drops the last float, leaving 28 of the 32 bytes that a count of 2 needs. The
    // fifth has two bytes where the count alone takes four. Neither may yield a partly filled
    // array.
    const Case cases[] = {
        {two, true, 8},
        {ChunkFolder::Ints({0}), true, 0},                       // no probes: an empty array
        {std::vector<uint8_t>(two.begin(), two.end() - 4), false, 0}, // short of its last position
        {ChunkFolder::Ints({-1}), false, 0},                     // a count past the kit's limit
        {std::vector<uint8_t>{2, 0}, false, 0},                  // not even its count
    };
    for (const Case& c : cases)
    {
        f.Write(pos, c.bytes);
        LogCapture log;
        ProbeSetPositions* p = nullptr;
        EXPECT_EQ(LoadProbeSetPositions(f.folder, h, p), c.loads) << c.bytes.size();
        if (c.loads)
        {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->positions.size(), c.floats);
            if (c.floats)
            {
                // The last float of the second probe, so the read must have reached the end of the
                // chunk.
                EXPECT_EQ(p->positions[7], 7.5f);
            }
            EXPECT_TRUE(log.ExpectNothing());
            ProbeSetPositions::Destroy(p);
        }
        else
        {
            EXPECT_EQ(p, nullptr);
            EXPECT_TRUE(log.ExpectMessages({"Failed reading from: '" + pos + "'.\\n"}));
        }
    }
}

TEST(GIDataFiles, AnArchiveFolderFallsBackToTheLightmapsFolderBesideIt)
{
    // A bundle whose scene keeps its GI chunks under "Lightmaps" next to the scene's folder.
    const Hash128 h(7, 9);
    const std::string ecm = GetGIChunkPath(h, "ecm");
    const std::string bundle = NewTestFolder("gi-archive") + "/bundle";
    const int32_t map[4] = {2, 1, 7, 8};
    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(bundle.c_str(), false));
    ASSERT_TRUE(c.BeginBlock(kCompressionNone, 0));
    ASSERT_TRUE(c.AddData(map, sizeof(map)));
    // The node's path holds the same two-digit subfolder and file name as a loose chunk, placed
    // under "Lightmaps" inside the archive.
    ASSERT_TRUE(c.AddNode(("CAB-9/Lightmaps/" + ecm).c_str(), 4, 0, sizeof(map)));
    ASSERT_TRUE(c.Finish(nullptr));
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    ASSERT_EQ(reader->Initialize(bundle.c_str(), 0), 0);
    AssetBundleFileSystem* redirect = GetArchiveRedirectFileSystem();
    ASSERT_TRUE(redirect->MountArchive(reader));
    {
        LogCapture log;
        TexelGroupMap* loaded = nullptr;
        // This folder holds no chunk in the archive. "GI/Castle" gives way to "Lightmaps", so the
        // lookup ends at CAB-9/Lightmaps/ plus the chunk path.
        EXPECT_TRUE(LoadTexelGroupMap("archive:/CAB-9/GI/Castle", h, loaded));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->width, 2);
        EXPECT_EQ(loaded->data[1], 8u);
        TexelGroupMap::Destroy(loaded);
        // The miss in the first folder must stay silent when the fallback finds the chunk.
        EXPECT_TRUE(log.ExpectNothing());
    }
    {
        // Only an archive folder falls back.
        LogCapture log;
        TexelGroupMap* loaded = nullptr;
        EXPECT_FALSE(LoadTexelGroupMap(NewTestFolder("gi-plain") + "/GI/Castle", h, loaded));
        EXPECT_EQ(loaded, nullptr);
        EXPECT_TRUE(log.ExpectMessages({"Failed opening GI file: '" + ecm + "'.\\n"}));
    }
    // The redirect file system is shared by the whole program, so the archive is unmounted before
    // its reader is closed and released. In another order it would still hold a reader that is
    // gone.
    redirect->UnmountArchive(reader);
    reader->CloseArchiveFile();
    reader->Release();
}

TEST(GIDataFiles, TheStreamReadsAcrossItsWindowAndPastTheEnd)
{
    ChunkFolder f;
    std::vector<uint8_t> bytes(10000);
    // i * 7 alone repeats every 256 bytes. Adding i / 256 makes neighbouring blocks differ, so
    // data taken from a wrong multiple of 256 would show.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7 + i / 256);
    f.Write("blob", bytes);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.OpenPath(JoinPath(f.folder, "blob").c_str(), kFileOpenRead));
    OrvanGeoStream s(accessor);
    std::vector<uint8_t> got(bytes.size());
    // Small reads inside one window, one across its edge, one larger than a window.
    ASSERT_EQ(s.Read(got.data(), 1, 100), 100u);
    // The result counts elements, not bytes: 1000 elements of four bytes move the position from
    // 100 to 4100. Further down, one element of 900 bytes returns 1 and ends exactly at byte
    // 10000.
    ASSERT_EQ(s.Read(got.data() + 100, 4, 1000), 1000u);
    ASSERT_EQ(s.Read(got.data() + 4100, 1, 5000), 5000u);
    ASSERT_EQ(s.Read(got.data() + 9100, 900, 1), 1u);
    EXPECT_EQ(got, bytes);
    // Four calls may cost at most four file reads, so a window must not be fetched twice.
    EXPECT_LE(s.GetFileReads(), 4);
    uint8_t more[8];
    EXPECT_EQ(s.Read(more, 1, 8), 0u);
    EXPECT_TRUE(s.IsEof());
    // Moving back after the end must make the stream readable again. The four bytes from 4094 to
    // 4097 lie on both sides of offset 4096.
    s.SetPosition(4094);
    ASSERT_EQ(s.Read(more, 1, 4), 4u);
    EXPECT_EQ(0, std::memcmp(more, bytes.data() + 4094, 4));
    accessor.Close();
}

TEST(GIDataStore, SystemsLoadFromTheirChunksAndAPartialSystemIsReleased)
{
    ChunkFolder f;
    const Hash128 whole(10, 1), partial(10, 2);
    GISystemFiles files = gitest::SquareSystem(Hash128(3, 3), 2, Hash128(4, 4));
    ASSERT_TRUE(WriteGISystemFiles(f.folder, whole, files));
    ASSERT_TRUE(WriteGISystemFiles(f.folder, partial, files));
    // Both systems get the same files, so this one missing chunk is all that sets the partial
    // system apart.
    ASSERT_TRUE(DeleteFileOrDirectory(JoinPath(f.folder, GetGIChunkPath(partial, "rgb")).c_str()));

    GIDataStore store;
    EXPECT_TRUE(store.LoadSystemInputWorkspace(f.folder, whole) && store.LoadSystemVisibility(f.folder, whole) &&
                store.LoadSystemCore(f.folder, whole) && store.LoadSystemMaterialData(f.folder, whole));
    RadiosityData* data = store.FindRadiosityData(whole);
    ASSERT_NE(data, nullptr);
    // A side of 2 gives 2 x 2 input points.
    EXPECT_EQ(data->inputWorkspace->numPoints, 4);
    EXPECT_EQ(data->visibility->length, 3u);
    EXPECT_EQ(data->rgbx->GetWidth(), 2);
    EXPECT_EQ(data->texelGroupMap->width, 2);
    // The material buffers are made on first use, at the albedo size.
    EXPECT_EQ(data->PeekAlbedoTextureData(), nullptr);
    EXPECT_NE(data->GetAlbedoBuffer(), nullptr);
    EXPECT_NE(data->PeekAlbedoTextureData(), nullptr);

    // Capturing starts after the whole system has loaded, so the single message counted below
    // comes from the partial one.
    LogCapture log;
    EXPECT_TRUE(store.LoadSystemInputWorkspace(f.folder, partial));
    // The core needs the deleted chunk. Its failure drops the system's entire record, including
    // the input workspace that had just loaded, so no half-filled system can be found later.
    EXPECT_FALSE(store.LoadSystemCore(f.folder, partial));
    EXPECT_EQ(store.FindRadiosityData(partial), nullptr);
    EXPECT_EQ(log.Count(), 1u);

    // Only what was committed counts as loaded; what the pass does not ask for goes.
    EXPECT_EQ(store.NewSystems().Size(), 1u);
    store.CommitLoaded();
    EXPECT_EQ(store.LoadedSystems().Size(), 1u);
    GIHashSet none;
    // An empty wanted set unloads everything. `data` points into a record that is gone after this
    // call.
    store.UnloadSystemsNotIn(none);
    EXPECT_EQ(store.SystemRecordCount(), 0u);
}
TEST(GIDataStore, MaterialBuffersComeTogetherZeroedAndNeedTheSystemCore)
{
    RadiosityData empty;
    // Odd starting values show that a refused size query leaves its outputs untouched.
    int32_t width = 7, height = 9;
    EXPECT_FALSE(empty.GetAlbedoTextureSize(width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_EQ(empty.GetEmissiveTextureData(), nullptr);

    ChunkFolder f;
    const Hash128 hash(10, 1);
    ASSERT_TRUE(WriteGISystemFiles(f.folder, hash, gitest::SquareSystem(Hash128(3, 3), 2, Hash128(4, 4))));
    GIDataStore store;
    ASSERT_TRUE(store.LoadSystemInputWorkspace(f.folder, hash) && store.LoadSystemVisibility(f.folder, hash) &&
                store.LoadSystemCore(f.folder, hash) && store.LoadSystemMaterialData(f.folder, hash));
    RadiosityData* data = store.FindRadiosityData(hash);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->GetAlbedoTextureSize(width, height));
    // Asking for the emission first makes the albedo too.
    const uint8_t* emissive = data->GetEmissiveTextureData();
    ASSERT_NE(emissive, nullptr);
    // Peek does not create anything, so a non-null result proves that the emission call above made
    // this buffer.
    const uint8_t* albedo = data->PeekAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    EXPECT_NE(data->GetAlbedoBuffer(), nullptr);
    EXPECT_NE(data->GetDynamicMaterialWorkspace(), nullptr);
    // Four bytes per texel; a 2 x 2 system has 16 bytes in each buffer. Counting zeros over the
    // full length finds any byte left unset.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    EXPECT_EQ(std::count(albedo, albedo + bytes, 0), (std::ptrdiff_t)bytes);
    EXPECT_EQ(std::count(emissive, emissive + bytes, 0), (std::ptrdiff_t)bytes);
}
} // namespace

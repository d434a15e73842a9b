/*
 * Tests how TerrainData and its records are stored, read back, repaired on loading, remapped and
 * shared among users. Most tests fill an asset, write it to bytes, perhaps alter the bytes or the
 * type tree that describes them, then read into a fresh object and compare. The helpers write or
 * read a single record, find nodes in a type tree and build the byte-swapped form of a stream
 * independently of the reader under test. Several tests patch bytes at computed offsets, so they
 * depend on the stored field order and first check that the expected value is there. The user
 * tests cover the sorted user set and its notification, with file-level variables carrying state
 * into the message callback.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <algorithm>
#include <functional>
#include <vector>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject/GameObjectUtility.h"
#include "Runtime/Objects/GameObject/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/Tests/FewestBytesWritten.h"
#include "Runtime/Terrain/TerrainFields.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Writes one record on its own, with no object around it, by running its Transfer. The stream
// starts at offset 0, so padding is counted from the record's own first byte. CompleteWriting has
// to come before the bytes are used, because the writer goes through a cache.
template <class T>
dynamic_array<uint8_t> TerrainRecordBytes(T& record)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    MemoryCacheWriter sink(data);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(sink);
    record.Transfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return data;
}

// The transfer type comes first among the template arguments because callers must name it, while
// the record type is deduced. The reader is limited to exactly the given bytes.
template <class Transfer, class T>
void ReadTerrainRecord(const dynamic_array<uint8_t>& bytes, T& record)
{
    MemoryCacheReader source(bytes);
    Transfer read;
    read.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    record.Transfer(read);
}

// Engine objects have to go through DestroyObject, so the default delete of unique_ptr will not
// do.
struct TerrainDataDeleter
{
    void operator()(TerrainData* d) const { DestroyObject(d); }
};
// Registering the classes here lets a test run alone or in any order.
std::unique_ptr<TerrainData, TerrainDataDeleter> NewTerrainData()
{
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    return std::unique_ptr<TerrainData, TerrainDataDeleter>(CreateObjectFromCode<TerrainData>(kMemTerrain));
}
// As a loader makes it before reading: constructed, not yet awoken (awaking builds the base map).
std::unique_ptr<TerrainData, TerrainDataDeleter> NewTerrainDataForLoading()
{
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    // A test that wants the checks made on loading has to call AwakeAfterLoad itself.
    return std::unique_ptr<TerrainData, TerrainDataDeleter>(
        static_cast<TerrainData*>(ProduceObject(TerrainData::kClassID, 0, kMemTerrain, kCreateObjectDefault)));
}

// The stored node at a path of field names below the root, or the node count when absent.
size_t TerrainStoredNode(const TypeTree& tree, std::initializer_list<const char*> path)
{
    // A missing name leaves an empty iterator, and the loop stops there. An empty path gives the
    // root, index 0. Since the node count is one past the last valid index, callers must compare
    // the result with it before using it.
    TypeTreeIterator it = tree.Root();
    for (const char* name : path)
    {
        if (!it)
            break;
        it = it.FindChild(name);
    }
    return it ? it.GetIndex() : tree.GetNodeCount();
}

// The names of a stored node's fields, in stored order.
std::string TerrainStoredFieldNames(const TypeTree& tree, size_t node)
{
    std::string names;
    // A space follows the last name too, so the expected strings in the tests end in one.
    for (TypeTreeIterator it = TypeTreeIterator(&tree, node).FirstChild(); it; it = it.Next())
        names += std::string(it.Name()) + " ";
    return names;
}

// A stream as a machine of the other byte order stores it, made by walking the stored
// tree on its own: every 2-, 4- and 8-byte value reversed, single bytes and packed
// colours as they stand, arrays by their counts, padding where a node asks for it.
struct TerrainOtherOrderStream
{
    // The tree and the input are held by reference and must outlive this object.
    const TypeTree& tree;
    const dynamic_array<uint8_t>& in;
    std::vector<uint8_t> out;
    // Counts the input bytes used so far. Output grows by the same amount, so an offset means the
    // same place in both streams.
    size_t pos = 0;

    // Copies one value, backwards when swapped: four bytes at offset 8 are taken in the order 11,
    // 10, 9, 8. A failed ASSERT leaves only this function, so the walk goes on, and the caller has
    // to compare pos with the input size afterwards.
    void Value(size_t size, bool swap)
    {
        ASSERT_LE(pos + size, in.size());
        for (size_t k = 0; k < size; ++k)
            out.push_back(in[pos + (swap ? size - 1 - k : k)]);
        pos += size;
    }
    void Node(TypeTreeIterator node)
    {
        const TypeTreeNode& n = node.GetNode();
        TypeTreeIterator child = node.FirstChild();
        // An array node has two children, the count and then the element. The count is read here
        // in this machine's order, before its reversed copy goes to the output, because it drives
        // the loop.
        if (n.isArray)
        {
            int32_t count = 0;
            ASSERT_LE(pos + 4, in.size());
            std::memcpy(&count, in.data() + pos, 4);
            Value(4, true);
            // The element node is walked again for each stored element. child itself is not moved,
            // so Next gives the same node on every pass.
            for (int32_t i = 0; i < count; ++i)
                Node(child.Next());
        }
        else if (!child)
            Value(static_cast<size_t>(n.byteSize), n.byteSize > 1 && std::string_view(node.Name()) != "rgba");
        else
            for (; child; child = child.Next())
                Node(child);
        // Padding is counted from the start of the stream and copied as it is. A list of three
        // bytes ending at offset 7 takes one more byte, and the next value starts at 8.
        if (n.metaFlags & 0x4000)
            while (pos % 4 != 0)
                Value(1, false);
    }
};

// Records what a remap visits, answering each reference with a new ID.
struct TerrainRemapRecorder : GenerateIDFunctor
{
    // Keeps the visits in the order they happen, so that a test can check order as well as
    // content.
    std::vector<std::pair<InstanceID, uint32_t>> visits;
    InstanceID GenerateInstanceID(InstanceID id, uint32_t metaFlags) override
    {
        visits.emplace_back(id, metaFlags);
        // The fixed step of 1000 lets a stored result be traced back to the reference it came
        // from.
        return id + 1000;
    }
};
} // namespace

TEST(TerrainDataLayout, RecordsTakeTheirStoredSizes)
{
    // An empty splat database: two empty lists, three ints and two bools, then 2 bytes of padding.
    SplatDatabase splats(nullptr);
    EXPECT_EQ(TerrainRecordBytes(splats).size(), 24u);
    // A detail patch of 3 layers at 8 samples: 24 + (4 + 3 + 1) + (4 + 192).
    DetailPatch patch;
    patch.layerIndices = {0, 1, 2};
    patch.numberOfObjects.assign(3 * 8 * 8, 1);
    EXPECT_EQ(TerrainRecordBytes(patch).size(), 228u);
    // 33 x 33 samples: 4 + 2178 bytes and 2 of padding before the error list.
    Heightmap map(nullptr);
    map.SetResolution(1, Vector3f(1, 1, 1));
    const dynamic_array<uint8_t> heights = TerrainRecordBytes(map);
    // The two levels have 1 + 4 = 5 patches. Each patch has a 4-byte error and an 8-byte pair of
    // heights, and both lists start with a 4-byte count. With four 4-byte fields and the 12-byte
    // scale the sum is 2184 + 24 + 44 + 16 + 12 = 2280.
    const size_t patches = 5;
    EXPECT_EQ(heights.size(), 4u + 2178u + 2u + (4u + 4u * patches) + (4u + 8u * patches) + 4u * 4u + 12u);
    SplatPrototype splat;
    EXPECT_EQ(TerrainRecordBytes(splat).size(), 60u);
    DetailPrototype prototype;
    EXPECT_EQ(TerrainRecordBytes(prototype).size(), 92u);
    // The position takes 12 bytes, the two scales and the rotation 12, the two packed colours 8
    // and the index 4, which makes 36.
    TreeInstance tree;
    EXPECT_EQ(TerrainRecordBytes(tree).size(), 36u);
    // A stored reference takes 12 bytes, a 4-byte file index and an 8-byte path ID, and the bend
    // factor adds 4.
    TreePrototype treePrototype;
    EXPECT_EQ(TerrainRecordBytes(treePrototype).size(), 16u);
}

// A record's declared minimum bounds the counts of its lists read from data: it is what
// the smallest record writes, wherever it starts.
TEST(TerrainDataLayout, EachRecordsDeclaredMinimumIsWhatItsSmallestValueWrites)
{
    Vector2f v2;
    Vector3f v3;
    Vector4f v4;
    ColorRGBAf colour;
    ColorRGBA32 packed;
    AABB box;
    // The declared figure has to match exactly. Too large, and a valid list of small records would
    // be refused; too small, and a damaged count would pass more easily.
    EXPECT_EQ(FewestBytesWritten(SplatPrototype{}), MinEncodedSize<SplatPrototype>());
    EXPECT_EQ(FewestBytesWritten(DetailPatch{}), MinEncodedSize<DetailPatch>());
    EXPECT_EQ(FewestBytesWritten(DetailPrototype{}), MinEncodedSize<DetailPrototype>());
    EXPECT_EQ(FewestBytesWritten(TreeInstance{}), MinEncodedSize<TreeInstance>());
    EXPECT_EQ(FewestBytesWritten(TreePrototype{}), MinEncodedSize<TreePrototype>());
    // The field types wrap a plain vector, colour or box that lives outside them, which is why the
    // values are declared first.
    EXPECT_EQ(FewestBytesWritten(TerrainVector2Field{v2}), MinEncodedSize<TerrainVector2Field>());
    EXPECT_EQ(FewestBytesWritten(TerrainVector3Field{v3}), MinEncodedSize<TerrainVector3Field>());
    EXPECT_EQ(FewestBytesWritten(TerrainVector4Field{v4}), MinEncodedSize<TerrainVector4Field>());
    EXPECT_EQ(FewestBytesWritten(TerrainColorField{colour}), MinEncodedSize<TerrainColorField>());
    EXPECT_EQ(FewestBytesWritten(TerrainPackedColorField{packed}), MinEncodedSize<TerrainPackedColorField>());
    EXPECT_EQ(FewestBytesWritten(TerrainAABBField{box}), MinEncodedSize<TerrainAABBField>());
}

TEST(TerrainDataLayout, ASwappedReadKeepsATreeColoursBytesAndSwapsItsNumbers)
{
    TreeInstance tree;
    tree.color = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    // Four different bytes make a missed swap show, as 0x04030201.
    tree.index = 0x01020304;
    dynamic_array<uint8_t> bytes = TerrainRecordBytes(tree);
    // The same record written by a machine of the other byte order: every 4-byte value reversed.
    dynamic_array<uint8_t> other(kMemTempAlloc);
    other.resize(bytes.size());
    // The record is 36 bytes of 4-byte values, so reversing it in groups of four covers it all.
    // The colour then has to be put back: it starts at byte 24, after the 12-byte position and
    // three floats.
    for (size_t i = 0; i < bytes.size(); i += 4)
        for (size_t k = 0; k < 4; ++k)
            other[i + k] = bytes[i + 3 - k];
    // The colour's bytes stand in stored order on both machines.
    std::memcpy(other.data() + 24, bytes.data() + 24, 4);
    TreeInstance back;
    ReadTerrainRecord<SwappedBinaryReadTransfer>(other, back);
    EXPECT_EQ(back.color, ColorRGBA32(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(back.index, 0x01020304);
}

TEST(TerrainDataLayout, TheAssetRoundTripsThroughEveryReadKind)
{
    auto data = NewTerrainData();
    ASSERT_TRUE(data);
    data->SetName("Hills");
    // The resolution has to be set first, since it fixes the 33 x 33 grid that the raw heights
    // then fill.
    data->GetHeightmap().SetResolution(1, Vector3f(2, 20, 2));
    std::vector<int16_t> samples(33 * 33);
    // The pattern stays within 0 to 29999 and so fits 16 signed bits. Sample 500, checked below,
    // is 18500.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 37) % 30000);
    data->GetHeightmap().SetRawHeights(samples.data(), samples.size());
    data->GetSplatDatabase().GetSplatPrototypes().resize(2);
    data->GetSplatDatabase().GetSplatPrototypes()[1].smoothness = 0.25f;
    data->GetSplatDatabase().SetAlphamapResolution(64);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.25f);
    tree.color = ColorRGBA32(1, 2, 3, 4);
    tree.index = 0;
    data->GetTreeDatabase().GetInstances().push_back(tree);
    data->GetTreeDatabase().GetPrototypes().resize(1);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*data, bytes);
    TypeTree tree1;
    // The tree describes the layout of the bytes just written, and the second read finds its
    // fields through it.
    GenerateTypeTree(*data, tree1);

    // The kind is added to each failure message, as the same checks run for both reads. A failed
    // ASSERT in here ends only the lambda.
    auto check = [&](TerrainData& back, const char* kind) {
        EXPECT_STREQ(back.GetName(), "Hills") << kind;
        EXPECT_EQ(back.GetHeightmap().GetWidth(), 33) << kind;
        ASSERT_EQ(back.GetHeightmap().GetRawHeights().size(), samples.size()) << kind;
        EXPECT_EQ(back.GetHeightmap().GetRawHeights()[500], samples[500]) << kind;
        EXPECT_EQ(back.GetHeightmap().GetPrecomputedErrors().size(), 5u) << kind;
        EXPECT_FLOAT_EQ(back.GetHeightmap().GetScale().y, 20.0f) << kind;
        ASSERT_EQ(back.GetSplatDatabase().GetSplatPrototypes().size(), 2u) << kind;
        EXPECT_FLOAT_EQ(back.GetSplatDatabase().GetSplatPrototypes()[1].smoothness, 0.25f) << kind;
        EXPECT_EQ(back.GetSplatDatabase().GetAlphamapResolution(), 64) << kind;
        ASSERT_EQ(back.GetTreeDatabase().GetInstances().size(), 1u) << kind;
        EXPECT_EQ(back.GetTreeDatabase().GetInstances()[0].color, ColorRGBA32(1, 2, 3, 4)) << kind;
        EXPECT_FLOAT_EQ(back.GetTreeDatabase().GetInstances()[0].position.z, 0.25f) << kind;
        EXPECT_EQ(back.GetTreeDatabase().GetPrototypes().size(), 1u) << kind;
        // Unit scale is set by a read only for data of the first detail database version, and
        // these bytes are of the current one.
        EXPECT_FALSE(back.GetTreeDatabase().UsesUnitScale()) << kind;
    };
    {
        auto back = NewTerrainData();
        ASSERT_TRUE(ReadObjectFromVector(*back, bytes));
        check(*back, "binary");
    }
    {
        auto back = NewTerrainData();
        ASSERT_TRUE(ReadObjectFromVectorByTypeTree(*back, bytes, tree1));
        check(*back, "type tree");
    }
}

TEST(TerrainDataLayout, AStoredCountLargerThanTheBytesLeftEmptiesTheListAndReportsTheDamage)
{
    auto data = NewTerrainData();
    data->GetHeightmap().SetResolution(0, Vector3f(1, 1, 1));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*data, bytes);
    // The height count sits after the name (4), the splat database (24) and the detail database.
    SplatDatabase splats(nullptr);
    // The tree lists are stored inside the detail database's record, so that database needs a tree
    // database to write from.
    TreeDatabase trees(nullptr);
    DetailDatabase details(nullptr, &trees);
    const size_t at = 4 + TerrainRecordBytes(splats).size() + TerrainRecordBytes(details).size();
    ASSERT_LT(at + 4, bytes.size());
    int32_t stored = 0;
    std::memcpy(&stored, bytes.data() + at, 4);
    // Finding 289, the count of a 17 x 17 grid, proves the offset before the bytes there are
    // overwritten.
    ASSERT_EQ(stored, 17 * 17);
    // This is 2147483632 samples, a positive count that would need nearly 4 GiB, so only comparing
    // it with the bytes left can refuse it.
    const int32_t hostile = 0x7FFFFFF0;
    std::memcpy(bytes.data() + at, &hostile, 4);
    auto back = NewTerrainData();
    // The read reports failure and leaves the list empty rather than partly filled.
    // CheckConsistency then gives the height map a full 17 x 17 grid again.
    EXPECT_FALSE(ReadObjectFromVector(*back, bytes));
    EXPECT_TRUE(back->GetHeightmap().GetRawHeights().empty());
    back->CheckConsistency();
    EXPECT_EQ(back->GetHeightmap().GetRawHeights().size(), 17u * 17u);
}

// Stored samples that do not fill the grid the stored level count gives are not drawn: the
// load resets them to a flat grid of that size and says so, naming the asset.
TEST(TerrainDataLayout, AHeightMapWhoseSamplesDisagreeWithItsLevelsIsResetNamingTheAsset)
{
    auto data = NewTerrainData();
    data->SetName("Hills");
    data->GetHeightmap().SetResolution(1, Vector3f(2, 20, 2));
    std::vector<int16_t> samples(33 * 33, 700);
    data->GetHeightmap().SetRawHeights(samples.data(), samples.size());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*data, bytes);
    // The level count is the height map's last field before the three scale floats.
    const size_t at = bytes.size() - 16;
    // Starting from -1 and expecting 1 shows that the offset, 4 bytes for the level count plus 12
    // for the scale before the end, really is the level count.
    int32_t levels = -1;
    std::memcpy(&levels, bytes.data() + at, 4);
    ASSERT_EQ(levels, 1);
    const struct
    {
        int32_t levels;
        size_t samples;
        int16_t first;
        bool error;
    } rows[] = {{1, 33 * 33, 700, false}, {0, 17 * 17, 0, true}, {2, 65 * 65, 0, true}};
    for (const auto& row : rows)
    {
        std::memcpy(bytes.data() + at, &row.levels, 4);
        auto back = NewTerrainDataForLoading();
        // The read itself succeeds even when the sizes disagree, because the mismatch is dealt
        // with only on awaking. The capture starts after the read, so it holds just what awaking
        // logs.
        ASSERT_TRUE(ReadObjectFromVector(*back, bytes)) << row.levels;
        LogCapture log;
        back->AwakeAfterLoad(0);
        const Heightmap& map = back->GetHeightmap();
        EXPECT_EQ(map.GetRawHeights().size(), row.samples) << row.levels;
        EXPECT_EQ(map.GetRawHeights()[0], row.first) << row.levels;
        // The bytes still carry the old width and height, so this shows that a reset replaces them
        // as well as the samples.
        EXPECT_EQ(map.GetWidth() * map.GetHeight(), static_cast<int32_t>(row.samples)) << row.levels;
        if (row.error)
            EXPECT_TRUE(log.ExpectRecords({{"Terrain data 'Hills': its height map's samples or scale do not fit its size; they were reset", kLogTypeError}})) << row.levels;
        else
            EXPECT_TRUE(log.ExpectNothing()) << row.levels;
    }
}

// Every user is told once, in ascending order, with or without a Terrain, even when a
// receiver takes users out of the set and puts a new one in while it is walked.
static TerrainData* g_NotifyingData = nullptr;
// The callback captures nothing, so it reaches the test's state through these file-level
// variables.
static std::vector<InstanceID> g_TerrainUsersTold;
static GameObject* g_LateUser = nullptr;

TEST(TerrainDataUsers, EveryUserHearsOnceEvenWhenAReceiverChangesTheSet)
{
    auto data = NewTerrainData();
    // The callback is registered for Transform because the users here have no other component,
    // which shows that hearing the message does not depend on a Terrain.
    RegisterMessageCallback(ClassID(Transform), kMessageOnTerrainChanged, [](Object* receiver, int, MessageData& message) {
        // Nothing takes the callback out again, so it does nothing outside the one notification
        // this test watches.
        if (!g_NotifyingData)
            return;
        // The flag given to NotifyUsers arrives as the message's integer; 256 is
        // kTerrainDataDestroyed.
        EXPECT_EQ(message.intValue, 256);
        g_TerrainUsersTold.push_back(static_cast<Orvan::Component*>(receiver)->GetGameObjectPtr()->GetInstanceID());
        // Only the first receiver changes the set. It removes itself and the user whose turn is
        // next, then adds the late one.
        if (g_TerrainUsersTold.size() == 1)
        {
            // The IDs are copied out because the calls below change the set they come from.
            const std::vector<int32_t> users(g_NotifyingData->GetUsers().begin(), g_NotifyingData->GetUsers().end());
            g_NotifyingData->RemoveUser(PPtr<GameObject>::FromInstanceID(users[0]));
            g_NotifyingData->RemoveUser(PPtr<GameObject>::FromInstanceID(users[1]));
            g_NotifyingData->AddUser(g_LateUser);
        }
    }, 0);
    // The tables have to be built after the callback is registered and before a message is sent,
    // so that it is found.
    BuildMessageTables();
    static const char* const kParts[] = {"Transform", nullptr};
    std::vector<GameObject*> users;
    for (int k = 0; k < 3; ++k)
    {
        users.push_back(CreateGameObjectWithComponents("User", kParts));
        ASSERT_TRUE(data->AddUser(users.back()));
    }
    g_LateUser = CreateGameObjectWithComponents("Late", kParts);
    std::vector<InstanceID> expected;
    for (GameObject* go : users)
        expected.push_back(go->GetInstanceID());
    // Users are told in ID order, which need not be the order they were created in.
    std::sort(expected.begin(), expected.end());
    g_TerrainUsersTold.clear();
    g_NotifyingData = data.get();
    data->NotifyUsers(kTerrainDataDestroyed);
    // Cleared before the data and the game objects are destroyed, so that later messages are not
    // recorded.
    g_NotifyingData = nullptr;
    // The second user was removed before its turn and still hears, while the late one does not:
    // the walk covers the users there were at the start.
    EXPECT_EQ(g_TerrainUsersTold, expected);
    EXPECT_TRUE(data->HasUser(g_LateUser));
    // Three users less two removed plus one added leaves 2.
    EXPECT_EQ(data->GetUsers().size(), 2u);
    for (GameObject* go : users)
        DestroyGameObjectHierarchy(*go);
    DestroyGameObjectHierarchy(*g_LateUser);
    g_LateUser = nullptr;
}

TEST(TerrainDataUsers, TheSetIsSortedWithoutDuplicates)
{
    auto data = NewTerrainData();
    // A null reference is an entry like another. AddUser and RemoveUser return whether the set
    // changed, so repeating either gives false.
    EXPECT_TRUE(data->AddUser(nullptr));
    EXPECT_FALSE(data->AddUser(nullptr));
    EXPECT_TRUE(data->HasUser(nullptr));
    EXPECT_TRUE(data->RemoveUser(nullptr));
    EXPECT_FALSE(data->RemoveUser(nullptr));
    EXPECT_TRUE(data->GetUsers().empty());
    data->NotifyUsers(kTerrainFlushNow);   // nobody to tell
}

namespace
{
// A terrain data asset with something in every stored list, odd counts where padding follows.
void FillTerrainDataForLayout(TerrainData& data)
{
    data.SetName("Hills");
    data.GetHeightmap().SetResolution(1, Vector3f(2, 20, 2));
    std::vector<int16_t> samples(33 * 33);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 37) % 30000);
    data.GetHeightmap().SetRawHeights(samples.data(), samples.size());
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.GetSplatPrototypes().resize(2);
    splats.GetSplatPrototypes()[1].tileSize = Vector2f(7, 9);
    splats.GetSplatPrototypes()[1].specularMetallic = Vector4f(0.1f, 0.2f, 0.3f, 0.4f);
    splats.SetAlphamapResolution(64);
    DetailDatabase& details = data.GetDetailDatabase();
    // Two patches a side make the 4 patches resized below, and 4 samples a side make 16 counts for
    // one layer of a patch.
    details.SetPatchLayout(2, 4);
    details.GetPrototypes().resize(1);
    details.GetPrototypes()[0].renderMode = 1;
    details.GetPrototypes()[0].healthyColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    details.GetPatches().resize(4);
    // One layer byte needs 3 bytes of padding and the three in the next patch need 1. Patches 0
    // and 3 stay empty, so empty lists are covered as well.
    details.GetPatches()[1].layerIndices = {0};
    details.GetPatches()[1].numberOfObjects.assign(16, 3);
    details.GetPatches()[1].bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    details.GetPatches()[2].layerIndices = {0, 0, 0};
    // Three layers of 16 samples make 48 counts.
    details.GetPatches()[2].numberOfObjects.assign(48, 1);
    details.GetRandomRotations().resize(3);
    details.GetRandomRotations()[2].y = 1.5f;
    for (int i = 0; i < 3; ++i)
    {
        TreeInstance tree;
        tree.position = Vector3f(0.5f, 0.0f, 0.25f * static_cast<float>(i));
        tree.widthScale = 1.25f;
        // The loop number in the alpha makes the instances differ, so a read that mixed them up
        // would show.
        tree.color = ColorRGBA32(0x11, 0x22, 0x33, static_cast<uint8_t>(i));
        tree.lightmapColor = ColorRGBA32(9, 8, 7, 6);
        // The indices are 0, 1, 0 and stay within the two prototypes made below.
        tree.index = i % 2;
        data.GetTreeDatabase().GetInstances().push_back(tree);
    }
    data.GetTreeDatabase().GetPrototypes().resize(2);
    data.GetTreeDatabase().GetPrototypes()[1].bendFactor = 0.5f;
}
} // namespace

TEST(TerrainDataLayout, TheTypeTreeRecordsTheStoredNamesTypesSizesVersionsAndFlags)
{
    auto data = NewTerrainData();
    FillTerrainDataForLayout(*data);
    TypeTree tree;
    GenerateTypeTree(*data, tree);
    EXPECT_STREQ(tree.GetTypeName(0), "TerrainData");
    // The root may carry the 0x8000 flag and nothing else; it is left out of the loop below, where
    // the other nodes must have bit 0 set.
    EXPECT_EQ(tree.GetNode(0).metaFlags & ~0x8000u, 0u);
    for (size_t i = 1; i < tree.GetNodeCount(); ++i)
        EXPECT_TRUE(tree.GetNode(i).metaFlags & 1u) << tree.GetFieldName(i);

    EXPECT_EQ(TerrainStoredFieldNames(tree, 0), "m_Name m_SplatDatabase m_DetailDatabase m_Heightmap ");
    EXPECT_EQ(TerrainStoredFieldNames(tree, TerrainStoredNode(tree, {"m_SplatDatabase"})),
              "m_Splats m_AlphaTextures m_AlphamapResolution m_BaseMapResolution m_ColorSpace m_MaterialRequiresMetallic "
              "m_MaterialRequiresSmoothness ");
    EXPECT_EQ(TerrainStoredFieldNames(tree, TerrainStoredNode(tree, {"m_DetailDatabase"})),
              "m_Patches m_DetailPrototypes m_PatchCount m_PatchSamples m_RandomRotations WavingGrassTint m_WavingGrassStrength "
              "m_WavingGrassAmount m_WavingGrassSpeed m_TreeInstances m_TreePrototypes m_PreloadTextureAtlasData ");
    // The height map keeps its levels before the thickness in memory but stores the thickness first.
    EXPECT_EQ(TerrainStoredFieldNames(tree, TerrainStoredNode(tree, {"m_Heightmap"})),
              "m_Heights m_PrecomputedError m_MinMaxPatchHeights m_Width m_Height m_Thickness m_Levels m_Scale ");
    // The steps Array and data lead from a list field to the node that describes one element.
    EXPECT_EQ(TerrainStoredFieldNames(tree, TerrainStoredNode(tree, {"m_DetailDatabase", "m_TreeInstances", "Array", "data"})),
              "position widthScale heightScale rotation color lightmapColor index ");

    // kAligned means that padding follows the node's own bytes, and kBelowAligned that a node
    // somewhere beneath it is padded. A record can therefore have the second without the first, as
    // SplatDatabase does.
    constexpr uint32_t kAligned = 0x4000, kBelowAligned = 0x8000, kKeep = 0x200000;
    struct Case
    {
        std::initializer_list<const char*> path;
        const char* type;
        // The version matters where a type name is shared: a ColorRGBA of version 1 is four floats
        // in 16 bytes, one of version 2 a packed colour in 4.
        int version;
        // A byte size of -1 is what a node of variable length records, such as a list or a record
        // that contains one.
        int byteSize;   // 0: not checked
        uint32_t set;   // flags that must be set
        uint32_t clear; // flags that must not be
    } const kCases[] = {
        {{"m_Name", "Array"}, "Array", 1, -1, kAligned, 0},
        {{"m_SplatDatabase"}, "SplatDatabase", 1, -1, kBelowAligned, kAligned},
        {{"m_SplatDatabase", "m_Splats", "Array", "data"}, "SplatPrototype", 1, 60, 0, kAligned | kKeep},
        {{"m_SplatDatabase", "m_Splats", "Array", "data", "tileSize", "x"}, "float", 1, 4, kKeep, 0},
        {{"m_SplatDatabase", "m_Splats", "Array", "data", "specularMetallic"}, "Vector4f", 1, 16, kKeep, 0},
        {{"m_SplatDatabase", "m_Splats", "Array", "data", "texture", "m_PathID"}, "SInt64", 1, 8, 0, kKeep},
        {{"m_SplatDatabase", "m_MaterialRequiresSmoothness"}, "bool", 1, 1, kAligned, 0},
        {{"m_SplatDatabase", "m_MaterialRequiresMetallic"}, "bool", 1, 1, 0, kAligned},
        {{"m_DetailDatabase"}, "DetailDatabase", 2, -1, kBelowAligned, 0},
        {{"m_DetailDatabase", "m_Patches", "Array", "data"}, "DetailPatch", 1, -1, kBelowAligned, kAligned},
        {{"m_DetailDatabase", "m_Patches", "Array", "data", "bounds", "m_Extent"}, "Vector3f", 1, 12, kKeep, 0},
        {{"m_DetailDatabase", "m_Patches", "Array", "data", "layerIndices", "Array"}, "Array", 1, -1, kAligned, 0},
        {{"m_DetailDatabase", "m_Patches", "Array", "data", "numberOfObjects", "Array"}, "Array", 1, -1, kAligned, 0},
        {{"m_DetailDatabase", "m_DetailPrototypes", "Array", "data"}, "DetailPrototype", 2, 92, 0, kAligned},
        {{"m_DetailDatabase", "m_DetailPrototypes", "Array", "data", "healthyColor", "g"}, "float", 1, 4, kKeep, 0},
        {{"m_DetailDatabase", "m_DetailPrototypes", "Array", "data", "dryColor"}, "ColorRGBA", 1, 16, kKeep, 0},
        {{"m_DetailDatabase", "m_RandomRotations", "Array", "data"}, "Vector3f", 1, 12, kKeep, 0},
        {{"m_DetailDatabase", "WavingGrassTint"}, "ColorRGBA", 1, 16, kKeep, 0},
        {{"m_DetailDatabase", "m_TreeInstances", "Array", "data"}, "TreeInstance", 1, 36, 0, kKeep},
        {{"m_DetailDatabase", "m_TreeInstances", "Array", "data", "position"}, "Vector3f", 1, 12, kKeep, 0},
        {{"m_DetailDatabase", "m_TreeInstances", "Array", "data", "color"}, "ColorRGBA", 2, 4, 0, kKeep},
        {{"m_DetailDatabase", "m_TreeInstances", "Array", "data", "lightmapColor", "rgba"}, "unsigned int", 1, 4, 0, kKeep},
        {{"m_DetailDatabase", "m_TreePrototypes", "Array", "data"}, "TreePrototype", 1, 16, 0, 0},
        {{"m_Heightmap", "m_Heights"}, "vector", 1, -1, kAligned, 0},
        {{"m_Heightmap", "m_Heights", "Array", "data"}, "SInt16", 1, 2, 0, kAligned},
        {{"m_Heightmap", "m_Scale"}, "Vector3f", 1, 12, 0, kKeep},
    };
    for (const Case& c : kCases)
    {
        // The joined path labels a failure, since the cases share the same checks.
        std::string where;
        for (const char* name : c.path)
            where += std::string(name) + "/";
        const size_t i = TerrainStoredNode(tree, c.path);
        // A name that is missing gives the node count, which must not be used as an index.
        ASSERT_LT(i, tree.GetNodeCount()) << where;
        EXPECT_STREQ(tree.GetTypeName(i), c.type) << where;
        EXPECT_EQ(tree.GetNode(i).version, c.version) << where;
        if (c.byteSize != 0)
        {
            EXPECT_EQ(tree.GetNode(i).byteSize, c.byteSize) << where;
        }
        EXPECT_EQ(tree.GetNode(i).metaFlags & c.set, c.set) << where;
        EXPECT_EQ(tree.GetNode(i).metaFlags & c.clear, 0u) << where;
    }
}

TEST(TerrainDataLayout, EveryReadKindGivesBackTheBytesItWasGiven)
{
    auto data = NewTerrainData();
    FillTerrainDataForLayout(*data);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*data, bytes);
    TypeTree tree;
    GenerateTypeTree(*data, tree);

    // This stream is made without the engine's own swapping code, so the swapped read is not
    // checked against itself.
    TerrainOtherOrderStream other{tree, bytes, {}};
    other.Node(tree.Root());
    // Using up the input exactly shows that the tree describes the whole stream. It also catches a
    // walk that ran past the end, whose failed ASSERT would not have stopped it.
    ASSERT_EQ(other.pos, bytes.size());
    dynamic_array<uint8_t> swapped(kMemTempAlloc);
    swapped.assign(other.out.begin(), other.out.end());

    struct Case
    {
        const char* kind;
        std::function<bool(TerrainData&)> read;
    } const kCases[] = {
        {"binary", [&](TerrainData& back) { return ReadObjectFromVector(back, bytes); }},
        {"byte-swapped", [&](TerrainData& back) { return ReadObjectFromVectorSwapped(back, swapped); }},
        {"type tree", [&](TerrainData& back) { return ReadObjectFromVectorByTypeTree(back, bytes, tree); }},
    };
    for (const Case& c : kCases)
    {
        auto back = NewTerrainData();
        ASSERT_TRUE(c.read(*back)) << c.kind;
        // Writing the object out again compares all stored fields and the padding at once,
        // including fields that no check names.
        dynamic_array<uint8_t> again(kMemTempAlloc);
        WriteObjectToVector(*back, again);
        ASSERT_EQ(again.size(), bytes.size()) << c.kind;
        EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin())) << c.kind;
        // A few values by name, so a read and a write that agreed on a wrong layout would still show.
        EXPECT_EQ(back->GetTreeDatabase().GetInstances()[2].color, ColorRGBA32(0x11, 0x22, 0x33, 2)) << c.kind;
        EXPECT_FLOAT_EQ(back->GetDetailDatabase().GetRandomRotations()[2].y, 1.5f) << c.kind;
        EXPECT_EQ(back->GetDetailDatabase().GetPatches()[2].numberOfObjects.size(), 48u) << c.kind;
        EXPECT_EQ(back->GetDetailDatabase().GetPatchSamples(), 4) << c.kind;
        EXPECT_FLOAT_EQ(back->GetSplatDatabase().GetSplatPrototypes()[1].specularMetallic.w, 0.4f) << c.kind;
        // Index 1088 is the last of the 1089 samples: 1088 * 37 = 40256, less 30000 is 10256.
        EXPECT_EQ(back->GetHeightmap().GetRawHeights()[1088], static_cast<int16_t>((1088 * 37) % 30000)) << c.kind;
    }
}

TEST(TerrainDataLayout, OlderStoredLayoutsKeepTheDefaultsAndConvertTheirDetailRecords)
{
    auto data = NewTerrainData();
    // Four samples a side differ from the default of 8, so the cases below can tell a value that
    // was read from one that was kept.
    data->GetDetailDatabase().SetPatchLayout(0, 4);
    static const char* const kParts[] = {"Transform", nullptr};
    GameObject* mesh = CreateGameObjectWithComponents("Bush", kParts);
    ASSERT_TRUE(mesh);
    GameObject* gone = CreateGameObjectWithComponents("Gone", kParts);
    ASSERT_TRUE(gone);
    // The ID is kept while the object is destroyed, giving a reference that is not null and yet
    // does not resolve.
    const InstanceID goneID = gone->GetInstanceID();
    DestroyObjectChecked(gone, true);
    // Each prototype stores the opposite of what the old rule gives it.
    std::vector<DetailPrototype>& prototypes = data->GetDetailDatabase().GetPrototypes();
    prototypes.resize(3);
    prototypes[0].prototype = PPtr<GameObject>(mesh);
    prototypes[0].usePrototypeMesh = 0;
    prototypes[1].usePrototypeMesh = 1;
    prototypes[2].prototype = PPtr<GameObject>::FromInstanceID(goneID);
    prototypes[2].usePrototypeMesh = 1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*data, bytes);
    // A colour space of 0 and a grass tint of its own in the stored bytes: the empty name (4),
    // two empty lists (8) and the two resolutions (8) come before the colour space.
    const int32_t gamma = 0;
    // Offset 20 is the sum of those 4, 8 and 8 bytes. The 0 written there differs from the -1 a
    // fresh splat database holds.
    std::memcpy(bytes.data() + 20, &gamma, 4);
    const float defaultTint[4] = {0.7f, 0.6f, 0.5f, 0.0f}, storedTint[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Searching for the default tint's 16 bytes finds the field without adding up the sizes of
    // everything before it.
    auto tintAt = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(defaultTint), reinterpret_cast<const uint8_t*>(defaultTint) + 16);
    ASSERT_NE(tintAt, bytes.end());
    std::memcpy(&*tintAt, storedTint, 16);
    // An unaltered tree, kept for the second read into an already converted object further down.
    TypeTree current;
    GenerateTypeTree(*data, current);

    // Reads the same bytes through a type tree that the caller has changed to look older. The tree
    // is generated afresh for each case, so one case's changes do not reach the next. The object
    // is not awoken, so the values checked are what reading left.
    auto readWith = [&](const std::function<void(TypeTree&)>& age) {
        TypeTree stored;
        GenerateTypeTree(*data, stored);
        age(stored);
        auto back = NewTerrainDataForLoading();
        EXPECT_TRUE(back && ReadObjectFromVectorByTypeTree(*back, bytes, stored));
        return back;
    };
    // Fields are matched by name, so renaming a node makes the reader treat that field as absent,
    // while its bytes still take up their place in the stream.
    auto rename = [](TypeTree& t, std::initializer_list<const char*> path, const char* name) {
        const size_t i = TerrainStoredNode(t, path);
        ASSERT_LT(i, t.GetNodeCount());
        t.SetFieldName(i, name);
    };
    // Only the recorded version changes; the bytes stay in the current layout, so what differs
    // afterwards comes from the conversion.
    auto setVersion = [](TypeTree& t, std::initializer_list<const char*> path, int16_t version) {
        const size_t i = TerrainStoredNode(t, path);
        ASSERT_LT(i, t.GetNodeCount());
        t.GetNode(i).version = version;
    };

    {
        // With the tree unchanged the stored values come through, which shows that the defaults in
        // the next case are due to the renaming.
        auto back = readWith([](TypeTree&) {});
        EXPECT_EQ(back->GetSplatDatabase().GetColorSpace(), 0);
        EXPECT_EQ(back->GetDetailDatabase().GetPatchSamples(), 4);
        EXPECT_FLOAT_EQ(back->GetDetailDatabase().GetWavingGrassTint().a, 0.4f);
        ASSERT_EQ(back->GetDetailDatabase().GetPrototypes().size(), 3u);
        for (int k = 0; k < 3; ++k)   // version 2 keeps what was stored
            EXPECT_EQ(back->GetDetailDatabase().GetPrototypes()[k].usePrototypeMesh, prototypes[k].usePrototypeMesh) << k;
        EXPECT_FALSE(back->GetTreeDatabase().UsesUnitScale());
    }
    {
        // Stored before these fields existed, and with the tint under the prefixed key.
        auto back = readWith([&](TypeTree& t) {
            rename(t, {"m_SplatDatabase", "m_ColorSpace"}, "m_OldColorSpace");
            rename(t, {"m_DetailDatabase", "m_PatchSamples"}, "m_OldPatchSamples");
            rename(t, {"m_DetailDatabase", "WavingGrassTint"}, "m_WavingGrassTint");
        });
        // The stored 0, 4 and tint are passed over and the constructor's values remain. The tint
        // is looked up only by its name without the prefix.
        EXPECT_EQ(back->GetSplatDatabase().GetColorSpace(), -1);
        EXPECT_EQ(back->GetDetailDatabase().GetPatchSamples(), 8);
        EXPECT_FLOAT_EQ(back->GetDetailDatabase().GetWavingGrassTint().r, 0.7f);
        EXPECT_FLOAT_EQ(back->GetDetailDatabase().GetWavingGrassTint().a, 0.0f);
        EXPECT_EQ(back->GetDetailDatabase().GetWavingGrassStrength(), 0.5f);   // the fields after it still found
    }
    {
        // Version-1 prototypes draw their mesh exactly when the reference resolves; a
        // version-1 database marks its trees for unit scale, and a later read never clears it.
        auto back = readWith([&](TypeTree& t) {
            setVersion(t, {"m_DetailDatabase", "m_DetailPrototypes", "Array", "data"}, 1);
            setVersion(t, {"m_DetailDatabase"}, 1);
        });
        ASSERT_EQ(back->GetDetailDatabase().GetPrototypes().size(), 3u);
        // The stored flags were 0, 1, 1. The first reference resolves and gives 1, the second is
        // null and gives 0, and the third names the destroyed object and gives 0.
        EXPECT_EQ(back->GetDetailDatabase().GetPrototypes()[0].usePrototypeMesh, 1);
        EXPECT_EQ(back->GetDetailDatabase().GetPrototypes()[1].usePrototypeMesh, 0);
        EXPECT_EQ(back->GetDetailDatabase().GetPrototypes()[2].usePrototypeMesh, 0);
        EXPECT_TRUE(back->GetTreeDatabase().UsesUnitScale());
        // The second read goes into the same object with the current tree. The mesh flag returns
        // to its stored 0, but the unit scale mark stays.
        EXPECT_TRUE(ReadObjectFromVectorByTypeTree(*back, bytes, current));
        EXPECT_TRUE(back->GetTreeDatabase().UsesUnitScale());
        EXPECT_EQ(back->GetDetailDatabase().GetPrototypes()[0].usePrototypeMesh, 0);
    }
    // The mesh has to live until here, because the version-1 read resolves the reference to it.
    DestroyObjectChecked(mesh, true);
}

TEST(TerrainDataLayout, TheRemapVisitsOnlyTheReferencesInStoredOrderAndStoresTheNewIDs)
{
    auto data = NewTerrainData();
    FillTerrainDataForLayout(*data);
    // IDs are handed out from 1 in the order the references are stored, so visit number i should
    // see ID i + 1. The lambda takes any reference type, as textures, game objects and prefabs
    // differ.
    InstanceID next = 1;
    auto give = [&next](auto& pptr) { pptr.SetInstanceID(next++); };
    for (SplatPrototype& s : data->GetSplatDatabase().GetSplatPrototypes())
    {
        give(s.texture);
        give(s.normalMap);
    }
    // The filled asset has no alpha maps and no atlas textures, so entries are added to bring
    // those lists into the walk.
    data->GetSplatDatabase().GetAlphaTextures().resize(2);
    for (auto& alpha : data->GetSplatDatabase().GetAlphaTextures())
        give(alpha);
    for (DetailPrototype& d : data->GetDetailDatabase().GetPrototypes())
    {
        give(d.prototype);
        give(d.prototypeTexture);
    }
    for (TreePrototype& t : data->GetTreeDatabase().GetPrototypes())
        give(t.prefab);
    data->GetDetailDatabase().GetPreloadTextureAtlasData().resize(1);
    give(data->GetDetailDatabase().GetPreloadTextureAtlasData()[0]);

    // Four splat references, two alpha maps, two detail references, two tree prefabs and one atlas
    // texture make 11 visits, and next ends at 12.
    TerrainRemapRecorder recorder;
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    data->TransferRemap(remap);
    // splat textures and normal maps, alpha maps; detail prototype and texture, tree prefabs, atlas textures
    ASSERT_EQ(recorder.visits.size(), static_cast<size_t>(next - 1));
    for (size_t i = 0; i < recorder.visits.size(); ++i)
    {
        EXPECT_EQ(recorder.visits[i].first, static_cast<InstanceID>(i + 1)) << i;
        EXPECT_EQ(recorder.visits[i].second, 1u) << i;
    }
    // The answers replace the old IDs in the data: 1 becomes 1001. The last tree prefab had ID 10
    // and becomes 1010, and the atlas texture after it goes from 11 to 1011.
    EXPECT_EQ(data->GetSplatDatabase().GetSplatPrototypes()[0].texture.GetInstanceID(), 1001);
    EXPECT_EQ(data->GetTreeDatabase().GetPrototypes()[1].prefab.GetInstanceID(), 1000 + next - 2);
    EXPECT_EQ(data->GetDetailDatabase().GetPreloadTextureAtlasData()[0].GetInstanceID(), 1000 + next - 1);
}

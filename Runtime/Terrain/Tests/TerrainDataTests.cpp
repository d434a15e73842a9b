#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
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

template <class Transfer, class T>
void ReadTerrainRecord(const dynamic_array<uint8_t>& bytes, T& record)
{
    MemoryCacheReader source(bytes);
    Transfer read;
    read.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    record.Transfer(read);
}

struct TerrainDataDeleter
{
    void operator()(TerrainData* d) const { DestroyObject(d); }
};
std::unique_ptr<TerrainData, TerrainDataDeleter> NewTerrainData()
{
    AddTerrainModuleClasses();
    InitializeLoadingModuleClasses();
    return std::unique_ptr<TerrainData, TerrainDataDeleter>(CreateObjectFromCode<TerrainData>(kMemTerrain));
}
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
    const size_t patches = 5;
    EXPECT_EQ(heights.size(), 4u + 2178u + 2u + (4u + 4u * patches) + (4u + 8u * patches) + 4u * 4u + 12u);
    SplatPrototype splat;
    EXPECT_EQ(TerrainRecordBytes(splat).size(), 60u);
    DetailPrototype prototype;
    EXPECT_EQ(TerrainRecordBytes(prototype).size(), 92u);
    TreeInstance tree;
    EXPECT_EQ(TerrainRecordBytes(tree).size(), 36u);
    TreePrototype treePrototype;
    EXPECT_EQ(TerrainRecordBytes(treePrototype).size(), 16u);
}

TEST(TerrainDataLayout, ASwappedReadKeepsATreeColoursBytesAndSwapsItsNumbers)
{
    TreeInstance tree;
    tree.color = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    tree.index = 0x01020304;
    dynamic_array<uint8_t> bytes = TerrainRecordBytes(tree);
    // The same record written by a machine of the other byte order: every 4-byte value reversed.
    dynamic_array<uint8_t> other(kMemTempAlloc);
    other.resize(bytes.size());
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
    data->GetHeightmap().SetResolution(1, Vector3f(2, 20, 2));
    std::vector<int16_t> samples(33 * 33);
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
    GenerateTypeTree(*data, tree1);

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
    TreeDatabase trees(nullptr);
    DetailDatabase details(nullptr, &trees);
    const size_t at = 4 + TerrainRecordBytes(splats).size() + TerrainRecordBytes(details).size();
    ASSERT_LT(at + 4, bytes.size());
    int32_t stored = 0;
    std::memcpy(&stored, bytes.data() + at, 4);
    ASSERT_EQ(stored, 17 * 17);
    const int32_t hostile = 0x7FFFFFF0;
    std::memcpy(bytes.data() + at, &hostile, 4);
    auto back = NewTerrainData();
    EXPECT_FALSE(ReadObjectFromVector(*back, bytes));
    EXPECT_TRUE(back->GetHeightmap().GetRawHeights().empty());
    back->CheckConsistency();
    EXPECT_EQ(back->GetHeightmap().GetRawHeights().size(), 17u * 17u);
}

TEST(TerrainDataUsers, TheSetIsSortedWithoutDuplicates)
{
    auto data = NewTerrainData();
    EXPECT_TRUE(data->AddUser(nullptr));
    EXPECT_FALSE(data->AddUser(nullptr));
    EXPECT_TRUE(data->HasUser(nullptr));
    EXPECT_TRUE(data->RemoveUser(nullptr));
    EXPECT_FALSE(data->RemoveUser(nullptr));
    EXPECT_TRUE(data->GetUsers().empty());
    data->NotifyUsers(kTerrainFlushNow);   // nobody to tell
}

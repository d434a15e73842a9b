/*
 * Checks how a Gradient is stored and read back. One source value is written to bytes, then read
 * by the plain binary reader, by the byte-swapping reader and through a type tree, and the results
 * are compared field by field. Other tests pin the names, types and flags of the tree's nodes, and
 * the repair a read makes when a gradient has fewer than two keys.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

namespace
{
// Uses different counts for colour and alpha keys, so that swapping the two counts would show.
// 65535 is the largest time 16 bits can hold.
Gradient ThreeKeys()
{
    Gradient g;
    g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
    g.m_Keys[1] = ColorRGBA32(50, 60, 70, 80);
    g.m_Keys[2] = ColorRGBA32(90, 100, 110, 120);
    g.m_ColorTimes[1] = 30000;
    g.m_ColorTimes[2] = 65535;
    g.m_AlphaTimes[1] = 65535;
    g.m_NumColorKeys = 3;
    g.m_NumAlphaKeys = 2;
    return g;
}

void ExpectSameGradient(const Gradient& a, const Gradient& b)
{
    // Compares all eight slots, not just those within the counts, because unused keys and times
    // are stored as well.
    for (int i = 0; i < kGradientMaxNumKeys; ++i)
    {
        EXPECT_EQ(a.m_Keys[i], b.m_Keys[i]) << i;
        EXPECT_EQ(a.m_ColorTimes[i], b.m_ColorTimes[i]) << i;
        EXPECT_EQ(a.m_AlphaTimes[i], b.m_AlphaTimes[i]) << i;
    }
    EXPECT_EQ(a.m_NumColorKeys, b.m_NumColorKeys);
    EXPECT_EQ(a.m_NumAlphaKeys, b.m_NumAlphaKeys);
}
}

TEST(GradientTransfer, SixtyEightBytesThatReadBackPlainSwappedAndByTree)
{
    Gradient source = ThreeKeys();
    dynamic_array<uint8_t> data = WriteBytes(source);
    // Eight 4-byte keys make 32 bytes, two lists of eight 2-byte times another 32, and the two
    // counts 2 more; alignment pads 66 to 68.
    ASSERT_EQ(data.size(), 68u);
    // Colour keys are 32-bit values with red in the lowest byte, then the 16-bit times.
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[3], 40);
    uint16_t ctime1;
    // The colour times start at byte 32, right after the keys, so time 1 is at byte 34.
    std::memcpy(&ctime1, data.data() + 32 + 2, 2);
    EXPECT_EQ(ctime1, 30000);
    EXPECT_EQ(data[64], 3);
    EXPECT_EQ(data[65], 2);

    Gradient plain;
    MemoryCacheReader plainSource(data);
    BinaryReadTransfer reader;
    reader.GetCachedReader().InitRead(plainSource, 0, static_cast<int64_t>(data.size()));
    plain.Transfer(reader);
    // Ending at 68 instead of 66 shows that the read also consumes the padding after the counts.
    EXPECT_EQ(reader.GetCachedReader().End(), 68);
    ExpectSameGradient(plain, source);

    // The other byte order swaps each colour as a 32-bit value and each time as a 16-bit one.
    dynamic_array<uint8_t> swappedData = data;
    // Reverses each 4-byte key by exchanging its outer and its inner bytes. The counts at 64 and
    // 65 are single bytes and stay as they are in both loops.
    for (size_t i = 0; i < 32; i += 4)
        std::swap(swappedData[i], swappedData[i + 3]), std::swap(swappedData[i + 1], swappedData[i + 2]);
    for (size_t i = 32; i < 64; i += 2)
        std::swap(swappedData[i], swappedData[i + 1]);
    Gradient swapped;
    MemoryCacheReader swappedSource(swappedData);
    SwappedBinaryReadTransfer swappedReader;
    swappedReader.GetCachedReader().InitRead(swappedSource, 0, static_cast<int64_t>(swappedData.size()));
    swapped.Transfer(swappedReader);
    ExpectSameGradient(swapped, source);

    TypeTree tree;
    BuildTree(source, "GradientNEW", tree);
    Gradient byTree;
    ASSERT_TRUE(ReadByTree(byTree, "GradientNEW", data, tree));
    ExpectSameGradient(byTree, source);
}

TEST(GradientTransfer, TypeTreeNamesEveryKeyTimeAndCount)
{
    Gradient g;
    TypeTree tree;
    BuildTree(g, "GradientNEW", tree);
    // Root, 8 × (key + rgba), 16 times, 2 counts.
    ASSERT_EQ(tree.GetNodeCount(), 1u + 16 + 16 + 2);
    EXPECT_STREQ(tree.GetTypeName(0), "GradientNEW");
    for (int i = 0; i < kGradientMaxNumKeys; ++i)
    {
        // Each key takes two nodes, itself and its rgba child, after the root at 0: key 0 is node
        // 1 and key 7 is node 15. The colour times then fill nodes 17 to 24 and the alpha times 25
        // to 32.
        const size_t key = 1 + 2 * size_t(i);
        EXPECT_EQ(std::string(tree.GetFieldName(key)), "key" + std::to_string(i));
        EXPECT_STREQ(tree.GetTypeName(key), "ColorRGBA");
        EXPECT_EQ(tree.GetNode(key).version, 2);
        EXPECT_EQ(tree.GetNode(key).metaFlags, 1u);
        EXPECT_STREQ(tree.GetFieldName(key + 1), "rgba");
        EXPECT_STREQ(tree.GetTypeName(key + 1), "unsigned int");
        EXPECT_EQ(tree.GetNode(key + 1).byteSize, 4);
        EXPECT_EQ(tree.GetNode(key + 1).metaFlags, 1u);
        EXPECT_EQ(std::string(tree.GetFieldName(17 + size_t(i))), "ctime" + std::to_string(i));
        EXPECT_EQ(std::string(tree.GetFieldName(25 + size_t(i))), "atime" + std::to_string(i));
        EXPECT_STREQ(tree.GetTypeName(25 + size_t(i)), "UInt16");
    }
    EXPECT_STREQ(tree.GetFieldName(33), "m_NumColorKeys");
    EXPECT_STREQ(tree.GetTypeName(33), "UInt8");
    EXPECT_STREQ(tree.GetFieldName(34), "m_NumAlphaKeys");
    EXPECT_EQ(tree.GetNode(34).metaFlags, 0x4001u);   // hidden, aligned after it
}

TEST(GradientTransfer, EveryReadRepairsFewerThanTwoKeys)
{
    // Both counts are below two, and the first times are not 0, so each repaired field differs
    // from what was set here or in ThreeKeys, except alpha time 1, which is 65535 already.
    Gradient damaged = ThreeKeys();
    damaged.m_NumColorKeys = 1;
    damaged.m_NumAlphaKeys = 0;
    damaged.m_ColorTimes[0] = 500;
    damaged.m_AlphaTimes[0] = 700;
    const dynamic_array<uint8_t> data = WriteBytes(damaged);
    // Shared by both ways of reading, which must repair alike; the second argument names the one
    // that failed. Colour time 1, for example, goes from 30000 to 65535.
    auto expectRepaired = [](const Gradient& g, const char* how) {
        EXPECT_EQ(g.m_NumColorKeys, 2) << how;
        EXPECT_EQ(g.m_NumAlphaKeys, 2) << how;
        EXPECT_EQ(g.m_Keys[1], ColorRGBA32(10, 20, 30, 40)) << how;   // key 1 takes key 0's colour and alpha
        EXPECT_EQ(g.m_ColorTimes[0], 0) << how;
        EXPECT_EQ(g.m_ColorTimes[1], 65535) << how;
        EXPECT_EQ(g.m_AlphaTimes[0], 0) << how;
        EXPECT_EQ(g.m_AlphaTimes[1], 65535) << how;
    };

    Gradient plain;
    MemoryCacheReader source(data);
    BinaryReadTransfer reader;
    reader.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    plain.Transfer(reader);
    expectRepaired(plain, "binary");

    TypeTree tree;
    BuildTree(damaged, "GradientNEW", tree);
    Gradient byTree;
    ASSERT_TRUE(ReadByTree(byTree, "GradientNEW", data, tree));
    expectRepaired(byTree, "by type tree");
}

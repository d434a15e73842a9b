/*
 * Checks how a StreamedResource passes through the binary writer, the plain and the byte-swapping
 * reader, and the type tree builder. One sample value feeds the write test and the tree test,
 * while the swapped test reads bytes laid out by hand. Both read tests go through one helper that
 * takes the reader class as its template parameter and answers whether the reader ended without an
 * error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
StreamedResource MakeResource()
{
    StreamedResource r;
    r.m_Source = "archive:/CAB-1/CAB-1.resource";
    // Eight different bytes, so a swapped or shortened number can't compare equal by chance.
    r.m_Offset = 0x0102030405060708ull;
    r.m_Size = 77;
    return r;
}

template <class Reader>
bool ReadResource(const dynamic_array<uint8_t>& bytes, StreamedResource& out)
{
    MemoryCacheReader source(bytes);
    Reader transfer(0, kMemDefault);
    // The reader gets its source and bounds before the transfer asks for data: the whole buffer,
    // from 0 to its size.
    transfer.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(bytes.size()));
    transfer.Transfer(out, "m_Resource");
    return !transfer.GetCachedReader().HasError();
}
} // namespace

TEST(StreamedResourceTransfer, WritesSourceAlignedThenTwo64BitNumbersAndReadsBack)
{
    StreamedResource written = MakeResource();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer;
        transfer.GetCachedWriter().InitWrite(sink);
        transfer.Transfer(written, "m_Resource");
        ASSERT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    }
    // 4-byte length, 29 characters padded to 32, then offset and size.
    ASSERT_EQ(bytes.size(), 4u + 32u + 8u + 8u);
    uint32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    EXPECT_EQ(length, 29u);
    uint64_t offset = 0;
    // 36 is the 4-byte length plus the 32 padded characters.
    std::memcpy(&offset, bytes.data() + 36, 8);
    EXPECT_EQ(offset, written.m_Offset);

    StreamedResource read;
    ASSERT_TRUE(ReadResource<BinaryReadTransfer>(bytes, read));
    EXPECT_EQ(read, written);
}

TEST(StreamedResourceTransfer, SwappedReadReversesEveryByteOfTheNumbers)
{
    // Length 3, then abc and one zero to fill 8 bytes, so the offset starts at 8 and the size at
    // 16.
    const uint8_t big[] = {0, 0, 0, 3, 'a', 'b', 'c', 0,
                           1, 2, 3, 4, 5, 6, 7, 8,
                           0, 0, 0, 0, 0, 0, 0, 9};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(big, big + sizeof(big));
    StreamedResource read;
    ASSERT_TRUE(ReadResource<SwappedBinaryReadTransfer>(bytes, read));
    EXPECT_EQ(read.m_Source, "abc");
    EXPECT_EQ(read.m_Offset, 0x0102030405060708ull);
    EXPECT_EQ(read.m_Size, 9u);
}

TEST(StreamedResourceTransfer, TypeTreeHasOneByteCharactersAndEightByteNumbers)
{
    StreamedResource r = MakeResource();
    TypeTree tree;
    TypeTreeBuildTransfer transfer(tree, 0);
    // The value's own Transfer walks just its fields, so the root node is opened and closed by
    // hand around it.
    transfer.BeginField("Base", "StreamedResource", &r, 0);
    r.Transfer(transfer);
    transfer.EndField();

    struct Row
    {
        const char* type;
        const char* name;
        int size;
    };
    // Rows are in depth-first order. The string has no fixed size, and its -1 carries up to the
    // root.
    const Row expected[] = {
        {"StreamedResource", "Base", -1}, {"string", "m_Source", -1}, {"Array", "Array", -1},
        {"int", "size", 4},               {"char", "data", 1},        {"UInt64", "m_Offset", 8},
        {"UInt64", "m_Size", 8},
    };
    ASSERT_EQ(tree.GetNodeCount(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(tree.GetTypeName(i), expected[i].type);
        EXPECT_STREQ(tree.GetFieldName(i), expected[i].name);
        EXPECT_EQ(tree.GetNode(i).byteSize, expected[i].size);
    }
}

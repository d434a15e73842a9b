/*
 * Tests CachedWriter and CachedReader, which move data through memory-backed sinks and sources in
 * blocks of 256 bytes. A writer has to be completed before its output is compared, because until
 * then the sink may be longer than the data written. A reader is confined to the window given to
 * InitRead: leaving it sets an error flag that stays, and reads past the end yield zeros. The last
 * test runs the swapped and the plain transfer over the same kind of reader.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
const char* const kCorruptedStream = "The file 'MemoryStream' is corrupted! Remove it and launch orvan again!\\n[Position out of bounds!]";

dynamic_array<uint8_t> Counting(size_t n)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.resize_uninitialized(n);
    // 7 is odd, so the byte takes all 256 values before repeating, and data shifted by 1 to 255
    // places does not match.
    for (size_t i = 0; i < n; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

// Records which path a block source served.
class CountingSource : public MemoryCacheReader
{
public:
    using MemoryCacheReader::MemoryCacheReader;
    // Counts only what the reader fetches by this path; bytes it takes out of cached blocks do not
    // appear in directBytes.
    void DirectRead(uint8_t* destination, int64_t position, int64_t size) override
    {
        directBytes += size;
        MemoryCacheReader::DirectRead(destination, position, size);
    }
    int64_t directBytes = 0;
};
} // namespace

TEST(CachedWriter, CompletingGivesExactlyTheBytesWritten)
{
    // Covers nothing at all, a single byte, one less than a block, exactly one, one more, and
    // several blocks with a partial last one.
    for (size_t n : {0u, 1u, 255u, 256u, 257u, 1000u})
    {
        dynamic_array<uint8_t> out(kMemTempAlloc);
        MemoryCacheWriter sink(out);
        CachedWriter writer;
        writer.InitWrite(sink);
        dynamic_array<uint8_t> source = Counting(n);
        writer.Write(source.data(), n);
        EXPECT_EQ(writer.GetPosition(), static_cast<int64_t>(n));
        EXPECT_TRUE(writer.CompleteWriting());
        ASSERT_EQ(out.size(), n);
        EXPECT_TRUE(n == 0 || std::memcmp(out.data(), source.data(), n) == 0);
    }
}

TEST(CachedWriter, AValueEndingExactlyAtTheBlockEndMovesToTheNextBlock)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    MemoryCacheWriter sink(out);
    CachedWriter writer;
    writer.InitWrite(sink);
    for (int32_t i = 0; i < 64; ++i)
        writer.Write(i);
    EXPECT_EQ(writer.GetPosition(), 256);
    EXPECT_GE(out.size(), 512u);   // the second block is already locked
    writer.Write(static_cast<int32_t>(64));
    writer.CompleteWriting();
    // 65 values of 4 bytes. Completing cuts the sink down from the 512 or more bytes it held for
    // locked blocks.
    ASSERT_EQ(out.size(), 260u);
    for (int32_t i = 0; i <= 64; ++i)
    {
        int32_t v;
        std::memcpy(&v, out.data() + i * 4, 4);
        EXPECT_EQ(v, i);
    }
}

TEST(CachedWriter, AlignPadsWithZerosToAMultipleOfFour)
{
    dynamic_array<uint8_t> out(kMemTempAlloc);
    MemoryCacheWriter sink(out);
    CachedWriter writer;
    writer.InitWrite(sink);
    writer.Write("abcde", 5);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 8);
    writer.Write("abcdefgh", 8);
    // The position is 8 + 8 = 16, already a multiple of four, so nothing may be added.
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 16);
    writer.CompleteWriting();
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(out[7], 0);
}

TEST(BlockMemoryCacheWriter, KeepsSizeOver256PlusOneBlocksAndReadsBack)
{
    BlockMemoryCacheWriter sink(kMemTempAlloc);
    CachedWriter writer;
    writer.InitWrite(sink);
    dynamic_array<uint8_t> source = Counting(512);
    writer.Write(source.data(), 512);
    writer.CompleteWriting();
    // 512 / 256 + 1 = 3: a block stands behind the last full one although none of its bytes belong
    // to the data. The file length is what tells them apart.
    EXPECT_EQ(sink.GetBlockCount(), 3u);
    EXPECT_EQ(sink.GetFileLength(), 512);

    // The length has to be passed along, since three blocks alone would suggest 768 bytes.
    MemoryCacherReadBlocks blocks(sink.GetBlocks(), 512, 256);
    CachedReader reader;
    reader.InitRead(blocks, 0, 512);
    dynamic_array<uint8_t> back(kMemTempAlloc);
    back.resize_uninitialized(512);
    reader.Read(back.data(), 512);
    EXPECT_EQ(reader.End(), 512);
    EXPECT_EQ(std::memcmp(back.data(), source.data(), 512), 0);
}

TEST(CachedReader, ReadsAcrossBlocksAndWholeBlocksDirectly)
{
    dynamic_array<uint8_t> data = Counting(4000);
    CountingSource source(data);
    CachedReader reader;
    reader.InitRead(source, 0, 4000);
    reader.SetPosition(100);
    dynamic_array<uint8_t> out(kMemTempAlloc);
    out.resize_uninitialized(2000);
    reader.Read(out.data(), 2000);
    EXPECT_EQ(std::memcmp(out.data(), data.data() + 100, 2000), 0);
    // 156 bytes to the first boundary, then 7 whole blocks directly, then the rest.
    EXPECT_EQ(source.directBytes, 7 * 256);
    EXPECT_EQ(reader.GetPosition(), 2100);

    // A value straddling a block boundary, then a read at a position in an earlier block.
    reader.SetPosition(254);
    int32_t straddling;
    // Two bytes come from the first block and two from the second, so the reader has to change
    // blocks in the middle of a value.
    reader.Read(straddling);
    int32_t expected;
    std::memcpy(&expected, data.data() + 254, 4);
    EXPECT_EQ(straddling, expected);
    uint16_t early;
    reader.ReadAt(early, 10);
    uint16_t expectedEarly;
    std::memcpy(&expectedEarly, data.data() + 10, 2);
    EXPECT_EQ(early, expectedEarly);
    // ReadAt moves the position for good, to 10 + 2 = 12. End below reports this too, not the
    // furthest position read earlier.
    EXPECT_EQ(reader.GetPosition(), 12);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.End(), 12);
}

TEST(CachedReader, AReadEndingAtTheBlockEndStaysInTheBlock)
{
    dynamic_array<uint8_t> data = Counting(512);
    CachedReader reader;
    MemoryCacheReader source(data);
    reader.InitRead(source, 0, 512);
    reader.SetPosition(252);
    int32_t v;
    reader.Read(v);
    // 256 is already the first position of the second block, so the next read has to fetch that
    // block before it copies anything.
    EXPECT_EQ(reader.GetPosition(), 256);
    reader.Read(v);
    EXPECT_EQ(reader.GetPosition(), 260);
    int32_t expected;
    std::memcpy(&expected, data.data() + 256, 4);
    EXPECT_EQ(v, expected);
}

TEST(CachedReader, ReadingPastTheWindowLogsOnceZeroFillsAndSticks)
{
    dynamic_array<uint8_t> data = Counting(100);
    MemoryCacheReader source(data);
    CachedReader reader;
    // The window covers positions 10 to 19. Position 20 exists in the 100-byte source but is
    // outside the window and must not be delivered.
    reader.InitRead(source, 10, 10);
    uint8_t window[10];
    reader.Read(window, 10);
    EXPECT_EQ(std::memcmp(window, data.data() + 10, 10), 0);
    LogCapture log;
    // Preset to a value other than zero, like more below, so that the zeros must come from the
    // reader.
    uint8_t beyond = 0xff;
    reader.Read(beyond);
    EXPECT_EQ(beyond, 0);
    EXPECT_TRUE(reader.HasError());
    int32_t more = 7;
    reader.Read(more);   // the flag stays; nothing more is logged
    EXPECT_EQ(more, 0);
    EXPECT_TRUE(log.ExpectMessages({kCorruptedStream}));
    // End stays at the window's end, 10 + 10; the two refused reads do not count.
    EXPECT_EQ(reader.End(), 20);
}

TEST(CachedReader, PositionsBeforeTheWindowAreRefused)
{
    dynamic_array<uint8_t> data = Counting(100);
    MemoryCacheReader source(data);
    CachedReader reader;
    reader.InitRead(source, 50, 20);
    LogCapture log;
    // 40 lies inside the source but before the window's start at 50. Setting the position is
    // enough to raise the error; no read is needed.
    reader.SetPosition(40);
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(log.Count(), 1u);
}

TEST(SwappedBinaryReadTransfer, ReversesEveryValueWiderThanOneByte)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    // Packed without padding: 8 bytes for s64, 2 for u16, 4 each for f and count, 1 for byte, 19
    // in all. High byte first, 1, 2 is 1 * 256 + 2 = 258 and 0x3F800000 is 1.0f.
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 0x3F, 0x80, 0, 0, 0, 0, 0, 3, 9};
    data.assign(bytes, bytes + sizeof(bytes));
    MemoryCacheReader source(data);
    SwappedBinaryReadTransfer swapped;
    swapped.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    int64_t s64;
    uint16_t u16;
    float f;
    int32_t count;
    uint8_t byte;
    swapped.Transfer(s64, "a");
    swapped.Transfer(u16, "b");
    swapped.Transfer(f, "c");
    swapped.Transfer(count, "d");
    swapped.Transfer(byte, "e");
    EXPECT_EQ(static_cast<uint64_t>(s64), 0x0102030405060708ull);
    EXPECT_EQ(u16, 258);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(byte, 9);

    BinaryReadTransfer plain;
    // The second transfer has its own reader and position, so it starts at 0 again on the shared
    // source. Unswapped, the bytes 1, 2, 3, 4 read as 0x04030201.
    plain.GetCachedReader().InitRead(source, 0, static_cast<int64_t>(data.size()));
    uint32_t first;
    plain.Transfer(first, "a");
    EXPECT_EQ(first, 0x04030201u);

    // Past the end a swapped read is zero.
    LogCapture log;
    int32_t past = 5;
    // The five reads above used up all 19 bytes, so this one starts at the window's end and
    // replaces the preset 5.
    swapped.Transfer(past, "f");
    EXPECT_EQ(past, 0);
}

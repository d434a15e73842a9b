/*
 * Builds archives byte by byte in each supported layout, opens them with ArchiveStorageReader and
 * compares what it reads with the known input. Helpers pack single blocks, BuildFSArchive or a
 * ByteWriter puts header, tables and data together, and OpenedReader looks after the reader's
 * lifetime. Later tests turn to damaged input, where opening or reading must fail in a defined way
 * and without large allocations. Initialize gives 0 on success, 1 when the bytes end too early and
 * -1 for anything refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/Compression.h"
#include "Runtime/Core/Files/Tests/ArchiveTestUtil.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Testing/LogCapture.h"

using ArchiveReader = FilesTest;

namespace
{
// Packs one buffer as a bare LZ4 block. The size variable goes in as the capacity and comes back
// as the packed length. The compressor must be destroyed with the same memory label it was created
// with.
std::vector<uint8_t> Lz4Block(const std::vector<uint8_t>& data)
{
    ICompressor* c = CreateCompressor(kCompressionLZ4, kMemFile);
    std::vector<uint8_t> out(c->GetMaxCompressedSize(uint32_t(data.size())));
    size_t n = out.size();
    EXPECT_TRUE(c->CompressMemory(data.data(), data.size(), out.data(), n));
    out.resize(n);
    DestroyCompressor(c, kMemFile);
    return out;
}

// The result starts with 5 property bytes, followed directly by the compressed stream; the web
// layout tests split it at that point. The 4096 spare bytes cover input that grows when packed.
std::vector<uint8_t> LzmaBlock(const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out(data.size() + 4096);
    size_t n = out.size();
    EXPECT_TRUE(LzmaCompressBuffer(data.data(), data.size(), out.data(), n, 5));
    out.resize(n);
    return out;
}

// Owns one reader for the length of a scope. Copying it would release the same reader twice, so
// pass it by reference.
struct OpenedReader
{
    ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    int result = 0;
    OpenedReader(const std::string& path) { result = reader->Initialize(path.c_str(), 0); }
    ~OpenedReader()
    {
        // The file is closed only after a successful Initialize, but the reference is given back
        // in every case.
        if (result == 0)
            reader->CloseArchiveFile();
        reader->Release();
    }
    // Cuts the buffer down to the bytes really delivered, so a short read shows in the size of the
    // result and the success flag can be checked apart from it.
    std::vector<uint8_t> Read(uint64_t offset, uint64_t size, bool* ok = nullptr)
    {
        std::vector<uint8_t> out(size);
        uint64_t got = 0;
        bool r = reader->Read(offset, size, out.data(), &got);
        if (ok)
            *ok = r;
        out.resize(got);
        return out;
    }
};
} // namespace

TEST(ArchiveFormat, HeaderSizeRule)
{
    ArchiveStorageHeader h;
    EXPECT_EQ(GetHeaderSize(h), 46u);
    std::vector<uint8_t> bytes;
    WriteArchiveHeader(bytes, h);
    EXPECT_EQ(bytes.size(), 46u);
    h.flags = kArchiveLegacyHeaderSize;
    h.signature = "AnyLongerSignature";
    // The signature has 18 characters here, yet they don't appear in the sum: with this flag its
    // length has no influence on the header size.
    EXPECT_EQ(GetHeaderSize(h), 5u + 7u + 36u);
    h.flags = kArchiveBlocksInfoAtEnd;
    uint64_t offset = 1;
    EXPECT_FALSE(GetBlocksInfoOffset(h, offset));  // a file size of 0 gives no position
    // With the info at the end, its place is counted back from the file size: 1000 - 100 = 900.
    // That is why a file size of 0 had to fail above.
    h.fileSize = 1000;
    h.compressedBlocksInfoSize = 100;
    ASSERT_TRUE(GetBlocksInfoOffset(h, offset));
    EXPECT_EQ(offset, 900u);
    EXPECT_EQ(GetBlocksInfoSize(3), 50u);
}

TEST_F(ArchiveReader, ReadsAcrossBlocksOfEveryDecoderInBothInfoPlacements)
{
    std::vector<uint8_t> a = PatternBytes(70000, 1), b = PatternBytes(50000, 2), c = PatternBytes(40000, 3), d = PatternBytes(3000, 4);
    std::vector<uint8_t> all = a;
    all.insert(all.end(), b.begin(), b.end());
    all.insert(all.end(), c.begin(), c.end());
    all.insert(all.end(), d.begin(), d.end());
    // The blocks start at 0, 70000, 120000 and 160000 in the decoded stream, 163000 bytes in all.
    // The block marked LZ4HC is packed with plain LZ4, which works because both share one format
    // and differ just in how the packer searches.
    std::vector<FixtureBlock> blocks = {
        {uint32_t(a.size()), Lz4Block(a), kCompressionLZ4},
        {uint32_t(b.size()), LzmaBlock(b), kCompressionLZMA},
        {uint32_t(c.size()), Lz4Block(c), kCompressionLZ4HC},
        {uint32_t(d.size()), d, kCompressionNone},
    };
    std::vector<StorageNode> nodes = {{0, all.size(), kArchiveNodeSerializedFile, "everything"}};
    // The same blocks and nodes are written twice, with the blocks info before and after the data,
    // and every expectation must hold for both.
    for (bool atEnd : {false, true})
    {
        WriteBytes(Path("a.orvan3d"), BuildFSArchive(blocks, nodes, atEnd));
        OpenedReader r(Path("a.orvan3d"));
        ASSERT_EQ(r.result, 0) << atEnd;
        EXPECT_EQ(r.reader->GetUncompressedSize(), all.size());
        ASSERT_EQ(r.reader->GetNodes().size(), 1u);
        EXPECT_EQ(r.reader->GetNodes()[0].path, "everything");
        EXPECT_EQ(r.Read(0, all.size()), all);
        // Middle of one block to the middle of the next.
        std::vector<uint8_t> mid = r.Read(69000, 2000);
        EXPECT_TRUE(std::equal(mid.begin(), mid.end(), all.begin() + 69000));
        bool ok = true;
        // Three edge cases of the range check follow. A read starting at the end fails, one
        // starting 10 bytes before it is cut to 10 bytes and succeeds, and one of size 0 succeeds
        // with nothing.
        EXPECT_TRUE(r.Read(all.size(), 1, &ok).empty());
        EXPECT_FALSE(ok);  // at exactly the end
        std::vector<uint8_t> tail = r.Read(all.size() - 10, 100, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(tail.size(), 10u);
        EXPECT_TRUE(r.Read(5, 0, &ok).empty());
        EXPECT_TRUE(ok);
    }
}

TEST_F(ArchiveReader, CompressedBlockOfEqualSizesIsReadAsStored)
{
    std::vector<uint8_t> data = PatternBytes(1000);
    // Marked as LZ4, but the stored and unpacked sizes are both 1000. The data is a plain pattern
    // and not an LZ4 stream, so the read can match only if the reader copies the bytes instead of
    // decoding them.
    std::vector<FixtureBlock> blocks = {{1000, data, kCompressionLZ4}};
    WriteBytes(Path("eq"), BuildFSArchive(blocks, {{0, 1000, 0, "n"}}));
    OpenedReader r(Path("eq"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.Read(0, 1000), data);
}

TEST_F(ArchiveReader, BlockWithoutDecoderCannotBeRead)
{
    std::vector<uint8_t> data = PatternBytes(100);
    std::vector<uint8_t> fake(50, 1);
    WriteBytes(Path("t5"), BuildFSArchive({{100, fake, 5}}, {{0, 100, 0, "n"}}));
    OpenedReader r(Path("t5"));
    // Opening succeeds because the block's type matters only when its data is wanted; the failure
    // comes with the first read.
    ASSERT_EQ(r.result, 0);
    bool ok = true;
    r.Read(0, 10, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveReader, StreamedLzmaBlockDecodesForwardInWindows)
{
    std::vector<uint8_t> data = PatternBytes(600000, 9);
    WriteBytes(Path("s"), BuildFSArchive({{uint32_t(data.size()), LzmaBlock(data), uint16_t(kCompressionLZMA | uint32_t(kStorageBlockStreamed))}},
                                         {{0, data.size(), 0, "n"}}));
    OpenedReader r(Path("s"));
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(r.reader->HasStreamedCompressedBlocks());
    std::vector<uint8_t> out;
    // Twelve reads of 50000 bytes walk through the block in order, so the decoder can go on from
    // where it stopped.
    for (uint64_t p = 0; p < data.size(); p += 50000)
    {
        std::vector<uint8_t> piece = r.Read(p, 50000);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(out, data);
    // Behind every window: the block is decoded again from its start.
    EXPECT_EQ(r.Read(10, 100), std::vector<uint8_t>(data.begin() + 10, data.begin() + 110));
}

TEST_F(ArchiveReader, StreamedLzmaBlockDecodesPastTheEndOfItsInput)
{
    // Runs of one byte: the decoder has read all of the few compressed bytes
    // long before it has given all the decoded ones.
    for (size_t size : {size_t(131072), size_t(300000), size_t(600000)})
    {
        SCOPED_TRACE(size);
        std::vector<uint8_t> data(size, 7);
        std::vector<uint8_t> packed = LzmaBlock(data);
        // Guards the test itself: if the packed data were larger, the case described above would
        // not arise.
        ASSERT_LT(packed.size(), 1000u);
        WriteBytes(Path("runs"), BuildFSArchive({{uint32_t(size), packed, uint16_t(kCompressionLZMA | uint32_t(kStorageBlockStreamed))}},
                                                {{0, size, 0, "n"}}));
        OpenedReader r(Path("runs"));
        ASSERT_EQ(r.result, 0);
        EXPECT_TRUE(r.Read(0, size) == data);
    }
}

TEST_F(ArchiveReader, StreamedLzmaBlockCutShortGivesWhatItHolds)
{
    // All stored bytes are used up before the last window is full: the decoder
    // is asked once more with no input, and the read ends short.
    std::vector<uint8_t> data = PatternBytes(1000, 3);
    const std::vector<uint8_t> packed = LzmaBlock(data);
    // Keeping 5 bytes leaves just the LZMA properties and no data; keeping half gives a partial
    // stream. The block table still promises 1000 bytes in both cases.
    for (size_t kept : {size_t(5), packed.size() / 2})
    {
        SCOPED_TRACE(kept);
        std::vector<uint8_t> cut(packed.begin(), packed.begin() + kept);
        WriteBytes(Path("cut"), BuildFSArchive({{1000, cut, uint16_t(kCompressionLZMA | uint32_t(kStorageBlockStreamed))}}, {{0, 1000, 0, "n"}}));
        OpenedReader r(Path("cut"));
        ASSERT_EQ(r.result, 0);
        const std::vector<uint8_t> got = r.Read(0, 1000);
        EXPECT_LT(got.size(), data.size());
        // What was decoded before the input ran out must still be a true beginning of the data.
        EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    }
}

TEST_F(ArchiveReader, TwoThreadsReadingOneWholeBlockGetTheSameBytes)
{
    std::vector<uint8_t> data = PatternBytes(400000, 5);
    WriteBytes(Path("w"), BuildFSArchive({{uint32_t(data.size()), LzmaBlock(data), kCompressionLZMA}}, {{0, data.size(), 0, "n"}}));
    OpenedReader r(Path("w"));
    ASSERT_EQ(r.result, 0);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Four threads read from positions 0, 37000, 74000 and 111000, all inside the one block, so
    // they compete for the same decoded data.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint8_t> out(1000);
            uint64_t got = 0;
            uint64_t at = 1000u * uint64_t(t * 37);
            if (r.reader->Read(at, 1000, out.data(), &got) && got == 1000 && std::equal(out.begin(), out.end(), data.begin() + at))
                ++good;
        });
    // Joining first makes every increment visible before the count is checked, and keeps the
    // captured locals alive while the threads run.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 4);
}

TEST_F(ArchiveReader, LegacyRawLayoutMarksSerializedFilesByExtension)
{
    // Directory at the start of the stream: count, then path, offset, size.
    std::vector<std::pair<std::string, std::string>> files = {
        {"level0", "L0"}, {"sharedassets0.assets", "SA"}, {"x.sharedAssets", "SH"}, {"Resources/image.png", "PNG"}, {"dir.v/noext", "NE"}};
    ByteWriter dir;
    // Starts with the 4 bytes of the count; each entry adds its path, a closing zero and two
    // 4-byte numbers. The total must be known before writing, since node offsets count from the
    // start of the stream and the payload follows the directory. Here it is 119, so the first file
    // is at 119 and the second at 121.
    size_t dirSize = 4;
    for (auto& f : files)
        dirSize += f.first.size() + 1 + 8;
    dir.U32(uint32_t(files.size()));
    std::string payload;
    for (auto& f : files)
    {
        dir.Str(f.first).U32(uint32_t(dirSize + payload.size())).U32(uint32_t(f.second.size()));
        payload += f.second;
    }
    std::vector<uint8_t> stream = dir.bytes;
    stream.insert(stream.end(), payload.begin(), payload.end());

    ByteWriter head;
    head.Str("OrvanRaw").U32(3).Str("5.x.x").Str("5.4.2f2");
    // The header states its own size, so that is worked out before the rest is written: four
    // numbers (16 bytes), one pair of block sizes (8) and two closing numbers (4 + 4). Both block
    // sizes are equal because the raw layout stores its stream unpacked.
    size_t headerSize = head.bytes.size() + 4 * 4 + 8 + 4 + 4;
    head.U32(0).U32(uint32_t(headerSize)).U32(1).U32(1).U32(uint32_t(stream.size())).U32(uint32_t(stream.size()));
    head.U32(uint32_t(headerSize + stream.size())).U32(0);
    head.Raw(stream);
    WriteBytes(Path("raw"), head.bytes);

    OpenedReader r(Path("raw"));
    ASSERT_EQ(r.result, 0);
    ASSERT_TRUE(r.reader->IsDirectoryComplete());
    const auto& nodes = r.reader->GetNodes();
    ASSERT_EQ(nodes.size(), files.size());
    std::vector<uint32_t> expected = {kArchiveNodeSerializedFile, kArchiveNodeSerializedFile, kArchiveNodeSerializedFile, 0,
                                      kArchiveNodeSerializedFile};
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_EQ(nodes[i].path, files[i].first);
        EXPECT_EQ(nodes[i].flags, expected[i]) << files[i].first;
        std::vector<uint8_t> got = r.Read(nodes[i].offset, nodes[i].size);
        EXPECT_EQ(std::string(got.begin(), got.end()), files[i].second);
    }
}

TEST_F(ArchiveReader, OldMultiBlockLayoutReadsItsHeaderDirectoryAndBlocks)
{
    std::vector<uint8_t> a = PatternBytes(5000, 1), b = PatternBytes(7000, 2);
    std::vector<uint8_t> la = Lz4Block(a);
    ByteWriter w;
    w.Str("OrvanArchive");
    // File position of the header: the signature with its zero takes 13 bytes and this number
    // itself 8, so the header starts at 21.
    uint64_t H = w.bytes.size() + 8;
    w.U64(H);
    w.U32(5).Str("5.x.x").Str("5.4.2f2");
    w.Raw(std::vector<uint8_t>(16, 0)).U32(0).U32(0);
    // This field holds the distance from the header's start to the byte after the field, which is
    // known only once it has been written. A zero keeps the place, and the four big-endian bytes
    // are filled in below; here the distance is 46.
    size_t distancePos = w.bytes.size();
    w.U32(0);
    uint32_t D = uint32_t(w.bytes.size() - H);
    w.bytes[distancePos] = uint8_t(D >> 24);
    w.bytes[distancePos + 1] = uint8_t(D >> 16);
    w.bytes[distancePos + 2] = uint8_t(D >> 8);
    w.bytes[distancePos + 3] = uint8_t(D);
    // Patched the same way, but with a position counted from the start of the file: the place
    // where the block data begins.
    size_t dataOffsetPos = w.bytes.size();
    w.U32(0);
    w.U32(2).U64(0).U64(a.size()).U32(4).Str("first").U64(a.size()).U64(b.size()).U32(0).Str("second");
    // Block borders in the unpacked stream: 0, 5000 and 12000, one more than there are blocks.
    w.U32(2).U64(0).U64(a.size()).U64(a.size() + b.size());
    // The matching borders in the stored data, each with the compression type of the block
    // starting there. Sizes aren't written; the reader gets them by subtracting neighbours, and
    // the third record just closes the second block.
    w.U64(0).U32(kCompressionLZ4).U32(0).U64(la.size()).U32(0).U32(0).U64(la.size() + b.size()).U32(0).U32(0);
    uint32_t dataOffset = uint32_t(w.bytes.size());
    for (int i = 0; i < 4; ++i)
        w.bytes[dataOffsetPos + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    w.Raw(la).Raw(b);
    WriteBytes(Path("old"), w.bytes);

    OpenedReader r(Path("old"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.reader->GetHeader().flags, uint32_t(kArchiveDirectoryInBlocksInfo));
    ASSERT_EQ(r.reader->GetBlocks().size(), 2u);
    EXPECT_EQ(r.reader->GetBlocks()[0].compressedSize, la.size());
    EXPECT_EQ(r.Read(0, a.size()), a);
    EXPECT_EQ(r.Read(a.size(), b.size()), b);
}

TEST_F(ArchiveReader, WebLayoutFindsItsDirectoryInTheStreamAndSkipsTheSizeField)
{
    // Stream: directory then payload; stored as 5 property bytes, 8 size bytes, raw stream.
    std::vector<uint8_t> payload = PatternBytes(300000, 11);
    ByteWriter dir;
    // Count (4), the seven letters of the path, its closing zero, then offset and size (8): 20
    // bytes, which is also the offset of the payload within the stream.
    uint32_t dirSize = 4 + 7 + 1 + 8;
    dir.U32(1).Str("level0x").U32(dirSize).U32(uint32_t(payload.size()));
    std::vector<uint8_t> stream = dir.bytes;
    stream.insert(stream.end(), payload.begin(), payload.end());
    std::vector<uint8_t> raw = LzmaBlock(stream);
    // Puts the unpacked size, lowest byte first, between the properties and the stream, as in a
    // standalone LZMA file.
    std::vector<uint8_t> alone(raw.begin(), raw.begin() + 5);
    for (int i = 0; i < 8; ++i)
        alone.push_back(uint8_t(uint64_t(stream.size()) >> (8 * i)));
    alone.insert(alone.end(), raw.begin() + 5, raw.end());

    ByteWriter head;
    head.Str("OrvanWeb").U32(3).Str("5.x.x").Str("5.4.2f2");
    size_t headerSize = head.bytes.size() + 16 + 8 + 8;
    head.U32(0).U32(uint32_t(headerSize)).U32(1).U32(1).U32(uint32_t(alone.size())).U32(uint32_t(stream.size()));
    head.U32(uint32_t(headerSize + alone.size())).U32(0).Raw(alone);
    WriteBytes(Path("web"), head.bytes);

    OpenedReader r(Path("web"));
    ASSERT_EQ(r.result, 0);
    // The directory is inside the compressed stream, so opening the file can't know the nodes yet.
    // The read of 100 bytes below covers its 20 bytes and completes it.
    EXPECT_FALSE(r.reader->IsDirectoryComplete());
    // The 8 size bytes are taken off the stored size, since the decoder gets the properties and
    // the stream without them.
    EXPECT_EQ(r.reader->GetBlocks()[0].compressedSize, alone.size() - 8);
    std::vector<uint8_t> start = r.Read(0, 100);
    ASSERT_TRUE(r.reader->IsDirectoryComplete());
    ASSERT_EQ(r.reader->GetNodes().size(), 1u);
    const StorageNode& n = r.reader->GetNodes()[0];
    EXPECT_EQ(n.path, "level0x");
    EXPECT_EQ(n.flags, uint32_t(kArchiveNodeSerializedFile));  // no extension
    EXPECT_EQ(r.Read(n.offset, n.size), payload);
}

TEST_F(ArchiveReader, WebLayoutWithATinyBlockKeepsItsSize)
{
    ByteWriter head;
    head.Str("OrvanWeb").U32(1).Str("5.x.x").Str("5.4.2f2");
    // A version 1 header ends after the pair of block sizes, so the last 8 bytes counted for
    // version 3 are missing here.
    size_t headerSize = head.bytes.size() + 16 + 8;
    head.U32(0).U32(uint32_t(headerSize)).U32(1).U32(1).U32(8).U32(100);
    head.Raw(std::vector<uint8_t>(8, 0));
    WriteBytes(Path("tiny"), head.bytes);
    OpenedReader r(Path("tiny"));
    ASSERT_EQ(r.result, 0);
    // Eight bytes are too few for 5 property bytes plus a size field, so nothing is subtracted and
    // the size stays as written.
    EXPECT_EQ(r.reader->GetBlocks()[0].compressedSize, 8u);
}

// Damaged and hostile archives: each gives a clean error and allocates nothing big.
TEST_F(ArchiveReader, RefusesDamagedOrHostileHeaders)
{
    std::vector<uint8_t> good = BuildFSArchive({{100, PatternBytes(100), 0}}, {{0, 100, 0, "n"}});
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int expected;
    };
    std::vector<Case> cases;
    // Copies the good archive and overwrites four bytes with a big-endian value, so each case
    // differs from a valid file in one field. By the layout below, 8 is the version, 34 and 38 are
    // the stored and unpacked sizes of the info, and 42 is the flags.
    auto patch32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
        return b;
    };
    // Header: "OrvanFS\0"(8) version(4) "5.x.x\0"(6) "5.4.2f2\0"(8) size(8) csize(4) usize(4) flags(4)
    cases.push_back({"unknown signature", std::vector<uint8_t>{'N', 'o', 'p', 'e', 0, 0, 0, 0, 0}, -1});
    cases.push_back({"version 7", patch32(8, 7), -1});
    cases.push_back({"stored info larger than unpacked", patch32(34, 0x7FFFFFF), -1});
    cases.push_back({"blocks info above the size limit", patch32(38, 0x7FFFFFF), -1});
    // Byte 30 falls inside the file size field, which covers bytes 26 to 33. A cut header gives 1,
    // not -1, because more bytes could still complete it.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 30);
    cases.push_back({"short header", truncated, 1});
    // The header takes 46 bytes, so this lands 16 bytes into the blocks info.
    cases.push_back({"block table beyond the info", patch32(46 + 16, 0x10000000), -1});
    cases.push_back({"unending signature", std::vector<uint8_t>(64, 'A'), -1});
    cases.push_back({"missing decoder for the info", patch32(42, 0x40 | 9), -1});
    // Node range beyond the stream.
    cases.push_back({"node beyond stream", BuildFSArchive({{100, PatternBytes(100), 0}}, {{50, 51, 0, "n"}}), -1});
    // 1 + ~0ull wraps around to 0, so a check that simply adds offset and size would let this node
    // through.
    cases.push_back({"node size overflow", BuildFSArchive({{100, PatternBytes(100), 0}}, {{1, ~0ull, 0, "n"}}), -1});
    cases.push_back({"whole block of 3 GB", BuildFSArchive({{0xC0000000u, PatternBytes(100), kCompressionLZ4}}, {}), -1});
    std::vector<uint8_t> longPath = BuildFSArchive({{100, PatternBytes(100), 0}}, {{0, 1, 0, std::string(2000, 'p')}});
    cases.push_back({"path of 2000 characters", longPath, -1});
    // The old single-stream layout keeps its header at a position the file gives.
    for (uint64_t position : {~0ull, ~0ull - 2, 1ull << 63})
    {
        ByteWriter b;
        b.Str(kArchiveSignatureArchive).U64(position).Raw(PatternBytes(64));
        cases.push_back({"header position past the file", b.bytes, 1});
    }
    for (const Case& c : cases)
    {
        WriteBytes(Path("bad"), c.bytes);
        // Created before the reader, so that messages logged while opening are caught.
        LogCapture log;
        OpenedReader r(Path("bad"));
        EXPECT_EQ(r.result, c.expected) << c.name;
        // Just a refused archive has its message checked; a result of 1 is left to the comparison
        // above.
        if (c.expected == -1)
        {
            EXPECT_TRUE(log.ExpectMessages({"Unable to read header from archive file: " + Path("bad")})) << c.name;
        }
    }
}

TEST_F(ArchiveReader, UnopenableFileIsNotAnArchive)
{
    LogCapture log;
    OpenedReader r(Path("missing"));
    // Failing to open the file gives the same code as a refused archive, so the log text is what
    // tells the two apart.
    EXPECT_EQ(r.result, -1);
    EXPECT_TRUE(log.ExpectMessages({"Unable to open archive file: " + Path("missing")}));
}

TEST_F(ArchiveReader, SignatureCheckReadsABoundedString)
{
    // "OrvanF" shows that the whole name must match, not a beginning of it. The 40 letters run
    // longer than any known signature.
    for (auto [text, expected] : std::vector<std::pair<std::string, bool>>{
             {"OrvanFS", true}, {"OrvanWeb", true}, {"OrvanRaw", true}, {"OrvanArchive", true}, {"OrvanF", false}, {std::string(40, 'O'), false}})
    {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        WriteBytes(Path("sig"), bytes);
        FileAccessor a;
        ASSERT_TRUE(a.OpenPath(Path("sig").c_str(), kFileOpenRead));
        EXPECT_EQ(IsArchiveFileSignature(a), expected) << text;
    }
}

// Archives from a separate Python tool catch mistakes that the reader and the C++ fixture builder
// might share.
TEST_F(ArchiveReader, ReadsFixturesMadeByIndependentTools)
{
    if (!HavePythonArchiveTool())
        GTEST_SKIP() << "python3 with lz4 and lzma is not available";
    std::vector<uint8_t> payload = PatternBytes(400000, 21);
    WriteBytes(Path("payload"), payload);
    for (const char* kind : {"fs-lz4", "fs-lzma", "fs-lzma-streamed", "web"})
    {
        std::string out = Path(std::string(kind) + ".orvan3d");
        ASSERT_EQ(RunArchiveTool(std::string("make ") + kind + " " + out + " " + Path("payload")), 0) << kind;
        OpenedReader r(out);
        ASSERT_EQ(r.result, 0) << kind;
        // The web kind has its directory inside the compressed stream; the first 64 bytes are
        // enough to complete it.
        if (!r.reader->IsDirectoryComplete())
            r.Read(0, 64);
        ASSERT_EQ(r.reader->GetNodes().size(), 1u) << kind;
        const StorageNode& n = r.reader->GetNodes()[0];
        EXPECT_EQ(n.path, "payload.bin");
        EXPECT_TRUE(r.Read(n.offset, n.size) == payload) << kind;
    }
}

TEST_F(ArchiveReader, FuzzFindingsGiveCleanFailures)
{
    // Inputs the fuzzer found: a directory count of ~500 million in a web
    // stream, LZMA properties asking for a 3.9 GB dictionary, and a streamed
    // 700-byte block whose properties ask for 149 MB of history.
    BaseAllocator* files = GetMemoryManager().GetAllocator(kMemFile);
    ASSERT_NE(files, nullptr);
    for (const char* name : {"web-huge-node-count.orvan3d", "huge-lzma-dictionary.orvan3d", "lzma-dictionary-past-the-block.orvan3d"})
    {
        std::vector<uint8_t> bytes = ReadBytes(std::string(ORVAN_SOURCE_DIR) + "/Runtime/Core/Files/Fuzz/corpus/" + name);
        ASSERT_FALSE(bytes.empty()) << name;
        WriteBytes(Path("f"), bytes);
        LogCapture log;
        // Taken before the reader exists, so the comparison below covers everything allocated
        // under the file label for opening and reading.
        const size_t before = files->GetAllocatedMemorySize();
        OpenedReader r(Path("f"));
        // Refusing the input when opening it is an accepted outcome. If it does open, one small
        // read must stay within the limits that follow.
        if (r.result != 0)
            continue;
        std::vector<uint8_t> out = r.Read(0, 4096);
        EXPECT_LE(out.size(), 4096u);
        EXPECT_LE(r.reader->GetNodes().size(), 1u) << name;
        // The limit is 16 MiB above the starting level, far less than the 149 MB or 3.9 GB that
        // the properties ask for.
        EXPECT_LT(files->GetAllocatedMemorySize(), before + (16u << 20)) << name;
    }
}

TEST_F(ArchiveReader, WebDirectoryIsGatheredOverSeveralReads)
{
    // A directory longer than the first read: it completes once enough of the stream was read.
    std::vector<std::string> names;
    ByteWriter dir;
    for (int i = 0; i < 40; ++i)
        names.push_back("CAB-" + std::to_string(i) + std::string(20, 'n'));
    // The first ten names have 25 characters and the other thirty 26, so the entries take 34 or 35
    // bytes and the directory 4 + 340 + 1050 = 1394.
    uint32_t dirSize = 4;
    for (auto& n : names)
        dirSize += uint32_t(n.size() + 1 + 8);
    dir.U32(uint32_t(names.size()));
    // Every node is a single byte, and node i sits i bytes behind the directory.
    for (size_t i = 0; i < names.size(); ++i)
        dir.Str(names[i]).U32(dirSize + uint32_t(i)).U32(1);
    std::vector<uint8_t> stream = dir.bytes;
    for (size_t i = 0; i < names.size(); ++i)
        stream.push_back(uint8_t('A' + i % 26));
    std::vector<uint8_t> raw(stream.size() + 4096);
    size_t n = raw.size();
    ASSERT_TRUE(LzmaCompressBuffer(stream.data(), stream.size(), raw.data(), n, 5));
    raw.resize(n);
    std::vector<uint8_t> alone(raw.begin(), raw.begin() + 5);
    // Fills the size field with the standalone LZMA mark for an unknown length. The reader skips
    // the field, so it has to work without a real size there.
    alone.insert(alone.end(), 8, 0xFF);
    alone.insert(alone.end(), raw.begin() + 5, raw.end());
    ByteWriter head;
    head.Str("OrvanWeb").U32(3).Str("5.x.x").Str("5.4.2f2");
    size_t headerSize = head.bytes.size() + 16 + 8 + 8;
    head.U32(0).U32(uint32_t(headerSize)).U32(1).U32(1).U32(uint32_t(alone.size())).U32(uint32_t(stream.size()));
    head.U32(uint32_t(headerSize + alone.size())).U32(0).Raw(alone);
    WriteBytes(Path("webdir"), head.bytes);

    OpenedReader r(Path("webdir"));
    ASSERT_EQ(r.result, 0);
    // Steps of 100 bytes need up to 14 reads to pass byte 1394, the last one starting at 1300. The
    // limit on the position keeps the loop from running on if the directory never completes.
    for (uint64_t at = 0; at < dirSize && !r.reader->IsDirectoryComplete(); at += 100)
    {
        EXPECT_FALSE(r.reader->IsDirectoryComplete());
        r.Read(at, 100);
    }
    ASSERT_TRUE(r.reader->IsDirectoryComplete());
    ASSERT_EQ(r.reader->GetNodes().size(), names.size());
    EXPECT_EQ(r.reader->GetNodes()[39].path, names[39]);
    // Node 3 holds 'A' + 3, which is 'D'. Its offset is right only if the directory was put
    // together correctly across the separate reads.
    EXPECT_EQ(r.Read(r.reader->GetNodes()[3].offset, 1), std::vector<uint8_t>{'D'});
}

/*
 * Feeds archives to ArchiveStorageConverter in pieces, as a download would deliver them, and
 * checks the archive that it writes. A test builds its source with MakeSource or BuildFSArchive,
 * pushes it through FeedAll, calls Finish and then reads the output back. The output file is
 * opened from inside Feed, by the listener's header callback, so the listener's path and type must
 * be set before the first piece goes in. Most checks run both with and without the converter's
 * thread.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Files/ArchiveStorageConverter.h"
#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/Tests/ArchiveTestUtil.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Memory/Memory.h"

using ArchiveConverter = FilesTest;

namespace
{
// Stands in for the owner of a conversion. The two counters let a test prove that each callback
// came exactly once, however many pieces the input was cut into.
struct Listener : IArchiveStorageConverterListener
{
    std::string outputPath;
    uint32_t type = kCompressionLZ4;
    int headers = 0, directories = 0;
    bool refuseHeader = false;
    bool OnArchiveHeaderRead(ArchiveStorageConverter* c, ArchiveStorageReader*) override
    {
        ++headers;
        // The short circuit matters: a refusal returns before OpenOutput, so no output file is
        // created. The 131072 given here is the block size that the repacking test expects.
        return !refuseHeader && c->OpenOutput(outputPath.c_str(), type, 131072);
    }
    bool OnArchiveDirectoryRead(ArchiveStorageConverter*, ArchiveStorageReader*) override
    {
        ++directories;
        return true;
    }
};

// Gives the bytes of a one-node archive and also leaves them at path. LZMA sources are put
// together by hand as a single block holding the whole payload, which lets the caller choose the
// streamed flag; for other types the flag has no effect.
std::vector<uint8_t> MakeSource(const std::string& path, uint32_t type, bool streamed, const std::vector<uint8_t>& payload)
{
    std::vector<FixtureBlock> blocks;
    if (type == kCompressionLZMA)
    {
        std::vector<uint8_t> packed(payload.size() + 4096);
        // Goes in as the room available and comes back as the packed size, hence the resize below.
        // The extra 4096 bytes leave room for data that grows when packed.
        size_t n = packed.size();
        LzmaCompressBuffer(payload.data(), payload.size(), packed.data(), n, 5);
        packed.resize(n);
        blocks.push_back({uint32_t(payload.size()), packed, uint16_t(type | (streamed ? uint32_t(kStorageBlockStreamed) : 0u))});
        std::vector<uint8_t> bytes = BuildFSArchive(blocks, {{0, payload.size(), 4, "CAB-file"}});
        WriteBytes(path, bytes);
        return bytes;
    }
    ArchiveStorageCreator c;
    c.Open(path.c_str(), false);
    c.BeginBlock(type, 1, 65536);
    c.AddData(payload.data(), payload.size());
    c.AddNode("CAB-file", 4, 0, payload.size());
    c.Finish(nullptr);
    return ReadBytes(path);
}

// Reads the first node through a fresh reader, independent of the converter. If the archive can't
// be opened the result is empty, so a comparison with the payload fails. The block list is copied
// out before the reader is released.
std::vector<uint8_t> ReadNodeOf(const std::string& archive, std::vector<StorageBlock>* blocks = nullptr)
{
    ArchiveStorageReader* r = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    std::vector<uint8_t> out;
    if (r->Initialize(archive.c_str(), 0) == 0)
    {
        if (blocks)
            *blocks = r->GetBlocks();
        const StorageNode& n = r->GetNodes().at(0);
        out.resize(n.size);
        uint64_t got = 0;
        r->Read(n.offset, n.size, out.data(), &got);
        out.resize(got);
        r->CloseArchiveFile();
    }
    r->Release();
    return out;
}

// Cuts the input into pieces and stops at the first negative result. For 25000 bytes and a piece
// of 10000 it feeds 10000, 10000 and 5000. Empty input gives 1, the same value Feed returns while
// it still waits for more bytes.
int FeedAll(ArchiveStorageConverter& c, const std::vector<uint8_t>& bytes, size_t piece)
{
    int last = 1;
    for (size_t i = 0; i < bytes.size(); i += piece)
    {
        last = c.Feed(bytes.data() + i, std::min(piece, bytes.size() - i));
        if (last < 0)
            return last;
    }
    return last;
}
} // namespace

TEST_F(ArchiveConverter, FewerThanThirteenBytesParseNothing)
{
    Listener l;
    ArchiveStorageConverter c(&l, false);
    // These 12 bytes are the signature with its closing zero (8) and the version (4), one byte
    // short of what the converter needs before it starts to parse.
    EXPECT_EQ(c.Feed("OrvanFS\0\0\0\0\6", 12), 1);
    EXPECT_EQ(l.headers, 0);
    EXPECT_EQ(c.GetArchiveFileSize(), 0u);
    EXPECT_EQ(c.GetProgress(), 0.0f);
    EXPECT_EQ(c.GetDirectory(), nullptr);
}

TEST_F(ArchiveConverter, Lz4ChunksAreCopiedByteForByte)
{
    std::vector<uint8_t> payload = PatternBytes(500000, 4);
    std::vector<uint8_t> source = MakeSource(Path("src"), kCompressionLZ4, false, payload);
    for (bool threaded : {false, true})
    {
        Listener l;
        l.outputPath = Path(threaded ? "copy-t" : "copy");
        ArchiveStorageConverter c(&l, threaded);
        ASSERT_GE(FeedAll(c, source, 10000), 0);
        ASSERT_TRUE(c.Finish(nullptr));
        EXPECT_EQ(l.headers, 1);
        EXPECT_EQ(l.directories, 1);
        EXPECT_FALSE(c.IsRepacking());
        // The output type equals the source type, so comparing whole files is possible: header,
        // block table and data must all match, not just the decoded payload.
        EXPECT_EQ(ReadBytes(l.outputPath), source) << threaded;
        EXPECT_EQ(c.GetProgress(), 1.0f);
    }
}

TEST_F(ArchiveConverter, LzmaIsRepackedIntoLz4Chunks)
{
    std::vector<uint8_t> payload = PatternBytes(700000, 6);
    for (bool streamed : {false, true})
        for (bool threaded : {false, true})
        {
            std::vector<uint8_t> source = MakeSource(Path("lzma"), kCompressionLZMA, streamed, payload);
            Listener l;
            l.outputPath = Path("repacked");
            ArchiveStorageConverter c(&l, threaded);
            // Pieces of 7777 bytes don't line up with any block size, so input blocks arrive split
            // at odd places.
            ASSERT_GE(FeedAll(c, source, 7777), 0) << streamed << threaded;
            ASSERT_TRUE(c.Finish(nullptr)) << streamed << threaded;
            EXPECT_TRUE(c.IsRepacking());
            std::vector<StorageBlock> blocks;
            EXPECT_TRUE(ReadNodeOf(l.outputPath, &blocks) == payload) << streamed << threaded;
            // Rounds up: 700000 bytes give 5 full blocks of 131072 and a shorter sixth.
            ASSERT_EQ(blocks.size(), (payload.size() + 131071) / 131072);
            EXPECT_EQ(blocks[0].flags, kCompressionLZ4);
            EXPECT_EQ(blocks[0].uncompressedSize, 131072u);
        }
}

TEST_F(ArchiveConverter, WholeLzmaBlocksArrivingInPiecesAreRepacked)
{
    // Each block is decoded only once all of it is there; the short reads of an
    // unfinished block must not let its first bytes go.
    std::vector<uint8_t> payload = PatternBytes(600000, 12);
    std::vector<FixtureBlock> blocks;
    // Two separate blocks without the streamed flag. The seam at 300000 is not a multiple of the
    // 131072 that the listener asks for.
    for (size_t start : {size_t(0), size_t(300000)})
    {
        std::vector<uint8_t> part(payload.begin() + ptrdiff_t(start), payload.begin() + ptrdiff_t(start + 300000));
        std::vector<uint8_t> packed(part.size() + 4096);
        size_t n = packed.size();
        ASSERT_TRUE(LzmaCompressBuffer(part.data(), part.size(), packed.data(), n, 5));
        packed.resize(n);
        blocks.push_back({300000, packed, uint16_t(kCompressionLZMA)});
    }
    const std::vector<uint8_t> source = BuildFSArchive(blocks, {{0, payload.size(), 4, "CAB-file"}});
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "on the caller's thread");
        Listener l;
        l.outputPath = Path(threaded ? "two-t" : "two");
        ArchiveStorageConverter c(&l, threaded);
        ASSERT_GE(FeedAll(c, source, 7777), 0);
        ASSERT_TRUE(c.Finish(nullptr));
        EXPECT_EQ(c.GetProgress(), 1.0f);
        EXPECT_TRUE(ReadNodeOf(l.outputPath) == payload);
    }
}

TEST_F(ArchiveConverter, TypeZeroGivesOneStreamedStoredBlock)
{
    std::vector<uint8_t> payload = PatternBytes(200000, 8);
    std::vector<uint8_t> source = MakeSource(Path("src"), kCompressionLZ4, false, payload);
    Listener l;
    l.outputPath = Path("stored");
    l.type = kCompressionNone;
    ArchiveStorageConverter c(&l, false);
    ASSERT_GE(FeedAll(c, source, 50000), 0);
    ASSERT_TRUE(c.Finish(nullptr));
    std::vector<StorageBlock> blocks;
    EXPECT_EQ(ReadNodeOf(l.outputPath, &blocks), payload);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].flags, kStorageBlockStreamed);
    // The total also counts the archive's own header and tables, so it must exceed the 200000
    // payload bytes.
    EXPECT_GT(c.GetUncompressedArchiveSize(), payload.size());
}

TEST_F(ArchiveConverter, ARefusingListenerOrABadArchiveStopsTheConversion)
{
    std::vector<uint8_t> payload = PatternBytes(100000, 2);
    std::vector<uint8_t> source = MakeSource(Path("src"), kCompressionLZ4, false, payload);
    Listener l;
    l.outputPath = Path("never");
    l.refuseHeader = true;
    ArchiveStorageConverter c(&l, false);
    // The result of feeding is ignored here, because Finish has to report the failure by itself.
    // One header call shows that a listener that refused isn't asked again.
    FeedAll(c, source, 100000);
    EXPECT_FALSE(c.Finish(nullptr));
    EXPECT_EQ(l.headers, 1);
    EXPECT_FALSE(PathExists(Path("never")));

    Listener l2;
    ArchiveStorageConverter bad(&l2, true);
    // Junk without a known signature fails before the header callback, so the listener needs no
    // output path.
    std::vector<uint8_t> junk(100000, 'j');
    bad.Feed(junk.data(), junk.size());
    EXPECT_FALSE(bad.Finish(nullptr));
    EXPECT_EQ(l2.headers, 0);
}

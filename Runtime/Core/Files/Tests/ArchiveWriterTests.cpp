#include <gtest/gtest.h>

#include <zlib.h>

#include "Runtime/Core/Files/ArchiveStorageCreator.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/Tests/ArchiveTestUtil.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Testing/LogCapture.h"

using ArchiveWriter = FilesTest;

namespace
{
std::vector<uint8_t> ReadNode(const std::string& archive, const std::string& node)
{
    ArchiveStorageReader* r = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
    std::vector<uint8_t> out;
    if (r->Initialize(archive.c_str(), 0) == 0)
    {
        for (const StorageNode& n : r->GetNodes())
            if (n.path == node)
            {
                out.resize(n.size);
                uint64_t got = 0;
                r->Read(n.offset, n.size, out.data(), &got);
                out.resize(got);
            }
        r->CloseArchiveFile();
    }
    r->Release();
    return out;
}

uint32_t BE32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}
} // namespace

TEST_F(ArchiveWriter, DirectModePutsTheBlocksInfoAtTheEnd)
{
    std::vector<uint8_t> a = PatternBytes(300000, 1);
    std::vector<uint8_t> b = PatternBytes(1000, 2);
    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(Path("d.orvan3d").c_str(), false));
    ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 131072));
    ASSERT_TRUE(c.AddData(a.data(), a.size()));
    ASSERT_TRUE(c.AddData(b.data(), b.size()));
    ASSERT_TRUE(c.AddNode("a", kArchiveNodeSerializedFile, 0, a.size()));
    ASSERT_TRUE(c.AddNode("dir/b", 0, a.size(), b.size()));
    uint32_t crc = 7;
    ASSERT_TRUE(c.Finish(&crc));
    EXPECT_EQ(crc, 0u);
    // 301000 bytes in 131072-byte chunks: three records.
    ASSERT_EQ(c.GetBlocks().size(), 3u);
    EXPECT_EQ(c.GetBlocks()[2].uncompressedSize, 301000u - 2 * 131072u);

    std::vector<uint8_t> file = ReadBytes(Path("d.orvan3d"));
    ASSERT_GE(file.size(), 46u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), "OrvanFS");
    EXPECT_EQ(BE32(file, 8), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 12)), "5.x.x");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 18)), "5.4.2f2");
    EXPECT_EQ(BE32(file, 42), 0xC0u);
    EXPECT_EQ(BE32(file, 30), file.size());  // low half of the u64 size
    EXPECT_EQ(ReadNode(Path("d.orvan3d"), "a"), a);
    EXPECT_EQ(ReadNode(Path("d.orvan3d"), "dir/b"), b);
    EXPECT_FALSE(PathExists(c.GetWorkingPath()));
}

TEST_F(ArchiveWriter, TemporaryFileModePutsTheBlocksInfoFirstAndGivesTheCrc)
{
    std::vector<uint8_t> a = PatternBytes(100000, 5);
    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(Path("t.orvan3d").c_str(), true));
    ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 65536));
    ASSERT_TRUE(c.AddData(a.data(), a.size()));
    ASSERT_TRUE(c.AddNode("a", 0, 0, a.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(c.Finish(&crc));
    EXPECT_EQ(crc, uint32_t(crc32(0, a.data(), uInt(a.size()))));
    std::vector<uint8_t> file = ReadBytes(Path("t.orvan3d"));
    EXPECT_EQ(BE32(file, 42), 0x40u);
    EXPECT_FALSE(PathExists(Path("t.orvan3d.tmp")));
    EXPECT_EQ(ReadNode(Path("t.orvan3d"), "a"), a);
}

TEST_F(ArchiveWriter, IncompressibleChunkIsStoredWithTypeZero)
{
    std::vector<uint8_t> noise(5000);
    uint32_t x = 12345;
    for (auto& v : noise)
    {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        v = uint8_t(x);
    }
    std::vector<uint8_t> text = PatternBytes(5000);
    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(Path("n").c_str(), false));
    ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 5000));
    ASSERT_TRUE(c.AddData(noise.data(), noise.size()));
    ASSERT_TRUE(c.AddData(text.data(), text.size()));
    ASSERT_TRUE(c.AddNode("all", 0, 0, 10000));
    ASSERT_TRUE(c.Finish(nullptr));
    ASSERT_EQ(c.GetBlocks().size(), 2u);
    EXPECT_EQ(c.GetBlocks()[0].flags, kCompressionNone);
    EXPECT_EQ(c.GetBlocks()[0].compressedSize, 5000u);
    EXPECT_EQ(c.GetBlocks()[1].flags, kCompressionLZ4);
    std::vector<uint8_t> all = noise;
    all.insert(all.end(), text.begin(), text.end());
    EXPECT_EQ(ReadNode(Path("n"), "all"), all);
}

TEST_F(ArchiveWriter, StreamedBlocksAreStoredAndCompressedStreamsCannotBegin)
{
    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(Path("s").c_str(), false));
    EXPECT_FALSE(c.BeginBlock(kCompressionLZ4, 1));
    EXPECT_FALSE(c.BeginBlock(kCompressionLZMA, 1, 1000));
    EXPECT_FALSE(c.BeginBlock(kCompressionLZ4HC, 1, 1000));
    ASSERT_TRUE(c.BeginBlock(kCompressionNone, 0));
    std::vector<uint8_t> a = PatternBytes(70000);
    ASSERT_TRUE(c.AddData(a.data(), 30000));
    ASSERT_TRUE(c.AddData(a.data() + 30000, 40000));
    ASSERT_TRUE(c.AddNode("a", 0, 0, a.size()));
    ASSERT_TRUE(c.Finish(nullptr));
    ASSERT_EQ(c.GetBlocks().size(), 1u);
    EXPECT_EQ(c.GetBlocks()[0].flags, kStorageBlockStreamed);
    EXPECT_EQ(c.GetBlocks()[0].uncompressedSize, 70000u);
    EXPECT_EQ(ReadNode(Path("s"), "a"), a);
}

TEST_F(ArchiveWriter, NodeNamesAndRangesAreChecked)
{
    ArchiveStorageCreator c;
    ASSERT_TRUE(c.Open(Path("nodes").c_str(), false));
    LogCapture log;
    uint8_t byte = 0;
    EXPECT_FALSE(c.AddData(&byte, 1));
    EXPECT_TRUE(c.AddNode("a", 0, 0, 10));
    EXPECT_FALSE(c.AddNode("a", 0, 20, 10));
    EXPECT_TRUE(c.AddNode("touching", 0, 10, 5));
    EXPECT_FALSE(c.AddNode("inside", 0, 12, 1));
    EXPECT_TRUE(log.ExpectMessages({"BeginBlock must be called before adding any data to the archive '" + Path("nodes") + "'!",
                                    "Node 'a' already exists in the archive",
                                    "Node 'inside' overlaps with existing node 'touching' in the archive"}));
}

TEST_F(ArchiveWriter, FailedWriteLeavesTheEarlierArchiveIntact)
{
    std::vector<uint8_t> a = PatternBytes(10000);
    {
        ArchiveStorageCreator c;
        ASSERT_TRUE(c.Open(Path("keep.orvan3d").c_str(), false));
        ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 4096));
        ASSERT_TRUE(c.AddData(a.data(), a.size()));
        ASSERT_TRUE(c.AddNode("a", 0, 0, a.size()));
        ASSERT_TRUE(c.Finish(nullptr));
    }
    std::vector<uint8_t> before = ReadBytes(Path("keep.orvan3d"));
    for (bool temporary : {false, true})
    {
        ArchiveStorageCreator c;
        ASSERT_TRUE(c.Open(Path("keep.orvan3d").c_str(), temporary));
        std::vector<uint8_t> b = PatternBytes(5000, 9);
        // No block was begun: the final block cannot be processed.
        LogCapture log;
        EXPECT_FALSE(c.Finish(nullptr));
        EXPECT_EQ(log.Messages().back(), "Unable to process final block of to archive file: '" + Path("keep.orvan3d") + "'");
        EXPECT_EQ(ReadBytes(Path("keep.orvan3d")), before);
        EXPECT_FALSE(PathExists(c.GetWorkingPath()));
    }
    EXPECT_EQ(ReadNode(Path("keep.orvan3d"), "a"), a);
}

TEST_F(ArchiveWriter, IndependentReaderReadsWhatTheWriterMade)
{
    if (!HavePythonArchiveTool())
        GTEST_SKIP() << "python3 with lz4 and lzma is not available";
    std::vector<uint8_t> a = PatternBytes(250000, 3), b = PatternBytes(123, 4);
    for (bool temporary : {false, true})
    {
        std::string archive = Path(temporary ? "t.orvan3d" : "d.orvan3d");
        ArchiveStorageCreator c;
        ASSERT_TRUE(c.Open(archive.c_str(), temporary));
        ASSERT_TRUE(c.BeginBlock(kCompressionLZ4, 1, 65536));
        ASSERT_TRUE(c.AddData(a.data(), a.size()));
        ASSERT_TRUE(c.BeginBlock(kCompressionNone, 0));
        ASSERT_TRUE(c.AddData(b.data(), b.size()));
        ASSERT_TRUE(c.AddNode("big.bin", 0, 0, a.size()));
        ASSERT_TRUE(c.AddNode("sub/small.bin", kArchiveNodeSerializedFile, a.size(), b.size()));
        ASSERT_TRUE(c.Finish(nullptr));
        std::string out = Path(temporary ? "out-t" : "out-d");
        ASSERT_EQ(RunArchiveTool("read " + archive + " " + out + " >/dev/null"), 0);
        EXPECT_EQ(ReadBytes(out + "/big.bin"), a);
        EXPECT_EQ(ReadBytes(out + "/sub/small.bin"), b);
    }
}

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <atomic>
#include <algorithm>

#include "Runtime/Core/Files/MemoryFile.h"
#include "Runtime/Core/Files/MemoryFileSystem.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Core/Files/VirtualFileSystem.h"
#include "Runtime/Core/Memory/Memory.h"

using MemoryFileSystemTest = FilesTest;

static bool WriteMem(const char* path, const std::string& s)
{
    GetFileSystem().GetMemoryFileSystem();
    FileAccessor a;
    if (!a.OpenPath(path, kFileOpenWrite))
        return false;
    uint64_t n = 0;
    return a.Write(s.size(), s.data(), &n) && a.Close();
}

TEST_F(MemoryFileSystemTest, PathsMapToCaseFoldedKeys)
{
    MemoryFileSystem* mfs = GetFileSystem().GetMemoryFileSystem();
    EXPECT_EQ(mfs->KeyOf("mem:/A/B.txt"), "a/b.txt");
    EXPECT_EQ(mfs->KeyOf("mem:/a/b.txt/"), "a/b.txt");
    EXPECT_EQ(mfs->KeyOf("a/b.txt"), "a/b.txt");
    EXPECT_EQ(mfs->KeyOf("x/mem://Bundles/Level1/"), "bundles/level1");
    EXPECT_EQ(mfs->GetRoot(), "mem:");
    EXPECT_EQ(mfs->ToAbsolutePath("a/b"), "mem:/a/b");
    ASSERT_TRUE(WriteMem("mem:/A/B.txt", "data"));
    FileEntry same("mem:/a/b.txt/");
    EXPECT_TRUE(same.Exists());
    EXPECT_EQ(same.GetFileLength(), 4u);
    FileEntry parent("mem:/a");
    EXPECT_FALSE(parent.Exists());  // no directory nodes are made above a file
}

TEST_F(MemoryFileSystemTest, OpenModesAndSharing)
{
    FileAccessor missing;
    EXPECT_FALSE(missing.OpenPath("mem:/none", kFileOpenRead));
    ASSERT_TRUE(WriteMem("mem:/f", "0123456789"));

    FileAccessor rw;
    ASSERT_TRUE(rw.OpenPath("mem:/f", kFileOpenReadWrite));
    EXPECT_EQ(rw.GetPosition(), 0u);
    EXPECT_EQ(rw.GetFileLength(), 10u);
    FileAccessor second;
    EXPECT_FALSE(second.OpenPath("mem:/f", kFileOpenWrite));
    FileAccessor reader;
    EXPECT_FALSE(reader.OpenPath("mem:/f", kFileOpenRead));
    rw.Close();

    FileAccessor r1, r2;
    ASSERT_TRUE(r1.OpenPath("mem:/f", kFileOpenRead));
    ASSERT_TRUE(r2.OpenPath("mem:/f", kFileOpenRead));
    char buf[16];
    uint64_t n = 7;
    EXPECT_TRUE(r1.ReadAt(10, 4, buf, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(r1.Seek(3, kFileOriginEnd));
    EXPECT_EQ(r1.GetPosition(), 7u);
    EXPECT_FALSE(r1.Seek(11, kFileOriginBegin));
    EXPECT_EQ(r1.GetPosition(), 7u);
    EXPECT_FALSE(r1.Write(1, "x", &n));
    r1.Close();
    r2.Close();

    FileAccessor app;
    ASSERT_TRUE(app.OpenPath("mem:/f", kFileOpenAppend));
    EXPECT_EQ(app.GetPosition(), 10u);
    app.Write(1, "!", &n);
    app.Close();
    FileAccessor trunc;
    ASSERT_TRUE(trunc.OpenPath("mem:/f", kFileOpenWrite));
    EXPECT_EQ(trunc.GetFileLength(), 0u);
}

TEST_F(MemoryFileSystemTest, DeleteRespectsDirectoriesAndEmptiesUnmount)
{
    VirtualFileSystem& fs = GetFileSystem();
    MemoryFileSystem* mfs = fs.GetMemoryFileSystem();
    FileEntry root("mem:/");
    EXPECT_FALSE(root.Delete(true));
    mfs = fs.GetMemoryFileSystem();

    FileEntry a("mem:/a");
    ASSERT_TRUE(a.CreateAsDirectory());
    EXPECT_FALSE(a.CreateAsDirectory());
    ASSERT_TRUE(WriteMem("mem:/a.txt", "t"));
    EXPECT_TRUE(a.Delete(false));  // a.txt is a sibling, not a child
    ASSERT_TRUE(a.CreateAsDirectory());
    ASSERT_TRUE(WriteMem("mem:/a/x", "x"));
    EXPECT_FALSE(a.Delete(false));
    EXPECT_TRUE(a.Delete(true));
    FileEntry sibling("mem:/a.txt");
    EXPECT_TRUE(sibling.Exists());
    FileEntry child("mem:/a/x");
    EXPECT_FALSE(child.Exists());

    EXPECT_TRUE(fs.IsMounted(mfs));
    EXPECT_TRUE(sibling.Delete(false));
    EXPECT_TRUE(mfs->HasOnlyRootNode());
    EXPECT_FALSE(fs.IsMounted(mfs));
}

TEST_F(MemoryFileSystemTest, OpenFilesKeepTheirDataAfterDelete)
{
    ASSERT_TRUE(WriteMem("mem:/keep", "still here"));
    FileAccessor r;
    ASSERT_TRUE(r.OpenPath("mem:/keep", kFileOpenRead));
    FileEntry e("mem:/keep");
    EXPECT_TRUE(e.Delete(false));
    char buf[16];
    uint64_t n = 0;
    EXPECT_TRUE(r.Read(sizeof(buf), buf, &n));
    EXPECT_EQ(std::string(buf, n), "still here");
    EXPECT_TRUE(r.Close());
}

TEST_F(MemoryFileSystemTest, EnumerateListsChildrenOrTheWholeSubtree)
{
    for (const char* p : {"mem:/a/x", "mem:/a/y/z", "mem:/a.txt", "mem:/a/.hidden", "mem:/a/b.TMP"})
        ASSERT_TRUE(WriteMem(p, "1"));
    FileEntry y("mem:/a/y");
    y.CreateAsDirectory();
    FileEntry a("mem:/a");
    a.CreateAsDirectory();

    FileEntryInfoList flat;
    ASSERT_TRUE(EnumerateDirectory("mem:/a", flat, false, 0));
    std::set<std::string> names;
    for (auto& i : flat)
        names.insert(i.path);
    EXPECT_EQ(names, (std::set<std::string>{"mem:/a/x", "mem:/a/y", "mem:/a/.hidden", "mem:/a/b.tmp"}));

    FileEntryInfoList deep;
    FileEntry relative("mem:/a");
    std::strcpy(relative.path, "a");
    ASSERT_TRUE(relative.handler->Enumerate(relative, deep, true, nullptr, kFileFilterSkipIgnoredNames | kFileFilterSkipTmpFiles));
    names.clear();
    for (auto& i : deep)
        names.insert(i.path);
    EXPECT_EQ(names, (std::set<std::string>{"a/x", "a/y", "a/y/z"}));
    FileEntryInfoList none;
    EXPECT_FALSE(EnumerateDirectory("mem:/nodir", none, false, 0));
}

TEST_F(MemoryFileSystemTest, MoveRules)
{
    MemoryFileSystem* mfs = GetFileSystem().GetMemoryFileSystem();
    ASSERT_TRUE(WriteMem("mem:/src", "S"));
    ASSERT_TRUE(WriteMem("mem:/busy", "B"));
    FileEntry src("mem:/src"), busy("mem:/busy"), dir("mem:/dir"), fresh("mem:/fresh");
    dir.CreateAsDirectory();
    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath("mem:/busy", kFileOpenReadWrite));
    EXPECT_FALSE(mfs->Move(src, busy));
    EXPECT_FALSE(mfs->Move(src, dir));
    EXPECT_FALSE(mfs->Move(src, src));
    EXPECT_FALSE(mfs->Move(dir, fresh));
    EXPECT_TRUE(mfs->Move(src, fresh));
    EXPECT_FALSE(src.Exists());
    EXPECT_EQ(fresh.GetFileLength(), 1u);
}

TEST(MemoryFileData, BlockFilesTruncateAndReadZerosInGaps)
{
    MultiBlocksMemoryFileData* d = new (AllocateMemory(sizeof(MultiBlocksMemoryFileData), 16, kMemFile, 0, "", 0)) MultiBlocksMemoryFileData(kMemFile, 8192);
    std::vector<uint8_t> bytes = PatternBytes(20000);
    EXPECT_EQ(d->Write(0, bytes.size(), bytes.data()), bytes.size());
    d->SetSize(10000);
    EXPECT_EQ(d->GetSize(), 10000u);
    EXPECT_EQ(d->GetBlockTableSize(), 2u);
    std::vector<uint8_t> back(10000);
    EXPECT_EQ(d->Read(0, 20000, back.data()), 10000u);
    EXPECT_TRUE(std::equal(back.begin() + 8192, back.end(), bytes.begin() + 8192));
    d->SetSize(30000);
    std::vector<uint8_t> tail(5000, 0xFF);
    EXPECT_EQ(d->Read(12000, 5000, tail.data()), 5000u);
    EXPECT_TRUE(std::all_of(tail.begin(), tail.end(), [](uint8_t b) { return b == 0; }));
    // A write at an absurd position is refused rather than sizing a huge table.
    EXPECT_EQ(d->Write(~0ull - 10, 100, bytes.data()), 0u);
    EXPECT_EQ(d->Write(1ull << 50, 1, bytes.data()), 0u);
    d->Release();
}

TEST(MemoryFileData, SingleBlockOverForeignBufferIsCutAtItsCapacity)
{
    uint8_t buffer[8] = {};
    FileEntry e = CreateMemoryFileEntry(kMemFile, kFileOpenReadWrite, buffer, sizeof(buffer), false);
    FileAccessor a;
    ASSERT_TRUE(a.Open(e, kFileOpenReadWrite));
    uint64_t n = 0;
    EXPECT_TRUE(a.WriteAt(6, 4, "abcd", &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(buffer[6], 'a');
    EXPECT_TRUE(a.WriteAt(8, 1, "z", &n));
    EXPECT_EQ(n, 0u);
    char out[8];
    EXPECT_TRUE(a.ReadAt(6, 8, out, &n));
    EXPECT_EQ(n, 2u);
}

TEST(MemoryFileData, RingBufferStreamsBetweenThreadsAndEndsAtEndOfStream)
{
    RingBufferMemoryFileData* ring = ORVAN_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetGrowWithoutLimit(false);
    ring->SetMaxBlocks(2);
    ring->SetBlocking(true);
    const size_t total = 5 * RingBufferMemoryFileData::kBlockSize + 1234;
    std::vector<uint8_t> src = PatternBytes(total, 3);
    std::thread writer([&] {
        size_t done = 0;
        while (done < total)
        {
            size_t piece = std::min<size_t>(7000, total - done);
            done += ring->Write(0, piece, src.data() + done);
        }
        ring->EndWrite();
    });
    std::vector<uint8_t> got;
    uint8_t buf[10000];
    uint64_t pos = 0;
    for (;;)
    {
        uint64_t n = ring->Read(pos, sizeof(buf), buf);
        got.insert(got.end(), buf, buf + n);
        pos += n;
        ring->ReleaseConsumed(pos);
        if (n < sizeof(buf))
            break;  // only at the end of the finished stream
    }
    writer.join();
    EXPECT_EQ(got, src);
    EXPECT_EQ(ring->GetSize(), total);
    ring->Release();
}

TEST(MemoryFileData, RingBufferSizeExcludesTheUnfinishedBlock)
{
    RingBufferMemoryFileData* ring = ORVAN_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetBlocking(false);
    std::vector<uint8_t> src = PatternBytes(100);
    EXPECT_EQ(ring->Write(0, 100, src.data()), 100u);
    EXPECT_EQ(ring->GetSize(), 0u);
    uint8_t buf[200];
    EXPECT_EQ(ring->Read(0, 200, buf), 0u);  // never waits when not blocking
    ring->EndWrite();
    EXPECT_EQ(ring->GetSize(), 100u);
    EXPECT_EQ(ring->Read(0, 200, buf), 100u);
    EXPECT_EQ(ring->Write(0, 1, buf), 0u);  // refused after the end
    ring->Release();
}

TEST(MemoryFileData, RingBufferReaderWaitingAtTheEndIsReleasedByEndWrite)
{
    RingBufferMemoryFileData* ring = ORVAN_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    ring->SetBlocking(true);
    std::vector<uint8_t> src = PatternBytes(50);
    std::atomic<uint64_t> got{~0ull};
    std::thread reader([&] {
        uint8_t buf[100];
        got = ring->Read(0, sizeof(buf), buf);
    });
    ring->Write(0, src.size(), src.data());
    ring->EndWrite();
    reader.join();
    EXPECT_EQ(got.load(), 50u);
    ring->Release();
}

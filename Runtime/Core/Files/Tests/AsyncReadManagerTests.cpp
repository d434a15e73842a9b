#include <gtest/gtest.h>

#include "Runtime/Core/Files/AsyncReadManager.h"
#include "Runtime/Core/Files/Tests/FilesTestUtil.h"
#include "Runtime/Testing/LogCapture.h"

class AsyncReads : public FilesTest
{
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        FilesTest::TearDown();
    }
    int Read(const std::string& path, uint64_t offset, uint64_t size, std::string* out = nullptr)
    {
        std::vector<char> buf(size);
        AsyncReadCommand c;
        c.path = path;
        c.buffer = buf.data();
        c.size = size;
        c.offset = offset;
        AsyncReadRequest(c);
        SyncAsyncReadCommand(c);
        if (out)
            out->assign(buf.data(), size);
        return c.status.load();
    }
    bool Cached(const std::string& path)
    {
        for (int i = 0; i < kAsyncReadCacheSlots; ++i)
            if (GetAsyncReadCachedPath(i) == path)
                return true;
        return false;
    }
};

TEST_F(AsyncReads, ReadsCompleteAndShortReadsFail)
{
    WriteFile(Path("a"), "0123456789");
    std::string got;
    EXPECT_EQ(Read(Path("a"), 3, 4, &got), kAsyncReadDone);
    EXPECT_EQ(got, "3456");
    EXPECT_EQ(Read(Path("a"), 8, 4), kAsyncReadFailed);
    EXPECT_TRUE(Cached(Path("a")));

    AsyncReadCommand never;
    EXPECT_EQ(never.status.load(), kAsyncReadNotQueued);
    SyncAsyncReadCommand(never);  // returns at once
    EXPECT_EQ(never.status.load(), kAsyncReadNotQueued);
}

TEST_F(AsyncReads, MissingFileIsLoggedOnce)
{
    LogCapture log;
    EXPECT_EQ(Read(Path("missing"), 0, 1), kAsyncReadFailed);
    EXPECT_TRUE(log.ExpectRecords({{"Could not open file " + Path("missing") + " for read", kLogTypeError}}));
}

TEST_F(AsyncReads, SixFilesEvictTheLeastRecentlyUsed)
{
    for (int i = 0; i < 6; ++i)
    {
        std::string p = Path("f" + std::to_string(i));
        WriteFile(p, "data");
        EXPECT_EQ(Read(p, 0, 4), kAsyncReadDone);
    }
    EXPECT_FALSE(Cached(Path("f0")));
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(Cached(Path("f" + std::to_string(i)))) << i;
    CloseCachedFile(Path("f3").c_str());
    EXPECT_FALSE(Cached(Path("f3")));
    CloseCachedFile(Path("not-cached").c_str());

    // Commands queued before a close-all are served before it.
    std::vector<char> buf(4);
    AsyncReadCommand read, closeAll;
    read.path = Path("f1");
    read.buffer = buf.data();
    read.size = 4;
    closeAll.kind = kAsyncReadKindCloseAll;
    AsyncReadRequest(read);
    AsyncReadRequest(closeAll);
    SyncAsyncReadCommand(closeAll);
    SyncAsyncReadCommand(read);
    EXPECT_EQ(read.status.load(), kAsyncReadDone);
    for (int i = 0; i < kAsyncReadCacheSlots; ++i)
        EXPECT_EQ(GetAsyncReadCachedPath(i), "");
}

TEST(StreamedResourceRecord, EqualWhenAllThreeFieldsAre)
{
    StreamedResource a{"sharedassets0.resource", 16, 100}, b = a;
    EXPECT_EQ(a, b);
    b.m_Size = 101;
    EXPECT_NE(a, b);
}

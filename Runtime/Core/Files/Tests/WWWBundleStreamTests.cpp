/*
 * Drives WWWBundleStream through success, early failure and a blocking wait, with a fake loader in
 * place of real archive decoding. The fixture installs hooks that hand out FakeLoader objects, and
 * a test can place its own prepared loader in g_Next before calling Create. Tests call Retain
 * right after Create, because the final Feed drops the list's reference and the stream is still
 * inspected after that.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Core/Files/WWWBundleStream.h"

namespace
{
struct FakeLoader : IAssetBundleStreamLoader
{
    // Counts loaders not yet released, which lets a test see that the stream gave its loader back.
    static int live;
    std::string cachePath, error;
    uint32_t checksum = 0;
    uint64_t processed = 0;
    bool refuseChunks = false, refuseEnd = false;
    int32_t bundle = 4242;
    FakeLoader() { ++live; }
    void SetCachePath(const std::string& p) override { cachePath = p; }
    const std::string& GetCachePath() const override { return cachePath; }
    void SetExpectedChecksum(uint32_t c) override { checksum = c; }
    bool FeedChunk(const void*, size_t n) override
    {
        if (refuseChunks)
        {
            error = "Bad archive";
            return false;
        }
        processed += n;
        return true;
    }
    bool FinishData() override
    {
        if (refuseEnd)
            error = "CRC Mismatch";
        return !refuseEnd;
    }
    const std::string& GetError() const override { return error; }
    uint64_t GetProcessedBytes() const override { return processed; }
    void SetPriority(int32_t) override {}
    int32_t FinishAndTakeAssetBundle() override { return bundle; }
    void Release() override
    {
        --live;
        delete this;
    }
};
int FakeLoader::live = 0;
FakeLoader* g_Next = nullptr;

IAssetBundleStreamLoader* MakeLoader(const char*)
{
    // g_Next serves one Create only; clearing it keeps a later stream from getting a loader that
    // may already be deleted.
    FakeLoader* l = g_Next ? g_Next : new FakeLoader;
    g_Next = nullptr;
    return l;
}
std::string CachePath(const char* url, uint64_t, uint64_t) { return std::string("/cache/") + url; }

class WWWBundleStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WWWBundleStreamHooks hooks;
        hooks.createLoader = &MakeLoader;
        hooks.cachedFilePath = &CachePath;
        SetWWWBundleStreamHooks(hooks);
    }
    void TearDown() override { SetWWWBundleStreamHooks(WWWBundleStreamHooks()); }
};
} // namespace

TEST_F(WWWBundleStreams, DoneOnlyAfterTheFinalChunkAndAFrame)
{
    size_t before = WWWBundleStream::GetLiveStreamCount();
    WWWBundleStream* s = WWWBundleStream::Create("bundle.orvan3d", 1, 2, 77, true);
    s->Retain();  // the download's reference
    EXPECT_EQ(WWWBundleStream::GetLiveStreamCount(), before + 1);
    s->Feed("abc", 3, false);
    s->Feed("de", 2, false);
    WWWBundleStream::UpdateAllStreams();
    EXPECT_FALSE(s->IsDone());
    // The fake adds up chunk sizes: 3 + 2 = 5.
    EXPECT_EQ(s->Progress(), 5u);
    s->Feed("f", 1, true);
    EXPECT_FALSE(s->IsDone());
    // The last chunk alone does not complete the stream; this walk sets the completed flag and
    // takes it off the list.
    WWWBundleStream::UpdateAllStreams();
    EXPECT_TRUE(s->IsDone());
    EXPECT_TRUE(s->IsCached());
    EXPECT_EQ(WWWBundleStream::GetLiveStreamCount(), before);
    EXPECT_EQ(s->TakeAssetBundle(), 4242);
    // The first take stored the ID in the stream, so the second is answered without a loader.
    EXPECT_EQ(s->TakeAssetBundle(), 4242);
    EXPECT_EQ(s->Progress(), 0u);  // the loader was released after the first take
    s->Release();
}

TEST_F(WWWBundleStreams, FailingOnTheFirstChunkIsDoneAtOnce)
{
    FakeLoader* loader = new FakeLoader;
    loader->refuseChunks = true;
    g_Next = loader;
    // Read after the loader was made, so it is included and the count must end one lower.
    int liveBefore = FakeLoader::live;
    WWWBundleStream* s = WWWBundleStream::Create("u", 0, 0, 0, false);
    s->Retain();
    s->Feed("x", 1, false);
    EXPECT_TRUE(s->IsDone());
    EXPECT_EQ(s->TakeAssetBundle(), 0);
    EXPECT_EQ(s->GetError(), "Bad archive");
    EXPECT_FALSE(s->IsCached());
    // A failed stream still needs its final chunk, since that is what drops the list's reference;
    // the Release below then drops the last one.
    s->Feed("y", 1, true);
    s->Release();
    EXPECT_EQ(FakeLoader::live, liveBefore - 1);
}

TEST_F(WWWBundleStreams, WaitForDataReturnsAfterTheFinalChunk)
{
    WWWBundleStream* s = WWWBundleStream::Create("w", 0, 0, 0, false);
    s->Retain();
    std::thread download([s] {
        s->Feed("1234", 4, false);
        s->Feed("5", 1, true);
    });
    // No UpdateAllStreams is needed here: WaitForData completes the stream itself once the final
    // chunk is in.
    s->WaitForData();
    download.join();
    EXPECT_TRUE(s->IsDone());
    EXPECT_FALSE(s->IsCached());  // no cache path without caching
    s->Release();
}

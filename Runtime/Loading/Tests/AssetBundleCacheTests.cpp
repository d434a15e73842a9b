/*
 * Exercises the bundle cache through the folders and files it leaves on disk, and the background
 * queue that loads run on. The fixture gives each of its tests a fresh library folder, and the
 * helpers build cached folders by hand or push a real bundle through the stream load. The first
 * call of GetCachingManager opens the cache and starts reading its index, so a test that wants
 * folders in the index makes them before that call and waits for the index after it. One test
 * starts this same program again as a child that kills itself in the middle of a write.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Platform/Foundation/FileAttributes.h"
#include "Runtime/Core/Files/ArchiveStorageReader.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Core/Memory/Memory.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/BackgroundJobQueue.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/Tests/AssetBundleTestUtil.h"
#include "Runtime/Loading/Tests/LoadingTestEnvironment.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
void WriteText(const std::string& path, const std::string& text)
{
    // A fatal failure returns only from this helper; the calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), path.c_str()));
}

// A cached folder as a load leaves it: data and an info file with its time.
std::string MakeCachedFolder(const std::string& shared, const std::string& name, int64_t time, size_t bytes)
{
    const std::string folder = shared + "/" + name;
    CreateDirectoryRecursive(folder.c_str());
    WriteText(folder + "/__data", std::string(bytes, 'x'));
    // The lines are a fixed -1, the time, the number of files and then one name for each file.
    WriteText(folder + "/__info", "-1\n" + std::to_string(time) + "\n1\n__data\n");
    return folder;
}

// Several assets of varied text, so the bundle spans more than one 128 KB block.
std::vector<AssetBundleTextAssetSource> LargeAssets()
{
    std::vector<AssetBundleTextAssetSource> assets;
    // A fixed seed gives the same text, and so the same bundle contents, on every run.
    uint32_t seed = 12345;
    for (int i = 0; i < 6; ++i)
    {
        static const char* const kWords[] = {"orvan ", "bundle ", "cache ", "block ", "stream ", "asset ", "scene ", "level "};
        std::string text;
        while (text.size() < 100000)
        {
            // The unsigned product wraps, which is well defined. The word is picked from the high
            // bits because the low bits of such a generator repeat after a few steps.
            seed = seed * 1103515245u + 12345u;
            text += kWords[(seed >> 16) % 8];
        }
        assets.push_back({"Assets/Large/Part" + std::to_string(i) + ".txt", text});
    }
    return assets;
}

// A download through the stream load: bytes in chunks, then the end of the data.
AssetBundleLoadFromStreamAsyncOperation* Download(const std::vector<uint8_t>& bytes, const std::string& folderName, uint32_t crc,
                                                  size_t chunk = 16384)
{
    // Feeding stops at the first refused chunk, and the data is then not finished either, so the
    // caller has to look at the error code. The last chunk is cut to what is left. The caller also
    // has to release the operation.
    auto* op = new AssetBundleLoadFromStreamAsyncOperation("http://example.com/bundles/large.ab?v=1");
    op->SetCacheFolderName(folderName);
    op->SetExpectedCrc(crc);
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += chunk)
        ok = op->FeedData(bytes.data() + at, std::min(chunk, bytes.size() - at));
    if (ok)
        op->FinishData();
    return op;
}

class BundleCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = UseFreshLibraryFolder();
        m_Shared = m_Root + "/Shared";
    }
    void TearDown() override
    {
        // Bundles go before the caching manager, because unloading a cached bundle gives up its
        // in-use mark on a folder of the cache.
        UnloadAllAssetBundles(true);
        ShutdownCachingManager();
    }
    std::string m_Root;
    std::string m_Shared;
    std::string m_Dir = LoadingTestFolder();
};
} // namespace

// The first two addresses differ in scheme, host, path and query but share the file name and the
// hash, so they share a folder. The third shows that another hash alone moves the same file name
// elsewhere. Bundles of one name from two servers are therefore told apart only by their hashes.
TEST(BundleCacheNames, FolderNamesAreTheSha1OfTheFileNameAndHash)
{
    const struct
    {
        const char* url;
        Hash128 hash;
        const char* folder;
    } cases[] = {
        {"http://a.com/x/bundle.ab?v=1", Hash128(), "1d9cdf673ed108626d9c762dc966c930ee94fe6c"},
        {"https://other.org/bundle.ab", Hash128(), "1d9cdf673ed108626d9c762dc966c930ee94fe6c"},
        {"bundle.ab", Hash128(1, 0), "4d1813851960c157c72b8d851e4fd23a64c33bdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cache::GetFolderNameForUrl(c.url, c.hash), c.folder) << c.url;
}

TEST_F(BundleCache, FolderInfoFilesReadAsTheirFormatSays)
{
    // Each text is read twice: withFiles is the answer when the names are asked for, withoutFiles
    // when the list pointer is null. A count that the names do not match, such as 2 with one name
    // or -3, fails only the first kind of read, and the time still comes through. A count of 0 is
    // valid and leaves the following line unread, but a missing count line fails both.
    const struct
    {
        const char* text;
        bool withFiles;
        bool withoutFiles;
        int64_t time;
        std::vector<std::string> files;
    } cases[] = {
        {"-1\n1700000000\n1\n__data\n", true, true, 1700000000, {"__data"}},
        {"-1\n4102444800\n2\na\nb\nextra\n", true, true, 4102444800, {"a", "b"}},   // times past 2038 stay whole
        {"5\n100\n1\n__data\n", false, false, 0, {}},                              // not the folder format
        {"-1\n100\n2\nonly\n", false, true, 100, {}},                               // one name short
        {"-1\n100\n0\nx\n", true, true, 100, {}},
        {"-1\n100\n", false, false, 100, {}},
        {"-1\n100\n-3\nx\n", false, true, 100, {}},
    };
    const std::string folder = m_Dir + "/info";
    CreateDirectoryRecursive(folder.c_str());
    for (const auto& c : cases)
    {
        WriteText(folder + "/__info", c.text);
        int64_t time = 0;
        std::vector<std::string> files;
        EXPECT_EQ(ReadFolderInfo(folder, &time, &files), c.withFiles) << c.text;
        // The names are compared only after a successful read; a failed one promises nothing about
        // the list.
        if (c.withFiles)
        {
            EXPECT_EQ(files, c.files) << c.text;
        }
        EXPECT_EQ(ReadFolderInfo(folder, &time, nullptr), c.withoutFiles) << c.text;
        if (c.withoutFiles)
        {
            EXPECT_EQ(time, c.time) << c.text;
        }
    }
    // The result is the number of bytes written, here 3 + 3 + 2 + 7 = 15.
    EXPECT_EQ(WriteFolderInfo(folder, {"__data"}, 42), std::string("-1\n42\n1\n__data\n").size());
    std::string written;
    ReadTextFile(written, (folder + "/__info").c_str());
    EXPECT_EQ(written, "-1\n42\n1\n__data\n");
}

TEST_F(BundleCache, TheIndexDropsExpiredFoldersAndEvictsTheOldestFreeOnes)
{
    const int64_t now = CurrentCacheTime();
    // Past the age limit of 12960000 by 10, so reading the index deletes it. The other four are at
    // most 300 old and stay.
    const std::string expired = MakeCachedFolder(m_Shared, "expired", now - 12960000 - 10, 100);
    const std::string oldest = MakeCachedFolder(m_Shared, "a-oldest", now - 300, 1000);
    const std::string locked = MakeCachedFolder(m_Shared, "b-locked", now - 200, 1000);
    const std::string inUse = MakeCachedFolder(m_Shared, "c-in-use", now - 100, 1000);
    const std::string newest = MakeCachedFolder(m_Shared, "d-newest", now - 50, 1000);

    Cache* cache = GetCachingManager()->GetCurrentCache();
    // The index is read on another thread; its entries and the deletion of the expired folder can
    // be checked only once that has ended.
    cache->WaitForIndex();
    EXPECT_FALSE(FileOrDirectoryExists(expired.c_str()));
    std::vector<std::string> order;
    for (const Cache::Entry& e : cache->GetIndex())
        order.push_back(e.path);
    EXPECT_EQ(order, std::vector<std::string>({oldest, locked, inUse, newest}));
    const int64_t used = cache->GetUsedBytes();
    std::string info;
    ReadTextFile(info, (m_Shared + "/__info").c_str());
    // The first line is left out of the comparison. The last one carries the time of the oldest
    // folder that remains.
    EXPECT_EQ(info.substr(info.find('\n')), "\n1\n" + std::to_string(now - 300) + "\n");

    // The default limit (no limit) never deletes anything.
    EXPECT_TRUE(cache->FreeSpace(1 << 20));
    EXPECT_TRUE(IsDirectoryCreated(oldest.c_str()));

    File lock;
    ASSERT_TRUE(lock.Open((locked + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));
    cache->MarkFolderInUse(inUse);
    // With the limit set to exactly what is in use, every byte asked for below has to come from a
    // deleted folder.
    cache->SetMaximumBytes(used);
    // Room for 2000 bytes: the oldest goes, the locked and the used one are passed over, the newest goes too.
    EXPECT_TRUE(cache->FreeSpace(2000));
    EXPECT_FALSE(IsDirectoryCreated(oldest.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(locked.c_str()));
    EXPECT_TRUE(IsDirectoryCreated(inUse.c_str()));
    EXPECT_FALSE(IsDirectoryCreated(newest.c_str()));
    // Room for the full amount would need the locked and the used folder as well, so the call
    // fails.
    EXPECT_FALSE(cache->FreeSpace(used));
    lock.Lock(kFileLockUnlock);
    lock.Close();
}

// A process may exit while a cache still reads its index: the exit handler stops the read and
// joins its thread before the statics it reads go. In-process first: the stop joins a read under
// way; then a child that exits mid-read must end cleanly (under AddressSanitizer a thread left
// running into the static destructors ends the child with an error).
TEST_F(BundleCache, AnIndexReadUnderWayIsStoppedAndJoinedWhenTheProcessExits)
{
    const int64_t now = CurrentCacheTime();
    // Enough folders that the read is likely to be still going when the stop arrives.
    for (int i = 0; i < 400; ++i)
        MakeCachedFolder(m_Shared, "folder-" + std::to_string(i), now - i, 16);
    {
        Cache cache;
        cache.Open("Shared", true);
        StopCacheIndexThreads();
        EXPECT_TRUE(cache.IsIndexReady()) << "the read's thread is joined";
        cache.Open("Shared", true);
        cache.WaitForIndex();
        EXPECT_EQ(cache.GetIndex().size(), 400u) << "a cache stopped at exit reads again when opened";
    }
    // The statement runs in a child process. It leaves through std::exit and not _exit, because
    // only the former runs the exit handlers and static destructors under test.
    EXPECT_EXIT(
        {
            GetCachingManager();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(BundleCache, TemporaryFoldersGoUnlessTheirWriterStillHoldsTheLock)
{
    GetCachingManager();
    const std::string busy = GetTempFolder();
    const std::string left = GetTempFolder();
    ASSERT_FALSE(busy.empty());
    // Both folders get a lock file, but only this one has its lock held. The other looks like what
    // a dead writer leaves, so the held lock decides and not the presence of the file.
    File lock;
    ASSERT_TRUE(lock.Open((busy + "/__lock").c_str(), kFileOpenWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive));
    WriteText(left + "/__lock", "");
    CleanTempFolders();
    EXPECT_TRUE(IsDirectoryCreated(busy.c_str()));
    EXPECT_FALSE(IsDirectoryCreated(left.c_str()));
    lock.Lock(kFileLockUnlock);
    lock.Close();
    // With the lock released, the same folder is now treated as left over and goes too.
    CleanTempFolders();
    EXPECT_FALSE(IsDirectoryCreated(busy.c_str()));
}

TEST_F(BundleCache, ADownloadIsRepackedIntoTheCacheAndFoundThereNextTime)
{
    AssetBundleBuildOptions o;
    o.bundleName = "cached-download";
    o.compression = 1;
    o.streamed = true;
    const std::string path = WriteTestBundle(m_Dir, "large.ab", o, LargeAssets());
    const std::vector<uint8_t> bytes = ReadTestFile(path);
    const uint32_t crc = TestBundleCrc(path);
    const std::string name = Cache::GetFolderNameForUrl("http://example.com/bundles/large.ab?v=1", Hash128(7, 9));
    const std::string folder = m_Shared + "/" + name;

    AssetBundleLoadFromStreamAsyncOperation* op = Download(bytes, name, crc);
    EXPECT_EQ(op->GetErrorCode(), 0) << op->GetErrorMessage();
    EXPECT_EQ(op->GetDataFolder(), folder);
    EXPECT_TRUE(FileExists((folder + "/__data").c_str()));
    EXPECT_TRUE(FileExists((folder + "/__info").c_str()));
    // Neither the lock file nor a temporary folder may outlive a finished download: the folder is
    // moved into place as a whole.
    EXPECT_FALSE(FileOrDirectoryExists((folder + "/__lock").c_str()));
    std::set<std::string> temp;
    GetFolderContentsAtPath((m_Root + "/Temp").c_str(), 0, temp);
    EXPECT_TRUE(temp.empty());
    // Re-packed as LZ4 in 128 KB blocks that can be read in place.
    {
        ArchiveStorageReader* reader = ORVAN_NEW(ArchiveStorageReader, kMemFile)();
        ASSERT_EQ(reader->Initialize((folder + "/__data").c_str(), 0), 0);
        // Six texts of at least 100000 bytes make over 600000, which needs at least five blocks of
        // 131072.
        EXPECT_GT(reader->GetBlocks().size(), 1u);
        for (const StorageBlock& b : reader->GetBlocks())
        {
            EXPECT_EQ(b.flags, kCompressionLZ4);
            EXPECT_LE(b.uncompressedSize, 131072u);
        }
        reader->CloseArchiveFile();
        reader->Release();
    }
    // The extra reference keeps the operation alive past IntegrateNow, so that its bundle can
    // still be asked for.
    op->Retain();
    op->IntegrateNow();
    AssetBundle* bundle = op->GetAssetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->m_DataFolderIsCache);
    op->Release();
    op->Release();
    Cache* cache = GetCachingManager()->GetCurrentCache();
    // The mark lasts as long as the bundle is loaded and makes FreeSpace pass the folder over.
    EXPECT_TRUE(cache->IsFolderInUse(folder));
    UnloadAssetBundle(bundle, true);
    EXPECT_FALSE(cache->IsFolderInUse(folder));
    EXPECT_TRUE(IsDirectoryCreated(folder.c_str())) << "a cache folder stays when its bundle goes";

    // An old time is written so that the refresh made by a cache hit can be seen: the time read
    // back below must be later than 1000.
    WriteText(folder + "/__info", "-1\n1000\n1\n__data\n");
    auto* hit = new AssetBundleLoadFromStreamAsyncOperation("http://example.com/bundles/large.ab?v=1");
    hit->SetCacheFolderName(name);
    hit->SetExpectedCrc(crc);
    EXPECT_TRUE(hit->TryLoadFromCache());
    int64_t touched = 0;
    EXPECT_TRUE(ReadFolderInfo(folder, &touched, nullptr));
    EXPECT_GT(touched, 1000);
    hit->Retain();
    hit->IntegrateNow();
    EXPECT_TRUE(hit->GetAssetBundle());
    hit->Release();
    hit->Release();
    // The bundle has to go before its data file is overwritten, and a folder still in use could
    // not be expected to disappear below.
    UnloadAllAssetBundles(true);

    // A damaged copy is thrown away and leaves the operation free to download.
    std::vector<uint8_t> data = ReadTestFile(folder + "/__data");
    // Flipping bits of one byte in the middle keeps the file's length, so the damage shows only
    // when the contents are checked.
    data[data.size() / 2] ^= 0x5A;
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), (folder + "/__data").c_str()));
    auto* damaged = new AssetBundleLoadFromStreamAsyncOperation("http://example.com/bundles/large.ab?v=1");
    damaged->SetCacheFolderName(name);
    damaged->SetExpectedCrc(crc);
    EXPECT_FALSE(damaged->TryLoadFromCache());
    EXPECT_FALSE(IsDirectoryCreated(folder.c_str()));
    // Discarding the copy counts as a miss and not as an error; a code set here would end the
    // operation before it could download.
    EXPECT_EQ(damaged->GetErrorCode(), 0);
    damaged->Release();
    damaged->Release();
}

TEST_F(BundleCache, ASecondCopyOfTheSameDownloadIsRefusedWhenMovedIntoPlace)
{
    AssetBundleBuildOptions o;
    o.bundleName = "twice";
    o.compression = 1;
    o.streamed = true;
    const std::vector<uint8_t> bytes = ReadTestFile(WriteTestBundle(m_Dir, "twice.ab", o, LargeAssets()));
    const std::string name = Cache::GetFolderNameForUrl("http://example.com/twice.ab", Hash128(1, 1));
    // Both start before either finishes: the second's move into place finds the first.
    auto* first = new AssetBundleLoadFromStreamAsyncOperation("first");
    auto* second = new AssetBundleLoadFromStreamAsyncOperation("second");
    first->SetCacheFolderName(name);
    second->SetCacheFolderName(name);
    ASSERT_TRUE(first->FeedData(bytes.data(), bytes.size()));
    ASSERT_TRUE(second->FeedData(bytes.data(), bytes.size()));
    EXPECT_TRUE(first->FinishData());
    LogCapture log;
    EXPECT_FALSE(second->FinishData()) << first->GetDataFolder() << " / " << second->GetDataFolder();
    EXPECT_EQ(second->GetErrorCode(), kAssetBundleLoadCacheInitFailed);
    // Only the 26 characters up to the opening quote are compared, because the paths after them
    // change from run to run.
    EXPECT_EQ(second->GetErrorMessage().compare(0, 26, "Couldn't move cache data '"), 0) << second->GetErrorMessage();
    // These operations are never integrated, so both references are dropped here without a Retain
    // first.
    for (auto* op : {first, second})
    {
        op->Release();
        op->Release();
    }
}

TEST_F(BundleCache, ABundleThatCannotBeCachedGoesIntoMemory)
{
    AssetBundleBuildOptions o;
    o.bundleName = "no-room";
    o.compression = 1;
    o.streamed = true;
    const std::vector<uint8_t> bytes = ReadTestFile(WriteTestBundle(m_Dir, "room.ab", o, LargeAssets()));
    GetCachingManager()->GetCurrentCache()->WaitForIndex();
    // Far below the size of the bundle, and the cache is empty, so deleting folders cannot make
    // the room.
    GetCachingManager()->GetCurrentCache()->SetMaximumBytes(1000);
    LogCapture log;
    AssetBundleLoadFromStreamAsyncOperation* op = Download(bytes, Cache::GetFolderNameForUrl("room.ab", Hash128(2, 2)), 0);
    EXPECT_TRUE(log.ExpectMessages({"Not enough space in cache to write file."}));
    // The load still succeeds: the message is logged, but the data goes to a path under "mem:/"
    // and the bundle is created from there.
    EXPECT_EQ(op->GetDataFolder().compare(0, 5, "mem:/"), 0);
    op->Retain();
    op->IntegrateNow();
    EXPECT_TRUE(op->GetAssetBundle());
    op->Release();
    op->Release();
}

// Run as a child process by the test below: starts writing a bundle into the cache and dies half-way.
TEST(BundleCacheChild, DiesHalfWayThroughACacheWrite)
{
    // The parent test sets this variable to the bundle's path. In an ordinary run it is absent and
    // the test skips itself, since it would otherwise kill the whole test program.
    const char* bundle = std::getenv("ORVAN_TEST_KILLED_CACHE_WRITE");
    if (!bundle)
        GTEST_SKIP() << "runs only as the child of KilledCacheWriteLeavesTheCacheConsistent";
    const std::vector<uint8_t> bytes = ReadTestFile(bundle);
    auto* op = new AssetBundleLoadFromStreamAsyncOperation("http://example.com/killed.ab");
    op->SetCacheFolderName(Cache::GetFolderNameForUrl("http://example.com/killed.ab", Hash128(3, 3)));
    // Dies as soon as part of the converted data is on disk.
    const std::string temp = ResolveCachePath("Temp", false);
    // Small pieces give the check below a chance to run between writes, while the data file is
    // still incomplete.
    for (size_t at = 0; at < bytes.size(); at += 4096)
    {
        op->FeedData(bytes.data() + at, std::min<size_t>(4096, bytes.size() - at));
        std::set<std::string> folders;
        GetFolderContentsAtPath(temp.c_str(), 0, folders);
        // SIGKILL cannot be caught, so no destructor or exit handler tidies up, and the temporary
        // folder stays as a crash would leave it.
        if (!folders.empty() && GetFileLength((*folders.begin() + "/__data.part").c_str()) > 0)
            raise(SIGKILL);
    }
    // Reached only if the whole bundle was fed without any data being seen on disk. The parent
    // then finds a normal exit where it expects a signal, and fails.
    _exit(3);
}

TEST_F(BundleCache, KilledCacheWriteLeavesTheCacheConsistent)
{
    AssetBundleBuildOptions o;
    o.bundleName = "killed";
    o.compression = 1;
    o.streamed = true;
    const std::string path = WriteTestBundle(m_Dir, "killed.ab", o, LargeAssets());
    const std::string name = Cache::GetFolderNameForUrl("http://example.com/killed.ab", Hash128(3, 3));
    // No manager may be open in this process while the child writes, so that the later
    // GetCachingManager call acts as a new start and cleans up.
    ShutdownCachingManager();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv("ORVAN_TEST_KILLED_CACHE_WRITE", path.c_str(), 1);
        // A sharded run would hand the child only its own shard's share of the filter.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
        // Runs this same executable with a filter that selects only the child test, in a new
        // process image without this one's threads or cache state.
        execl("/proc/self/exe", "child", "--gtest_filter=BundleCacheChild.DiesHalfWayThroughACacheWrite", static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit keeps the forked copy from running the parent's exit
        // handlers or the remaining tests.
        _exit(127);
    }
    int status = 0;
    // Once the child has been waited for, the system has released its file lock, which the
    // cleaning below depends on.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    std::set<std::string> temp;
    GetFolderContentsAtPath((m_Root + "/Temp").c_str(), 0, temp);
    ASSERT_EQ(temp.size(), 1u) << "the child was writing into the temporary area";
    // The lock file is still there, so the cleaning has to go by the lock itself and not by the
    // file.
    EXPECT_TRUE(FileExists((*temp.begin() + "/__lock").c_str()));
    EXPECT_FALSE(IsDirectoryCreated((m_Shared + "/" + name).c_str())) << "nothing half-written is in place";

    // The next start cleans the temporary area (the dead writer's lock is gone) and misses the bundle.
    Cache* cache = GetCachingManager()->GetCurrentCache();
    cache->WaitForIndex();
    EXPECT_FALSE(IsDirectoryCreated(temp.begin()->c_str()));
    auto* miss = new AssetBundleLoadFromStreamAsyncOperation("http://example.com/killed.ab");
    miss->SetCacheFolderName(name);
    // A miss and not an error: the interrupted write must not be taken for a cached bundle.
    EXPECT_FALSE(miss->TryLoadFromCache());
    miss->Release();
    miss->Release();

    // The same folder name can be filled afterwards, so nothing left by the dead writer blocks a
    // new download.
    AssetBundleLoadFromStreamAsyncOperation* op = Download(ReadTestFile(path), name, TestBundleCrc(path));
    EXPECT_EQ(op->GetErrorCode(), 0) << op->GetErrorMessage();
    op->Retain();
    op->IntegrateNow();
    EXPECT_TRUE(op->GetAssetBundle());
    op->Release();
    op->Release();
}

TEST(BackgroundWorkers, CallbacksRunOncePerFrameInQueueOrder)
{
    BackgroundJobQueue queue;
    // Static, because lambdas without captures can be passed as plain function pointers but cannot
    // reach local variables. It is cleared for the case that the test is repeated in one process.
    static std::vector<int> ran;
    ran.clear();
    // The first callback queues a third while the queue is being run. That one waits for the next
    // run, so a callback that queues itself again cannot hold up a frame.
    queue.QueueMainThreadCallback([](void* q) {
        ran.push_back(1);
        static_cast<BackgroundJobQueue*>(q)->QueueMainThreadCallback([](void*) { ran.push_back(3); }, nullptr);
    }, &queue);
    queue.QueueMainThreadCallback([](void*) { ran.push_back(2); }, nullptr);
    queue.RunMainThreadCallbacks();
    EXPECT_EQ(ran, std::vector<int>({1, 2}));
    queue.RunMainThreadCallbacks();
    EXPECT_EQ(ran, std::vector<int>({1, 2, 3}));

    // The job runs on a worker thread, hence the atomic counter and the wait until it has been
    // raised.
    std::atomic<int> jobs{0};
    EXPECT_TRUE(queue.ScheduleJob([](void* n) { static_cast<std::atomic<int>*>(n)->fetch_add(1); }, &jobs));
    while (jobs.load() == 0)
        Thread::Sleep(0.001);
    queue.Stop();
    // After Stop a job is refused and a queued callback is not run, so the counter stays at 1 and
    // the list at three entries.
    EXPECT_FALSE(queue.ScheduleJob([](void* n) { static_cast<std::atomic<int>*>(n)->fetch_add(1); }, &jobs));
    queue.QueueMainThreadCallback([](void*) { ran.push_back(4); }, nullptr);
    queue.RunMainThreadCallbacks();
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(jobs.load(), 1);
}

TEST(BackgroundWorkers, ACacheLoadAfterShutdownEndsAsCancelled)
{
    UseFreshLibraryFolder();
    // With the queue stopped, Start cannot hand its work to a worker; it must end the operation at
    // once, or the wait below would never finish.
    GetBackgroundJobQueue()->Stop();
    auto* op = new AssetBundleLoadFromCacheAsyncOperation("http://example.com/x.ab", Hash128(1, 2));
    op->Start();
    EXPECT_EQ(op->GetErrorCode(), kAssetBundleLoadCancelled);
    EXPECT_TRUE(op->IsDone());
    LogCapture log;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(log.Messages().empty()) << "a cancelled load is not logged";
    op->Release();
    // The queue is shared by the whole program, so it has to run again for the tests that follow.
    GetBackgroundJobQueue()->Start();
    DestroyPreloadManager();
    ShutdownCachingManager();
}

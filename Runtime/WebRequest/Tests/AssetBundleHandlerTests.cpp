// The asset-bundle download handler: the bytes stream into a bundle load as they
// arrive; with a version hash the bundle goes into the bundle cache, and the next
// request for it finishes from there without a connection.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Platform/Foundation/Folders.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"
#include "Runtime/WebRequest/OrvanWebRequest.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
// Gives each test an empty home folder, and with it an empty bundle cache, so a bundle cached by
// one test cannot satisfy a request of another. The module and its queue are set up once for the
// suite.
struct BundleHandlerRun : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // The test server listens on this machine. A proxy picked up from the environment could
        // take the requests before they reach it and upset the request counts.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
        InitializeWebRequestModule();
        // Called directly because nothing here runs the graphics initialisation whose callback
        // would otherwise make the queue.
        CreateWebRequestJobQueue();
    }
    void SetUp() override
    {
        // The caching manager and the folder cache are process-wide and outlive a test. Both are
        // dropped so that paths are worked out again from the new ORVAN_HOME.
        ShutdownCachingManager();
        home = NewTestFolder("bundlehandler");
        setenv("ORVAN_HOME", home.c_str(), 1);
        pal::ResetFolderCache();
    }
    void TearDown() override
    {
        UnloadAllAssetBundles(true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ShutdownCachingManager();
    }
    // Builds a bundle with the single asset Assets/News.txt on disk and returns the file's exact
    // bytes, for the server to send as a body. The file lies directly under home, not in the cache
    // folder.
    std::string BundleBytes(const std::string& text)
    {
        AssetBundleBuildOptions options;
        options.bundleName = "news";
        options.compression = 1;
        options.streamed = true;
        const std::string path = home + "/news.bundle";
        std::string error;
        EXPECT_TRUE(BuildAssetBundle(path, options, {{"Assets/News.txt", text}}, {}, error)) << error;
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // One request with the handler, to its end; the handler's bundle made on this (the main) thread.
    int32_t Fetch(const std::string& url, DownloadHandlerAssetBundle* handler)
    {
        OrvanWebRequest* r = OrvanWebRequest::Create();
        r->SetUrl(url);
        // The caller keeps its own reference to the handler: the tests read the handler after the
        // request is gone and release it themselves.
        r->SetDownloadHandler(handler);
        EXPECT_EQ(r->Begin(), 0);
        // At most 6000 waits of 5 ms, so a stuck transfer fails after about 30 seconds.
        for (int i = 0; i < 6000 && !r->IsDone(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(r->IsDone());
        // Read before Release, which may destroy the request.
        const int32_t code = r->GetErrorCode();
        r->Release();
        // A finished request does not yet mean a finished bundle. Waiting here lets the queued
        // loading work complete, so that callers can ask for the bundle's instance ID.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        return code;
    }
    // Loads the text through the bundle's instance ID; the short name "news" finds
    // Assets/News.txt. A missing bundle, or any number of assets but one, gives a marker text, so
    // the comparison fails with a readable reason.
    static std::string NewsOf(int32_t bundleID)
    {
        AssetBundle* bundle = static_cast<AssetBundle*>(PPtrToObject(bundleID, ClassID(AssetBundle)));
        if (!bundle)
            return "<no bundle>";
        std::vector<Object*> assets;
        bundle->LoadAssetWithSubAssets("news", nullptr, assets);
        return assets.size() == 1 ? std::string(static_cast<TextAsset*>(assets[0])->GetText().c_str()) : std::string("<none>");
    }
    std::string home;
};
} // namespace

// A hashed handler's first request downloads the bundle into the cache; the second finishes
// from there (code 1) and the server hears one request.
TEST_F(BundleHandlerRun, AHashedBundleIsCachedAndTheNextRequestNeedsNoConnection)
{
    const std::string bytes = BundleBytes("the cellar is open");
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", bytes)); }, 1);
    const std::string url = server.URL("/bundles/news.bundle");
    // The URL and the three numbers must match those of the second handler below, or the second
    // request would not find this cache entry.
    auto* first = new DownloadHandlerAssetBundle(url, 0, 7, 0);
    EXPECT_EQ(Fetch(url, first), 0);
    EXPECT_EQ(first->GetStreamState(), DownloadHandlerAssetBundle::kStreamFinished);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FLOAT_EQ(first->GetProgress(), 1.0f);
    EXPECT_EQ(first->GetReceivedBytes(), bytes.size());
    EXPECT_EQ(NewsOf(first->GetAssetBundleInstanceID()), "the cellar is open");
    const std::string folder = home + "/Library/OrvanCache/Shared/" + first->GetCacheFolderName();
    EXPECT_TRUE(pal::FileExists(folder + "/__data")) << folder;
    first->Release();
    // Without unloading, the second request could meet the bundle still in memory; now it has to
    // be loaded again from the cached data.
    UnloadAllAssetBundles(true);
    ASSERT_TRUE(server.WaitForServed(1));

    auto* again = new DownloadHandlerAssetBundle(url, 0, 7, 0);
    EXPECT_EQ(Fetch(url, again), 1) << "satisfied from the cache";
    EXPECT_EQ(again->GetStreamState(), DownloadHandlerAssetBundle::kStreamFinished);
    // Nothing came over the connection, so the count stays 0 although the stream has finished.
    EXPECT_EQ(again->GetReceivedBytes(), 0u);
    EXPECT_EQ(NewsOf(again->GetAssetBundleInstanceID()), "the cellar is open");
    again->Release();
    EXPECT_EQ(server.Requests().size(), 1u);
}

// Without a hash nothing is cached; bytes that are no bundle are logged once and the request
// still ends normally, with no bundle.
TEST_F(BundleHandlerRun, AnUnhashedOrRefusedBundleIsFetchedEachTimeAndLoggedOnce)
{
    const std::string bytes = BundleBytes("fresh each time");
    // Three requests are expected: two for /plain and one for /junk, whose 4096 bytes of 'x' are
    // no bundle.
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        c.Send(HttpResponse(200, "OK", r.target == "/junk" ? std::string(4096, 'x') : bytes));
    }, 3);
    for (int i = 0; i < 2; ++i)
    {
        auto* h = new DownloadHandlerAssetBundle(server.URL("/plain"), 0);
        // Code 0 in both rounds, not 1, shows that the second round was downloaded as well.
        EXPECT_EQ(Fetch(server.URL("/plain"), h), 0);
        EXPECT_TRUE(h->GetCacheFolderName().empty());
        EXPECT_EQ(NewsOf(h->GetAssetBundleInstanceID()), "fresh each time");
        h->Release();
        UnloadAllAssetBundles(true);
    }
    ASSERT_TRUE(server.WaitForServed(2));
    // Capturing starts after the good rounds, so only messages from the junk download are counted.
    LogCapture log;
    auto* junk = new DownloadHandlerAssetBundle(server.URL("/junk"), 0, 9, 0);
    // The transfer itself succeeds with code 0. The refusal shows only in the handler, as a failed
    // stream state and instance ID 0.
    EXPECT_EQ(Fetch(server.URL("/junk"), junk), 0);
    EXPECT_EQ(junk->GetStreamState(), DownloadHandlerAssetBundle::kStreamFailed);
    EXPECT_EQ(junk->GetAssetBundleInstanceID(), 0);
    size_t errors = 0;
    // rfind with position 0 tests for the prefix alone, and the comparison adds 1 or 0.
    for (const std::string& l : log.Messages())
        errors += l.rfind("Error while downloading Asset Bundle: ", 0) == 0;
    EXPECT_EQ(errors, 1u);
    junk->Release();
    EXPECT_EQ(server.Requests().size(), 3u);
}

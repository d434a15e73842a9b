#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "Platform/Foundation/Folders.h"
#include "Platform/URLConnection/WWWConnection.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Core/Files/FileUtilities.h"
#include "Runtime/Loading/AssetBundles/AssetBundle.h"
#include "Runtime/Loading/AssetBundles/AssetBundleBuilder.h"
#include "Runtime/Loading/AssetBundles/AssetBundleCache.h"
#include "Runtime/Loading/AssetBundles/AssetBundleLoadOperation.h"
#include "Runtime/Loading/AssetBundles/AssetBundleManager.h"
#include "Runtime/Loading/LoadingClasses.h"
#include "Runtime/Loading/Preload/PreloadManager.h"
#include "Runtime/Loading/TextAsset.h"
#include "Runtime/Network/WWWCached.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "Runtime/Serialize/SerializedFile/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestFolders.h"

namespace
{
struct NetworkEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        // The server is on the loopback address: no proxy of the environment stands between.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        InitializeLoadingModuleClasses();
        CreatePersistentManager();
        InstallAssetBundleStreamLoader();
    }
};
[[maybe_unused]] ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);

std::string TestFolder()
{
    return NewTestFolder("www");
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Owns one reference for the test.
struct Download
{
    explicit Download(WWW* w) : www(w) {}
    ~Download() { www->Release(); }
    WWW* operator->() const { return www; }
    WWW* www;
};

std::string TextOfFirstAsset(AssetBundle* bundle, const char* name)
{
    std::vector<Object*> assets;
    bundle->LoadAssetWithSubAssets(name, nullptr, assets);
    return assets.size() == 1 ? std::string(static_cast<TextAsset*>(assets[0])->GetText().c_str()) : std::string("<none>");
}

std::string BuildBundle(const std::string& folder, const std::string& text, int compression)
{
    AssetBundleBuildOptions options;
    options.bundleName = "news";
    options.compression = compression;
    options.streamed = compression == 1;
    const std::string path = folder + "/news.bundle";
    std::string error;
    EXPECT_TRUE(BuildAssetBundle(path, options, {{"Assets/News.txt", text}}, {}, error)) << error;
    return ReadAll(path);
}
} // namespace

TEST(WWWDownload, GetsBodyHeadersAndSendsTheEngineVersion)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) {
        c.Send(HttpResponse(200, "OK", "hello there", "Content-Type: text/plain; charset=utf-8\r\nSet-Cookie: a=1\r\n"));
    }, 1);
    Download www(WWW::Create(server.URL("/greeting?x=1"), nullptr, -1, {{"Accept", "text/plain"}}));
    www->WaitUntilDone();
    ASSERT_TRUE(www->IsDone());
    EXPECT_FALSE(www->GetError(nullptr));
    EXPECT_EQ(Text(www->CopyData()), "hello there");
    EXPECT_EQ(www->GetSize(), 11u);
    EXPECT_FLOAT_EQ(www->GetProgress(), 1.0f);
    EXPECT_EQ(www->GetKind(), kWWWKindDownload);
    // In name order, "\r\n" lines, the status line among them.
    const std::string headers = www->GetResponseHeaders();
    const size_t type = headers.find("Content-Type: text/plain; charset=utf-8\r\n");
    const size_t cookie = headers.find("Set-Cookie: a=1\r\n");
    const size_t status = headers.find("Status: HTTP/1.1 200 ");
    ASSERT_NE(type, std::string::npos) << headers;
    ASSERT_NE(cookie, std::string::npos) << headers;
    ASSERT_NE(status, std::string::npos) << headers;
    EXPECT_LT(type, cookie);
    EXPECT_LT(cookie, status);
    ASSERT_TRUE(server.WaitForRequests(1));
    const LoopbackRequest r = server.Requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/greeting?x=1");
    ASSERT_NE(r.Header("X-Orvan-Version"), nullptr);
    EXPECT_EQ(*r.Header("X-Orvan-Version"), "5.4.2f2");
    ASSERT_NE(r.Header("Accept"), nullptr);
    EXPECT_EQ(*r.Header("Accept"), "text/plain");
}

// Downloads begun in one frame, more than the server serves at once, all go out and
// each ends with its own answer; none is lost or left waiting.
TEST(WWWDownload, ABurstBegunAtOnceAllGoOutAndComplete)
{
    constexpr int kBurst = 24;
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", r.target + " " + r.body)); }, kBurst);
    std::vector<std::unique_ptr<Download>> downloads;
    for (int i = 0; i < kBurst; ++i)
    {
        const std::string body = "n=" + std::to_string(i);
        downloads.push_back(std::make_unique<Download>(WWW::Create(server.URL("/burst/" + std::to_string(i)), body.data(), int64_t(body.size()), {})));
    }
    // Bounded: a download that never ends fails here instead of hanging the case.
    for (int waited = 0; waited < 2000; ++waited)
    {
        if (std::all_of(downloads.begin(), downloads.end(), [](const std::unique_ptr<Download>& d) { return (*d)->IsDone(); }))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < kBurst; ++i)
    {
        Download& d = *downloads[size_t(i)];
        ASSERT_TRUE(d->IsDone()) << i;
        EXPECT_FALSE(d->GetError(nullptr)) << i;
        EXPECT_EQ(Text(d->CopyData()), "/burst/" + std::to_string(i) + " n=" + std::to_string(i));
    }
    EXPECT_EQ(server.Requests().size(), size_t(kBurst));
}

TEST(WWWDownload, PostsTheBodyWithItsContentType)
{
    const struct
    {
        WWWHeaderMap headers;
        const char* contentType;
    } cases[] = {
        {{}, "application/octet-stream"},
        {{{"Content-Type", "application/x-www-form-urlencoded"}}, "application/x-www-form-urlencoded"},
    };
    for (const auto& k : cases)
    {
        LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", "got " + r.body)); }, 1);
        const std::string body = "a=1&b=two";
        Download www(WWW::Create(server.URL("/form"), body.data(), int64_t(body.size()), k.headers));
        www->WaitUntilDone();
        EXPECT_EQ(Text(www->CopyData()), "got a=1&b=two");
        EXPECT_FLOAT_EQ(www->GetUploadProgress(), 1.0f);
        ASSERT_TRUE(server.WaitForRequests(1));
        const LoopbackRequest r = server.Requests()[0];
        EXPECT_EQ(r.method, "POST");
        ASSERT_NE(r.Header("Content-Type"), nullptr);
        EXPECT_EQ(*r.Header("Content-Type"), k.contentType);
    }
}

TEST(WWWDownload, PostDataOfNoBytesIsAGetWithoutABody)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", r.method)); }, 1);
    const char empty[1] = {0};
    Download www(WWW::Create(server.URL("/form"), empty, 0, {}));
    www->WaitUntilDone();
    EXPECT_EQ(Text(www->CopyData()), "GET");
    ASSERT_TRUE(server.WaitForRequests(1));
    const LoopbackRequest r = server.Requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(r.Header("Content-Type"), nullptr);
}

TEST(WWWDownload, FailuresKeepTheirTextAndTheBytesThatCame)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(404, "Not Found", "no page here")); }, 1);
    Download www(WWW::Create(server.URL("/missing"), nullptr, -1, {}));
    www->WaitUntilDone();
    std::string error;
    ASSERT_TRUE(www->GetError(&error));
    EXPECT_EQ(error, "404 not found");
    EXPECT_EQ(Text(www->CopyData()), "no page here");
    EXPECT_FALSE(www->CheckDataUsable());

    const std::string folder = TestFolder();
    Download missing(WWW::Create("file://" + folder + "/nothing.txt", nullptr, -1, {}));
    missing->WaitUntilDone();
    EXPECT_TRUE(missing->GetError(&error));
    EXPECT_FALSE(error.empty());

    Download unsupported(WWW::Create("ftp://127.0.0.1/x", nullptr, -1, {}));
    unsupported->WaitUntilDone();
    EXPECT_TRUE(unsupported->GetError(nullptr));
}

// What a script sees of a misbehaving server: a failure with its text, never an empty success.
TEST(WWWDownload, AMisbehavingServerEndsInAFailureThatScriptsSee)
{
    struct Case
    {
        const char* name;
        std::function<void(const LoopbackRequest&, LoopbackConnection&)> serve;
        const char* error;
        const char* data;
    };
    const std::string limit = std::to_string(pal::GetDefaultWWWMaximumBodyLength());
    const Case cases[] = {
        {"404 cut off in its head", [](const LoopbackRequest&, LoopbackConnection& c) { c.Send(CutOffHead(404, "Not Found", "")); },
         "The network connection was lost.", ""},
        {"body trickled past the deadline",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n");
             c.Trickle(std::string(20, 't'), 400);
         },
         "The request timed out.", nullptr},
        // Far beyond what is kept in memory: refused on the declared length alone.
        {"declared body of 4 GB",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n");
             c.WaitForClose();
         },
         nullptr, ""},
        {"401 with a Bearer challenge",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send(ChallengeResponse("Bearer realm=\"api\"", "token expired")); },
         "401 unauthorized", "token expired"},
    };
    const double deadline = pal::GetDefaultWWWRequestDeadline();
    pal::SetDefaultWWWRequestDeadline(1.0);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        LoopbackServer server(k.serve, 2);
        const std::string url = "http://ann:secret@127.0.0.1:" + std::to_string(server.Port()) + "/thing";
        Download www(WWW::Create(url, nullptr, -1, {}));
        www->WaitUntilDone();
        std::string error;
        ASSERT_TRUE(www->GetError(&error));
        EXPECT_EQ(error, k.error ? std::string(k.error) : "The response body exceeds the limit of " + limit + " bytes.");
        if (k.data)
        {
            EXPECT_EQ(Text(www->CopyData()), k.data);
        }
        ASSERT_TRUE(server.WaitForServed(1));
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    pal::SetDefaultWWWRequestDeadline(deadline);
}

// An answer of no declared length is stopped as it streams in: the download fails at
// the limit, holds no more than it, and the server cannot hand over the rest.
TEST(WWWDownload, AnUndeclaredAnswerPastTheLimitIsCutOffWhileItArrives)
{
    constexpr uint64_t kLimit = 64 * 1024;
    constexpr size_t kChunk = 16 * 1024, kChunks = 4096;   // 64 MB offered
    std::atomic<size_t> sent{0};
    pal::SetDefaultWWWMaximumBodyLength(kLimit);
    {
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
            if (!c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"))
                return;
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", kChunk);
            const std::string chunk = size + std::string(kChunk, 'b') + "\r\n";
            for (size_t i = 0; i < kChunks && c.Send(chunk); ++i)
                sent.fetch_add(kChunk);
        }, 1);
        Download www(WWW::Create(server.URL("/endless"), nullptr, -1, {}));
        www->WaitUntilDone();
        std::string error;
        ASSERT_TRUE(www->GetError(&error));
        EXPECT_EQ(error, "The response body exceeds the limit of 65536 bytes.");
        EXPECT_LE(www->GetSize(), kLimit);
        EXPECT_LE(www->CopyData().size(), kLimit);
        ASSERT_TRUE(server.WaitForServed(1));
    }
    pal::SetDefaultWWWMaximumBodyLength(0);
    EXPECT_LT(sent.load(), kChunk * kChunks);
    EXPECT_GE(pal::GetDefaultWWWMaximumBodyLength(), uint64_t(16) << 20);
}

TEST(WWWDownload, OnlyALowerCaseHttpSchemeSendsTheVersionAndANameGoesOutOnce)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", "x")); }, 2);
    const std::string lower = server.URL("/lower");
    const std::string upper = "HTTP" + lower.substr(4);
    for (const std::string& url : {lower, upper})
    {
        Download www(WWW::Create(url, nullptr, -1, {{"Accept", "a/1"}, {"accept", "b/2"}}));
        www->WaitUntilDone();
        EXPECT_FALSE(www->GetError(nullptr)) << url;
    }
    ASSERT_TRUE(server.WaitForRequests(2));
    const std::vector<LoopbackRequest> q = server.Requests();
    for (const LoopbackRequest& r : q)
    {
        int accepts = 0;
        for (const auto& h : r.headers)
            accepts += strcasecmp(h.first.c_str(), "Accept") == 0;
        EXPECT_EQ(accepts, 1);
        ASSERT_NE(r.Header("Accept"), nullptr);
        EXPECT_EQ(*r.Header("Accept"), "a/1");
    }
    ASSERT_NE(q[0].Header("X-Orvan-Version"), nullptr);
    EXPECT_EQ(q[1].Header("X-Orvan-Version"), nullptr);
}

TEST(WWWDownload, AFirstDeliveryShorterThanTheSignatureIsNoArchive)
{
    const std::string body = std::string("OrvanFS") + '\0' + "rest of a bundle";
    LoopbackServer server(
        [&](const LoopbackRequest&, LoopbackConnection& c) {
            const std::string all = HttpResponse(200, "OK", body);
            const size_t headEnd = all.find("\r\n\r\n") + 4;
            // The first five body bytes go alone; the rest follows once they have been taken.
            c.Send(all.substr(0, headEnd + 5));
            c.Pause(300);
            c.Send(all.substr(headEnd + 5));
        },
        1);
    Download www(WWW::Create(server.URL("/split"), nullptr, -1, {}));
    www->WaitUntilDone();
    ASSERT_FALSE(www->GetError(nullptr));
    ASSERT_EQ(Text(www->CopyData()), body);
    EXPECT_EQ(www->GetBundleStream(), nullptr);
}

TEST(WWWDownload, ReadsFileURLsWithoutTheVersionHeader)
{
    const std::string folder = TestFolder();
    const std::string path = folder + "/local.txt";
    ASSERT_TRUE(WriteBytesToFile("local bytes", 11, path.c_str()));
    Download www(WWW::Create("file://" + path, nullptr, -1, {}));
    www->WaitUntilDone();
    EXPECT_FALSE(www->GetError(nullptr));
    EXPECT_EQ(Text(www->CopyData()), "local bytes");
    EXPECT_EQ(www->GetResponseHeaders(), "");
    EXPECT_EQ(static_cast<iPhoneWWW*>(www.www)->GetRequestHeaders().count("X-Orvan-Version"), 0u);
}

TEST(WWWDownload, ACancelledTransferEndsAndIsReleasedOnAWorker)
{
    std::atomic<bool> release{false};
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npart");
        for (int i = 0; i < 500 && !release; ++i)
            c.Pause(10);
    }, 1);
    const size_t before = WWW::GetLiveCount();
    WWW* www = WWW::Create(server.URL("/slow"), nullptr, -1, {});
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_FALSE(www->IsDone());
    www->Retain();
    www->Cancel();
    EXPECT_TRUE(www->IsDone());
    std::string error;
    EXPECT_TRUE(www->GetError(&error));
    EXPECT_EQ(error, "cancelled");
    www->Release();
    www->Release(true);   // the last reference, dropped on a background worker
    for (int i = 0; i < 1000 && WWW::GetLiveCount() != before; ++i)
        usleep(1000);
    EXPECT_EQ(WWW::GetLiveCount(), before);
    release = true;
}

TEST(WWWDownload, ABundleInThePlainBytesLoads)
{
    const std::string bytes = BuildBundle(TestFolder(), "read from the stream", 2);
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", bytes)); }, 1);
    Download www(WWW::Create(server.URL("/news.bundle"), nullptr, -1, {}));
    AssetBundle* bundle = GetAssetBundleFromDownload(*www.www);
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(TextOfFirstAsset(bundle, "news"), "read from the stream");
    EXPECT_EQ(Text(www->CopyData()), bytes);   // the bytes stay readable
    UnloadAllAssetBundles(true);

    const std::string path = TestFolder() + "/plain.txt";
    ASSERT_TRUE(WriteBytesToFile("not a bundle", 12, path.c_str()));
    Download text(WWW::Create("file://" + path, nullptr, -1, {}));
    EXPECT_EQ(GetAssetBundleFromDownload(*text.www), nullptr);
}

class WWWCachedDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ShutdownCachingManager();
        m_Home = TestFolder();
        setenv("ORVAN_HOME", m_Home.c_str(), 1);
        pal::ResetFolderCache();
    }
    void TearDown() override
    {
        // A cached download hands its transfer to a background worker to let go: wait for it,
        // so it never outlives the streams it feeds (the process may end right after).
        for (int i = 0; i < 10000 && WWW::GetLiveCount() != 0; ++i)
            usleep(1000);
        EXPECT_EQ(WWW::GetLiveCount(), 0u);
        UnloadAllAssetBundles(true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        ShutdownCachingManager();
    }
    std::string m_Home;
};

TEST_F(WWWCachedDownload, AMissDownloadsIntoTheCacheAndTheNextLoadsWithoutATransfer)
{
    const std::string bytes = BuildBundle(m_Home, "kept in the cache", 1);
    // One connection only: the second download must come from the cache.
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", bytes)); }, 1);
    const std::string url = server.URL("/bundles/news.bundle?v=3");
    {
        Download www(new WWWCached(url, Hash128(0, 3), 0));
        EXPECT_EQ(www->GetKind(), kWWWKindCached);
        AssetBundle* bundle = GetAssetBundleFromDownload(*www.www);
        ASSERT_NE(bundle, nullptr);
        EXPECT_FALSE(static_cast<WWWCached*>(www.www)->WasLoadedFromCache());
        EXPECT_EQ(TextOfFirstAsset(bundle, "news"), "kept in the cache");
        EXPECT_TRUE(www->CopyData().empty());
        const std::string folder = m_Home + "/Library/OrvanCache/Shared/" + Cache::GetFolderNameForUrl(url, Hash128(0, 3));
        EXPECT_TRUE(pal::FileExists(folder + "/__data"));
        EXPECT_TRUE(pal::FileExists(folder + "/__info"));
    }
    UnloadAllAssetBundles(true);
    ASSERT_TRUE(server.WaitForServed(1));
    {
        Download again(new WWWCached(url, Hash128(0, 3), 0));
        AssetBundle* bundle = GetAssetBundleFromDownload(*again.www);
        ASSERT_NE(bundle, nullptr);
        EXPECT_TRUE(static_cast<WWWCached*>(again.www)->WasLoadedFromCache());
        EXPECT_EQ(TextOfFirstAsset(bundle, "news"), "kept in the cache");
    }
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WWWCachedDownload, AFailedTransferOrAWrongChecksumLoadsNothing)
{
    LoopbackServer gone([](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(404, "Not Found", "")); }, 1);
    {
        Download www(new WWWCached(gone.URL("/none.bundle"), Hash128(0, 1), 0));
        LogCapture log;
        EXPECT_EQ(GetAssetBundleFromDownload(*www.www), nullptr);
        std::string error;
        EXPECT_TRUE(www->GetError(&error));
        EXPECT_EQ(error, "404 not found");
        EXPECT_TRUE(log.ExpectMessages({"You are trying to load data from a www stream which had the following error when downloading.\\n404 not found"}));
    }
    const std::string bytes = BuildBundle(m_Home, "checked", 1);
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", bytes)); }, 1);
    const std::string url = server.URL("/checked.bundle");
    Download www(new WWWCached(url, Hash128(0, 1), 0x12345678u));
    LogCapture log;
    www->WaitUntilDone();
    std::string error;
    ASSERT_TRUE(www->GetError(&error));
    EXPECT_NE(error.find("CRC Mismatch"), std::string::npos) << error;
    EXPECT_EQ(www->GetCachedAssetBundle(), nullptr);
    const std::string folder = m_Home + "/Library/OrvanCache/Shared/" + Cache::GetFolderNameForUrl(url, Hash128(0, 1));
    EXPECT_FALSE(pal::FileExists(folder + "/__data"));
}

// The bytes go on to the cache on disk, not into memory: the in-memory limit is not theirs.
TEST_F(WWWCachedDownload, ALengthBeyondTheInMemoryLimitIsNoFailureOfItsOwn)
{
    const std::string declared = std::to_string(pal::GetDefaultWWWMaximumBodyLength() + 1);
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + declared + "\r\n\r\nOrvanFS");
    }, 1);
    Download www(new WWWCached(server.URL("/big.bundle"), Hash128(0, 7), 0));
    LogCapture log;
    www->WaitUntilDone();
    std::string error;
    ASSERT_TRUE(www->GetError(&error));   // cut off after seven bytes
    EXPECT_EQ(error.find("exceeds the limit"), std::string::npos) << error;
    ASSERT_TRUE(server.WaitForServed(1));
}

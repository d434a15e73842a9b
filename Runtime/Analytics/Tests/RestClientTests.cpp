/*
 * The tests take the HTTP client in layers: parsing of header text alone, posts and downloads
 * against an in-process loopback server, and the file writer with no network at all. A networked
 * test starts a request, polls it with RunUntilDone, and then reads the outcome from two places:
 * the downloader says whether it failed, the client gives the status code. The cached-file test
 * chains two downloads and passes the entity tag of the first to the second.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Analytics/RestClient.h"
#include "Runtime/Testing/TestFolders.h"

using OrvanEngine::CloudWebService::RestDownloader;
using OrvanEngine::CloudWebService::RestFileDownloader;
using OrvanEngine::CloudWebService::WebFileDownloader;
using OrvanEngine::CloudWebService::WWWRestClient;

namespace
{
// Clears the proxy variables in both spellings before any test runs, so requests to the loopback
// server are not routed through a proxy of the machine.
struct RestEnvironment : ::testing::Environment
{
    void SetUp() override
    {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
    }
};
// GoogleTest takes ownership of the environment, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const s_RestEnvironment = ::testing::AddGlobalTestEnvironment(new RestEnvironment);

std::string ReadRestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Frames until the downloader hears the end (bounded: a lost answer fails the test).
bool RunUntilDone(WWWRestClient& client, RestDownloader& d)
{
    // At most 4000 rounds of 5 ms, so about 20 seconds at least before giving up. The second
    // IsDone check saves the last sleep once the answer is in.
    for (int i = 0; i < 4000 && !d.IsDone(); ++i)
    {
        client.Update();
        if (!d.IsDone())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return d.IsDone();
}
}

TEST(WWWRestClient, ReadsTheCodeFromTheStatusLineTheStatusHeaderOrTheErrorText)
{
    struct Case
    {
        const char* text;
        const char* error;
        int32_t code;
        const char* etag;
    };
    // A status line counts only as the first line: in the second row it comes later and is
    // ignored. When no code is found, the missing error means 200, while an error text that does
    // not start with a number gives 0.
    const Case cases[] = {
        {"HTTP/1.1 204 No Content\nETag: \"v1\"\n", nullptr, 204, "\"v1\""},
        {"ETag: \"x\"\nHTTP/1.1 500 Oops\n", nullptr, 200, "\"x\""},
        // The legacy download's text: no status line, the code in "Status", CR line ends.
        {"ETag: \"v1\"\r\nStatus: HTTP/1.1 304 Not Modified\r\n", nullptr, 304, "\"v1\""},
        {"Status: HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", nullptr, 200, nullptr},
        {"Status: HTTP/1.1 404 Not Found\r\n", "404 Not Found", 404, nullptr},
        {"", "Couldn't connect to server", 0, nullptr},
        {"no colon here\nX: \n", nullptr, 200, nullptr},
    };
    for (const Case& c : cases)
    {
        WWWRestClient client;
        const std::string error = c.error ? c.error : "";
        // A null error stands for a transfer that ended without one, which is not the same as an
        // empty error text.
        client.ParseResponseHeaders(c.text, c.error ? &error : nullptr);
        EXPECT_EQ(client.GetResponseCode(), c.code) << c.text;
        const std::string* etag = client.GetResponseHeader("ETag");
        if (c.etag)
        {
            ASSERT_NE(etag, nullptr) << c.text;
            EXPECT_EQ(*etag, c.etag) << "no trailing CR: " << c.text;
        }
        else
            EXPECT_EQ(etag, nullptr) << c.text;
    }
    WWWRestClient client;
    client.SetRequestHeader("If-None-Match", "\"v1\"");
    EXPECT_NE(client.GetRequestHeader("If-None-Match"), nullptr);
    EXPECT_EQ(client.GetRequestHeader("if-none-match"), nullptr) << "request names are exact";
}

TEST(WWWRestClient, PostsTheBodyWithItsHeadersAndReportsServerErrorsAsFailures)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.body == "fail")
            c.Send(HttpResponse(500, "Internal Server Error", "no"));
        else
            c.Send(HttpResponse(200, "OK", "took " + r.body));
    }, 4);
    WWWRestClient client;
    RestDownloader discard;
    client.SetDownloader(&discard);
    client.SetUrl(server.URL("/v1/events"));
    client.SetRequestHeader("event_count", "2");
    // SetPostData takes a pointer and a length, so the body is a named string that outlives the
    // request.
    const std::string body = "{\"events\":[]}";
    client.SetPostData(body.data(), body.size());
    ASSERT_TRUE(client.Post());
    ASSERT_TRUE(RunUntilDone(client, discard));
    EXPECT_FALSE(discard.HasFailed());
    EXPECT_EQ(client.GetResponseCode(), 200);
    // Waits until the server has recorded the request before its list is read.
    ASSERT_TRUE(server.WaitForRequests(1));
    const LoopbackRequest r = server.Requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, body);
    ASSERT_NE(r.Header("event_count"), nullptr);
    EXPECT_EQ(*r.Header("event_count"), "2");

    // Client and downloader are used again, so the second result has to replace the earlier 200
    // and success.
    const std::string fail = "fail";
    client.SetPostData(fail.data(), fail.size());
    ASSERT_TRUE(client.Post());
    ASSERT_TRUE(RunUntilDone(client, discard));
    EXPECT_TRUE(discard.HasFailed());
    EXPECT_EQ(client.GetResponseCode(), 500);
}

// A 304 leaves the cached file as it was: the code comes from the "Status" entry of the
// legacy download's header text, so the answer is not taken for a 200 without a body.
TEST(WebFileDownloader, KeepsTheCachedFileOnNotModifiedAndComparesEntityTags)
{
    const std::string folder = NewTestFolder("restfile");
    const std::string document = "{\"connect\":{\"enabled\":true}}";
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        // Answers 304 only when the request names the current tag; otherwise it sends the whole
        // document with that tag.
        const std::string* match = r.Header("If-None-Match");
        if (match && *match == "\"v1\"")
            c.Send("HTTP/1.1 304 Not Modified\r\nETag: \"v1\"\r\nConnection: close\r\n\r\n");
        else
            c.Send(HttpResponse(200, "OK", document, "ETag: \"v1\"\r\n"));
    }, 4);

    WebFileDownloader first;
    ASSERT_TRUE(first.Prepare(folder + "/Analytics", "config", server.URL("/config.json")));
    ASSERT_TRUE(first.Client().Get());
    ASSERT_TRUE(RunUntilDone(first.Client(), first));
    EXPECT_FALSE(first.HasFailed());
    // Compares the tag that came back with the one the request asked about, so it is called once
    // the answer is in.
    first.CheckEntityTag();
    EXPECT_TRUE(first.IsChanged()) << "nothing was asked for";
    EXPECT_EQ(first.GetEntityTag(), "\"v1\"");
    EXPECT_EQ(first.GetName(), "config");
    EXPECT_EQ(ReadRestFile(folder + "/Analytics/config"), document);

    WebFileDownloader second;
    // Prepares the same path again. The file must survive this, because a 304 brings no data to
    // rewrite it.
    ASSERT_TRUE(second.Prepare(folder + "/Analytics", "config", server.URL("/config.json")));
    // The second downloader does not know the earlier tag, so the caller has to hand it over.
    second.Client().SetRequestHeader("If-None-Match", first.GetEntityTag());
    ASSERT_TRUE(second.Client().Get());
    ASSERT_TRUE(RunUntilDone(second.Client(), second));
    // A 304 counts as a failure, so a caller needs IsChanged or the code to tell "still current"
    // from a real error.
    EXPECT_TRUE(second.HasFailed()) << "unchanged is not a download";
    EXPECT_EQ(second.Client().GetResponseCode(), 304);
    second.CheckEntityTag();
    EXPECT_FALSE(second.IsChanged());
    EXPECT_EQ(second.GetEntityTag(), "\"v1\"");
    EXPECT_EQ(ReadRestFile(folder + "/Analytics/config"), document) << "byte for byte";
}

TEST(RestFileDownloader, PreparesTheFolderChainAndReplacesContentOnlyWhenDataArrives)
{
    const std::string folder = NewTestFolder("restwrite");
    {
        // The scope destroys the downloader, and with it any open file, before the content is read
        // back.
        RestFileDownloader d;
        // The folders "a" and "a/b" do not exist yet and are created here.
        ASSERT_TRUE(d.SetFilePath(folder + "/a/b/values"));
        EXPECT_EQ(d.OnData("abc", 3), 3u);
        d.OnComplete();
    }
    EXPECT_EQ(ReadRestFile(folder + "/a/b/values"), "abc");
    {
        RestFileDownloader d;
        ASSERT_TRUE(d.SetFilePath(folder + "/a/b/values"));
        // Fails before any data arrived, so the earlier content has to stay.
        d.OnFailed();
    }
    EXPECT_EQ(ReadRestFile(folder + "/a/b/values"), "abc");
    {
        RestFileDownloader d;
        ASSERT_TRUE(d.SetFilePath(folder + "/a/b/empty"));
        EXPECT_EQ(d.OnData("", 0), 0u);
    }
    EXPECT_EQ(ReadRestFile(folder + "/a/b/empty"), "");
    RestFileDownloader blocked;
    // The temporary stream closes at the end of the statement. A regular file now stands where a
    // folder is needed, so the path cannot be prepared and OnData then accepts no bytes.
    std::ofstream(folder + "/file") << "x";
    EXPECT_FALSE(blocked.SetFilePath(folder + "/file/under"));
    EXPECT_EQ(blocked.OnData("x", 1), 0u);
}

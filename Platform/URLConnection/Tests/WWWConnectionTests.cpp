#include "Platform/URLConnection/WWWConnection.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/URLConnection/OperationQueue.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <future>
#include <algorithm>
#include <atomic>
#include <utility>

namespace
{
    // What the transport heard, in order.
    struct Recorder
    {
        std::mutex mutex;
        std::vector<std::string> events;
        std::string body;
        std::string header;
        bool headerWasNull = false;
        uint64_t expected = 0;
        int64_t status = 0;
        std::vector<std::string> threads;

        void Add(std::string e)
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(std::move(e));
            const pal::OperationQueue* q = pal::OperationQueue::Current();
            threads.push_back(q ? q->Name() : "");
        }
        std::vector<std::string> Events()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return events;
        }
        std::string Kinds()
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::string out;
            for (const auto& e : events)
            {
                const std::string kind = e.substr(0, e.find(' '));
                if (kind == "data" && !out.empty() && out.compare(out.size() - 5, 5, " data") == 0)
                    continue;   // runs of data chunks count once
                out += (out.empty() ? "" : " ") + kind;
            }
            return out;
        }
    };

    void InstallRecorderCallbacks()
    {
        pal::WWWTransportCallbacks cb;
        cb.response = [](void* u, int64_t status, uint64_t expected, const char* header) {
            Recorder* r = static_cast<Recorder*>(u);
            {
                std::lock_guard<std::mutex> lock(r->mutex);
                r->status = status;
                r->expected = expected;
                r->headerWasNull = header == nullptr;
                r->header = header ? header : "";
            }
            r->Add("response " + std::to_string(status) + " " + std::to_string(expected));
        };
        cb.error = [](void* u, int64_t code, const char* message) { static_cast<Recorder*>(u)->Add("error " + std::to_string(code) + " " + message); };
        cb.data = [](void* u, const void* bytes, size_t n, uint64_t) {
            Recorder* r = static_cast<Recorder*>(u);
            {
                std::lock_guard<std::mutex> lock(r->mutex);
                r->body.append(static_cast<const char*>(bytes), n);
            }
            r->Add("data " + std::to_string(n));
        };
        cb.finished = [](void* u) { static_cast<Recorder*>(u)->Add("finished"); };
        cb.uploadProgress = [](void* u, uint64_t w, uint64_t t) { static_cast<Recorder*>(u)->Add("upload " + std::to_string(w) + "/" + std::to_string(t)); };
        pal::SetWWWTransportCallbacks(cb);
    }

    // The test server is on the loopback address: no proxy of the environment stands between.
    void DropProxies()
    {
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
    }

    class WWWConnectionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            DropProxies();
            InstallRecorderCallbacks();
        }
        void TearDown() override
        {
            for (pal::WWWConnection* c : m_Made)
                pal::DestroyWWWConnection(c);
        }
        pal::WWWConnection* Make(const std::string& url, const char* method = "GET", const pal::WWWHeaders& headers = {})
        {
            pal::WWWConnection* c = pal::CreateWWWConnection(&rec, method, headers, url.c_str());
            m_Made.push_back(c);
            return c;
        }
        // Starts asynchronously and waits for the end.
        void Run(pal::WWWConnection* c, const std::string& body = std::string())
        {
            pal::StartWWWConnection(c, body.empty() ? nullptr : body.data(), body.size(), false);
            pal::WaitForWWWConnection(c);
        }
        Recorder rec;

    private:
        std::vector<pal::WWWConnection*> m_Made;
    };
}

TEST_F(WWWConnectionTest, ReportsStatusHeadersAndBodyInOrder)
{
    struct Case
    {
        int status;
        const char* reason;
        const char* body;
        const char* kinds;
        uint64_t expected;
    };
    const Case cases[] = {
        {200, "OK", "hello", "response data finished", 5},
        {404, "Not Found", "no page here", "error response data finished", 12},
        {500, "Internal Server Error", "boom", "error response data finished", 4},
        {204, "No Content", "", "response finished", 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.status);
        Recorder local;
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
            c.Send(HttpResponse(k.status, k.reason, k.body, "X-Test: one\r\nX-Other: 1\r\nx-test: two\r\n"));
        }, 1);
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, server.URL("/page").c_str());
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        EXPECT_TRUE(pal::IsWWWConnectionDone(c));
        EXPECT_EQ(local.Kinds(), k.kinds);
        EXPECT_EQ(local.body, k.body);
        EXPECT_EQ(local.status, k.status);
        EXPECT_EQ(local.expected, k.expected);
        const std::string statusLine = "Status: HTTP/1.1 " + std::to_string(k.status) + " " + pal::LocalizedStringForStatusCode(k.status) + "\n";
        EXPECT_EQ(local.header.rfind(statusLine, 0), 0u) << local.header;
        // Repeated fields are joined, in the order they came.
        EXPECT_NE(local.header.find("X-Test: one, two\nX-Other: 1\n"), std::string::npos) << local.header;
        if (k.status >= 400)
        {
            EXPECT_EQ(local.Events().front(), "error " + std::to_string(k.status) + " " + pal::LocalizedStringForStatusCode(k.status));
        }
        // Every callback ran on the web queue's thread.
        for (const std::string& t : local.threads)
            EXPECT_EQ(t, "com.orvan3d.WebOperationQueue");
        pal::DestroyWWWConnection(c);
    }
}

TEST_F(WWWConnectionTest, AResponseWithThousandsOfHeadersKeepsEveryOneAndJoinsRepeats)
{
    std::string fields;
    for (int i = 0; i < 15000; ++i)
        fields += "X-" + std::to_string(i) + ": v\r\n";
    fields += "x-7: again\r\n";
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", "ok", fields)); }, 1);
    Run(Make(server.URL("/many")));
    EXPECT_EQ(rec.Kinds(), "response data finished");
    EXPECT_NE(rec.header.find("\nX-0: v\n"), std::string::npos);
    EXPECT_NE(rec.header.find("\nX-7: v, again\n"), std::string::npos);
    EXPECT_NE(rec.header.find("\nX-14999: v\n"), std::string::npos);
    EXPECT_EQ(rec.header.find("x-7:"), std::string::npos);
}

TEST_F(WWWConnectionTest, SendsTheBodyWithItsLengthAndReportsUploadProgress)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", "got " + std::to_string(r.body.size()))); }, 2);
    const std::string body(200000, 'b');
    pal::WWWConnection* post = Make(server.URL("/upload"), "POST", {{"Content-Type", "application/octet-stream"}, {"X-Evil", "a\r\nInjected: yes"}});
    Run(post, body);
    pal::WWWConnection* get = Make(server.URL("/plain"));
    Run(get);

    ASSERT_TRUE(server.WaitForRequests(2));
    const std::vector<LoopbackRequest> seen = server.Requests();
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, body);
    ASSERT_NE(seen[0].Header("Content-Length"), nullptr);
    EXPECT_EQ(*seen[0].Header("Content-Length"), "200000");
    EXPECT_EQ(seen[0].Header("Injected"), nullptr);   // a line break never starts a header
    EXPECT_EQ(seen[0].Header("X-Evil"), nullptr);
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_EQ(seen[1].Header("Content-Length"), nullptr);
    EXPECT_EQ(rec.body, "got 200000got 0");
    const std::vector<std::string> events = rec.Events();
    bool sawComplete = false;
    for (const std::string& e : events)
        sawComplete |= e == "upload 200000/200000";
    EXPECT_TRUE(sawComplete);
}

TEST_F(WWWConnectionTest, BlockingModeReportsARedirectAndAutomaticModeFollowsIt)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.target == "/from")
            c.Send(HttpResponse(302, "Found", "moved", "Location: /to?x=1\r\n"));
        else
            c.Send(HttpResponse(200, "OK", "arrived"));
    }, 3);

    pal::WWWConnection* blocking = Make(server.URL("/from"));
    pal::StartWWWConnection(blocking, nullptr, 0, true);
    EXPECT_TRUE(pal::IsWWWConnectionDone(blocking));
    EXPECT_EQ(rec.Kinds(), "response");
    EXPECT_EQ(rec.status, 302);
    EXPECT_EQ(rec.expected, 0u);   // no length for any 3xx
    EXPECT_NE(rec.header.find("Location: " + server.URL("/to?x=1") + "\n"), std::string::npos) << rec.header;
    ASSERT_TRUE(server.WaitForServed(1));
    EXPECT_EQ(server.Requests().size(), 1u);

    Recorder followed;
    pal::WWWConnection* automatic = pal::CreateWWWConnection(&followed, "GET", {}, server.URL("/from").c_str());
    pal::StartWWWConnection(automatic, nullptr, 0, false);
    pal::WaitForWWWConnection(automatic);
    EXPECT_EQ(followed.Kinds(), "response data finished");
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    ASSERT_TRUE(server.WaitForRequests(3));
    EXPECT_EQ(server.Requests()[2].target, "/to?x=1");
    pal::DestroyWWWConnection(automatic);
}

TEST_F(WWWConnectionTest, AnswersTheFirstChallengeWithTheURLsCredentialsOnly)
{
    struct Case
    {
        const char* userInfo;
        bool serverAccepts;
        int requests;
        int finalStatus;
        int retryCount;
    };
    const Case cases[] = {
        {"ann:secret@", true, 2, 200, 1},
        {"ann:secret@", false, 2, 401, 2},   // refused: the second challenge is cancelled
        {"ann:@", true, 1, 401, 1},          // an empty password is no credential
        {"", true, 1, 401, 1},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.userInfo);
        Recorder local;
        LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
            const std::string* auth = r.Header("Authorization");
            if (auth && k.serverAccepts && *auth == "Basic YW5uOnNlY3JldA==")
                c.Send(HttpResponse(200, "OK", "welcome"));
            else
                c.Send(HttpResponse(401, "Unauthorized", "who?", "WWW-Authenticate: Basic realm=\"test\"\r\n"));
        }, 4);
        const std::string url = "http://" + std::string(k.userInfo) + "127.0.0.1:" + std::to_string(server.Port()) + "/private?q=2#top";
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, url.c_str());
        EXPECT_EQ(c->url().find('@'), std::string::npos);
        EXPECT_NE(c->url().find("/private?q=2"), std::string::npos) << c->url();
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        EXPECT_EQ(local.status, k.finalStatus);
        EXPECT_EQ(c->retryCount(), k.retryCount);
        ASSERT_TRUE(server.WaitForServed(k.requests));
        const std::vector<LoopbackRequest> seen = server.Requests();
        ASSERT_EQ(static_cast<int>(seen.size()), k.requests);
        EXPECT_EQ(seen[0].Header("Authorization"), nullptr);   // never in the first request
        EXPECT_EQ(seen[0].target, "/private?q=2");
        EXPECT_EQ(local.body, k.finalStatus == 200 ? "welcome" : "who?");
        pal::DestroyWWWConnection(c);
    }
}

TEST_F(WWWConnectionTest, AChallengeCurlCannotAnswerKeepsItsBodyAndCostsNoSecondRequest)
{
    struct Case
    {
        const char* challenge;
        int requests;
        int finalStatus;
    };
    const Case cases[] = {
        {"Bearer realm=\"api\"", 1, 401},
        {"Custom token=\"abc\"", 1, 401},
        {"Bearer realm=\"a, b\", error=\"invalid_token\"", 1, 401},
        // The scheme it can answer is picked from the list, wherever it stands.
        {"Bearer realm=\"api\", Basic realm=\"test\"", 2, 200},
        {"Newauth realm=\"apps\", type=1, title=\"Login to \\\"apps\\\"\", Basic realm=\"simple\"", 2, 200},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.challenge);
        Recorder local;
        LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
            const std::string* auth = r.Header("Authorization");
            if (auth && *auth == "Basic YW5uOnNlY3JldA==")
                c.Send(HttpResponse(200, "OK", "welcome"));
            else
                c.Send(ChallengeResponse(k.challenge, "who?"));
        }, 4);
        const std::string url = "http://ann:secret@127.0.0.1:" + std::to_string(server.Port()) + "/private";
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, url.c_str());
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        EXPECT_EQ(local.status, k.finalStatus);
        EXPECT_EQ(local.body, k.finalStatus == 200 ? "welcome" : "who?");
        EXPECT_EQ(local.Kinds(), k.finalStatus == 200 ? "response data finished" : "error response data finished");
        // A scheme without an answer is no challenge at all.
        EXPECT_EQ(c->retryCount(), k.finalStatus == 200 ? 1 : 0);
        ASSERT_TRUE(server.WaitForServed(k.requests));
        EXPECT_EQ(static_cast<int>(server.Requests().size()), k.requests);
        pal::DestroyWWWConnection(c);
    }
}

// Digest needs a round of curl's own to learn the scheme before it answers. That
// round's 401 is the final response when curl cannot answer it after all.
TEST_F(WWWConnectionTest, ADigestChallengeIsAnsweredByCurlAndTheLastRefusalArrivesWhole)
{
    struct Case
    {
        const char* name;
        const char* secondChallenge;
        int requests;
        bool answered;
    };
    const Case cases[] = {
        {"refused after curl's answer", "Digest realm=\"test\", nonce=\"abc\", qop=\"auth\"", 3, true},
        {"curl's round met with a scheme it cannot answer", "Bearer realm=\"test\"", 2, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Recorder local;
        std::atomic<int> served{0};
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
            if (served++ == 0)
                c.Send(ChallengeResponse("Digest realm=\"test\", nonce=\"abc\", qop=\"auth\"", "first"));
            else
                c.Send(ChallengeResponse(k.secondChallenge, "refused"));
        }, 4);
        const std::string url = "http://ann:secret@127.0.0.1:" + std::to_string(server.Port()) + "/private";
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, url.c_str());
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        EXPECT_EQ(local.status, 401);
        EXPECT_EQ(local.body, "refused");
        EXPECT_EQ(local.Kinds(), "error response data finished");
        ASSERT_TRUE(server.WaitForServed(k.requests));
        const std::vector<LoopbackRequest> seen = server.Requests();
        ASSERT_EQ(static_cast<int>(seen.size()), k.requests);
        EXPECT_EQ(seen[0].Header("Authorization"), nullptr);
        if (k.answered)
        {
            const std::string* auth = seen.back().Header("Authorization");
            ASSERT_NE(auth, nullptr);
            EXPECT_EQ(auth->rfind("Digest username=\"ann\"", 0), 0u) << *auth;
        }
        pal::DestroyWWWConnection(c);
    }
}

// Each round alone stays inside the deadline; together they do not.
TEST_F(WWWConnectionTest, TheDeadlineSpansEveryRoundOfAnAnsweredChallenge)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        if (!r.Header("Authorization"))
        {
            c.Pause(1000);
            c.Send(ChallengeResponse("Basic realm=\"test\"", "who?"));
            return;
        }
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
        c.Trickle("slow", 250);
    }, 2);
    const std::string url = "http://ann:secret@127.0.0.1:" + std::to_string(server.Port()) + "/private";
    pal::WWWConnection* c = Make(url);
    c->request()->timeoutInterval = 3;
    c->request()->deadlineInterval = 1.5;
    Run(c);
    const std::vector<std::string> events = rec.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "error -1001 The request timed out.");
    EXPECT_NE(rec.body, "slow");
}

TEST_F(WWWConnectionTest, NewRequestsTakeTheProcessWideDeadlineAndABodyLimitThatFitsTheMachine)
{
    const double before = pal::GetDefaultWWWRequestDeadline();
    EXPECT_GT(before, 60.0);   // longer than the idle time-out, so that only a crawl meets it
    pal::SetDefaultWWWRequestDeadline(0.75);
    EXPECT_EQ(pal::WWWRequest().deadlineInterval, 0.75);
    pal::WWWConnection* c = Make("http://127.0.0.1:1/");
    EXPECT_EQ(c->request()->deadlineInterval, 0.75);
    pal::SetDefaultWWWRequestDeadline(before);
    EXPECT_EQ(pal::WWWRequest().deadlineInterval, before);

    // A body is kept in memory whole: a fraction of the machine's memory at most.
    const uint64_t physical = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGE_SIZE));
    const uint64_t limit = pal::WWWRequest().maximumBodyLength;
    EXPECT_LE(limit, physical / 8);
    EXPECT_LE(limit, uint64_t(512) << 20);
    EXPECT_GE(limit, uint64_t(16) << 20);
}

TEST_F(WWWConnectionTest, ASlowBodyArrivesWholeInPieces)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 5; ++i)
        {
            c.Send("4\r\npart\r\n");
            c.Pause(30);
        }
        c.Send("0\r\n\r\n");
    }, 1);
    pal::WWWConnection* c = Make(server.URL("/slow"));
    Run(c);
    EXPECT_EQ(rec.body, "partpartpartpartpart");
    EXPECT_EQ(rec.expected, 0u);   // no length given
    EXPECT_EQ(rec.Kinds(), "response data finished");
    EXPECT_GE(rec.Events().size(), 4u);   // more than one chunk reached the transport
}

TEST_F(WWWConnectionTest, AnAbortBeforeTheResponseReportsNothingAndReleasesWaiters)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.WaitForClose(); }, 1);
    pal::WWWConnection* c = Make(server.URL("/never"));
    pal::StartWWWConnection(c, nullptr, 0, false);
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_FALSE(pal::IsWWWConnectionDone(c));
    std::thread waiter([c] { pal::WaitForWWWConnection(c); });
    pal::AbortWWWConnection(c);
    waiter.join();
    EXPECT_TRUE(pal::IsWWWConnectionDone(c));
    EXPECT_TRUE(c->shouldAbort());
    // The transfer's socket closes, so the server's wait ends.
    ASSERT_TRUE(server.WaitForServed(1));
    EXPECT_EQ(rec.Kinds(), "");
    pal::WaitForWWWConnection(c);   // done: at once
}

TEST_F(WWWConnectionTest, DestroyingARunningTransferStopsItsCallbacks)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 2000 && c.Send(std::string(1024, 'x')); ++i)
            c.Pause(1);
    }, 1);
    pal::WWWConnection* c = pal::CreateWWWConnection(&rec, "GET", {}, server.URL("/stream").c_str());
    pal::StartWWWConnection(c, nullptr, 0, false);
    for (int i = 0; i < 1000 && rec.Kinds().find("data") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pal::DestroyWWWConnection(c);
    const size_t after = rec.Events().size();
    ASSERT_TRUE(server.WaitForServed(1));
    EXPECT_EQ(rec.Events().size(), after);
    EXPECT_EQ(rec.Kinds().find("finished"), std::string::npos);
}

TEST_F(WWWConnectionTest, FailuresReportAClearErrorThenTheEnd)
{
    struct Case
    {
        const char* name;
        std::function<void(const LoopbackRequest&, LoopbackConnection&)> serve;
        int64_t code;
        const char* messagePart;
        const char* kinds;
    };
    const Case cases[] = {
        {"header line without a colon",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send("HTTP/1.1 200 OK\r\nthis is no header\r\nContent-Length: 2\r\n\r\nhi"); },
         pal::kURLErrorBadServerResponse, "malformed", "error finished"},
        {"no status line",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send("hello there\r\n\r\n"); },
         pal::kURLErrorBadServerResponse, "status line", "error finished"},
        {"endless header",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\n");
             for (int i = 0; i < 100000 && c.Send("X-Filler: " + std::string(100, 'f') + "\r\n"); ++i) {}
         },
         pal::kURLErrorBadServerResponse, "bytes of response headers", "error finished"},
        // Beyond the longest line curl keeps; well inside the limit of all headers.
        {"one header line over 100 KB",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send("HTTP/1.1 200 OK\r\n" + LongHeaderLine(150 * 1024) + "Content-Length: 2\r\n\r\nhi"); },
         pal::kURLErrorBadServerResponse, "header line longer than 102400 bytes", "error finished"},
        {"a status line over 100 KB",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send("HTTP/1.1 200 " + std::string(150 * 1024, 'O') + "\r\nContent-Length: 2\r\n\r\nhi"); },
         pal::kURLErrorBadServerResponse, "header line longer than 102400 bytes", "error finished"},
        {"endless body",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
             const std::string block(65536, 'e');
             for (int i = 0; i < 4096 && c.Send(block); ++i) {}
         },
         pal::kURLErrorDataLengthExceedsMaximum, "exceeds the limit of 1048576 bytes", "response data error finished"},
        // Refused on its declared length, before a byte of it is waited for.
        {"declared body over the limit",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1048577\r\n\r\n");
             c.WaitForClose();
         },
         pal::kURLErrorDataLengthExceedsMaximum, "exceeds the limit of 1048576 bytes", "error finished"},
        {"silent after the headers",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
             c.WaitForClose();
         },
         pal::kURLErrorTimedOut, "timed out", "response data error finished"},
        // Fast enough for the idle time-out, never done within the deadline.
        {"body trickled a byte every 0.4 s",
         [](const LoopbackRequest&, LoopbackConnection& c) {
             c.Send("HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n");
             c.Trickle(std::string(20, 't'), 400);
         },
         pal::kURLErrorTimedOut, "timed out", "response data error finished"},
        {"cut off in the body",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"); },
         pal::kURLErrorNetworkConnectionLost, "lost", "response data error finished"},
        // No response reaches the transport: a cut 404 is no empty success.
        {"404 cut off in its headers",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send(CutOffHead(404, "Not Found")); },
         pal::kURLErrorNetworkConnectionLost, "lost", "error finished"},
        {"404 cut off after its status line",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send(CutOffHead(404, "Not Found", "")); },
         pal::kURLErrorNetworkConnectionLost, "lost", "error finished"},
        {"cut off inside a header line",
         [](const LoopbackRequest&, LoopbackConnection& c) { c.Send(CutOffHead(200, "OK", "Content-Length: 5\r\nX-Half: va")); },
         pal::kURLErrorNetworkConnectionLost, "lost", "error finished"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Recorder local;
        LoopbackServer server(k.serve, 1);
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, server.URL("/bad").c_str());
        c->request()->maximumBodyLength = 1 << 20;
        c->request()->timeoutInterval = 1;
        c->request()->deadlineInterval = 1.5;
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        const std::vector<std::string> events = local.Events();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events.back(), "finished");
        const std::string& error = events[events.size() - 2];
        EXPECT_EQ(error.rfind("error " + std::to_string(k.code) + " ", 0), 0u) << error;
        EXPECT_NE(error.find(k.messagePart), std::string::npos) << error;
        EXPECT_EQ(local.Kinds(), k.kinds);
        pal::DestroyWWWConnection(c);
    }
}

TEST_F(WWWConnectionTest, ARefusedConnectionAndAnUnknownSchemeFail)
{
    int port = 0;
    {
        // A port nobody listens on: bound, then closed.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    pal::WWWConnection* refused = Make("http://127.0.0.1:" + std::to_string(port) + "/");
    Run(refused);
    EXPECT_EQ(rec.Kinds(), "error finished");
    EXPECT_EQ(rec.Events().front(), "error -1004 Could not connect to the server.");

    Recorder other;
    pal::WWWConnection* gopher = pal::CreateWWWConnection(&other, "GET", {}, "gopher://127.0.0.1/");
    pal::StartWWWConnection(gopher, nullptr, 0, false);
    pal::WaitForWWWConnection(gopher);
    EXPECT_EQ(other.Events().front(), "error -1002 unsupported URL");
    pal::DestroyWWWConnection(gopher);
}

namespace
{
    // Stands in for the resolver: records each name it is asked and finds none but
    // the loopback literal, so no case depends on the machine's network.
    struct LookupLog
    {
        static std::mutex& Mutex() { static std::mutex m; return m; }
        static std::vector<std::string>& Hosts() { static std::vector<std::string> h; return h; }
        static bool NotFound(const std::string& host)
        {
            std::lock_guard<std::mutex> lock(Mutex());
            Hosts().push_back(host);
            return host == "127.0.0.1";
        }
        LookupLog()
        {
            Hosts().clear();
            pal::SetWWWHostLookupHook(&NotFound);
        }
        ~LookupLog() { pal::SetWWWHostLookupHook(nullptr); }
        // The names asked since the last call, but the literal: curl may answer that
        // from the thread's cache, as it does any name it has found.
        std::vector<std::string> Taken()
        {
            std::lock_guard<std::mutex> lock(Mutex());
            std::vector<std::string> out = std::exchange(Hosts(), {});
            out.erase(std::remove(out.begin(), out.end(), "127.0.0.1"), out.end());
            return out;
        }
    };
    const char* const kNotFound = "error -1003 A server with the specified hostname could not be found.";
}

TEST_F(WWWConnectionTest, NamesUnderTheInvalidDomainFailAsUnresolvedWithoutALookup)
{
    LoopbackServer server([](const LoopbackRequest&, LoopbackConnection& c) { c.Send(HttpResponse(200, "OK", "here")); }, 1);
    const std::string literal = "127.0.0.1:" + std::to_string(server.Port());
    struct Case
    {
        std::string host;
        bool neverResolves;
    };
    const Case cases[] = {
        {"a.invalid", true}, {"A.INVALID.", true}, {"invalid", true}, {"Invalid.", true},
        {"invalid.example", false}, {"xinvalid", false}, {"a.invalid.com", false}, {"a.invalidx", false}, {"127.0.0.1", false},
    };
    LookupLog lookups;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.host);
        EXPECT_EQ(pal::IsNeverResolvingHostName(k.host), k.neverResolves);
        if (k.host == "127.0.0.1")
            continue;   // fetched below, from the server
        Recorder local;
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, ("http://" + k.host + "/").c_str());
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        // The same outcome either way; only the other names reach the resolver.
        EXPECT_EQ(local.Events(), (std::vector<std::string>{kNotFound, "finished"}));
        EXPECT_EQ(lookups.Taken(), k.neverResolves ? std::vector<std::string>{} : std::vector<std::string>{k.host});
        pal::DestroyWWWConnection(c);
    }

    pal::WWWConnection* direct = Make("http://" + literal + "/");
    Run(direct);
    EXPECT_EQ(rec.Kinds(), "response data finished");
    EXPECT_EQ(rec.body, "here");
    EXPECT_TRUE(lookups.Taken().empty());
}

TEST_F(WWWConnectionTest, AFollowedRedirectsHostPassesTheSameLookup)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        c.Send(HttpResponse(302, "Found", "moved", "Location: http://" + r.target.substr(1) + "/next\r\n"));
    }, 2);
    LookupLog lookups;
    for (const char* host : {"b.invalid", "elsewhere.example"})
    {
        SCOPED_TRACE(host);
        Recorder local;
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, "GET", {}, server.URL(std::string("/") + host).c_str());
        pal::StartWWWConnection(c, nullptr, 0, false);
        pal::WaitForWWWConnection(c);
        EXPECT_EQ(local.Events(), (std::vector<std::string>{kNotFound, "finished"}));
        EXPECT_EQ(lookups.Taken(), std::strcmp(host, "b.invalid") == 0 ? std::vector<std::string>{} : std::vector<std::string>{host});
        pal::DestroyWWWConnection(c);
    }
    ASSERT_TRUE(server.WaitForRequests(2));
}

TEST_F(WWWConnectionTest, FileURLsRunOnTheFileQueueWithoutAnHTTPResponse)
{
    char path[] = "/tmp/orvan-www-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string contents = "file contents\n";
    ASSERT_EQ(::write(fd, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    ::close(fd);

    pal::WWWConnection* c = Make(std::string("file://") + path);
    Run(c);
    EXPECT_EQ(c->queue(), pal::FileOperationQueue());
    EXPECT_EQ(rec.Kinds(), "response data finished");
    EXPECT_EQ(rec.status, 200);
    EXPECT_TRUE(rec.headerWasNull);
    EXPECT_EQ(rec.expected, 0u);
    EXPECT_EQ(rec.body, contents);
    for (const std::string& t : rec.threads)
        EXPECT_EQ(t, "com.orvan3d.FileOperationQueue");
    std::remove(path);

    Recorder missing;
    pal::WWWConnection* gone = pal::CreateWWWConnection(&missing, "GET", {}, (std::string("file://") + path).c_str());
    pal::StartWWWConnection(gone, nullptr, 0, false);
    pal::WaitForWWWConnection(gone);
    EXPECT_EQ(missing.Kinds(), "error finished");
    EXPECT_EQ(missing.Events().front().rfind("error -1100 ", 0), 0u);
    pal::DestroyWWWConnection(gone);
}

TEST_F(WWWConnectionTest, ARequestSentInOneGoAnswersOnItsQueueWithResponseDataAndError)
{
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.target == "/from")
            c.Send(HttpResponse(302, "Found", "moved", "Location: /to\r\n"));
        else if (r.target == "/to")
            c.Send(HttpResponse(200, "OK", "arrived", "X-Kind: final\r\n"));
        else
            c.Send(HttpResponse(404, "Not Found", "no page"));
    }, 3);
    static pal::OperationQueue* const queue = new pal::OperationQueue("test.OneGo", 2);   // kept, as the real ones are
    struct Answer
    {
        pal::URLResponse response;
        std::string data;
        pal::URLLoadError error;
        const pal::OperationQueue* ranOn = nullptr;
    };
    auto send = [&](const std::string& url) {
        pal::WWWRequest request;
        request.url = url;
        request.timeoutInterval = 5;
        std::promise<Answer> answered;
        pal::CustomSendAsynchronousRequest(request, *queue, [&](const pal::URLResponse& r, const std::string& d, const pal::URLLoadError& e) {
            answered.set_value(Answer{r, d, e, pal::OperationQueue::Current()});
        });
        return answered.get_future().get();
    };

    const Answer followed = send(server.URL("/from"));
    EXPECT_EQ(followed.ranOn, queue);
    EXPECT_TRUE(followed.response.received && followed.response.isHTTP);
    EXPECT_EQ(followed.response.statusCode, 200);
    EXPECT_NE(followed.response.headerText.find("X-Kind: final\n"), std::string::npos);
    EXPECT_EQ(followed.data, "arrived");
    EXPECT_FALSE(followed.error);

    const Answer missing = send(server.URL("/gone"));
    EXPECT_EQ(missing.response.statusCode, 404);
    EXPECT_EQ(missing.data, "no page");
    EXPECT_FALSE(missing.error);   // a status, not a failure

    int port = 0;
    {
        // A port nobody listens on: bound, then closed.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    const Answer refused = send("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_FALSE(refused.response.received);
    EXPECT_EQ(refused.error.code, pal::kURLErrorCannotConnectToHost);
    EXPECT_TRUE(refused.data.empty());
    EXPECT_EQ(rec.Events(), std::vector<std::string>());   // the transport heard none of it
}

// Two operations added while one thread of the queue waits: the second gets a thread
// of its own instead of waiting behind the first (which here waits for the second).
TEST(OperationQueues, OperationsAddedWhileAThreadWaitsRunSideBySide)
{
    static pal::OperationQueue* const queue = new pal::OperationQueue("test.SideBySide", 4);   // kept, as the real ones are
    std::promise<void> warmed;
    queue->AddOperation([&] { warmed.set_value(); });
    warmed.get_future().wait();
    while (queue->OperationCount() != 0)
        std::this_thread::yield();

    std::mutex mutex;
    std::condition_variable changed;
    bool secondRan = false, firstSawSecond = false;
    std::promise<void> firstDone, secondDone;
    queue->AddOperation([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // A bound against hanging the suite, not a measurement.
        firstSawSecond = changed.wait_for(lock, std::chrono::seconds(20), [&] { return secondRan; });
        lock.unlock();
        firstDone.set_value();
    });
    queue->AddOperation([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            secondRan = true;
        }
        changed.notify_all();
        secondDone.set_value();
    });
    firstDone.get_future().wait();
    secondDone.get_future().wait();
    EXPECT_TRUE(firstSawSecond);
}

TEST(WWWConnectionClasses, QueuesAndClassesAreChosenByName)
{
    pal::CreateWWWOperationQueues();
    ASSERT_NE(pal::WebOperationQueue(), nullptr);
    EXPECT_EQ(pal::WebOperationQueue()->Name(), "com.orvan3d.WebOperationQueue");
    EXPECT_EQ(pal::WebOperationQueue()->MaxConcurrentOperationCount(), 5 * pal::GetProcessorCount());
    EXPECT_EQ(pal::FileOperationQueue()->Name(), "com.orvan3d.FileOperationQueue");
    EXPECT_EQ(pal::FileOperationQueue()->MaxConcurrentOperationCount(), pal::GetProcessorCount());

    pal::SetWWWConnectionClassName("NoSuchConnection");
    try
    {
        pal::CreateWWWConnection(nullptr, "GET", {}, "https://127.0.0.1/");
        ADD_FAILURE() << "no assertion";
    }
    catch (const pal::AssertionFailure& e)
    {
        EXPECT_NE(std::string(e.what()).find("You MUST subclass OrvanWWWConnectionDelegate"), std::string::npos) << e.what();
    }
    pal::SetWWWConnectionClassName("OrvanWWWConnectionSelfSignedCertDelegate");
    pal::SetWWWRequestProviderClassName("NoSuchProvider");
    try
    {
        pal::CreateWWWConnection(nullptr, "GET", {}, "https://127.0.0.1/");
        ADD_FAILURE() << "no assertion";
    }
    catch (const pal::AssertionFailure& e)
    {
        EXPECT_NE(std::string(e.what()).find("You MUST implement OrvanWWWRequestProvider protocol"), std::string::npos) << e.what();
    }
    pal::SetWWWRequestProviderClassName("OrvanWWWRequestDefaultProvider");
    pal::WWWConnection* c = pal::CreateWWWConnection(nullptr, "PUT", {{"A", "1"}}, "https://127.0.0.1/x");
    EXPECT_NE(dynamic_cast<pal::OrvanWWWConnectionSelfSignedCertDelegate*>(c), nullptr);
    EXPECT_EQ(c->request()->method, "PUT");
    ASSERT_NE(c->request()->FindHeader("a"), nullptr);
    EXPECT_FALSE(pal::IsWWWConnectionDone(c));   // nothing sent yet
    pal::DestroyWWWConnection(c);
    pal::SetWWWConnectionClassName("OrvanWWWConnectionDelegate");
}

// A thread's transfers share its kept handles and, to a server that keeps the connection open,
// one connection: each request still carries only its own method, headers, body and credential.
TEST_F(WWWConnectionTest, TransfersOnAThreadsKeptHandlesSendOnlyTheirOwnOptionsOverOneConnection)
{
    struct Row
    {
        const char* method;
        const char* path;
        pal::WWWHeaders headers;
        std::string body;
        const char* userInfo;
        const char* answer;   // the body the transport hears
    };
    const Row rows[] = {
        {"POST", "/one", {{"X-Row", "one"}, {"Content-Type", "text/plain"}}, "the first body", "", "/one"},
        {"GET", "/two", {}, "", "", "/two"},
        {"HEAD", "/three", {{"X-Row", "three"}}, "", "", ""},
        {"GET", "/four", {}, "", "", "/four"},   // a body again after the HEAD
        {"PUT", "/five", {{"X-Row", "five"}}, "put", "", "/five"},
        {"GET", "/private", {}, "", "ann:secret@", "/private"},
        {"GET", "/seven", {}, "", "", "/seven"},   // no credential after the answered challenge
    };
    LoopbackServer server([](const LoopbackRequest& r, LoopbackConnection& c) {
        if (r.target == "/private" && !r.Header("Authorization"))
            c.Send(KeepOpenResponse(401, "Unauthorized", "who?", "WWW-Authenticate: Basic realm=\"test\"\r\n"));
        else
            c.Send(KeepOpenResponse(200, "OK", r.method == "HEAD" ? "" : r.target));
    }, 8, true);
    // The queue keeps the threads earlier transfers of the process started, and any waiting one
    // may take a request: all but one are held busy, so the rows run on one thread, with its handles.
    pal::CreateWWWOperationQueues();
    pal::OperationQueue& queue = *pal::WebOperationQueue();
    while (queue.OperationCount() != 0)
        std::this_thread::yield();
    const size_t held = size_t(std::max(queue.ThreadCount() - 1, 0));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<size_t> holding{0};
    for (size_t i = 0; i < held; ++i)
        queue.AddOperation([&holding, released] {
            ++holding;
            released.wait();
        });
    while (holding.load() != held)
        std::this_thread::yield();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        // The one free thread waits again before the next request: it takes it.
        while (queue.OperationCount() != held)
            std::this_thread::yield();
        Recorder local;
        const std::string url = "http://" + std::string(row.userInfo) + "127.0.0.1:" + std::to_string(server.Port()) + row.path;
        pal::WWWConnection* c = pal::CreateWWWConnection(&local, row.method, row.headers, url.c_str());
        pal::StartWWWConnection(c, row.body.empty() ? nullptr : row.body.data(), row.body.size(), false);
        pal::WaitForWWWConnection(c);
        EXPECT_EQ(local.status, 200);
        EXPECT_EQ(local.body, row.answer);
        pal::DestroyWWWConnection(c);
    }
    release.set_value();
    ASSERT_TRUE(server.WaitForRequests(std::size(rows) + 1));
    const std::vector<LoopbackRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), std::size(rows) + 1);
    size_t next = 0;
    // The challenge's first round is cut off at its headers to answer it, which closes that connection.
    int connection = 1;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        const bool challenged = *row.userInfo != 0;
        for (int round = 0; round < (challenged ? 2 : 1); ++round)
        {
            const LoopbackRequest& r = seen[next++];
            EXPECT_EQ(r.connection, connection);
            if (challenged && round == 0)
                ++connection;
            EXPECT_EQ(r.method, row.method);
            EXPECT_EQ(r.target, row.path);
            EXPECT_EQ(r.body, row.body);
            const std::string* own = nullptr;
            for (const auto& h : row.headers)
                if (h.first == "X-Row")
                    own = &h.second;
            const std::string* sent = r.Header("X-Row");
            EXPECT_EQ(sent ? *sent : "(none)", own ? *own : "(none)");
            // A body without a type of its own goes out as curl's form data, as it always has.
            const std::string* type = r.Header("Content-Type");
            EXPECT_EQ(type ? *type : "(none)", row.headers.size() == 2 ? "text/plain" : row.body.empty() ? "(none)" : "application/x-www-form-urlencoded");
            EXPECT_EQ(r.Header("Content-Length") != nullptr, !row.body.empty());
            EXPECT_EQ(r.Header("Authorization") != nullptr, challenged && round == 1);
        }
    }
}

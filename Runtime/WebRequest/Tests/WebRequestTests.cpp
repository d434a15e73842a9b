/*
 * Runs whole requests against an HTTP server inside the test process and checks both what the
 * request reports and what the server received. Serve chooses each answer from the path, so a test
 * sets up its scenario through the URL; RunRequest then begins the request and blocks until it
 * ends. Handlers are reference counted, and a test that reads a body afterwards has to hold a
 * reference of its own. Other tests check header rules, handler bookkeeping and error tables
 * without a connection. The module is process-wide state, which the last test tears down and
 * builds again.
 */
#include "Runtime/WebRequest/OrvanWebRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Utilities/EngineCallbacks.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/WebRequest/WebRequestHandlers.h"

namespace
{
// Brings up the module and its queue for tests that transfer. Setup runs once per suite, and two
// suites use this fixture, so both calls can be repeated in one process.
struct WebRequestModuleFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
        InitializeWebRequestModule();
        CreateWebRequestJobQueue();
    }
};

// Bounded: a transfer that never ends fails the test instead of hanging it.
bool WaitUntilDone(const OrvanWebRequest& r)
{
    // 6000 waits of 5 ms give a limit of about 30 seconds.
    for (int i = 0; i < 6000 && !r.IsDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return r.IsDone();
}

// Owns the creator's reference and gives it back at the end of the scope, also when an ASSERT
// leaves the test early. Create may answer null, hence the check before Release.
struct RequestRef
{
    OrvanWebRequest* r = OrvanWebRequest::Create();
    ~RequestRef()
    {
        if (r)
            r->Release();
    }
    OrvanWebRequest* operator->() const { return r; }
};

// Copies the received bytes; with a length of 0 the data pointer is not used.
std::string BodyOf(DownloadHandler& h)
{
    return h.GetDataLength() ? std::string(static_cast<const char*>(h.GetDataPointer()), size_t(h.GetDataLength())) : std::string();
}

// /hop/N answers 302 to /hop/N-1 until /hop/0, which answers "arrived"; /nolocation/S
// answers status S without a Location; /moved/S answers S to /landed; /landed and every
// other path answer 200 with the method and the body.
void Serve(const LoopbackRequest& r, LoopbackConnection& c)
{
    if (r.target.rfind("/hop/", 0) == 0)
    {
        // The offset skips the prefix: "/hop/3" leaves "3", and the answer points to /hop/2. A
        // chain from /hop/N followed to its end therefore costs N + 1 requests. The Location is
        // relative, so the client has to resolve it against the current URL.
        const int n = std::atoi(r.target.c_str() + 5);
        if (n == 0)
            c.Send(HttpResponse(200, "OK", "arrived"));
        else
            c.Send(HttpResponse(302, "Found", "redirect body", "Location: /hop/" + std::to_string(n - 1) + "\r\n"));
    }
    else if (r.target.rfind("/nolocation/", 0) == 0)
    {
        const int s = std::atoi(r.target.c_str() + 12);
        c.Send(HttpResponse(s, "Redirect", ""));
    }
    else if (r.target.rfind("/moved/", 0) == 0)
        c.Send(HttpResponse(std::atoi(r.target.c_str() + 7), "Moved", "", "Location: /landed\r\n"));
    else if (r.target.rfind("/burst/", 0) == 0)
        c.Send(HttpResponse(200, "OK", r.target));
    else if (r.target == "/missing")
        c.Send(HttpResponse(404, "Not Found", "no such page"));
    else if (r.target == "/twice")
        c.Send(HttpResponse(200, "OK", "x", "Set-Cookie: a=1\r\nset-cookie: b=2\r\n"));
    else
        c.Send(HttpResponse(200, "OK", r.method + ":" + r.body));
}

// Takes over the caller's reference to the download handler: once the request holds the handler,
// that reference is released. A caller that wants the body afterwards must Retain first. A failed
// ASSERT leaves only this function, and the calling test continues with the failure recorded.
void RunRequest(OrvanWebRequest* r, DownloadHandler* download = nullptr)
{
    if (download)
    {
        r->SetDownloadHandler(download);
        download->Release();
    }
    ASSERT_EQ(r->Begin(), 0);
    ASSERT_TRUE(WaitUntilDone(*r));
}
} // namespace

using WebRequestTransfers = WebRequestModuleFixture;

// Follows chains shorter and longer than the limit. A refused chain ends as failed with an empty
// body, and a followed one delivers only the last answer.
TEST_F(WebRequestTransfers, RedirectLimitsHold)
{
    struct Case
    {
        int32_t limit;
        int hops;
        int32_t error;
        // Differs from the limit only for -5, which reads back as -1.
        int32_t readBack;
    } cases[] = {
        {32, 3, 0, 32},
        {128, 3, 0, 128},
        {-5, 40, 0, -1},   // unlimited: past the default of 32
        {0, 1, kWebErrorTooManyRedirects, 0},
        {2, 3, kWebErrorTooManyRedirects, 2},
    };
    // Adds up to 4 + 4 + 41 + 2 + 4 = 55. This is an upper bound, since the refused chains stop
    // before /hop/0, so the test does not wait for the full count.
    int served = 0;
    for (const Case& k : cases)
        served += k.hops + 1;
    LoopbackServer server(&Serve, served);
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.limit);
        RequestRef r;
        EXPECT_EQ(r->GetRedirects().SetRedirectLimit(k.limit), 0);
        EXPECT_EQ(r->GetRedirects().GetRedirectLimit(), k.readBack);
        r->SetUrl(server.URL("/hop/" + std::to_string(k.hops)));
        DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
        // The second reference keeps the buffer readable after RunRequest has released the first.
        buffer->Retain();
        RunRequest(r.r, buffer);
        EXPECT_EQ(r->GetErrorCode(), k.error);
        EXPECT_EQ(r->GetState(), k.error ? OrvanWebRequest::kStateFailed : OrvanWebRequest::kStateDone);
        // Bodies of the redirects are not the answer.
        EXPECT_EQ(BodyOf(*buffer), k.error ? "" : "arrived");
        buffer->Release();
    }
    // A refused limit leaves the old one in place: 129 is rejected, though 128 passed above, and
    // the default of 32 remains.
    RedirectHelper h;
    EXPECT_EQ(h.SetRedirectLimit(129), kWebErrorRedirectLimitInvalid);
    EXPECT_EQ(h.GetRedirectLimit(), 32);
}

TEST_F(WebRequestTransfers, ARedirectWithoutLocationIsInvalid)
{
    // One request per status, as there is nowhere to go on to. The server's count of 6 has to grow
    // with this list.
    const int statuses[] = {300, 301, 302, 303, 305, 307};
    LoopbackServer server(&Serve, 6);
    for (int s : statuses)
    {
        SCOPED_TRACE(s);
        RequestRef r;
        r->SetUrl(server.URL("/nolocation/" + std::to_string(s)));
        RunRequest(r.r);
        EXPECT_EQ(r->GetErrorCode(), kWebErrorInvalidRedirect);
        EXPECT_STREQ(GetWebErrorString(r->GetErrorCode()), "Encountered invalid redirect (missing Location header?)");
    }
}

// Checks both hops on the server's side. 302 and 303 turn the POST into a GET without a body, 307
// repeats method and body, and 301 keeps the method but drops the body.
TEST_F(WebRequestTransfers, APostFollowsRedirectsByTheirRules)
{
    struct Case
    {
        int status;
        const char* secondMethod;
        const char* secondBody;
        const char* answer;
    } cases[] = {
        {303, "GET", "", "GET:"},
        {302, "GET", "", "GET:"},
        {307, "POST", "payload", "POST:payload"},
        {301, "POST", "", "POST:"},
    };
    // Four cases with two requests each: the first to /moved/S and the redirected one to /landed.
    LoopbackServer server(&Serve, 8);
    // The server's list grows over all cases, so this is the index of the current case's first
    // request. The 307 case, third in the table, reads entries 4 and 5.
    size_t seen = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.status);
        RequestRef r;
        r->SetUrl(server.URL("/moved/" + std::to_string(k.status)));
        r->SetMethod(kWebRequestPost);
        UploadHandlerRaw* body = new UploadHandlerRaw("payload", 7);
        r->SetUploadHandler(body);
        // The request holds its own reference by now, so the upload handler lives on with it.
        body->Release();
        DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
        buffer->Retain();
        RunRequest(r.r, buffer);
        EXPECT_EQ(r->GetErrorCode(), 0);
        EXPECT_EQ(BodyOf(*buffer), k.answer);
        buffer->Release();
        // Must come before the indexing below, which relies on both entries being present.
        ASSERT_TRUE(server.WaitForRequests(seen + 2));
        const std::vector<LoopbackRequest> requests = server.Requests();
        const LoopbackRequest& first = requests[seen];
        const LoopbackRequest& second = requests[seen + 1];
        seen += 2;
        EXPECT_EQ(first.method, "POST");
        EXPECT_EQ(first.body, "payload");
        // The test sets no content type, so this is the one a raw upload gets by default.
        ASSERT_NE(first.Header("Content-Type"), nullptr);
        EXPECT_EQ(*first.Header("Content-Type"), "application/octet-stream");
        EXPECT_EQ(second.method, k.secondMethod);
        EXPECT_EQ(second.target, "/landed");
        EXPECT_EQ(second.body, k.secondBody);
    }
}

// Requests begun together, more than the server serves at once, are neither lost nor
// held back: each goes out once and gets its own answer.
TEST_F(WebRequestTransfers, ABurstBegunAtOnceAllGoOutAndComplete)
{
    // More than the queue's 16 workers too, so some transfers may have to wait for a free one.
    constexpr int kBurst = 24;
    LoopbackServer server(&Serve, kBurst);
    RequestRef requests[kBurst];
    DownloadHandlerBuffer* buffers[kBurst];
    for (int i = 0; i < kBurst; ++i)
    {
        requests[i]->SetUrl(server.URL("/burst/" + std::to_string(i)));
        buffers[i] = new DownloadHandlerBuffer();
        buffers[i]->Retain();
        requests[i]->SetDownloadHandler(buffers[i]);
        // Drops the creating reference. The one from Retain stays until the end of the test, so
        // the bodies can be compared.
        buffers[i]->Release();
    }
    // Begun in a loop of its own, after all the setup, so that the requests overlap. The loop
    // takes references because a copied RequestRef would release the request at the end of each
    // round.
    for (RequestRef& r : requests)
        ASSERT_EQ(r->Begin(), 0);
    for (int i = 0; i < kBurst; ++i)
    {
        ASSERT_TRUE(WaitUntilDone(*requests[i].r)) << i;
        EXPECT_EQ(requests[i]->GetState(), OrvanWebRequest::kStateDone) << i;
        EXPECT_EQ(requests[i]->GetLatestStatusCode(), 200) << i;
        // The server echoes the path, so an answer delivered to the wrong request would show here.
        EXPECT_EQ(BodyOf(*buffers[i]), "/burst/" + std::to_string(i));
    }
    std::vector<std::string> targets;
    for (const LoopbackRequest& q : server.Requests())
        targets.push_back(q.target);
    std::sort(targets.begin(), targets.end());
    std::vector<std::string> expected;
    for (int i = 0; i < kBurst; ++i)
        expected.push_back("/burst/" + std::to_string(i));
    // Arrival order is not fixed, so both lists are sorted. The order is by text, with /burst/10
    // before /burst/2, which is why the expected list needs sorting as well. Equal lists rule out
    // both lost and repeated requests.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(targets, expected);
    for (DownloadHandlerBuffer* b : buffers)
        b->Release();
}

TEST_F(WebRequestTransfers, FailuresKeepTheirCodesTextsAndBodies)
{
    // Only /missing and /plain reach the server: one of the other two requests finds no host, and
    // the other is aborted before it connects.
    LoopbackServer server(&Serve, 2);
    {
        RequestRef r;
        r->SetUrl(server.URL("/missing"));
        DownloadHandlerBuffer* buffer = new DownloadHandlerBuffer();
        buffer->Retain();
        RunRequest(r.r, buffer);
        // An HTTP error status makes the request fail, yet status and body stay readable, unlike
        // the body of a redirect.
        EXPECT_EQ(r->GetState(), OrvanWebRequest::kStateFailed);
        EXPECT_EQ(r->GetErrorCode(), kWebErrorUnknown);
        EXPECT_STREQ(GetWebErrorString(r->GetErrorCode()), "Unknown Error");
        EXPECT_EQ(r->GetLatestStatusCode(), 404);
        EXPECT_EQ(BodyOf(*buffer), "no such page");
        buffer->Release();
    }
    {
        RequestRef r;
        // The top-level domain .invalid is reserved and never resolves, so this needs no
        // particular network setup.
        r->SetUrl("http://nowhere.invalid/");
        RunRequest(r.r);
        EXPECT_EQ(r->GetErrorCode(), kWebErrorCannotResolveHost);
        // Without an HTTP answer the platform's own error number stands in the status, so this
        // value can be negative. The error code holds its translation.
        EXPECT_EQ(r->GetLatestStatusCode(), -1003);
    }
    {
        // Aborted before it began: fails at once, and no connection is opened.
        RequestRef r;
        r->SetUrl(server.URL("/never"));
        // Begin still answers 0 after this, as RunRequest asserts; the abort shows only in the
        // final state and error code.
        r->GetTransport().Abort();
        RunRequest(r.r);
        EXPECT_EQ(r->GetErrorCode(), kWebErrorAborted);
        EXPECT_EQ(r->GetResponseCount(), 0u);
        // A finished request keeps its state after another abort.
        r->GetTransport().Abort();
        EXPECT_EQ(r->GetState(), OrvanWebRequest::kStateFailed);
    }
    {
        // A second begin is refused.
        RequestRef r;
        r->SetUrl(server.URL("/plain"));
        RunRequest(r.r);
        // A finished request does not become modifiable again, so neither a new start nor a change
        // of handler is accepted.
        EXPECT_EQ(r->Begin(), kWebErrorAlreadySent);
        EXPECT_EQ(r->SetDownloadHandler(nullptr), kWebErrorCannotModifyRequest);
    }
    EXPECT_TRUE(server.WaitForServed(2));
    for (const LoopbackRequest& q : server.Requests())
        EXPECT_NE(q.target, "/never");
}

TEST_F(WebRequestTransfers, HeadersGoOutAndComeBackAsTheRulesSay)
{
    LoopbackServer server(&Serve, 3);
    {
        RequestRef r;
        r->SetUrl(server.URL("/twice"));
        // The check for system headers distinguishes case, while look-ups do not: "Content-Length"
        // is refused, but "content-length" is accepted below.
        EXPECT_EQ(r->GetRequestHeaders().SetHeader("Content-Length", "3", true), kWebErrorCannotOverrideSystemHeaders);
        EXPECT_EQ(r->GetRequestHeaders().SetHeader("X-Orvan-Version", "1", true), kWebErrorCannotOverrideSystemHeaders);
        EXPECT_EQ(r->GetRequestHeaders().SetHeader("content-length", "3", true), 0);
        // Removes the accepted content-length, so that the false length of 3 is not sent with the
        // request.
        r->GetRequestHeaders().Clear();
        EXPECT_EQ(r->GetRequestHeaders().SetHeader("X-Test", "1", true), 0);
        RunRequest(r.r);
        // Added by the transfer job, not by the test; it is read here only after the request has
        // ended.
        EXPECT_EQ(*r->GetRequestHeaders().Get("x-orvan-version"), "5.4.2f2");
        std::string value;
        // The connection already merges repeated fields (", "); the record's own merge
        // of repeated lines is the parse case below.
        ASSERT_TRUE(r->GetResponseHeader("SET-COOKIE", &value));
        EXPECT_EQ(value, "a=1, b=2");
        // The first spelling stays; the status line is among the names, in order.
        const std::vector<std::string> keys = r->GetResponseHeaderKeys();
        EXPECT_NE(std::find(keys.begin(), keys.end(), "Set-Cookie"), keys.end());
        EXPECT_NE(std::find(keys.begin(), keys.end(), "Status"), keys.end());
        // The names come back in the header map's own order, which ignores case, so a plain string
        // comparison would be the wrong check.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end(), HeaderNameLess()));
    }
    {
        // Method 7 goes out as "unknown"; no upload handler, no Content-Type.
        RequestRef r;
        r->SetUrl(server.URL("/plain"));
        r->SetMethod(7);
        RunRequest(r.r);
    }
    {
        RequestRef r;
        r->SetUrl(server.URL("/plain"));
        r->SetMethod(kWebRequestPut);
        UploadHandlerRaw* body = new UploadHandlerRaw("{}", 2);
        // Replaces the default application/octet-stream.
        body->SetContentType("application/json");
        r->SetUploadHandler(body);
        body->Release();
        RunRequest(r.r);
    }
    ASSERT_TRUE(server.WaitForRequests(3));
    // The three requests ran one after another, so the entries follow the order of the blocks
    // above.
    const std::vector<LoopbackRequest> q = server.Requests();
    for (const LoopbackRequest& one : q)
    {
        ASSERT_NE(one.Header("X-Orvan-Version"), nullptr);
        EXPECT_EQ(*one.Header("X-Orvan-Version"), "5.4.2f2");
    }
    ASSERT_NE(q[0].Header("X-Test"), nullptr);
    EXPECT_EQ(q[1].method, "unknown");
    EXPECT_EQ(q[1].Header("Content-Type"), nullptr);
    EXPECT_EQ(q[2].method, "PUT");
    ASSERT_NE(q[2].Header("Content-Type"), nullptr);
    EXPECT_EQ(*q[2].Header("Content-Type"), "application/json");
    EXPECT_EQ(q[2].body, "{}");
}

// Goes through the rules for names and values, then the merging of repeated names and the parsing
// of raw header text.
TEST(WebRequestHeaders, NamesAndValuesAreChecked)
{
    // Parentheses pass only inside quotes, and a quote has to be closed. A CRLF passes only when a
    // space follows it, as in a folded line; a lone LF, a tab or a CRLF at the end is refused.
    struct Case
    {
        const char* name;
        const char* value;
        int32_t code;
    } cases[] = {
        {"X-Fine", "1", 0},
        {"", "1", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Has Space", "1", kWebErrorHeaderNameContainsInvalidCharacters},
        {"Has:Colon", "1", kWebErrorHeaderNameContainsInvalidCharacters},
        {"High\x80", "1", kWebErrorHeaderNameContainsInvalidCharacters},
        {"X-Quoted", "\"(a)\"", 0},
        {"X-Paren", "(a)", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Folded", "a\r\n b", 0},
        {"X-LF", "a\nb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Tab", "a\tb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-CRLFLetter", "a\r\nb", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-CRLFEnd", "a\r\n", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Unbalanced", "\"a", kWebErrorHeaderValueContainsInvalidCharacters},
        {"X-Empty", "", 0},
        {"Content-Length", "1", kWebErrorCannotOverrideSystemHeaders},
        {"content-length", "1", 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        HeaderHelper h;
        EXPECT_EQ(h.SetHeader(k.name, k.value, true), k.code);
        // A refused header must leave nothing behind.
        EXPECT_EQ(h.Empty(), k.code != 0);
    }

    // With false as the last argument a repeated name appends its value after a comma and keeps
    // the first spelling; with true it replaces the value.
    HeaderHelper h;
    h.SetUnvalidated("Accept", "a", false);
    h.SetUnvalidated("accept", "b", false);
    h.SetUnvalidated("ACCEPT-X", "c", false);
    EXPECT_EQ(h.ToString(), "Accept: a,b\r\nACCEPT-X: c\r\n");
    h.SetUnvalidated("ACCEPT", "z", true);
    EXPECT_EQ(*h.Get("accept"), "z");

    HeaderHelper parsed;
    parsed.ParseHeaders("  \r\n");
    EXPECT_TRUE(parsed.Empty());
    // Covers both line endings. Blanks before a value are dropped and those after it kept, so the
    // two X-A lines give "one  ,two". The line without a colon is skipped, while an empty value
    // still counts, leaving three names: Status, X-A and X-Empty.
    parsed.ParseHeaders("Status: HTTP/1.1 200 ok\nX-A:   one  \r\nno colon\nX-Empty:\nx-a: two\n");
    EXPECT_EQ(*parsed.Get("X-A"), "one  ,two");
    EXPECT_EQ(*parsed.Get("x-empty"), "");
    EXPECT_EQ(parsed.GetMap().size(), 3u);
}

// Calls the handlers directly, in the order a transfer would, to check their counts without a
// connection.
TEST(WebRequestHandlers, UploadAndBufferBookkeeping)
{
    UploadHandlerRaw* none = new UploadHandlerRaw(nullptr, 0);
    char out[8];
    // Nothing to send counts as fully sent, but reading from it is an error, not an end of data.
    EXPECT_EQ(none->GetProgress(), 1.0f);
    EXPECT_EQ(none->Read(out, 1, 4), UploadHandler::kReadFailed);
    none->Release();

    UploadHandlerRaw* ten = new UploadHandlerRaw("0123456789", 10);
    // Each call asks for four items of one byte: ten bytes come out as 4, 4, 2 and then 0, which
    // marks the end.
    size_t reads[4];
    for (size_t& n : reads)
        n = ten->Read(out, 1, 4);
    EXPECT_EQ(reads[0], 4u);
    EXPECT_EQ(reads[1], 4u);
    EXPECT_EQ(reads[2], 2u);
    EXPECT_EQ(reads[3], 0u);
    EXPECT_EQ(ten->GetProgress(), 1.0f);
    // Makes the whole body available again, which a redirect that repeats the body depends on.
    ten->Rewind();
    EXPECT_EQ(ten->GetRemainingLength(), 10u);
    ten->Release();

    DownloadHandlerBuffer* b = new DownloadHandlerBuffer();
    EXPECT_EQ(b->GetProgress(), 0.0f);
    std::string fifty(50, 'x');
    // 50 of 100 bytes give 0.5. The next two blocks bring 150, more than announced: progress stops
    // at 1, while the byte count stays true.
    b->OnContentLengthKnown(100);
    b->OnDataReceived(fifty.data(), fifty.size());
    EXPECT_FLOAT_EQ(b->GetProgress(), 0.5f);
    b->OnDataReceived(fifty.data(), fifty.size());
    b->OnDataReceived(fifty.data(), fifty.size());
    EXPECT_EQ(b->GetProgress(), 1.0f);
    EXPECT_EQ(b->GetReceivedBytes(), 150u);
    // A length no body backs is not reserved whole.
    b->OnContentLengthKnown(uint64_t(1) << 40);
    EXPECT_EQ(b->GetExpectedLength(), uint64_t(1) << 40);
    // The end of the transfer decides, not the count: 150 bytes of an expected 2^40 still end as
    // done.
    b->OnTransferComplete();
    EXPECT_TRUE(b->IsDone());
    b->Release();

    DownloadHandlerTexture* t = new DownloadHandlerTexture(false);
    t->OnTransferComplete();
    // Unlike the buffer, this handler is not done just because the transfer is; no data came, so
    // there is no texture.
    EXPECT_FALSE(t->IsDone());
    EXPECT_EQ(t->GetTexture(), nullptr);
    t->Release();
}

TEST(WebRequestErrors, CodesHaveTheirTextsAndPlatformCodesTranslate)
{
    // The texts tested run from 2 to 38. 0 and 1 have none, and neither does 39, the first number
    // past the end.
    EXPECT_EQ(GetWebErrorString(0), nullptr);
    EXPECT_EQ(GetWebErrorString(1), nullptr);
    EXPECT_EQ(GetWebErrorString(39), nullptr);
    EXPECT_STREQ(GetWebErrorString(2), "Unknown Error");
    EXPECT_STREQ(GetWebErrorString(17), "Request aborted");
    EXPECT_STREQ(GetWebErrorString(38), "No Internet Connection");
    // Takes platform errors and HTTP statuses alike. -1201 and -1206 share code 23, while the next
    // number, -1207, falls back to 2, the unknown error.
    const std::pair<int64_t, int32_t> map[] = {{-999, 17}, {-1003, 7}, {-1004, 8}, {-1201, 23}, {-1206, 23}, {-1207, 2}, {404, 2}, {300, 20}, {-72007, 14}};
    for (const auto& m : map)
        EXPECT_EQ(TranslatePlatformError(m.first), m.second) << m.first;
}

// Header look-ups from the main thread while a connection thread fills the record.
using WebRequestThreads = WebRequestModuleFixture;

// The look-ups during the transfer are there to overlap with the filling of the record; only the
// one after the end has a result that can be relied on.
TEST_F(WebRequestThreads, ResponseHeadersAreReadWhileTheConnectionFillsThem)
{
    LoopbackServer server(
        [](const LoopbackRequest&, LoopbackConnection& c) {
            std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n";
            // Many headers give the record more to fill while the main thread reads. X-H39 is the
            // last, so it is the one looked up.
            for (int i = 0; i < 40; ++i)
                head += "X-H" + std::to_string(i) + ": v\r\n";
            c.Send(head + "\r\nbody");
        },
        1);
    RequestRef r;
    r->SetUrl(server.URL("/"));
    ASSERT_EQ(r->Begin(), 0);
    std::string value;
    // Polls without sleeping, to hit the record as often as possible. The results are ignored
    // because the header may not have arrived yet; the count bounds the loop.
    for (int i = 0; i < 200000 && !r->IsDone(); ++i)
    {
        (void)r->GetResponseHeader("x-h39", &value);
        (void)r->GetResponseHeaderKeys();
    }
    ASSERT_TRUE(WaitUntilDone(*r.r));
    EXPECT_TRUE(r->GetResponseHeader("x-h39", &value));
}

TEST(WebRequestModule, TheQueueIsMadeOnceWhenGraphicsInitialisationEndsAndNoRequestComesBefore)
{
    // Earlier suites may have left the module running, so the test first returns to the
    // uninitialised state.
    CleanupWebRequestModule();
    {
        LogCapture log;
        EXPECT_EQ(OrvanWebRequest::Create(), nullptr);
        EXPECT_TRUE(log.ExpectMessages({"Cannot create web request without initializing the system"}));
    }
    InitializeWebRequestModule();
    // Initialising only registers the callback; the queue itself does not exist yet.
    EXPECT_EQ(GetWebRequestJobQueue(), nullptr);
    // The list runs twice: at the end of engine graphics, then of player graphics.
    GetEngineCallbacks().initializedEngineGraphics.Invoke();
    JobQueue* queue = GetWebRequestJobQueue();
    ASSERT_NE(queue, nullptr);
    // The second run must find the queue and keep it, which the equal pointers show.
    GetEngineCallbacks().initializedEngineGraphics.Invoke();
    EXPECT_EQ(GetWebRequestJobQueue(), queue);
    EXPECT_EQ(queue->GetWorkerCount(), 16);
    EXPECT_STREQ(queue->GetName(), "OrvanWebRequestJobs");
    OrvanWebRequest* r = OrvanWebRequest::Create();
    ASSERT_NE(r, nullptr);
    // Never begun, so no job holds a reference and this one is the last.
    r->Release();
}

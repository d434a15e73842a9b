// Server requests against a stand-in of the app services and downloads:
// traffic counts, decoding, error reports, the server clock and reachability.
#include <gtest/gtest.h>

#include "Game/Generic/ServerRequest.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tests/ServerTestServices.h"
#include "Game/Tests/TestTypes.h"

#include <algorithm>

namespace Game::test
{
namespace
{
// Each test scripts an answer in a fake download, starts a request and then steps the request's
// coroutine by hand. The request finds the fake services through ServerServices::Current(), which
// the fixtures set before a request starts and clear afterwards. The first step waits for the
// download. The second reads the error, headers and body, and it is there that results, clock,
// reachability and received traffic change. Sent traffic is counted as soon as the request is
// made. The last test stands apart and checks a lazily made singleton.
struct FakeServices : IServerServices
{
    // Both start methods hand out this same object, so a test may still write the answer after the
    // request has started, up to the second step. Put a new download here before starting another
    // request, or it shares the earlier one's body and disposed flag.
    std::shared_ptr<ServerTestDownload> next = std::make_shared<ServerTestDownload>();
    std::vector<std::string> urls, lines;
    std::vector<uint8_t> posted;
    // Keeps each report in order, so a test can tell no report from a single false or a repeated
    // one.
    std::vector<bool> reachable;
    int synced = 0;
    int64_t clock = 0;
    TrafficCounters traffic;
    bool encrypt = false;
    bool logs = true;
    bool Logs() const override { return logs; }
    std::shared_ptr<IWebDownload> StartGet(const std::string& url) override
    {
        urls.push_back("GET " + url);
        return next;
    }
    std::shared_ptr<IWebDownload> StartPost(const std::string& url, const std::vector<uint8_t>& body) override
    {
        urls.push_back("POST " + url);
        posted = body;
        return next;
    }
    std::string GetBaseUrl() override { return "https://game.example/"; }
    std::string GetUserPlaceholderValue() override { return "u42"; }
    bool EncryptRequests() override { return encrypt; }
    // The visible wrapper lets a test see that the whole text went through encryption, and went
    // through it once.
    std::string EncryptText(const std::string& plain) override { return "ENC(" + plain + ")"; }
    void Log(const std::string& line) override { lines.push_back(line); }
    void RaiseServerReachable(bool r) override { reachable.push_back(r); }
    void RaiseServerTimeSynced() override { ++synced; }
    void SyncServerClock(int64_t unixSeconds) override { clock = unixSeconds; }
    TrafficCounters& Traffic() override { return traffic; }
};

struct ServerRequests : ::testing::Test
{
    std::shared_ptr<FakeServices> s = std::make_shared<FakeServices>();
    void SetUp() override { ServerServices::Current() = s; }
    // Current() outlives the fixture, so leaving it set would hand this test's services to the
    // next one.
    void TearDown() override { ServerServices::Current() = nullptr; }
    // Drives a request to its end in exactly two steps, so the answer must be scripted before the
    // call. A failed ASSERT leaves this function but not the calling test, whose later checks
    // still run.
    template <class R>
    static void Run(const R& request)
    {
        auto* it = dynamic_cast<OrvanEngine::IEnumerator*>(request->Routine.Get());
        ASSERT_TRUE(it);
        ASSERT_TRUE(it->MoveNext()) << "the first step waits for the download";
        ASSERT_FALSE(it->MoveNext());
        ASSERT_FALSE(it->MoveNext()) << "a finished routine stays finished";
    }
};

TEST_F(ServerRequests, ASuccessfulJsonExchange)
{
    s->next->body = R"({"id":"sword","level":3})";
    // The optional starts empty and GetHeaders() then returns null, so the dictionary has to be
    // made before Add is called.
    s->next->headers.emplace();
    s->next->headers->Add("X-Server-Time", "1700000000");
    std::string tail;
    // The base address has 21 characters and "u/u42/" has 6, so 485 more make 512, which is 0.5
    // kilobytes. Counted in bytes the URL would be 27 + 970 = 997, and the check below would fail.
    for (int i = 0; i < 485; ++i)
        tail += "\xC3\xA9"; // two bytes, one character
    auto request = ServerRequest<JsonTestItem>::GetFrom("u/{user}/" + tail);
    EXPECT_EQ(s->urls[0], "GET https://game.example/u/u42/" + tail);
    EXPECT_FLOAT_EQ(s->traffic.kilobytesSent, 0.5f) << "512 characters of the URL, not its bytes";
    Run(request);
    EXPECT_TRUE(request->IsSuccess());
    EXPECT_EQ(request->Result.level, 3);
    EXPECT_EQ(s->clock, 1700000000);
    EXPECT_EQ(s->synced, 1);
    EXPECT_EQ(s->reachable, (std::vector<bool>{true}));
    // The received count covers the body alone, without headers: 24 bytes here, so 24 / 1024 =
    // 0.0234375.
    EXPECT_FLOAT_EQ(s->traffic.kilobytesReceived, static_cast<float>(s->next->body.size()) / 1024.0f);
    EXPECT_TRUE(s->next->disposed);
    EXPECT_EQ(ServerRequest<JsonTestItem>::BuildUrl("plain"), "https://game.example/plain");
}

// Where the log keeps nothing, an answered request hands it no line (each would be built to be dropped);
// a failure is still told.
TEST_F(ServerRequests, ALogThatKeepsNothingGetsNoLineOfAnAnsweredRequest)
{
    s->logs = false;
    s->next->body = R"({"id":"sword","level":3})";
    auto request = ServerRequest<JsonTestItem>::GetFrom("items");
    Run(request);
    EXPECT_TRUE(request->IsSuccess());
    EXPECT_TRUE(s->lines.empty()) << ::testing::PrintToString(s->lines);
    // The same exchange with logging on shows that the silence above came from the flag. As the
    // first request left nothing, the list must hold exactly these two lines, request before
    // response.
    s->logs = true;
    s->next = std::make_shared<ServerTestDownload>();
    s->next->body = R"({"id":"sword","level":3})";
    Run(ServerRequest<JsonTestItem>::GetFrom("items"));
    EXPECT_EQ(s->lines, (std::vector<std::string>{"Request: https://game.example/items", R"(Response: {"id":"sword","level":3})"}));
}

TEST_F(ServerRequests, PostsCountTheBytesSentAndTextResultsStayRaw)
{
    s->encrypt = true;
    JsonTestItem body{"a", 2};
    auto request = ServerRequest<std::string>::PostConfigured("save", body);
    const std::string expected = "ENC(" + JsonWrite(body) + ")";
    EXPECT_EQ(std::string(s->posted.begin(), s->posted.end()), expected);
    // A post counts the URL and the body as sent, and the body at its size after encryption, not
    // before.
    EXPECT_FLOAT_EQ(s->traffic.kilobytesSent, (static_cast<float>(std::string("https://game.example/save").size()) / 1024.0f) +
                                                  static_cast<float>(expected.size()) / 1024.0f);
    // A string result skips decoding, so text that is not JSON is still a success.
    s->next->body = "not json at all";
    Run(request);
    EXPECT_TRUE(request->IsSuccess());
    EXPECT_EQ(request->Result, "not json at all");

    s->traffic = {};
    // This request is never stepped: starting it is enough to show that GetText leaves the sent
    // counter at zero, where GetFrom and PostConfigured add to it.
    auto text = ServerRequest<std::string>::GetText("status");
    EXPECT_EQ(s->traffic.kilobytesSent, 0.0f);
    s->next = std::make_shared<ServerTestDownload>();
    s->next->body = R"({"accepted":false})";
    auto again = ServerRequest<std::string>::GetText("status");
    Run(again);
    // Text results are still looked into: JSON that says "accepted" is false fails the request,
    // though the plain text above passed. Its bytes count as received all the same.
    EXPECT_FALSE(again->IsSuccess()) << "not accepted";
    EXPECT_GT(s->traffic.kilobytesReceived, 0.0f);
}

TEST_F(ServerRequests, FailuresAndServerReports)
{
    // A body that does not decode.
    s->next->body = R"({"level":"high"})";
    auto bad = ServerRequest<JsonTestItem>::Get("https://game.example/x");
    Run(bad);
    EXPECT_FALSE(bad->IsSuccess());
    // An answer arrived, yet one that cannot be decoded is reported as the server being
    // unreachable.
    EXPECT_EQ(s->reachable, (std::vector<bool>{false}));

    // A transport error with the server's own report, and one with code 0.
    struct Case
    {
        std::string body;
        // Empty means that no error info is expected. Code 7 gives error info and no reachability
        // report, while code 0 and a body that is not JSON give no error info and one false
        // report.
        std::optional<int32_t> code;
        std::vector<bool> reachable;
    };
    for (const Case& c : std::vector<Case>{{R"({"code":7,"title":"t"})", 7, {}}, {R"({"code":0})", std::nullopt, {false}}, {"<html>", std::nullopt, {false}}})
    {
        s->reachable.clear();
        s->next = std::make_shared<ServerTestDownload>();
        s->next->error = "500 Internal Server Error";
        s->next->body = c.body;
        auto r = ServerRequest<JsonTestItem>::Get("https://game.example/y");
        Run(r);
        EXPECT_FALSE(r->IsSuccess());
        // Folding a null error info into nullopt lets one comparison check both its presence and
        // its code.
        EXPECT_EQ(r->get_ErrorInfo() ? std::optional<int32_t>(r->get_ErrorInfo()->Code) : std::nullopt, c.code) << c.body;
        EXPECT_EQ(s->reachable, c.reachable) << c.body;
    }

    // The status header names a server status.
    s->next = std::make_shared<ServerTestDownload>();
    // The error is nullable text: null means the download went well, while an empty string is an
    // error that is present but says nothing.
    s->next->error = "";
    s->next->headers.emplace();
    s->next->headers->Add("X-Server-Status", "Maintenance");
    auto status = ServerRequest<JsonTestItem>::Get("https://game.example/z");
    Run(status);
    EXPECT_FALSE(status->IsSuccess()) << "an empty error text is a failure too";
    ASSERT_TRUE(status->get_ErrorInfo());
    EXPECT_EQ(status->get_ErrorInfo()->Code, 1);

    // No body, no header: two lines and one unreachable report.
    s->next = std::make_shared<ServerTestDownload>();
    s->next->error = "timeout";
    s->reachable.clear();
    auto silent = ServerRequest<JsonTestItem>::Get("https://game.example/w");
    // Stepped by hand instead of through Run, so that the log can be cleared between the steps and
    // the count below covers the second step alone.
    auto* it = dynamic_cast<OrvanEngine::IEnumerator*>(silent->Routine.Get());
    it->MoveNext();
    s->lines.clear();
    it->MoveNext();
    EXPECT_EQ(s->lines.size(), 2u);
    EXPECT_EQ(s->lines[1], "Server error: timeout | {}");
    EXPECT_EQ(s->reachable, (std::vector<bool>{false}));
}

struct ServerTimeHeaders : GameWorld
{
    std::shared_ptr<FakeServices> s = std::make_shared<FakeServices>();
    void TearDown() override
    {
        ServerServices::Current() = nullptr;
        // This override replaces the base TearDown, so it has to call it for the world to be taken
        // down.
        GameWorld::TearDown();
    }
};

TEST_F(ServerTimeHeaders, BadTimeHeadersLeaveTheClockAndTheAnswerAlone)
{
    // Each once failed the whole request; now the answer is read and the clock keeps its time.
    for (const char* header : {"soon", "", "12.5", "99999999999999999999", "-"})
    {
        // New services on each pass keep the clock and the sync count of one header from hiding a
        // change made by the next.
        auto own = std::make_shared<FakeServices>();
        // Any value other than the default 0 will do: a bad header wrongly read as zero would then
        // show in the clock.
        own->clock = 77;
        ServerServices::Current() = own;
        own->next->body = R"({"id":"sword","level":4})";
        own->next->headers.emplace();
        // The cases cover a word, empty text, a fraction, a lone sign and a 20-digit number, which
        // is past the 64-bit maximum of 9223372036854775807.
        own->next->headers->Add("X-Server-Time", header);
        ScriptLogCapture log;
        auto r = ServerRequest<JsonTestItem>::Get("https://game.example/t");
        ServerRequests::Run(r);
        EXPECT_TRUE(r->IsSuccess()) << header;
        EXPECT_EQ(r->Result.level, 4) << header;
        EXPECT_EQ(own->clock, 77) << header;
        EXPECT_EQ(own->synced, 0) << header;
        const std::vector<std::string> lines = log.Messages();
        const std::string want = std::string("the time header '") + header + "' is not a number of seconds";
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(want) != std::string::npos; })) << header;
    }
}

TEST_F(ServerRequests, RoutinesRaiseWithoutServicesAndKnowTheirState)
{
    s->next->body = "{}";
    auto r = ServerRequest<JsonTestItem>::Get("https://game.example/t");
    auto* it = dynamic_cast<OrvanEngine::IEnumerator*>(r->Routine.Get());
    it->MoveNext();
    // The services gone between the steps: the read raises.
    ServerServices::Current() = nullptr;
    EXPECT_THROW(it->MoveNext(), OrvanEngine::NullReferenceException);
    ServerServices::Current() = s;
    EXPECT_THROW(it->Reset(), OrvanEngine::NotSupportedException);
    // The weak pointer watches the request without keeping it alive. If the routine still held the
    // request that owns it, the two would keep each other and the reset below would free nothing.
    // The raw pointer taken from the routine must not be used after that reset.
    const std::weak_ptr<ServerRequest<JsonTestItem>> raised = r;
    r.reset();
    EXPECT_TRUE(raised.expired()) << "a routine whose step raised no longer holds its request";

    auto early = ServerRequest<JsonTestItem>::Get("https://game.example/e");
    auto* routine = dynamic_cast<server_detail::RoutineBase*>(early->Routine.Get());
    EXPECT_EQ(routine->State(), 0);
    // Disposing before the first step moves the state from 0 to -1, and a later step then reports
    // the end instead of starting to wait.
    routine->Dispose();
    EXPECT_EQ(routine->State(), -1);
    EXPECT_FALSE(routine->MoveNext());

    auto orphan = ServerRequest<JsonTestItem>::Get("https://game.example/o");
    // Holds the routine alone, so the request can go away while its routine lives on. An unstarted
    // routine does not keep its request: the first step still passes, and the second raises.
    OrvanEngine::Ref<OrvanEngine::ScriptObject> keep = orphan->Routine;
    orphan.reset();
    auto* o = dynamic_cast<OrvanEngine::IEnumerator*>(keep.Get());
    o->MoveNext();
    EXPECT_THROW(o->MoveNext(), OrvanEngine::NullReferenceException) << "a routine whose request is gone";
}

TEST(LazySingletons, MakeOneInstanceOnFirstUse)
{
    // A type local to this test gives it a singleton of its own, which no other test can count up.
    struct Counter
    {
        int n = 0;
    };
    EXPECT_EQ(&LazySingleton<Counter>::Instance(), &LazySingleton<Counter>::Instance());
    // The instance lives for the process: a repeated run finds the earlier count.
    const int before = LazySingleton<Counter>::Instance().n;
    ++LazySingleton<Counter>::Instance().n;
    EXPECT_EQ(LazySingleton<Counter>::Instance().n, before + 1);
}
} // namespace
} // namespace Game::test

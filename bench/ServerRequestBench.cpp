// bench-deps: OrvanGame OpenSSL::Crypto GTest::gtest curl
// The game server's request: 200 ServerRequest POSTs over the app services' legacy download,
// each sending 4 KB of player JSON and reading 1 KB of JSON answered with the server's time
// header, from a loopback server on this machine; against plain libcurl POSTs of the same bytes
// to the same server with a RapidJSON parse of each answer, in the same run. Wall time: the
// transfer runs on the download's own threads.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Game/AppServices/AppServerServices.h"
#include "Game/AppServices/PlayerSync.h"
#include "Game/Base/Json.h"
#include "Game/Generic/ServerRequest.h"
#include "Game/Tests/GameTestWorld.h"
#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/Tests/TestDownloads.h"
#include "ScriptApi/WWW.h"
#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

namespace
{
constexpr int kRequests = 200;

struct RequestBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// About 4 KB of a player record's JSON: a profile, currencies and a list of items.
Game::JsonValue RequestBenchPlayer()
{
    Game::JsonValue::Object player;
    player.Add("id", Game::JsonValue("acc-1001"));
    player.Add("level", Game::JsonValue(int32_t{12}));
    Game::JsonValue::Array items;
    for (int i = 0; i < 100; ++i)
    {
        Game::JsonValue::Object item;
        item.Add("id", Game::JsonValue("item-" + std::to_string(i)));
        item.Add("count", Game::JsonValue(int32_t{i}));
        item.Add("level", Game::JsonValue(1.5 * i));
        items.emplace_back(std::move(item));
    }
    player.Add("items", Game::JsonValue(std::move(items)));
    return Game::JsonValue(std::move(player));
}

std::string RequestBenchAnswer()
{
    std::string answer = "{\"ok\":true,\"commands\":[";
    for (int i = 0; answer.size() < 1000; ++i)
        answer += std::string(i ? "," : "") + "{\"kind\":" + std::to_string(i % 7) + ",\"payload\":{\"id\":\"c" + std::to_string(i) + "\"}}";
    return answer + "]}";
}

struct RequestBenchScene
{
    RequestBenchWorld world;
    std::string answer = RequestBenchAnswer();
    // Every request of the run on its own connection: 2 x 200 per round, with room for the rounds.
    LoopbackServer server{[this](const LoopbackRequest&, LoopbackConnection& c) {
                              c.Send(HttpResponse(200, "OK", answer, "Content-Type: application/json\r\nX-Server-Time: 1800000000\r\n"));
                          },
                          1 << 20};
    RequestBenchScene()
    {
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            curl_global_init(CURL_GLOBAL_DEFAULT);
            return true;
        }();
        (void)started;
        world.SetUp();
        OrvanEngine::scripttest::EnsureTestDownloads();
        Game::ServerServices::Current() = std::make_shared<Game::App::AppServerServices>();
    }
    ~RequestBenchScene()
    {
        Game::ServerServices::Current() = nullptr;
        world.TearDown();
    }
};

size_t RequestBenchCollect(char* data, size_t size, size_t count, void* into)
{
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

void TwoHundredPostsVsLibcurl(benchmark::State& state)
{
    RequestBenchScene scene;
    const std::string url = scene.server.URL("/v1/player");
    const Game::JsonValue player = RequestBenchPlayer();
    const std::string body = Game::JsonWrite(player);
    int64_t failures = 0;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    std::string got;
    // CI's brief run under the sanitizers takes a tenth.
    const int64_t requests = benchsmoke::SmokeOr<int64_t>(kRequests, kRequests / 10);
    benchpair::RunPair(
        state, requests,
        [&] {
            // Read into the sync's own answer, as the game reads it: only the commands' payloads stay trees.
            auto request = Game::ServerRequest<Game::App::UploadAnswer>::Post(url, player, false);
            auto* routine = dynamic_cast<OrvanEngine::IEnumerator*>(request->Routine.Get());
            // As the routine host does: a yielded download is waited for, frame by frame. The test
            // world's frame takes tens of nanoseconds; run back to back, its frames held a core the
            // transfer's thread was waiting for on a loaded machine. A host's frame gives the
            // processor away between frames, as the player's paced loop does.
            while (routine && routine->MoveNext())
                if (auto* www = dynamic_cast<OrvanEngine::WWW*>(routine->get_Current().Get()))
                    while (!www->get_isDone())
                    {
                        Game::test::GameWorld::Frame();
                        std::this_thread::yield();
                    }
            if (!request->IsSuccess() && failures++ == 0)
                std::fprintf(stderr, "ServerRequestBench: a request failed: %s\n", request->get_Error().value_or("").c_str());
            benchmark::DoNotOptimize(request->Result);
        },
        [&] {
            got.clear();
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
            curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RequestBenchCollect);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &got);
            if (curl_easy_perform(curl) != CURLE_OK && failures++ == 0)
                std::fprintf(stderr, "ServerRequestBench: a libcurl post failed\n");
            rapidjson::Document doc;
            doc.Parse(got.c_str(), got.size());
            benchmark::DoNotOptimize(doc.IsObject());
        },
        benchpair::Timing::Wall);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    state.counters["requests"] = static_cast<double>(requests);
    if (failures > 0)
        state.SkipWithError("a request failed");
    state.counters["failures"] = static_cast<double>(failures);
    state.counters["body_bytes"] = static_cast<double>(body.size());
}
BENCHMARK(TwoHundredPostsVsLibcurl)->Unit(benchmark::kMillisecond)->Iterations(4);
} // namespace

BENCHMARK_MAIN();

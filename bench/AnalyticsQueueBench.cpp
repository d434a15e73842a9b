// bench-deps: OrvanGame OpenSSL::Crypto GTest::gtest
// The analytics queue: 10,000 named events (a name and two parameters each)
// through AnalyticsTracker::Track, which stamps and queues them (the newest 100
// stay), then one Save (JSON, encrypted, to the persistent folder); against a
// RapidJSON writer over the same 10,000 events into a queue of the newest 100,
// one AES call (EVP, the game's key) over that queue's array and one file
// write, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Game/Online/AnalyticsTracker.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Utilities/Storage/DataCipherSettings.h"
#include "Game/Utilities/Tests/AppFolderStandIns.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "bench/BenchPair.h"

namespace
{
// Both sides run this many events. The reference's JSON carries the matching drop count as the
// literal 9900, which is 10,000 less the 100 kept, so the two have to change together.
constexpr int kEvents = 10000;

struct AnalyticsBenchWorld : Game::test::GameWorld
{
    // The empty body makes the fixture a concrete type, so the bench can hold it as a plain member
    // and call SetUp and TearDown itself.
    void TestBody() override {}
};

struct AnalyticsBenchScene
{
    AnalyticsBenchWorld world;
    std::filesystem::path home = std::filesystem::temp_directory_path() / "orvan-bench-analytics";
    OrvanEngine::Ref<Game::Online::AnalyticsTracker> tracker;
    AnalyticsBenchScene()
    {
        // The static runs its lambda once per process, however many scenes are built, and ahead of
        // the world's SetUp. The thread is marked as the main one first, so the initializers
        // already run on it as such.
        static const bool started = [] {
            Thread::SetCurrentThreadAsMainThread();
            ExecuteStaticInitializers();
            return true;
        }();
        (void)started;
        world.SetUp();
        Game::test::AppFolderStandIns::Install();
        std::filesystem::create_directories(home);
        // Set before the tracker is created, so that whatever it stores goes under the temporary
        // folder from the start.
        Game::test::AppFolderStandIns::persistent = home.string();
        tracker = OrvanEngine::New<OrvanEngine::GameObject>("tracker")->AddComponent<Game::Online::AnalyticsTracker>();
    }
    ~AnalyticsBenchScene()
    {
        // The tracker's object goes while the world is still up, and the folder goes last, after
        // everything that could write to it. The error_code overload keeps a failed removal from
        // throwing out of the destructor.
        OrvanEngine::Object::DestroyImmediate(tracker->get_gameObject());
        world.TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
};

std::vector<uint8_t> AnalyticsBenchEvp(EVP_CIPHER_CTX* ctx, const std::string& in)
{
    const auto& key = Game::DataCipherSettings::Key();
    const auto& iv = Game::DataCipherSettings::InitVector();
    // CBC padding adds 1 to 16 bytes, so one spare block is enough. For 100 bytes in, the update
    // writes 96 and the final call 16, and the result is cut to 112; 96 bytes in also give 112.
    std::vector<uint8_t> out(in.size() + 16);
    int n = 0, last = 0;
    // Setting the key and vector again restarts the chain, so one context can serve repeated
    // calls.
    EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), iv.data(), 1);
    EVP_CipherUpdate(ctx, out.data(), &n, reinterpret_cast<const uint8_t*>(in.data()), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    out.resize(static_cast<size_t>(n + last));
    return out;
}

int64_t AnalyticsBenchMillis()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void TrackTenThousandAndSaveVsRapidJsonAesAndOneWrite(benchmark::State& state)
{
    AnalyticsBenchScene scene;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const std::string plainPath = (scene.home / "plain.bin").string();
    // The index "i & 3" relies on there being exactly four names: event 5 takes entry 1,
    // currency_gain.
    const std::vector<std::string> names = {"floor_end", "currency_gain", "spend", "level_result"};
    benchpair::RunPair(
        state, 1,
        [&] {
            Game::Online::AnalyticsTracker& t = *scene.tracker;
            for (int i = 0; i < kEvents; ++i)
            {
                Game::Online::AnalyticsEvent e(names[static_cast<size_t>(i) & 3]);
                e.Set("floor", Game::JsonValue(i));
                e.Set("amount", Game::JsonValue(static_cast<double>(i) * 0.5));
                t.Track(e);
            }
            t.Save();
            benchmark::DoNotOptimize(t.get_Queue().size());
        },
        [&] {
            // Each event written once, the newest 100 kept, as the queue keeps them.
            std::deque<std::string> queue;
            rapidjson::StringBuffer buffer;
            for (int i = 0; i < kEvents; ++i)
            {
                // Clear empties the buffer but keeps its memory for the next event. The Writer is
                // new each time because each event is a complete JSON object of its own.
                buffer.Clear();
                rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
                w.StartObject();
                w.Key("Kind");
                w.Int(4);
                w.Key("Header");
                w.StartObject();
                w.Key("name");
                w.String(names[static_cast<size_t>(i) & 3].c_str());
                w.EndObject();
                w.Key("Params");
                w.StartObject();
                w.Key("floor");
                w.Int(i);
                w.Key("amount");
                w.Double(static_cast<double>(i) * 0.5);
                w.Key("ts");
                w.Int64(AnalyticsBenchMillis());
                w.EndObject();
                w.EndObject();
                queue.emplace_back(buffer.GetString(), buffer.GetSize());
                // Trimming after each append holds the deque at 100 or fewer; at the end it has
                // events 9900 to 9999.
                if (queue.size() > 100)
                    queue.pop_front();
            }
            std::string text = R"({"PendingMinutes":0,"DroppedCount":9900,"Events":[)";
            for (size_t k = 0; k < queue.size(); ++k)
                text += (k ? "," : "") + queue[k];
            text += "]}";
            const std::vector<uint8_t> sealed = AnalyticsBenchEvp(ctx, text);
            // The stream closes when the lambda returns, so flushing and closing count towards the
            // reference's time.
            std::ofstream out(plainPath, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(sealed.data()), static_cast<std::streamsize>(sealed.size()));
        });
    EVP_CIPHER_CTX_free(ctx);
    state.counters["events"] = kEvents;
}
BENCHMARK(TrackTenThousandAndSaveVsRapidJsonAesAndOneWrite)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

BENCHMARK_MAIN();

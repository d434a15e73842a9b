// bench-deps: OrvanScriptingBindings OrvanScriptApi curl
// The services script API's two hot paths, each against a reference in the same run:
// WWW.EscapeURL of 1 MB of mixed text against curl_easy_escape of the same UTF-8
// bytes, and converting 10,000 marshalled GcScoreData records into score records
// against copying the same fields into plain structs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <curl/curl.h>
#include <malloc.h>

#include "bench/BenchPair.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameCenterPlatform.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/WWW.h"

using namespace OrvanEngine;
using namespace OrvanEngine::SocialPlatforms;
using OrvanEngine::SocialPlatforms::GameCenter::GcScoreData;

namespace
{
// 1 MiB, so one escape call takes long enough to report in milliseconds, and the length still fits
// the int that curl_easy_escape takes.
constexpr size_t kTextBytes = 1024 * 1024;
constexpr int kScores = 10000;

// Words, blanks, reserved and multi-byte characters, as query values carry them.
std::string MixedText()
{
    const char* pieces[] = {"hero", " ", "level=12", "&", "name:", "Åsa", " ", "100%", "/", "floor#3", "?", "ok", "\xe2\x82\xac", "-_.~"};
    std::string s;
    for (size_t i = 0; s.size() < kTextBytes; ++i)
        s += pieces[(i * 7) % (sizeof pieces / sizeof pieces[0])];
    s.resize(kTextBytes);
    // Keep the last character whole.
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80)
        s.pop_back();
    // A lead byte left bare by the loop above goes too. With the euro sign last (E2 82 AC), the
    // loop drops AC and 82 and this drops E2, so the text can end a few bytes short of kTextBytes.
    if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0)
        s.pop_back();
    return s;
}

// The reference's record. Its strings are Ref handles, so filling one shares the string objects of
// the source record and copies no characters.
struct PlainScore
{
    Ref<String> leaderboardID, formattedValue, userID;
    int64_t value = 0;
    int64_t dateTicks = 0;
    int32_t rank = 0;
};

// The inputs of both benchmarks, built once outside the timed code. text is made from utf8, so the
// two escapers read the same content.
struct World
{
    std::string utf8;
    Ref<String> text;
    Ref<Array<Ref<GcScoreData>>> scores;
    World()
    {
        // The script classes are registered before the first script object is created below.
        RegisterOrvanEngineScriptClasses();
        utf8 = MixedText();
        text = String::New(utf8);
        scores = New<Array<Ref<GcScoreData>>>(kScores);
        for (int i = 0; i < kScores; ++i)
        {
            Ref<GcScoreData> d = New<GcScoreData>();
            d->m_Category = String::New("board");
            // The value is given in two parts: record 5 gets low -5 and high 1. Both sides of the
            // pair have to join them.
            d->m_ValueLow = -i;
            d->m_ValueHigh = i & 3;
            d->m_Date = 1500000000 + i;
            d->m_FormattedValue = String::New(std::to_string(i));
            d->m_PlayerID = String::New("G:" + std::to_string(i));
            d->m_Rank = i + 1;
            (*scores)[i] = d;
        }
    }
};

World& GetWorld()
{
    // Built on the first call and deliberately not deleted, so no script object is released during
    // static destruction.
    static World* w = new World();
    return *w;
}

void BM_Pair_EscapeURLVsCurlEscape(benchmark::State& state)
{
    World& w = GetWorld();
    CURL* curl = curl_easy_init();
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(WWW::EscapeURL(w.text)); },
        [&] {
            // The explicit length spares curl a strlen. The result belongs to the caller, and
            // freeing it inside the timed body matches the script side, which drops its result
            // there too.
            char* out = curl_easy_escape(curl, w.utf8.data(), static_cast<int>(w.utf8.size()));
            benchmark::DoNotOptimize(out);
            curl_free(out);
        });
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.utf8.size()));
}
BENCHMARK(BM_Pair_EscapeURLVsCurlEscape)->Unit(benchmark::kMillisecond);

void BM_Pair_ScoreRecordsVsPlainStructs(benchmark::State& state)
{
    World& w = GetWorld();
    benchpair::RunPair(
        state, 1,
        [&] {
            // The array and its score objects are created and dropped within the timed body, as
            // the vector is on the other side.
            Ref<Array<Ref<Score>>> out = New<Array<Ref<Score>>>(kScores);
            for (int i = 0; i < kScores; ++i)
                (*out)[i] = (*w.scores)[i]->ToScore();
            benchmark::DoNotOptimize(out.Get());
        },
        [&] {
            std::vector<PlainScore> out(kScores);
            for (int i = 0; i < kScores; ++i)
            {
                const GcScoreData& d = *(*w.scores)[i];
                PlainScore& p = out[static_cast<size_t>(i)];
                p.leaderboardID = d.m_Category;
                p.value = d.Value();
                p.userID = d.m_PlayerID;
                // The date is converted to ticks here rather than copied raw, so the reference
                // pays for that step as well.
                p.dateTicks = DateFromSecondsSince1970(d.m_Date).ticks;
                p.formattedValue = d.m_FormattedValue;
                p.rank = d.m_Rank;
            }
            benchmark::DoNotOptimize(out.data());
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kScores);
}
BENCHMARK(BM_Pair_ScoreRecordsVsPlainStructs)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // As the player's start-up does; both sides keep freed memory (see JsonBench).
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // Blocks under 32 MB, such as an escaped text, come from the heap instead of a mapping of
    // their own, and the heap's top is kept until 256 MB lie free. Otherwise page faults on fresh
    // memory would weigh on the timings.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    // Has to run before the first easy handle and while the process has one thread.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}

// bench-deps: OrvanAnalytics
// The analytics event road. EventsThroughThePipeline: custom events built, stamped and
// serialized, queued into data blocks on the handler's worker, each closed block saved to
// its archive folder and written as a line-framed batch body; against a raw RapidJSON
// writer over the same events plus one file write of the same bytes. PostsThroughTheRestClient:
// batch bodies posted one after the other through the dispatcher's REST client to a loopback
// server that answers at once; against curl posting the same bodies to the same server.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/BenchPair.h"
#include "bench/BenchSmoke.h"

#include "Platform/URLConnection/Tests/LoopbackServer.h"
#include "Runtime/Analytics/CloudJobScheduler.h"
#include "Runtime/Analytics/CloudServiceEvent.h"
#include "Runtime/Analytics/DataProducer.h"
#include "Runtime/Analytics/RestClient.h"

namespace
{
using OrvanEngine::CloudWebService::CloudJobScheduler;
using OrvanEngine::CloudWebService::CloudServiceEvent;
using OrvanEngine::CloudWebService::DataBlock;
using OrvanEngine::CloudWebService::DataProducer;
using OrvanEngine::CloudWebService::EventEntry;

// Event i is stamped with this value plus i on both sides. The sum keeps 13 digits for every index
// used here, so both outputs carry timestamps of equal length.
constexpr uint64_t kBenchTimestamp = 1798480000000ull;

struct BenchCustomEvent : CloudServiceEvent
{
    explicit BenchCustomEvent(int i) : CloudServiceEvent("custom", 0)
    {
        Message().AddStringMember("name", "floor_cleared");
        index = i;
    }
    // The look-up makes a second call do nothing: once custom_params is present, the member cannot
    // be added to the message twice.
    void AppendFields() override
    {
        if (Message().FindMember("custom_params"))
            return;
        // Built in the event's own document, so that it moves in rather than being copied.
        OrvanEngine::CloudWebService::JsonValue value(rapidjson::kObjectType);
        OrvanEngine::CloudWebService::JsonValueRef params(Message(), &value);
        // Floors repeat every 40 events, so event 85 gets floor 5. The reference writes the same i
        // % 40; changing one side alone would make the byte counts incomparable.
        params.AddIntMember("floor", index % 40);
        params.AddStringMember("hero", "knight");
        params.AddDoubleMember("time", 12.5);
        Message().AddObjectMember("custom_params", params);
    }
    int index = 0;
};

// The dispatcher's part, reduced to writing each closed block's body.
struct BodyWriter : OrvanEngine::CloudWebService::IDataProducerListener
{
    std::string body;
    size_t bytes = 0;
    void OnBlockSaved(DataBlock&) override {}
    void OnBlockReady(DataBlock& block) override
    {
        // The string is reused from block to block and emptied first, so that the size added below
        // is this block's alone: blocks of 300 and then 200 bytes must add up to 500, not 800.
        body.clear();
        block.WriteLineFramed(body, block.events.size(), "common");
        bytes += body.size();
    }
};

// Queues one marker job and blocks until it has run, a barrier for the work scheduled before it as
// long as jobs are taken in the order given. On a scheduler that runs no jobs it would never
// return.
void WaitForBenchWorker(CloudJobScheduler& scheduler)
{
    // The marker lives in this stack frame and the job holds a bare pointer to it, so the function
    // may not return before the job has set it.
    struct Marker
    {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    } marker;
    scheduler.ScheduleJob(
        [](void* p) {
            Marker* mk = static_cast<Marker*>(p);
            std::lock_guard<std::mutex> lock(mk->m);
            mk->done = true;
            // Notifying with the lock held keeps the condition variable alive through the call:
            // the waiter cannot leave wait() and destroy it until the lock is released.
            mk->cv.notify_all();
        },
        &marker);
    std::unique_lock<std::mutex> lock(marker.m);
    // The predicate covers a job that ran before the wait began, whose notification has already
    // gone by, and spurious wake-ups.
    marker.cv.wait(lock, [&] { return marker.done; });
}

void BM_EventsThroughThePipelineVsRapidJsonAndOneWrite(benchmark::State& state)
{
    const int events = benchsmoke::SmokeOr(100000, 2000);
    // The process id keeps two benches running at once apart, as each round deletes this whole
    // directory.
    const std::string root = std::filesystem::temp_directory_path().string() + "/orvan-cloud-bench-" + std::to_string(::getpid());
    double oursNs = 0.0, referenceNs = 0.0;
    int64_t rounds = 0;
    size_t bodyBytes = 0, referenceBytes = 0;
    for (auto _ : state)
    {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root + "/ArchivedEvents");
        {
            CloudJobScheduler scheduler;
            scheduler.Start();
            DataProducer producer;
            BodyWriter writer;
            producer.Init(root + "/ArchivedEvents", &scheduler);
            producer.SetListener(&writer);
            producer.Start("{\"appid\":\"bench\",\"userid\":\"u\",\"sessionid\":1,\"platform\":\"iPhonePlayer\",\"sdk_ver\":\"u5.4.2f2\"}", 300, 300);
            const double t0 = benchpair::NowNs(benchpair::Timing::Wall);
            for (int i = 0; i < events; ++i)
            {
                BenchCustomEvent e(i);
                e.SetTimestamp(kBenchTimestamp + uint64_t(i));
                std::string text;
                e.Serialize(text, 1, "analytics");
                // The text is moved in, not copied. The reference from Create belongs to this loop
                // and is given up by Release after AddEvent, so the entry must not be used past
                // that point.
                EventEntry* entry = EventEntry::Create(std::move(text), e.GetPriority());
                producer.AddEvent(entry);
                entry->Release();
            }
            // The flush has to be scheduled ahead of the marker, so that the last, partly filled
            // block is dealt with before the clock stops and the byte total is read.
            producer.ScheduleFlush();
            WaitForBenchWorker(scheduler);
            oursNs += benchpair::NowNs(benchpair::Timing::Wall) - t0;
            // Read ahead of Shutdown, so anything written while closing down stays out of the
            // total. Each round overwrites it, and the counter shows the last round's.
            bodyBytes = writer.bytes;
            // Both are stopped by hand before the scope ends: locals are destroyed in reverse
            // order, so the writer goes before the producer that was given its address.
            producer.Shutdown();
            scheduler.Stop();
        }
        {
            const double t0 = benchpair::NowNs(benchpair::Timing::Wall);
            rapidjson::StringBuffer buffer;
            for (int i = 0; i < events; ++i)
            {
                // A RapidJSON writer produces one root value, so each event gets its own writer
                // over the shared buffer, and the newline put after it separates the documents.
                rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
                w.StartObject();
                w.Key("type");
                w.String("analytics.custom.v1");
                w.Key("msg");
                w.StartObject();
                w.Key("type");
                w.String("custom");
                w.Key("name");
                w.String("floor_cleared");
                w.Key("ts");
                w.Uint64(kBenchTimestamp + uint64_t(i));
                w.Key("custom_params");
                w.StartObject();
                w.Key("floor");
                w.Int(i % 40);
                w.Key("hero");
                w.String("knight");
                w.Key("time");
                w.Double(12.5);
                w.EndObject();
                w.EndObject();
                w.EndObject();
                buffer.Put('\n');
            }
            // The size is read before GetString(), whose terminator push may grow the buffer:
            // read after it, gcc 12 takes the stack's old pointer for a freed one (-Wuse-after-free).
            const size_t size = buffer.GetSize();
            FILE* f = std::fopen((root + "/reference").c_str(), "wb");
            if (f)
            {
                std::fwrite(buffer.GetString(), 1, size, f);
                std::fclose(f);
            }
            referenceNs += benchpair::NowNs(benchpair::Timing::Wall) - t0;
            referenceBytes = size;
        }
        ++rounds;
    }
    std::filesystem::remove_all(root);
    benchpair::ReportPair(state, oursNs, referenceNs, rounds);
    state.counters["events"] = double(events);
    state.counters["body_bytes"] = double(bodyBytes);
    state.counters["ref_bytes"] = double(referenceBytes);
    // Both sides carry the same field values, so a total under the reference's means events were
    // lost on the way and the times would compare unequal work.
    if (bodyBytes < referenceBytes)
        state.SkipWithError("the batch bodies are shorter than the events they carry");
}
// Wall time is used because part of the work runs on the worker thread, which the bench thread's
// CPU time would miss.
BENCHMARK(BM_EventsThroughThePipelineVsRapidJsonAndOneWrite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PostsThroughTheRestClientVsCurl(benchmark::State& state)
{
    // A proxy set in the environment could take the loopback posts elsewhere. The variables go
    // before curl is started, since the child process inherits this environment.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(v);
    const int posts = benchsmoke::SmokeOr(200, 10);
    std::atomic<int> served{0};
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) {
        c.Send(HttpResponse(200, "OK", ""));
        served.fetch_add(1);
    }, 1 << 20);
    const std::string url = server.URL("/v1/events");
    std::string body = "{\"common\":{\"appid\":\"bench\"}}\n";
    for (int i = 0; i < 30; ++i)
        body += "{\"type\":\"analytics.custom.v1\",\"msg\":{\"type\":\"custom\",\"name\":\"floor_cleared\",\"ts\":" + std::to_string(kBenchTimestamp + uint64_t(i)) + "}}\n";
    const std::string bodyFile = std::filesystem::temp_directory_path().string() + "/orvan-cloud-bench-body-" + std::to_string(::getpid());
    {
        FILE* f = std::fopen(bodyFile.c_str(), "wb");
        if (f)
        {
            std::fwrite(body.data(), 1, body.size(), f);
            std::fclose(f);
        }
    }
    // One curl process for all the posts, as the client is one object for all of them.
    const std::string curlConfig = bodyFile + ".curl";
    {
        FILE* f = std::fopen(curlConfig.c_str(), "wb");
        // Options after `next` start afresh, so the url, data and header are repeated for each
        // post: 3 posts give three groups and two `next` lines. data-binary sends the file
        // unchanged, where plain data would strip its newlines. A file that did not open ends the
        // loop at once.
        for (int i = 0; f && i < posts; ++i)
            std::fprintf(f, "%surl = \"%s\"\ndata-binary = \"@%s\"\nheader = \"Content-Type: application/json\"\noutput = \"/dev/null\"\nsilent\n",
                i ? "next\n" : "", url.c_str(), bodyFile.c_str());
        if (f)
            std::fclose(f);
    }
    const bool haveCurl = std::system("curl --version > /dev/null 2>&1") == 0;
    if (!haveCurl)
    {
        state.SkipWithError("no curl");
        return;
    }
    double oursNs = 0.0, referenceNs = 0.0;
    int64_t rounds = 0;
    bool failed = false;
    for (auto _ : state)
    {
        {
            OrvanEngine::CloudWebService::WWWRestClient client;
            OrvanEngine::CloudWebService::RestDownloader discard;
            client.SetDownloader(&discard);
            client.SetUrl(url);
            client.SetRequestHeader("Content-Type", "application/json");
            // Set once and used by every Post() of the round. The body stays unchanged to the end
            // of the function, so the pointer remains valid throughout.
            client.SetPostData(body.data(), body.size());
            const double t0 = benchpair::NowNs(benchpair::Timing::Wall);
            for (int i = 0; i < posts; ++i)
            {
                client.Post();
                // The main thread's poll, as the dispatcher's frames do it, without a frame's wait.
                for (int spin = 0; !discard.IsDone() && spin < 2000000; ++spin)
                {
                    client.Update();
                    // Yielding gives the core to other threads while the answer is pending and is
                    // left out once it has arrived. The spin limit keeps a post that never ends
                    // from blocking the bench for good.
                    if (!discard.IsDone())
                        std::this_thread::yield();
                }
                failed = failed || discard.HasFailed();
            }
            oursNs += benchpair::NowNs(benchpair::Timing::Wall) - t0;
        }
        {
            const double t0 = benchpair::NowNs(benchpair::Timing::Wall);
            // The shell and curl start once for the whole batch, inside the reference time: with
            // 200 posts, each carries a 200th of that start.
            const int status = std::system(("curl --config \"" + curlConfig + "\"").c_str());
            referenceNs += benchpair::NowNs(benchpair::Timing::Wall) - t0;
            failed = failed || status != 0;
        }
        ++rounds;
    }
    std::remove(bodyFile.c_str());
    std::remove(curlConfig.c_str());
    // The count here is in posts, 3 rounds of 200 giving 600, whereas the pipeline's pair passes
    // its rounds.
    benchpair::ReportPair(state, oursNs, referenceNs, rounds * posts);
    state.counters["posts"] = double(posts);
    if (failed)
        state.SkipWithError("a post failed");
}
BENCHMARK(BM_PostsThroughTheRestClientVsCurl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}

BENCHMARK_MAIN();

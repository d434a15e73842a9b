// bench-deps: OrvanScriptingBindings OrvanScriptApi
// JsonUtility on an object holding 10,000 elements of a small serializable struct,
// against the document library's own parse and print of the same text, in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include <malloc.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/BenchPair.h"

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Scripting/Bindings/ValueTypeBindings.h"
#include "ScriptApi/JsonUtility.h"
#include "ScriptApi/ScriptApiClasses.h"

using namespace OrvanEngine;

namespace
{
struct Entry
{
    int32_t id;
    float x, y;
    uint8_t alive;
};

class Save : public ScriptObject
{
public:
    Ref<Array<Entry>> entries;
};

constexpr int kEntries = 10000;

struct World
{
    Ref<Save> save;
    Ref<String> text;
    std::string utf8;
    World()
    {
        RegisterOrvanEngineScriptClasses();
        RegisterJsonUtilityBindings();
        ScriptImageBuilder img = RegisterScriptImage("Bench.dll");
        img.ValueType<Entry>("Bench", "Entry", kScriptClassSerializable)
            .Field("id", &Entry::id)
            .Field("x", &Entry::x)
            .Field("y", &Entry::y)
            .Field("alive", &Entry::alive);
        img.Class<Save>("Bench", "Save").Field("entries", &Save::entries);
        save = New<Save>();
        save->entries = New<Array<Entry>>(kEntries);
        for (int i = 0; i < kEntries; ++i)
            (*save->entries)[i] = Entry{i, i * 0.5f, -i * 0.25f, static_cast<uint8_t>(i & 1)};
        text = JsonUtility::ToJson(save);
        utf8 = ToUTF8(text);
    }
};

World& GetWorld()
{
    static World* w = new World();
    return *w;
}

// The reference: print a parsed document of the same text, and parse the text into a
// document (copying, as FromJson does from its own copy).
void BM_Pair_ToJsonVsDocumentWrite(benchmark::State& state)
{
    World& w = GetWorld();
    rapidjson::Document d;
    d.Parse(w.utf8.c_str());
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(JsonUtility::ToJson(w.save)); },
        [&] {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            d.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetSize());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.utf8.size()));
}
BENCHMARK(BM_Pair_ToJsonVsDocumentWrite)->Unit(benchmark::kMicrosecond);

void BM_Pair_FromJsonVsDocumentParse(benchmark::State& state)
{
    World& w = GetWorld();
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(JsonUtility::FromJson<Save>(w.text)); },
        [&] {
            rapidjson::Document d;
            d.Parse(w.utf8.c_str());
            benchmark::DoNotOptimize(d.IsObject());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(w.utf8.size()));
}
BENCHMARK(BM_Pair_FromJsonVsDocumentParse)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // As the player's start-up does: JSON calls run after the memory manager is
    // set up, with temporary memory on the main thread's 1 MB stack and its spill
    // heaps, not on the start-up heap.
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    // The reference's document takes its memory from the C library's heap, which by
    // default hands freed memory back to the system until a large block has been freed
    // once: run alone, the reference then gets its memory as fresh pages every call and
    // takes over ten times as long. Both sides keep freed memory, as the engine's own
    // temporary memory does, so that the order of the benchmarks makes no difference.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

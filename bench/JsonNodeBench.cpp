// bench-deps: OrvanGame OrvanScriptApi
// The game's JSON node tree on a 1 MB document, parsed and written, against the
// document library's DOM parse and compact print of the same text, in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include <malloc.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "bench/BenchPair.h"

#include "Game/Utilities/Json/JsonNode.h"

namespace
{
using Game::JsonTree::JsonNode;
using Game::JsonTree::JsonNodePtr;

// Records of the mix a saved document holds: numbers, words, flags, a short list.
std::string MakeDocument(size_t targetBytes)
{
    std::string text = "{\"version\":3,\"records\":[";
    for (int i = 0; text.size() < targetBytes; ++i)
    {
        if (i)
            text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"name\":\"record number " + std::to_string(i) +
                "\",\"score\":" + std::to_string(i * 0.37) + ",\"alive\":" + (i % 2 ? "true" : "false") +
                ",\"tags\":[\"alpha\",\"beta\",\"gamma\"],\"pos\":{\"x\":" + std::to_string(i % 97) +
                ",\"y\":-" + std::to_string(i % 13) + "}}";
    }
    text += "]}";
    return text;
}

const std::string& Document()
{
    static const std::string text = MakeDocument(1024 * 1024);
    return text;
}

void BM_Pair_NodeTreeParseVsDocumentParse(benchmark::State& state)
{
    const std::string& text = Document();
    benchpair::RunPair(
        state, 1,
        [&] {
            JsonNodePtr root = JsonNode::Parse(text);
            benchmark::DoNotOptimize(root->Count());
        },
        [&] {
            rapidjson::Document d;
            d.Parse(text.c_str());
            benchmark::DoNotOptimize(d.IsObject());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Pair_NodeTreeParseVsDocumentParse)->Unit(benchmark::kMillisecond);

void BM_Pair_NodeTreeWriteVsDocumentWrite(benchmark::State& state)
{
    const std::string& text = Document();
    const JsonNodePtr root = JsonNode::Parse(text);
    rapidjson::Document d;
    d.Parse(text.c_str());
    benchpair::RunPair(
        state, 1, [&] { benchmark::DoNotOptimize(root->ToJson().size()); },
        [&] {
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            d.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetSize());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Pair_NodeTreeWriteVsDocumentWrite)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // Both sides keep freed memory (as in the other JSON benchmark), so that the
    // order of the benchmarks makes no difference.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

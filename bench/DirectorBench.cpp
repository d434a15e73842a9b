// bench-deps: OrvanDirector OrvanAnimation
// The director's stage run and the animator's name hash, each against a reference in the
// same run: a stage run over 500 bound graphs of 8 nodes (the queues drained, every graph's
// prepare traversal and topology hash) against a plain recursive walk over the same nodes
// with the same hash arithmetic; and the animator's StringToHash of
// 10,000 parameter names (script text, and UTF-8 as the engine holds its own names) against
// zlib's crc32 of the same bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <zlib.h>

#include "Runtime/Animation/AnimatorHash.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kDirectorBenchGraphs = 500;

class BenchDirectorPlayer : public DirectorPlayer
{
public:
    BenchDirectorPlayer() : DirectorPlayer(kMemBaseObject, kCreateObjectDefault) {}
    ~BenchDirectorPlayer() override = default;
    // Stage 3 holds only the prepare pass (the process pass is stage 2's).
    void ApplyUpdateStage() override
    {
        if (GetPlayback() && !GetPlayback()->started)
            GetPlayback()->updateStage = 3;
    }
    void CollectStageCallbacks(std::vector<DirectorStageCallbackPair>&) override {}
};

// The reference: a plain recursive walk over the same nodes, counting the nodes of
// positive weight, with the same hash arithmetic.
void PlainWalk(const Playable* node, uint64_t& hash, float weight, int32_t& visits)
{
    if (!node)
        return;
    if (weight > 0.0f)
        ++visits;
    const int32_t count = node->GetInputCount();
    for (int32_t k = 0; k < count; ++k)
    {
        const PlayableInputPort& port = node->GetInputPort(k);
        hash = PlayableTopologyHashStep(hash, port.source, static_cast<uint32_t>(k));
        if (port.source && (port.source->GetPlayStateValue() == 1 || port.weight > 0.0f))
            PlainWalk(port.source, hash, port.weight * weight, visits);
    }
}

void BuildEightNodes(Playable* nodes[8])
{
    for (int i = 0; i < 8; ++i)
        nodes[i] = new Playable(kPlayableKindGenericMixer);
    for (int i : {1, 2, 3})
        ConnectPlayables(nodes[i], nodes[0], -1, -1);
    for (int i : {4, 5})
        ConnectPlayables(nodes[i], nodes[1], -1, -1);
    for (int i : {6, 7})
        ConnectPlayables(nodes[i], nodes[2], -1, -1);
}

void BM_StageRunOf500GraphsVsPlainWalk(benchmark::State& state)
{
    CreateDirectorScheduler();
    std::vector<BenchDirectorPlayer*> players;
    std::vector<Playable*> roots;
    for (int g = 0; g < kDirectorBenchGraphs; ++g)
    {
        Playable* nodes[8];
        BuildEightNodes(nodes);
        roots.push_back(nodes[0]);
        players.push_back(new BenchDirectorPlayer);
        players.back()->Play(nodes[0], nullptr);
    }
    DirectorScheduler& scheduler = *GetDirectorScheduler();
    uint64_t sink = 0;
    int32_t visits = 0;
    benchpair::RunPair(
        state, 20,
        [&] {
            scheduler.RunStage(3);
            benchmark::DoNotOptimize(scheduler.GetEntryCount(3, false));
        },
        [&] {
            for (const Playable* root : roots)
            {
                uint64_t hash = 0;
                PlainWalk(root, hash, 1.0f, visits);
                sink ^= hash;
            }
            benchmark::DoNotOptimize(sink);
            benchmark::DoNotOptimize(visits);
        });
    for (BenchDirectorPlayer* p : players)
        p->Stop();
    scheduler.DrainQueues();
    for (Playable* root : roots)
        DestroyPlayable(root);
    scheduler.DrainQueues();
    for (BenchDirectorPlayer* p : players)
        delete p;
    DestroyDirectorScheduler();
}
BENCHMARK(BM_StageRunOf500GraphsVsPlainWalk)->Unit(benchmark::kMicrosecond);

void BM_StringToHashVsZlibCrc32(benchmark::State& state)
{
    std::vector<std::u16string> names;
    std::vector<std::string> bytes;
    for (int i = 0; i < 10000; ++i)
    {
        const std::string name = (i % 3 == 0 ? "Speed" : i % 3 == 1 ? "Base Layer.Attack" : "IsGrounded") + std::to_string(i);
        bytes.push_back(name);
        names.emplace_back(name.begin(), name.end());
    }
    int64_t sink = 0;
    benchpair::RunPair(
        state, 1,
        [&] {
            for (const std::u16string& n : names)
                sink += AnimatorStringToHashUnits(n.data(), n.size());
            benchmark::DoNotOptimize(sink);
        },
        [&] {
            for (const std::string& b : bytes)
                sink += static_cast<int32_t>(crc32(0L, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
            benchmark::DoNotOptimize(sink);
        });
}
BENCHMARK(BM_StringToHashVsZlibCrc32)->Unit(benchmark::kMicrosecond);

// The engine's own names (UTF-8 already): the same hash without the narrowing of script text.
void BM_StringToHashOfUtf8VsZlibCrc32(benchmark::State& state)
{
    std::vector<std::string> bytes;
    for (int i = 0; i < 10000; ++i)
        bytes.push_back((i % 3 == 0 ? "Speed" : i % 3 == 1 ? "Base Layer.Attack" : "IsGrounded") + std::to_string(i));
    int64_t sink = 0;
    benchpair::RunPair(
        state, 1,
        [&] {
            for (const std::string& b : bytes)
                sink += AnimatorStringToHash(b.data(), b.size());
            benchmark::DoNotOptimize(sink);
        },
        [&] {
            for (const std::string& b : bytes)
                sink += static_cast<int32_t>(crc32(0L, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
            benchmark::DoNotOptimize(sink);
        });
}
BENCHMARK(BM_StringToHashOfUtf8VsZlibCrc32)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    Thread::SetCurrentThreadAsMainThread();
    GetMemoryManager().ThreadInitialize(1024 * 1024);
    ExecuteStaticInitializers();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// bench-deps: OrvanScriptApi
// Raising a script event with 100 runtime listeners against a loop over a
// std::vector<std::function> holding the same callables: the parameterless
// event, a one-argument event, and listeners bound to a method of a script object.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "ScriptApi/Events/ScriptEvent.h"
#include "bench/BenchPair.h"

using namespace OrvanEngine;

namespace
{
// One raise therefore stands for 100 listener calls, which makes the per-listener cost outweigh
// the fixed cost of a raise.
constexpr int kListeners = 100;

void EventNoArgumentsAgainstAFunctionLoop(benchmark::State& state)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    // The listeners capture this local by reference, so the event may be raised only while this
    // function is running.
    int64_t counter = 0;
    for (int i = 0; i < kListeners; ++i)
        e->AddListener(ScriptAction<>([&counter] { ++counter; }));
    e->Invoke();   // the first raise builds the snapshot
    auto ours = [&]
    {
        e->Invoke();
    };
    {
        std::vector<std::function<void()>> listeners;
        // Shadows the outer counter on purpose of scope: each side counts into its own variable,
        // and neither total includes the other's calls.
        int64_t counter = 0;
        for (int i = 0; i < kListeners; ++i)
            listeners.emplace_back([&counter] { ++counter; });
        auto reference = [&]
        {
            for (const auto& f : listeners)
                f();
        };
        benchpair::RunPair(state, 64, ours, reference);
        // Using the total after the run keeps the compiler from dropping the increments as dead
        // work.
        benchmark::DoNotOptimize(counter);
    }
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(EventNoArgumentsAgainstAFunctionLoop);

void EventOneArgumentAgainstAFunctionLoop(benchmark::State& state)
{
    Ref<ScriptEvent<int32_t>> e = New<ScriptEvent<int32_t>>();
    int64_t sum = 0;
    for (int i = 0; i < kListeners; ++i)
        e->AddListener(ScriptAction<int32_t>([&sum](int32_t v) { sum += v; }));
    int32_t value = 1;
    // Raises once before timing, as in the parameterless case. With value 1 it adds 100 to the
    // sum.
    e->Invoke(value);
    auto ours = [&]
    {
        // The argument changes with each raise, so the listeners' work can't be folded into a
        // constant: the first timed raise adds 100 to the sum, the next adds 200.
        e->Invoke(value++);
    };
    {
        std::vector<std::function<void(int32_t)>> listeners;
        int64_t sum = 0;
        for (int i = 0; i < kListeners; ++i)
            listeners.emplace_back([&sum](int32_t v) { sum += v; });
        int32_t value = 1;
        auto reference = [&]
        {
            // The value is taken once per round and handed to all listeners, matching a single
            // raise with one argument.
            const int32_t v = value++;
            for (const auto& f : listeners)
                f(v);
        };
        benchpair::RunPair(state, 64, ours, reference);
        benchmark::DoNotOptimize(sum);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(EventOneArgumentAgainstAFunctionLoop);

// A script object, so that a Ref can hold it and a ScriptAction can bind to it with a member
// function pointer.
struct Counter : ScriptObject
{
    int64_t count = 0;
    void Add() { ++count; }
};

void EventMethodListenersAgainstAFunctionLoop(benchmark::State& state)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    // Keeps a reference to each target, so that the first one's count can still be read after the
    // run.
    std::vector<Ref<Counter>> targets;
    for (int i = 0; i < kListeners; ++i)
    {
        targets.push_back(New<Counter>());
        // Binds the object and its method directly instead of wrapping the call in a lambda, which
        // is the path this benchmark measures.
        e->AddListener(ScriptAction<>(targets.back(), &Counter::Add));
    }
    e->Invoke();
    auto ours = [&]
    {
        e->Invoke();
    };
    {
        std::vector<Ref<Counter>> targets;
        std::vector<std::function<void()>> listeners;
        for (int i = 0; i < kListeners; ++i)
        {
            targets.push_back(New<Counter>());
            // The lambda captures a raw pointer, and the targets vector keeps the object alive.
            // When the vector grows, it moves the references and not the objects, so earlier
            // pointers stay valid.
            Counter* c = targets.back().Get();
            listeners.emplace_back([c] { c->Add(); });
        }
        auto reference = [&]
        {
            for (const auto& f : listeners)
                f();
        };
        benchpair::RunPair(state, 64, ours, reference);
        benchmark::DoNotOptimize(targets.front()->count);
    }
    benchmark::DoNotOptimize(targets.front()->count);
}
BENCHMARK(EventMethodListenersAgainstAFunctionLoop);
} // namespace

BENCHMARK_MAIN();

// bench-deps: OrvanScriptApi
// Raising a script event with 100 runtime listeners against a loop over a
// std::vector<std::function> holding the same callables: the parameterless
// event, a one-argument event, and listeners bound to a method of a script object.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "ScriptApi/Events/ScriptEvent.h"

using namespace OrvanEngine;

namespace
{
constexpr int kListeners = 100;

void EventNoArguments(benchmark::State& state)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    int64_t counter = 0;
    for (int i = 0; i < kListeners; ++i)
        e->AddListener(ScriptAction<>([&counter] { ++counter; }));
    e->Invoke();   // the first raise builds the snapshot
    for (auto _ : state)
        e->Invoke();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(EventNoArguments);

void FunctionLoopNoArguments(benchmark::State& state)
{
    std::vector<std::function<void()>> listeners;
    int64_t counter = 0;
    for (int i = 0; i < kListeners; ++i)
        listeners.emplace_back([&counter] { ++counter; });
    for (auto _ : state)
        for (const auto& f : listeners)
            f();
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(FunctionLoopNoArguments);

void EventOneArgument(benchmark::State& state)
{
    Ref<ScriptEvent<int32_t>> e = New<ScriptEvent<int32_t>>();
    int64_t sum = 0;
    for (int i = 0; i < kListeners; ++i)
        e->AddListener(ScriptAction<int32_t>([&sum](int32_t v) { sum += v; }));
    int32_t value = 1;
    e->Invoke(value);
    for (auto _ : state)
        e->Invoke(value++);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(EventOneArgument);

void FunctionLoopOneArgument(benchmark::State& state)
{
    std::vector<std::function<void(int32_t)>> listeners;
    int64_t sum = 0;
    for (int i = 0; i < kListeners; ++i)
        listeners.emplace_back([&sum](int32_t v) { sum += v; });
    int32_t value = 1;
    for (auto _ : state)
    {
        const int32_t v = value++;
        for (const auto& f : listeners)
            f(v);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(FunctionLoopOneArgument);

struct Counter : ScriptObject
{
    int64_t count = 0;
    void Add() { ++count; }
};

void EventMethodListeners(benchmark::State& state)
{
    Ref<ScriptEvent<>> e = New<ScriptEvent<>>();
    std::vector<Ref<Counter>> targets;
    for (int i = 0; i < kListeners; ++i)
    {
        targets.push_back(New<Counter>());
        e->AddListener(ScriptAction<>(targets.back(), &Counter::Add));
    }
    e->Invoke();
    for (auto _ : state)
        e->Invoke();
    benchmark::DoNotOptimize(targets.front()->count);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(EventMethodListeners);

void FunctionLoopMethodListeners(benchmark::State& state)
{
    std::vector<Ref<Counter>> targets;
    std::vector<std::function<void()>> listeners;
    for (int i = 0; i < kListeners; ++i)
    {
        targets.push_back(New<Counter>());
        Counter* c = targets.back().Get();
        listeners.emplace_back([c] { c->Add(); });
    }
    for (auto _ : state)
        for (const auto& f : listeners)
            f();
    benchmark::DoNotOptimize(targets.front()->count);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(FunctionLoopMethodListeners);
} // namespace

BENCHMARK_MAIN();

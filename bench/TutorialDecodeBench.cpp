// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// A routine of 200 stored payloads (the intro's kinds: a phase wait, input switches,
// real-time waits, a report and guided button steps whose clicks name a balance
// constant) decoded into messages as a routine does (constants resolved, the factory
// by type name, FromPayload), against a hand-written switch that constructs the same
// classes and sets the same fields from the same payloads, in the same run (thread CPU
// time). Both results are compared before timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/MessagePayload.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TutorialTasks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "bench/BenchPair.h"

namespace
{
using OrvanEngine::Ref;
using OrvanEngine::ScriptObject;

constexpr int kPayloads = 200;

struct DecodeBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// The routine's payloads as an asset stores them: kind i % 5.
std::vector<std::shared_ptr<Game::MessagePayload>> RoutinePayloads()
{
    using namespace Game;
    std::vector<std::shared_ptr<MessagePayload>> out;
    for (int i = 0; i < kPayloads; ++i)
    {
        switch (i % 5)
        {
        case 0: out.push_back(OrvanEngine::New<WaitForFloorPhaseTask>(FloorPhase::Fight)->ToPayload()); break;
        case 1: out.push_back(OrvanEngine::New<SetGameInputTask>(i % 2 == 0)->ToPayload()); break;
        case 2: out.push_back(OrvanEngine::New<WaitSecondsTask>(0.5f + float(i), true)->ToPayload()); break;
        case 3: out.push_back(OrvanEngine::New<ReportOnceTask>(std::string("tutorial.report.") + std::to_string(i))->ToPayload()); break;
        default:
        {
            auto p = OrvanEngine::New<ButtonStepTask>(UiElementId::AbilityButtonZero, 1)->ToPayload();
            // Authored with a constant: decoding reads the fixed 3.
            (*p->Integers)[0].ConstantName = "Three";
            out.push_back(p);
        }
        }
    }
    return out;
}

// What hand-written code would do: the class known by its place, each field read by its key.
Ref<ScriptObject> DecodeBySwitch(int i, const Game::MessagePayload& p)
{
    using namespace Game;
    switch (i % 5)
    {
    case 0: return Ref<ScriptObject>(OrvanEngine::New<WaitForFloorPhaseTask>(GetPayloadEnum<FloorPhase>(p, WaitForFloorPhaseTask::kPhaseKey)).Get());
    case 1: return Ref<ScriptObject>(OrvanEngine::New<SetGameInputTask>(p.GetBool(SetGameInputTask::kEnabledKey)).Get());
    case 2:
        return Ref<ScriptObject>(OrvanEngine::New<WaitSecondsTask>(p.GetFloat(WaitSecondsTask::kSecondsKey), p.GetBool(WaitSecondsTask::kRealTimeKey)).Get());
    case 3: return Ref<ScriptObject>(OrvanEngine::New<ReportOnceTask>(p.GetString(ReportOnceTask::kIdKey)).Get());
    default:
        return Ref<ScriptObject>(
            OrvanEngine::New<ButtonStepTask>(GetPayloadEnum<UiElementId>(p, ButtonStepTask::kElementKey), MessagePayload::GetBalanceConstant(BalanceConstantKind::Three))
                .Get());
    }
}

// The two decodings made the same objects.
bool SameMessages(const std::vector<Ref<ScriptObject>>& a, const std::vector<Ref<ScriptObject>>& b)
{
    using namespace Game;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        IPayloadMessage* x = PayloadSideOf(a[i].Get());
        IPayloadMessage* y = PayloadSideOf(b[i].Get());
        if (!x || !y || std::string(x->get_TypeName()) != y->get_TypeName())
            return false;
        const std::shared_ptr<MessagePayload> px = x->ToPayload(), py = y->ToPayload();
        const auto ints = [](const MessagePayload& p) { return p.Integers ? p.Integers->size() : 0; };
        if (ints(*px) != ints(*py) || (ints(*px) && (*px->Integers)[0].Value != (*py->Integers)[0].Value))
            return false;
        if (px->Floats && (*px->Floats)[0].Value != (*py->Floats)[0].Value)
            return false;
        if (px->Strings && py->Strings && (*px->Strings)[0].Value != (*py->Strings)[0].Value)
            return false;
    }
    return true;
}

void DecodeARoutineAgainstASwitch(benchmark::State& state)
{
    static const bool started = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        return true;
    }();
    (void)started;
    DecodeBenchWorld world;
    world.SetUp();
    Game::MessageFactory::RegisterTutorialMessages();
    Game::RegisterTutorialRoutineMessages();
    {
        // Resolving a constant keeps its name, so every round resolves it again, as the first read does.
        const std::vector<std::shared_ptr<Game::MessagePayload>> stored = RoutinePayloads();
        std::vector<Ref<ScriptObject>> ours, theirs;
        const auto decodeOurs = [&] {
            ours.clear();
            for (const auto& p : stored)
                ours.push_back(Game::StoredMessage(p).get_Message());
        };
        const auto decodeTheirs = [&] {
            theirs.clear();
            int i = 0;
            for (const auto& p : stored)
                theirs.push_back(DecodeBySwitch(i++, *p));
        };
        decodeOurs();
        decodeTheirs();
        if (!SameMessages(ours, theirs))
        {
            state.SkipWithError("the factory's messages differ from the switch's");
            world.TearDown();
            return;
        }
        benchpair::RunPair(state, 1, decodeOurs, decodeTheirs);
        benchmark::DoNotOptimize(ours.size() + theirs.size());
    }
    world.TearDown();
}
BENCHMARK(DecodeARoutineAgainstASwitch)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

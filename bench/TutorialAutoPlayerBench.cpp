// bench-deps: OrvanGame OrvanScriptingBindings OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// One frame of the tutorial's auto-player with 20 on-demand routines of three requirements each
// (a floor reached, a marker the player lacks, a level), none due: its update asks whether an
// on-demand routine may start (phase 4, nothing running) and walks every routine's failed and met
// requirements. The reference makes the same checks by direct calls on the same requirement
// objects, in the same run (thread CPU time).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Menus/TutorialMessages/CompositeMessages.h"
#include "Game/Menus/TutorialMessages/MessageFactory.h"
#include "Game/Menus/TutorialMessages/TutorialAutoPlayer.h"
#include "Game/Menus/TutorialMessages/TutorialMessages.h"
#include "Game/Tests/GameTestWorld.h"
#include "Game/Tutorials/TutorialRoutine.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "ScriptApi/GameObject.h"
#include "bench/BenchPair.h"

namespace
{
constexpr int kRoutines = 20;

struct AutoPlayerBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

void AutoPlayerFrameAgainstDirectChecks(benchmark::State& state)
{
    static const bool started = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        return true;
    }();
    (void)started;
    using namespace Game;
    AutoPlayerBenchWorld world;
    world.SetUp();
    MessageFactory::RegisterTutorialMessages();
    auto model = std::make_shared<GameModel>();
    model->player = std::make_shared<Player>();
    model->currentFloor = std::make_shared<FloorState>();
    model->currentFloor->phase = TutorialAutoPlayer::kPlayingPhase;
    ServiceRegistry::set_Game(model);
    {
        OrvanEngine::Ref<OrvanEngine::GameObject> go = OrvanEngine::New<OrvanEngine::GameObject>("Tutorial");
        OrvanEngine::Ref<TutorialAutoPlayer> player = go->AddComponent<TutorialAutoPlayer>();
        {
            Game::test::ScriptLogCapture quiet;
            player->Begin();
        }
        TutorialRoutineList onDemand;
        for (int i = 0; i < kRoutines; ++i)
        {
            std::vector<std::shared_ptr<MessagePayload>> requirements{
                OrvanEngine::New<FloorRequirement>(0, FloorComparison::AtLeast)->ToPayload(),
                OrvanEngine::New<PlayerMarkerRequirement>(std::string("bench.marker.") + std::to_string(i))->ToPayload(),
                OrvanEngine::New<PlayerLevelRequirement>(50 + i, ComparisonMode::AtLeast)->ToPayload(),
            };
            onDemand.push_back(std::make_shared<TutorialRoutine>("bench.routine." + std::to_string(i), std::move(requirements),
                                                                 std::vector<std::shared_ptr<MessagePayload>>{}));
        }
        player->SetRoutines({}, onDemand);
        // Decoded once, as the routines do on their first read; the reference walks the same objects.
        std::vector<std::vector<IRequirementMessage*>> held;
        for (const std::shared_ptr<ITutorialRoutine>& r : onDemand)
            held.push_back(r->GetRequirements());
        const Player& record = *model->player;
        int ours = 0, theirs = 0;
        benchpair::RunPair(
            state, 64,
            [&] {
                player->Update();
                ours += player->IsRunningOnDemand() ? 1 : 0;
            },
            [&] {
                // CanStartOnDemand's checks, then TryStartOnDemand's walk.
                if (!player->IsRunningOnDemand() && model->currentFloor->phase == TutorialAutoPlayer::kPlayingPhase)
                    for (size_t r = 0; r < held.size(); ++r)
                    {
                        if (record.HasCompletedRoutine(onDemand[r]->get_Name()))
                            continue;
                        bool failed = false, met = true;
                        for (IRequirementMessage* q : held[r])
                            failed = failed || (q && q->IsFailed());
                        for (IRequirementMessage* q : held[r])
                            if (!failed && met && q && !q->IsMet())
                                met = false;
                        theirs += !failed && met ? 1 : 0;
                    }
                benchmark::DoNotOptimize(theirs);
            });
        if (ours != 0 || theirs != 0)
            state.SkipWithError("a routine was due: the frame would start it");
        OrvanEngine::Object::DestroyImmediate(go);
    }
    ServiceRegistry::Clear(GameService::Game);
    world.TearDown();
}
BENCHMARK(AutoPlayerFrameAgainstDirectChecks)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

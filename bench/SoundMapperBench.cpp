// bench-deps: OrvanGame OrvanScriptingBindings OrvanAudio OrvanPhysics OrvanCamera OrvanText OrvanCanvas GTest::gtest
// A fight frame's 100 sound events through the game sound mapper (raised on the game's
// event hub, each heard by the mapper's handler: 25 hero attacks, 25 hits of kind 2, 25
// point actions of a category-6 enemy and 25 item views), against a switch over the same
// events calling the same audio entry points with the same arguments, in the same run.
// Both sides play into one counting audio, so the pair measures the mapper's dispatch and
// tests, not the sound pool (AudioControllerBench has that).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Hud/CharacterViews/GameAudio.h"
#include "Game/Hud/CharacterViews/GameSoundMapper.h"
#include "Game/Tests/EventTestSupport.h"
#include "Game/Tests/GameTestWorld.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StaticInitCleanup.h"
#include "bench/BenchPair.h"

namespace
{
using Game::Hud::PlayParams;

// Rounds in a run. A round raises four events, one of each sort, which makes the 100.
constexpr int kEach = 25;

// Defines the fixture's abstract TestBody so that the world can be created outside a test.
struct MapperBenchWorld : Game::test::GameWorld
{
    void TestBody() override {}
};

// Counts what it is asked to play; answers the queries as an idle controller would.
class CountingAudio final : public Game::Hud::IGameAudio
{
public:
    // A sum of ids and not a number of calls, so playing a different sound shows as well as
    // playing too few. One round adds 7 + 145 + 66 + 21 = 239, and a run of 25 rounds adds 5975.
    int64_t plays = 0;
    float pitch = 0;
    void PlayById(int32_t id, const PlayParams& p) override { Count(id, p); }
    void PlayFromGroup(int32_t g, const PlayParams& p) override { Count(g, p); }
    // The cap is added to the group so that a different cap changes the sum: group 143 with cap 2
    // counts as 145.
    void PlayFromGroupCapped(int32_t g, int32_t cap, const PlayParams& p) override { Count(g + cap, p); }
    void PlayByIdIfSilent(int32_t id, const PlayParams& p) override { Count(id, p); }
    void PlayAtDistance(int32_t g, const OrvanEngine::Vector3&) override { plays += g; }
    // Nothing counts as already playing, so a limit on simultaneous sounds does not hold one back.
    int32_t CountPlaying(int32_t) override { return 0; }
    int32_t CountPlayingInGroup(int32_t) override { return 0; }
    void SetMusic(int32_t) override {}
    int32_t GetMusicCategory() override { return 0; }
    void SetAmbience(int32_t) override {}
    void StartFloorMusic(int32_t) override {}
    void StopSounds() override {}
    void ApplySoundSetting() override {}
    void TransitionToSnapshot(int32_t, float) override {}
    int32_t GetCurrentSnapshot() override { return 0; }
    // The lower bound in place of a random number makes every run choose alike.
    int32_t RangeInt(int32_t min, int32_t) override { return min; }
    float Range(float min, float) override { return min; }

private:
    void Count(int32_t id, const PlayParams& p)
    {
        plays += id;
        // Takes in the pitch range and the position, which the ids do not show. Delays are not
        // summed.
        pitch += p.pitchMax + p.position.x;
    }
};

class BenchFacts final : public Game::Hud::ISoundFacts
{
public:
    Game::Character* hero = nullptr;
    bool IsActiveHero(Game::Character* c) override { return c == hero; }
    float HealthFraction(Game::Character*) override { return 1; }
    int32_t TotalBonus(Game::Character*, int32_t) override { return 0; }
    // Any character but the hero is of category 6, which the point action's sound depends on.
    int32_t PrototypeCategory(Game::Character* c) override { return c == hero ? 0 : 6; }
    int32_t FloorType() override { return 1; }
    bool IsSuspended() override { return false; }
    bool ModeRunActive() override { return false; }
    bool FloorCompleted() override { return false; }
    int32_t FloorOutcome() override { return 0; }
    double AmountOf(Game::AnyObject) override { return 0; }
    OrvanEngine::Vector3 PositionOf(Game::AnyObject) override { return {}; }
    float Now() override { return 0; }
};

// Both sides go through the same four events in the same order and play into counters of the same
// type. The totals are compared after the runs.
void MapsAFramesEventsAgainstASwitch(benchmark::State& state)
{
    static const bool started = [] {
        Thread::SetCurrentThreadAsMainThread();
        ExecuteStaticInitializers();
        return true;
    }();
    (void)started;
    MapperBenchWorld world;
    world.SetUp();
    {
        // This scope ends before TearDown, so the hub, the characters and the mapper are gone
        // while the world still stands.
        auto hub = std::make_shared<Game::GameSignalHub>();
        // Set before the mapper is created: Create is not given the hub, so the mapper has to find
        // it through the registry.
        Game::ServiceRegistry::set_Events(hub);
        Game::Character hero, enemy;
        hero.IsHero = true;
        enemy.IsEnemy = true;
        auto facts = std::make_shared<BenchFacts>();
        facts->hero = &hero;
        // Separate counters for the two sides. The mapper plays into the first one, which
        // therefore has to outlive it.
        CountingAudio ours, reference;
        const std::shared_ptr<Game::Hud::GameSoundMapper> mapper = Game::Hud::GameSoundMapper::Create(ours, facts);
        const OrvanEngine::Vector3 at(1, 0, 2);
        BenchFacts& f = *facts;
        benchpair::RunPair(
            state, 1,
            [&] {
                for (int i = 0; i < kEach; ++i)
                {
                    hub->RaiseAttackStarted(&hero, &enemy);
                    hub->RaiseDamageDealt(&hero, &enemy, at, 10.0, false, false, false, Game::HitKind(2), Game::SkillKind(0), Game::HitSource(0));
                    hub->RaisePointActionStarted(&enemy, at);
                    hub->RaiseItemViewed(&hero, nullptr);
                }
                // Keeps the compiler from dropping work whose result is not otherwise used inside
                // the timed part.
                benchmark::DoNotOptimize(ours.plays);
            },
            [&] {
                // The events come in the order the hub raises them on the other side. Pitch is a
                // float sum, which can depend on the order of its terms, and it is compared
                // exactly.
                for (int i = 0; i < kEach; ++i)
                    for (int event : {17, 16, 18, 42})
                        switch (event)
                        {
                        case 17:
                            // The tests are part of the work compared: the attack sound needs the
                            // active hero, and the point action below needs an enemy of category
                            // 6.
                            if (f.IsActiveHero(&hero))
                                reference.PlayFromGroup(7, PlayParams::Pitch(0.95f, 1.05f));
                            break;
                        case 16:
                            // The counter ignores the delay, but it is built here all the same, so
                            // that both sides pass the same arguments.
                            reference.PlayFromGroupCapped(143, 2, PlayParams::Pitch(0.9f, 1.1f).Delay(0, 0.15f));
                            break;
                        case 18:
                            if (!enemy.IsHero && f.PrototypeCategory(&enemy) == 6)
                                reference.PlayFromGroupCapped(64, 2, PlayParams().At(at));
                            break;
                        case 42:
                            reference.PlayById(21, PlayParams());
                            break;
                        }
                benchmark::DoNotOptimize(reference.plays);
            });
        // Disposed of while the hub and the counter it uses still exist.
        mapper->Dispose();
        // The totals build up over the whole benchmark, so this relies on both sides having run
        // equally often.
        if (ours.plays != reference.plays || ours.pitch != reference.pitch)
            state.SkipWithError("the mapper and the switch played differently");
        Game::ServiceRegistry::ClearEvents();
    }
    world.TearDown();
}
BENCHMARK(MapsAFramesEventsAgainstASwitch)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

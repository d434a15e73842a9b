// bench-deps: OrvanGame
// One million hits through CombatOps::ApplyHit (an enemy on an enemy on a
// floor in play: the field count, the modifier queries, avoidance, rounding and
// event 16 without listeners) against the same hit's arithmetic on plain
// doubles (raw damage, resistance, cap, NaN check, half-even health), in
// alternating rounds of the same run; "ratio" is the hits' time over the arithmetic's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "bench/BenchPair.h"

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/ModifierSet.h"
#include "Game/Gameplay/Player/Player.h"

namespace
{
using namespace Game;

// A character that stands still with a fixed maximum health. The 200 is also what the plain
// arithmetic is given as s, so the two must be changed together.
class HitBenchCharacter final : public Character
{
public:
    OrvanEngine::Vector3 at{};
    OrvanEngine::Vector3 GetPosition() const override { return at; }
    double GetMaxHealth(bool) override { return 200.0; }
};

class HitBenchFloor final : public IFloorDefinition
{
public:
    std::vector<std::string> scenes;
    int32_t get_FloorKind() const override { return 1; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return scenes; }
    int32_t get_EnvironmentKind() const override { return 0; }
};

constexpr int32_t kHits = 1000000;

// Fills process-wide state (services, events, tuning and the draw source) and clears the services,
// events and draw source when destroyed. Two of these alive at once would overwrite each other.
struct HitBenchWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototype> prototype = std::make_shared<CharacterPrototype>();
    std::shared_ptr<HitBenchCharacter> attacker = std::make_shared<HitBenchCharacter>();
    std::shared_ptr<HitBenchCharacter> target = std::make_shared<HitBenchCharacter>();

    HitBenchWorld()
    {
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(std::make_shared<GameSignalHub>()));
        auto floor = std::make_shared<FloorState>();
        floor->phase = 4;
        floor->definition = std::make_shared<HitBenchFloor>();
        floor->battlefield = std::make_shared<Battlefield>();
        model->currentFloor = floor;
        model->player = std::make_shared<Player>();
        prototype->Radius = 0.5f;
        for (auto& c : {attacker, target})
        {
            c->Prototype = prototype;
            c->IsEnemy = true;
            // Far above the maximum of 200 so that the target outlasts the run, as its health
            // carries over from round to round. At the 8 points a hit of the plain arithmetic, a
            // million hits take 8 million, a tiny part of it.
            c->Health = 1.0e12;
            floor->battlefield->characters.push_back(c);
        }
        // A resistance of 0.25 and a melee dodge that never comes up.
        for (int32_t id : {1, 33})
            ModifierDefinitions::Set(id, ModifierDefinition{.CooldownKind = -1, .TargetCategory = -1, .FlagKind = -1, .AttackCategory = -1, .DefenceCategory = -1,
                                                            .AbilityKind = -1, .KeyE = -1});
        target->OwnModifiers.Add(1, 0.25f);
        target->OwnModifiers.Add(33, 0.0f);
        ServiceRegistry::set_Game(model);
        CombatTuning::Current() = CombatTuning();
        // A constant draw makes every hit take the same path in every round and keeps random
        // number generation out of the time.
        CombatDraws::Source() = [] { return 0.5f; };
    }
    ~HitBenchWorld()
    {
        ServiceRegistry::ClearServices();
        ServiceRegistry::ClearEvents();
        CombatDraws::Source() = nullptr;
    }
};

// Steps 10 to 17 of a hit as plain arithmetic.
double PlainHits(double health, double amount, double m, double r, double s, double cap)
{
    constexpr double largest = std::numeric_limits<double>::max();
    for (int32_t i = 0; i < kHits; ++i)
    {
        // With amount 10 and m 0 this gives 10. The clamp keeps the value from going negative or
        // to infinity.
        const double f = std::clamp(amount + m * amount, 0.0, largest);
        // With r 0.25 and s 200 the divisor is 250, so 10 / 250 = 0.04, and times 200 the hit is
        // worth 8.
        double d = std::clamp(s * std::clamp(f / (s + r * s), 0.0, largest), 0.0, largest);
        // The cap is 200 * 1000 = 200000 here and does not bind. d has to stay the first argument:
        // std::min then returns a NaN d unchanged for the test below, while the swapped order
        // would return the cap.
        d = std::min(d, s * cap);
        if (std::isnan(d))
            d = 0;
        // In the default rounding mode halves go to the even number, 2.5 to 2 and 3.5 to 4. Health
        // stops at zero.
        health = std::max(std::nearbyint(health - d), 0.0);
        benchmark::DoNotOptimize(health);
    }
    return health;
}

void BM_ApplyHitMillion(benchmark::State& state)
{
    HitBenchWorld world;
    // Both sides get the same hit: amount 10, resistance 0.25, maximum health 200. The plain side
    // starts again from full health on each call, while the world's target keeps its losses.
    benchpair::RunPair(
        state, 1,
        [&] {
            for (int32_t i = 0; i < kHits; ++i)
                CombatOps::ApplyHit(world.attacker.get(), world.target.get(), false, 1, 0, 10.0);
            benchmark::ClobberMemory();
        },
        [] { benchmark::DoNotOptimize(PlainHits(1.0e12, 10.0, 0.0, 0.25, 200.0, 1000.0)); });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHits);
}
BENCHMARK(BM_ApplyHitMillion)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

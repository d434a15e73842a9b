// bench-deps: OrvanGame
// The buff service against flat baselines in the same run: one frame of play
// for 40 characters carrying 5 buffs each (the passive step, growth, damage
// ticks and the countdown) against a loop over a flat array doing the same
// countdowns and ticks; and 10,000 stat-bonus queries over a character's 200
// buffs against a linear sum over a flat array of the same values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/BenchPair.h"

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Combat/BuffService.h"
#include "Game/Gameplay/Combat/CombatOps.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/Player.h"

namespace
{
using namespace Game;

class BenchCharacter final : public Character
{
public:
    OrvanEngine::Vector3 at{};
    OrvanEngine::Vector3 GetPosition() const override { return at; }
    // Ignores its argument and matches the Health of 100 given in BuffWorld, so the characters
    // start at full health.
    double GetMaxHealth(bool) override { return 100.0; }
};

class BenchFloor final : public IFloorDefinition
{
public:
    // Empty here, but a member because get_SceneNames returns a reference that must outlive the
    // call.
    std::vector<std::string> scenes;
    int32_t get_FloorKind() const override { return 1; }
    bool HasEntries() const override { return false; }
    bool get_HasContent() const override { return true; }
    const std::vector<std::string>& get_SceneNames() const override { return scenes; }
    int32_t get_EnvironmentKind() const override { return 0; }
};

class BenchWatcher final : public IStatusWatcher
{
public:
    bool IsAffected(const Character&) override { return false; }
};

// Neighbouring floats are 64 apart at this size, so taking 0.016 off leaves the value as it was
// and the flat countdown does its arithmetic without an entry ever reaching zero.
constexpr float kLong = 1.0e9f;

struct BuffWorld
{
    std::shared_ptr<GameModel> model = std::make_shared<GameModel>();
    std::shared_ptr<CharacterPrototype> prototype = std::make_shared<CharacterPrototype>();
    // Holds every character for as long as the world lives; AddBuff and the queries are given raw
    // pointers to them.
    std::vector<std::shared_ptr<BenchCharacter>> characters;
    OrvanEngine::Ref<BuffService> service{new BuffService()};

    // Writes to process-wide state (registry, tuning, modifier table), so each new world replaces
    // what the previous one set there.
    BuffWorld(int32_t count, int32_t perCharacter)
    {
        ServiceRegistry::set_Events(std::shared_ptr<IGameEvents>(std::make_shared<GameSignalHub>()));
        ServiceRegistry::set_StatusWatcher(std::make_shared<BenchWatcher>());
        // Hits cost nothing here: the damage ticks are what is measured.
        CombatTuning::Current().NoDamage = true;
        for (int32_t id : {39, 138, 40, 41})
            ModifierDefinitions::Set(id, ModifierDefinition{.HealthThreshold = 0.3f});
        prototype->Radius = 0.5f;
        auto floor = std::make_shared<FloorState>();
        floor->phase = 4;
        floor->definition = std::make_shared<BenchFloor>();
        floor->battlefield = std::make_shared<Battlefield>();
        model->currentFloor = floor;
        model->player = std::make_shared<Player>();
        for (int32_t i = 0; i < count; ++i)
        {
            auto c = std::make_shared<BenchCharacter>();
            c->Prototype = prototype;
            // Rows of eight, 3 units apart: character 39 stands at x = 7 * 3 = 21, z = 4 * 3 = 12.
            c->at = OrvanEngine::Vector3(static_cast<float>(i % 8) * 3.0f, 0, static_cast<float>(i / 8) * 3.0f);
            c->Health = 100;
            // The first character is the hero and goes into both the player's list and the
            // model's; the others are enemies on the battlefield. A world of one character
            // therefore has no enemies.
            if (i == 0)
            {
                c->IsHero = true;
                model->player->characters.push_back(c);
                model->characters.push_back(c);
            }
            else
            {
                c->IsEnemy = true;
                floor->battlefield->characters.push_back(c);
            }
            characters.push_back(c);
            for (int32_t k = 0; k < perCharacter; ++k)
            {
                auto b = std::make_shared<Buff>();
                // Stats run from 1 to 10 in turn, so 200 buffs put 20 on each stat, while 5 buffs
                // reach only stats 1 to 5.
                b->Stat = 1 + (k % 10);
                b->Value = 0.01f * static_cast<float>(k);
                b->Duration = kLong;
                // One in five grows, one in five deals damage every half second.
                if (k % 5 == 1)
                    b->GrowthPeriod = 0.25f;
                if (k % 5 == 2)
                {
                    b->DamagePerSecond = 1.0;
                    b->Duration = 1.0e6f;
                }
                service->AddBuff(c.get(), b);
            }
        }
        ServiceRegistry::set_Game(model);
    }
};

// The flat form of one buff's per-frame state.
struct FlatBuff
{
    float remaining;
    float duration;
    float growth;
    // Shared by growth and damage. This works because no entry has both; one that did would be
    // counted down twice a frame.
    float timer;
    float multiplier;
    double dps;
};

// A frame is short: each round runs 64 of them on each side.
void BM_Pair_BuffServiceFrameVsFlatFrame(benchmark::State& state)
{
    BuffWorld world(40, 5);
    std::vector<FlatBuff> flat;
    // Entry i stands for buff i % 5 of character i / 5, which gives 40 growing and 40 damaging
    // entries among the 200, as in the world above.
    for (int32_t i = 0; i < 200; ++i)
        flat.push_back({kLong, kLong, i % 5 == 1 ? 0.25f : 0.0f, 0.5f, 1.0f, i % 5 == 2 ? 1.0 : 0.0});
    double dealt = 0;
    // 64 steps of 0.016 s make 1.024 s of play, enough for each damaging flat entry to tick about
    // twice a round.
    benchpair::RunPair(
        state, 64, [&] { world.service->Step(0.016f, 1.0f); },
        [&] {
            const float dt = 0.016f;
            for (FlatBuff& b : flat)
                if (b.growth > 0)
                {
                    b.timer -= dt;
                    if (b.timer <= 0)
                    {
                        b.multiplier += 1;
                        // Restarts from the full period and drops the overshoot: 0.25 s takes 16
                        // frames of 0.016 s, so an entry grows four times in 64 frames once its
                        // first 0.5 s has passed.
                        b.timer = b.growth;
                    }
                }
            for (FlatBuff& b : flat)
                if (b.dps > 0)
                {
                    b.timer -= dt;
                    if (b.timer <= 0)
                    {
                        // The duration cancels out, leaving dps * 0.5, or half a point of damage
                        // per tick.
                        dealt += b.dps * b.duration * (0.5f / b.duration);
                        // Adding the period, rather than assigning it, carries the overshoot into
                        // the next tick and keeps the average rate at one per half second.
                        b.timer += 0.5f;
                    }
                }
            // Walks backwards with an unsigned index: the test reads i before the decrement, so
            // the loop ends after element 0 and also copes with an empty array.
            for (size_t i = flat.size(); i-- > 0;)
                flat[i].remaining = std::max(flat[i].remaining - dt, 0.0f);
            benchmark::DoNotOptimize(flat.data());
        });
    benchmark::DoNotOptimize(dealt);
    // Must follow RunPair, whose own item count it replaces: a round counts as 64 * 200 = 12,800
    // buff updates.
    state.SetItemsProcessed(state.iterations() * 64 * 200);
}
BENCHMARK(BM_Pair_BuffServiceFrameVsFlatFrame);

void BM_Pair_StatBonusQueriesVsFlatSums(benchmark::State& state)
{
    BuffWorld world(1, 200);
    Character* c = world.characters[0].get();
    struct Flat
    {
        int32_t stat, second;
        float value, multiplier;
        bool removed;
    };
    std::vector<Flat> flat;
    for (int32_t k = 0; k < 200; ++k)
        flat.push_back({1 + k % 10, 0, 0.01f * static_cast<float>(k), 1.0f, false});
    // One call per round is enough, as it already holds 10,000 queries, or 2,000,000 entries
    // visited on the flat side.
    benchpair::RunPair(
        state, 1,
        [&] {
            float sum = 0;
            for (int32_t q = 0; q < 10000; ++q)
                sum += world.service->GetStatBonus(c, 1 + q % 10);
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            float total = 0;
            for (int32_t q = 0; q < 10000; ++q)
            {
                const int32_t stat = 1 + q % 10;
                float sum = 0;
                for (const Flat& b : flat)
                    if (!b.removed && (b.stat == stat || b.second == stat))
                        sum += b.value * b.multiplier;
                total += sum;
            }
            benchmark::DoNotOptimize(total);
        });
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Pair_StatBonusQueriesVsFlatSums);
} // namespace

BENCHMARK_MAIN();

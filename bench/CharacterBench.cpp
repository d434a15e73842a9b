// bench-deps: OrvanGame
// Characters' stats and their table, against plain baselines in the same run:
// twelve stats of 1,000 enemies through the stat formula (prototype lookups,
// modifier sums over each enemy's set, the level curve, the floor's modifiers)
// against a hand-written loop doing the same arithmetic over a flat array of
// structs; and a 1,000-line character table read into the prototype registry
// against a plain split on tabs into an unordered_map of lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"
#include "Game/Gameplay/GameModel.h"
#include "bench/BenchPair.h"

namespace
{
using namespace Game;

struct NoFloor final : IFloorFacts
{
    bool HasModifier(FloorState&, int32_t) override { return false; }
    int32_t GetFloorNumber(FloorState&) override { return 1; }
    int32_t CountActiveCharacters(FloorState&) override { return 1; }
    bool IsStandardFloor(FloorState&) override { return true; }
};
// These constants appear again in the flat loop as c.health + 25.0 and c.attack + 3.0; change both
// places together.
struct FlatCurve final : ILevelCurve
{
    double GetHealth(Character&) override { return 25.0; }
    double GetAttack(Character&) override { return 3.0; }
};
// Each bonus is zero and no effect is active, which is why the flat formulas have no term for
// buffs.
struct NoBuffs final : IBuffQueries
{
    float GetStatBonus(Character&, StatKind) override { return 0.0f; }
    bool HasEffect(Character&, int32_t) override { return false; }
    float GetCooldownBonus(Character&, int32_t) override { return 0.0f; }
    void ApplyEffect(Character&, int32_t, int32_t, Character&, float, double) override {}
};

// Builds one tab-separated row that depends only on i, so repeated calls give identical tables.
// For i = 10 the id is enemy_10, the category Demon (10 % 4 = 2), the body body1, and the column
// before the last holds 1.
std::string CharacterLine(int i)
{
    const char* categories[] = {"Beast", "Undead", "Demon", "Construct"};
    std::string id = "enemy_" + std::to_string(i);
    std::string line = id + "\tcharacter." + id + "\t\t" + categories[i % 4] + "\tFighter\t" + std::to_string(i) + "\tMelee\tNone\tbody" +
                       std::to_string(i % 9) + "\t\t\tNone\tNone\t1";
    // Only the first and fourth values vary with i: for i = 57 they are 30 + 7 = 37 and 4 + 1 = 5.
    const double stats[] = {30.0 + i % 50, 1.1, 1.5, 4.0 + i % 7, 0.05, 1.5, 0.1, 1.5, 1.2, 1.0};
    for (double s : stats)
        line += "\t" + std::to_string(s);
    return line + "\t" + std::to_string(1 + i % 10) + "\t0.35\n";
}
// Ids run from enemy_0 to enemy_(lines - 1) without repeats, and the text ends with a newline.
std::string TableText(int lines)
{
    std::string t;
    for (int i = 0; i < lines; ++i)
        t += CharacterLine(i);
    return t;
}

struct StatWorld
{
    // Starts from the Empty tag and is filled by LoadCharacterTable below; the service registry
    // shares this same object.
    std::shared_ptr<CharacterPrototypeRegistry> prototypes = std::make_shared<CharacterPrototypeRegistry>(CharacterPrototypeRegistry::Empty{});
    std::vector<CharacterRef> characters;
    StatWorld()
    {
        CharacterSeams::Floors() = std::make_shared<NoFloor>();
        CharacterSeams::LevelCurve() = std::make_shared<FlatCurve>();
        ServiceRegistry::set_Game(std::make_shared<GameModel>());
        ServiceRegistry::set_BuffService(std::make_shared<NoBuffs>());
        ServiceRegistry::set_CharacterPrototypes(prototypes);
        // Modifier 300 + n targets stat n, so 304 raises stat 4.
        for (int32_t stat = 1; stat <= 10; ++stat)
            ModifierDefinitions::Set(300 + stat, ModifierDefinition{.TargetStat = stat});
        // These two name no target stat; the flat formulas look them up by id instead.
        for (int32_t id : {122, 153})
            ModifierDefinitions::Set(id, ModifierDefinition{});
        prototypes->LoadCharacterTable(TableText(100), "bench");
        for (int i = 0; i < 1000; ++i)
        {
            auto c = std::make_shared<Character>();
            // The table has 100 rows, so ten enemies share each prototype.
            c->PrototypeName = "enemy_" + std::to_string(i % 100);
            c->ResolvePrototype();
            c->IsEnemy = true;
            // Enemy 7 gets modifier 307, which adds 0.1 to stat 7. As 100 is a multiple of 10,
            // enemies with the same prototype also carry the same modifiers.
            c->OwnModifiers.Add(301 + i % 10, 0.1f);
            c->OwnModifiers.Add(122, 0.2f);
            c->OwnModifiers.Add(153, 0.05f);
            characters.push_back(c);
        }
    }
    ~StatWorld()
    {
        // The characters go first, while the services and definitions they were built with are
        // still in place.
        characters.clear();
        ServiceRegistry::ClearServices();
        CharacterSeams::Reset();
        ModifierDefinitions::Clear();
    }
};

// The same arithmetic over flat structs: each stat's base, the character's
// modifier sums by stat and id (found by the same scans of a small list), the caps.
struct FlatModifier
{
    int32_t id;
    // Copied in at set-up, so the loop needs no definition lookup; 0 stands for an id without a
    // definition and matches none of the stats asked for.
    int32_t stat;
    float value;
};
struct FlatCharacter
{
    double health, attack, skill;
    // Indexed directly by stat number. Slots 2 to 11 are used except 4, whose base is kept in
    // attack; the rest stay zero.
    float floats[14];
    // Sized for the three modifiers that StatWorld adds to each enemy.
    FlatModifier modifiers[3];
};
// Scans the whole list, so repeated ids add up and a missing id gives 0.
float FlatSumById(const FlatCharacter& c, int32_t id)
{
    float s = 0;
    for (const FlatModifier& m : c.modifiers)
        if (m.id == id)
            s += m.value;
    return s;
}
float FlatSumByStat(const FlatCharacter& c, int32_t stat)
{
    float s = 0;
    for (const FlatModifier& m : c.modifiers)
        if (m.stat == stat)
            s += m.value;
    return s;
}
// The multiplier scales the base first, then the bonuses apply to the scaled value. With base 10,
// multiplier 0.2 and stat bonus 0.1, scaled is 12 and the result 12 + 1.2 = 13.2. Ids 151 and 155
// are on none of these enemies: they add nothing but still cost a scan each.
double FlatApply(const FlatCharacter& c, int32_t stat, double base, int32_t multiplierId)
{
    const double scaled = (1.0 + FlatSumById(c, multiplierId)) * base;
    const float bonus = FlatSumByStat(c, stat) + FlatSumById(c, 151) + FlatSumById(c, 155);
    // With a scaled base of zero a relative bonus would vanish, so the bonus itself is returned.
    return scaled == 0 ? bonus : scaled + scaled * bonus;
}
float FlatApplyFloat(const FlatCharacter& c, int32_t stat, float base)
{
    // Id 153 counts only for stats 2 and 9: an enemy with modifier 302 has a bonus of 0.1 + 0.05 =
    // 0.15 on stat 2.
    const float bonus = FlatSumByStat(c, stat) + (stat == 9 || stat == 2 ? FlatSumById(c, 153) : 0.0f);
    // Stat 5 takes its bonus as an addition, so 0.05 with 0.1 gives 0.15. The others scale, so 1.5
    // with 0.1 gives 1.65, and a zero base again yields the bonus alone.
    return stat == 5 ? bonus + base : base == 0 ? bonus : bonus * base + base;
}

void BM_TwelveStatsThroughTheFormulaAgainstAFlatLoop(benchmark::State& state)
{
    StatWorld world;
    auto ours = [&]
    {
        double sum = 0;
        for (const CharacterRef& c : world.characters)
        {
            // The getters are grouped three, four and five like the flat loop's terms. The two
            // sums are kept alive but not compared, so a change to the formula has to be carried
            // over by hand.
            sum += c->GetMaxHealth(true) + c->ComputeStat(true) + c->GetEquipmentStatTotal(true);
            sum += c->GetAttackRate(true) + c->GetAttackRange(true) + c->GetCritChance(true) + c->GetCritMultiplier(true);
            sum += c->GetSplashFraction(true) + c->GetSplashRadius(true) + c->GetScaledFloatStat(true) + c->GetThreat(true) + c->GetStat11(true);
        }
        benchmark::DoNotOptimize(sum);
    };
    {
        StatWorld world;
        std::vector<FlatCharacter> flat;
        for (const CharacterRef& c : world.characters)
        {
            FlatCharacter f{};
            f.health = c->Prototype->GetStat(StatKind::MaxHealth);
            f.attack = c->Prototype->GetStat(StatKind::Attack);
            f.skill = c->Prototype->GetStat(StatKind::SkillPower);
            for (int32_t s = 2; s <= 11; ++s)
                if (s != 4)
                    f.floats[s] = c->Prototype->GetFloatStat(static_cast<StatKind>(s));
            for (int i = 0; i < 3; ++i)
            {
                // Relies on each enemy having at least three entries, which the constructor's
                // three different ids provide.
                const IdValuePair& e = c->OwnModifiers.Entries[static_cast<size_t>(i)];
                const ModifierDefinition* d = ModifierDefinitions::Find(e.id);
                f.modifiers[i] = {e.id, d ? d->TargetStat : 0, e.value};
            }
            flat.push_back(f);
        }
        // The flat copies are complete before this runs, so copying is not part of the baseline's
        // time.
        auto reference = [&]
        {
            double sum = 0;
            for (const FlatCharacter& c : flat)
            {
                // The third term takes the finished stat 4 value as its base for stat 12, so stat
                // 4 is worked out twice for each character.
                sum += FlatApply(c, 1, c.health + 25.0, 123) + FlatApply(c, 4, c.attack + 3.0, 122) + FlatApply(c, 12, FlatApply(c, 4, c.attack + 3.0, 122), 124);
                // The limits apply after the modifiers: stat 2 is held to 0 to 6 and stat 5 to 0
                // to 0.5.
                sum += std::clamp(FlatApplyFloat(c, 2, c.floats[2]), 0.0f, 6.0f) + FlatApplyFloat(c, 3, c.floats[3]) +
                       std::clamp(FlatApplyFloat(c, 5, c.floats[5]), 0.0f, 0.5f) + FlatApplyFloat(c, 6, c.floats[6]);
                sum += FlatApplyFloat(c, 7, c.floats[7]) + FlatApplyFloat(c, 8, c.floats[8]) + FlatApplyFloat(c, 9, c.floats[9]) + FlatApplyFloat(c, 10, c.floats[10]) +
                       FlatApplyFloat(c, 11, c.floats[11]);
            }
            benchmark::DoNotOptimize(sum);
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}

void BM_CharacterTableIntoTheRegistryAgainstAPlainSplit(benchmark::State& state)
{
    const std::string text = TableText(1000);
    auto ours = [&]
    {
        // A new registry for each call, so each load starts empty and its construction and
        // destruction are timed too.
        CharacterPrototypeRegistry registry{CharacterPrototypeRegistry::Empty{}};
        registry.LoadCharacterTable(text, "bench");
        benchmark::DoNotOptimize(registry.Count());
    };
    {
        const std::string text = TableText(1000);
        auto reference = [&]
        {
            std::unordered_map<std::string, std::vector<std::string>> lines;
            // A view into text, which therefore has to outlive the loop; only the cells are copied
            // out.
            std::string_view rest = text;
            while (!rest.empty())
            {
                const size_t end = rest.find('\n');
                std::string_view line = rest.substr(0, end);
                // A last line without a newline is still taken whole, and a final newline leaves
                // rest empty, so no blank line is added.
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                std::vector<std::string> cells;
                size_t start = 0;
                // Keeps empty cells and the one after the last tab, so n tabs give n + 1 cells: a,
                // tab, tab, b yields a, an empty cell and b.
                while (true)
                {
                    const size_t tab = line.find('\t', start);
                    cells.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
                    if (tab == std::string_view::npos)
                        break;
                    start = tab + 1;
                }
                // The id is copied out before the cells are moved into the map. A repeated id
                // would keep its first line, since emplace does not overwrite.
                std::string key = cells.front();
                lines.emplace(std::move(key), std::move(cells));
            }
            benchmark::DoNotOptimize(lines.size());
        };
        benchpair::RunPair(state, 1, ours, reference);
    }
}

BENCHMARK(BM_TwelveStatsThroughTheFormulaAgainstAFlatLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharacterTableIntoTheRegistryAgainstAPlainSplit)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();

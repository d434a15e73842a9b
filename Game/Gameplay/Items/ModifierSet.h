#pragma once
// Modifiers: (id, value) entries that perks, items and spawn options give a
// character, and the definitions the queries compare them by. Ids are integers
// of one space shared with the perk types (a table cell may name a perk or
// give the number).
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Events/CharacterPerks.h"

namespace Game
{
// What the queries read of a modifier's definition.
struct ModifierDefinition
{
    int32_t TargetStat = 0;         // a StatKind
    int32_t CooldownKind = 0;
    bool AllCooldowns = false;
    int32_t TargetCategory = 0;     // a prototype category
    int32_t FlagKind = 0;
    int32_t AttackCategory = 0;
    int32_t DefenceCategory = 0;
    int32_t AbilityKind = 0;
    int32_t KeyA = 0;
    int32_t KeyE = 0;
    float PerLevel = 0;             // an item stack's extra per upgrade level
    float MinValue = 0, MaxValue = 0;
    int32_t UnlockId = 0;
    float Duration = 0;
    std::string ConfigKey{};        // empty: a table's own value counts
    // What a buff made from the modifier takes (its first stat is TargetStat,
    // its time when triggered is Duration).
    int32_t SecondStat = 0;
    bool Holds = false;
    float GrowthPeriod = 0;
    float FactorValue = 0;
    float HealthThreshold = 0;
    bool AddsCooldownBonus = false;
    bool DealsDamageOverTime = false;
    bool ShowStacks = false, ShowPercent = false, HideTimerFill = false;
};

struct ModifierDefinitions
{
    // One definition a line: id (a perk name or number); target stat; cooldown
    // kind; all cooldowns; target category; flag kind; attack category; defence
    // category; ability kind; keys A and E; per level; min and max value; unlock
    // id; duration; configuration key; then what a buff of it takes: second
    // stat; holds; growth period; factor value; health threshold; cooldown
    // bonus; damage over time. Lines starting with '#' are comments.
    static constexpr const char* kTablePath = "Config/Modifiers";
    // The table replaces the definitions (missing: an error logged, nothing changed).
    static void Initialize();
    // Adds the table's definitions; a bad cell or an id twice raises its error
    // naming the line and cell, and nothing of the table is kept.
    static void LoadText(std::string_view text, const std::string& source);
    // By modifier id; none when the id has no definition. Every stat query asks
    // for each entry's definition, so ids index a dense table read inline.
    static const ModifierDefinition* Find(int32_t id)
    {
        if (static_cast<uint32_t>(id) < s_DenseCount)
            return s_Dense[id];
        return FindOutsideDense(id);
    }
    static const OrderedDict<int32_t, ModifierDefinition>& All();
    static void Set(int32_t id, const ModifierDefinition& definition);
    static void Clear();
    // The null-reference error for an id without a definition.
    static const ModifierDefinition& Require(int32_t id)
    {
        const ModifierDefinition* d = Find(id);
        if (!d) [[unlikely]]
            MissingDefinition(id);
        return *d;
    }
    [[noreturn]] static void MissingDefinition(int32_t id);
    // The modifier's setting: the perk table's (its max when that is 0 or more,
    // else its min) for a perk id, 0 for other ids.
    static float GetFloatSetting(int32_t id);

private:
    static const ModifierDefinition* FindOutsideDense(int32_t id);
    static void PublishDense(const ModifierDefinition* const* table, size_t count)
    {
        s_Dense = table;
        s_DenseCount = count;
    }
    // The table's dense index (ids 0 to its count), kept by the .cpp.
    static inline const ModifierDefinition* const* s_Dense = nullptr;
    static inline size_t s_DenseCount = 0;
};

// One entry with the object that gave it (CollectModifiers).
struct ModifierRecord
{
    IdValuePair Entry;
    const void* Source = nullptr;
    // The entry itself where the collector has one (a buff made from it is keyed by it).
    const void* Key = nullptr;
    // The entry the record came from, whose timer a pulse perk counts down.
    const IdValuePair* Holder = nullptr;
};

// A key a per-definition query compares.
enum class ModifierKey : int32_t
{
    Stat,
    Cooldown,
    TargetCategory,
    Flag,
    KeyA,
    Ability,
    AttackCategory,
    DefenceCategory,
    KeyE,
};

class ModifierSet
{
public:
    std::vector<IdValuePair> Entries;

    ModifierSet() = default;
    int32_t Count() const { return static_cast<int32_t>(Entries.size()); }
    void Add(int32_t id, float value) { Entries.push_back({id, value}); }
    void Clear() { Entries.clear(); }

    int32_t CountById(int32_t id) const;
    float SumById(int32_t id) const;
    // Whether the entry's definition matches the key (KeyA: never for key 0).
    static bool Matches(const IdValuePair& entry, ModifierKey kind, int32_t key) { return Matches(ModifierDefinitions::Require(entry.id), kind, key); }
    static bool Matches(const ModifierDefinition& d, ModifierKey kind, int32_t key)
    {
        switch (kind)
        {
        case ModifierKey::Stat: return d.TargetStat == key;
        case ModifierKey::Cooldown: return d.AllCooldowns || d.CooldownKind == key;
        case ModifierKey::TargetCategory: return d.TargetCategory == key;
        case ModifierKey::Flag: return d.FlagKind == key;
        case ModifierKey::KeyA: return key != 0 && d.KeyA == key;
        case ModifierKey::Ability: return d.AbilityKind == key;
        case ModifierKey::AttackCategory: return d.AttackCategory == key;
        case ModifierKey::DefenceCategory: return d.DefenceCategory == key;
        case ModifierKey::KeyE: return d.KeyE == key;
        }
        return false;
    }
    float SumMatching(ModifierKey kind, int32_t key) const;
    // The stat-bonus sum of every stat query: SumMatching(Stat, stat) without
    // the switch in the loop.
    float SumForStat(int32_t stat) const
    {
        float sum = 0;
        for (const IdValuePair& e : Entries)
            if (ModifierDefinitions::Require(e.id).TargetStat == stat)
                sum += e.value;
        return sum;
    }
    // One pass for a stat query: the sum of the entries aimed at the stat
    // (every entry's definition required, as SumForStat) and, for each id
    // asked, the sum and count of its entries, each summed in entry order as
    // SumById and CountById do.
    template <size_t N>
    struct Gathered
    {
        float stat = 0;
        std::array<float, N> sums{};
        std::array<int32_t, N> counts{};
    };
    template <size_t N>
    Gathered<N> GatherForStat(int32_t stat, const std::array<int32_t, N>& ids) const
    {
        Gathered<N> g;
        for (const IdValuePair& e : Entries)
        {
            if (ModifierDefinitions::Require(e.id).TargetStat == stat)
                g.stat += e.value;
            for (size_t i = 0; i < N; ++i)
                if (e.id == ids[i])
                {
                    g.sums[i] += e.value;
                    ++g.counts[i];
                }
        }
        return g;
    }
    int32_t CountMatching(ModifierKey kind, int32_t key) const;
    bool AnyMatching(ModifierKey kind, int32_t key) const;
    void CollectById(int32_t id, std::vector<ModifierRecord>& list, const void* source) const;
};
} // namespace Game

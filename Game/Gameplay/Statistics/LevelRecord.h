#pragma once
// One set of play statistics: counters, totals, maxima, per-name tallies and
// distinct-value lists, the play time and when the record was started. The
// player keeps a lifetime record, each character the record of its level, each
// boss hunt run its own; screens show a record as 19 labelled values.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Base/Enum.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
// Per-kind tallies are keyed by these members' names.
#define GAME_DEFEAT_CATEGORY(X) X(None, 0) X(Beast, 1) X(Undead, 2) X(Demon, 3) X(Construct, 4) X(Companion, 15) X(Boss, 24) X(Champion, 25) X(Elite, 26)
GAME_ENUM(DefeatCategory, "Game.DefeatCategory", false, GAME_DEFEAT_CATEGORY)
#define GAME_ACTION_KIND(X) X(None, 0) X(Melee, 1) X(Ranged, 2) X(Fire, 3) X(Frost, 4) X(Poison, 5) X(Lightning, 6)
GAME_ENUM(ActionKind, "Game.ActionKind", false, GAME_ACTION_KIND)

class LevelRecord
{
public:
    int32_t Event6Count = 0;
    int64_t StartedAt = 0;
    int64_t PlaySeconds = 0;
    double DefeatCount = 0;
    double Event57Total = 0;
    double CurrencyKind1Gained = 0;
    double Event42Count = 0;
    double Event40Count = 0;
    int32_t OtherRewardCount = 0;
    int32_t ListedRewardCount = 0;
    int32_t CompletedCount = 0;
    int32_t HighestFloor = 0;
    int32_t Event61Count = 0;
    std::vector<std::string> RewardTypeNames;
    std::vector<std::string> ItemIds;
    std::vector<int32_t> DefeatedCategories;
    double BestFactor = 0;
    int32_t Floor2EnemySpawns = 0;
    double CurrencyKind4Gained = 0;
    double Event95Count = 0;
    double BestScore = 0;
    int32_t Event57Max = 0;
    double BestFlaggedDamage = 0;
    OrderedDict<std::string, int32_t> ActionCountsByKind;
    OrderedDict<std::string, double> DamageByKind;
    OrderedDict<std::string, int32_t> DefeatsByCategory;
    double DamageTotal = 0;
    int32_t LastEnemyDefeats = 0;
    int32_t FlaggedLastDefeats = 0;
    int32_t FlaggedOtherDefeats = 0;
    OrderedDict<std::string, int32_t> DefeatsByKind;
    int32_t SpecialEffectACount = 0;
    int32_t SpecialEffectBCount = 0;
    int32_t HoldingBuffCount = 0;
    OrderedDict<int32_t, int32_t> Event57ValueCounts;
    int32_t Event108Count = 0;
    int32_t Event109MatchCount = 0;
    int32_t Event110Count = 0;
    int32_t SpecialRewardCount = 0;
    OrderedDict<int32_t, int32_t> ItemsByLevel;
    int32_t LastSubKindDefeats = 0;
    int32_t ExtraCount = 0;
    double BonusValue = 0;
    OrderedDict<std::string, double> ValuesByName;
    int32_t ExtraTotal = 0;

    // Started now (the server-adjusted clock; 0 without app services).
    LevelRecord();
    LevelRecord(const LevelRecord& other) = default;
    LevelRecord& operator=(const LevelRecord& other) = default;
    // Every field, StartedAt included.
    void CopyFrom(const LevelRecord& other) { *this = other; }
    // Sums, maxima, unions and per-key sums; StartedAt stays.
    void Merge(const LevelRecord& other);

    static constexpr int32_t kValueCount = 19;
    static const std::vector<std::string>& StatisticLabels();
    std::vector<std::string> GetStatisticValues(bool withCompletions) const;
    std::string ToText(bool withCompletions = true) const;
    std::string GetPlayTimeText() const { return HoursAndMinutes(PlaySeconds); }
    std::string GetElapsedTimeText() const;
    // "<h> h <m> min" by whole hours and minutes (localised labels).
    static std::string HoursAndMinutes(int64_t seconds);

    // The most frequent key as its member; 0 for an empty tally, or (an error
    // logged) for a key that is no member.
    DefeatCategory GetTopCategory() const;
    ActionKind GetTopActionKind() const;
    ActionKind GetTopDamageKind() const;

    static constexpr const char* kPlaceholder = "-";
    static constexpr const char* kLineSeparator = "\n";
    static constexpr const char* kFactorPrefix = "x";
    static constexpr const char* kHoursKey = "stats.hours";
    static constexpr const char* kMinutesKey = "stats.minutes";
};
} // namespace Game

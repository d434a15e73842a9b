#pragma once
// The boss hunt's tables in the balance: the tier rows that turn hunt points
// into a tier (ascending thresholds) and the augment definitions by key.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/OrderedDict.h"

namespace Game
{
class Reward;

struct ModeTierRow
{
    int32_t Tier = 0;
    int32_t Threshold = 0;
    std::string RewardKey;
    int32_t Amount = 0;

    // The reward kinds of the row keys: the currency key pays coins of kind 2,
    // the content key fills the tier's area layout.
    static constexpr const char* kCurrencyKey = "tier.currency";
    static constexpr const char* kContentKey = "tier.content";
    static constexpr const char* kTierRewardDisplayKey = "mode.tierReward";
    static constexpr int32_t kRewardType = 28;
    static constexpr int32_t kContentLayout = 16;

    static void Describe(JsonFields<ModeTierRow>& f)
    {
        f("tier", &ModeTierRow::Tier)("threshold", &ModeTierRow::Threshold)("rewardKey", &ModeTierRow::RewardKey)("amount", &ModeTierRow::Amount);
    }

    // The current balance's rows.
    static const std::vector<ModeTierRow>& Table();
    // 1 below the first threshold, else the tier of the last row reached.
    static int32_t GetTier(int32_t points);
    // The first tier above the points; 0 at the top.
    static int32_t GetNextTier(int32_t points);
    // The first threshold above the points; -1 at the top.
    static int32_t GetNextThreshold(int32_t points);
    // What the row grants; none (a warning) for a key of neither kind.
    std::shared_ptr<Reward> CreateReward() const;
};
using ModeTierRowList = std::vector<ModeTierRow>;

// An augment definition: the modifier kind it adds and its values per kind.
struct AugmentDefinition
{
    int32_t ModifierKind = 0;
    float BaseValue0 = 0, BaseValue1 = 0;
    float Growth = 1.0f;

    static void Describe(JsonFields<AugmentDefinition>& f)
    {
        f("modifierKind", &AugmentDefinition::ModifierKind)("baseValue0", &AugmentDefinition::BaseValue0)(
            "baseValue1", &AugmentDefinition::BaseValue1)("growth", &AugmentDefinition::Growth);
    }
};
using AugmentDefinitionMap = OrderedDict<std::string, AugmentDefinition>;
} // namespace Game

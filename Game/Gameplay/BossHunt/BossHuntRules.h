#pragma once
// Rules of the boss hunt: the tier table that turns hunt points into a tier,
// the fill of the tier bar, the augments a run grants (one entry per key with
// its count and summed value) and offers of three augments to choose from.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/OrderedDict.h"
#include "Game/Events/CharacterPerks.h"

namespace Game
{
struct ModeTierRow
{
    int32_t Tier = 0;
    int32_t Threshold = 0;
    std::string RewardKey;
    int32_t Amount = 0;

    // The balance's rows, ascending by threshold.
    static std::vector<ModeTierRow>& Table();
    // 1 below the first threshold, else the tier of the last row reached.
    static int32_t GetTier(int32_t points);
    // The first tier above the points; 0 at the top.
    static int32_t GetNextTier(int32_t points);
    // The first threshold above the points; -1 at the top.
    static int32_t GetNextThreshold(int32_t points);
    // The fill of the tier bar, 0 to 1: 1 at the top tier.
    static float GetTierProgress(int32_t points);
};

// An augment definition of the balance: the modifier kind it adds and its values.
struct AugmentDefinition
{
    int32_t ModifierKind = 0;
    float BaseValue0 = 0, BaseValue1 = 0;
    float Growth = 1.0f;
};

struct AugmentConfig
{
    OrderedDict<std::string, AugmentDefinition> Definitions;
    float PremiumChance = 0;
    int32_t PlainChoiceAmount = 1, PremiumChoiceAmount = 3;
    static AugmentConfig& Current();
    const AugmentDefinition* Find(const std::string& key) const { return Definitions.TryGet(key); }
    // 0 without a definition, else base + level x base x growth.
    float GetValue(const std::string& key, int32_t kind, int32_t level) const;
    std::string GetRandomKey() const;
};

class AugmentEntry
{
public:
    AugmentEntry() = default;
    AugmentEntry(std::string key, int32_t count, float value) : Key(std::move(key)), Count(count), Value(value) {}
    // Copies the key, count and value; no modifier.
    AugmentEntry(const AugmentEntry& other) : Key(other.Key), Count(other.Count), Value(other.Value) {}

    std::shared_ptr<IdValuePair> Modifier;
    std::string Key;
    int32_t Count = 0;
    float Value = 0;
    uint8_t New = 0;

    // Made on first use from the key's definition; none without one or for kind 0.
    std::shared_ptr<IdValuePair> GetModifier();
    void AddCount(int32_t n) { Count += n; }
    // The modifier keeps the entry's value.
    void AddValue(float x);
};

// The augments a run granted, by kind (0 and 1), with the modifiers they add.
class RunAugmentGrants
{
public:
    OrderedDict<std::string, std::shared_ptr<AugmentEntry>> OwnFirstKind, OwnSecondKind;
    std::vector<std::shared_ptr<IdValuePair>> Modifiers;
    std::vector<std::string> AppliedKeys;

    // A key granted again adds to its entry; a new one is stored and applied.
    void Grant(const std::string& key, int32_t kind, int32_t level);
    int32_t GetCount(const std::string& key, int32_t kind) const;
    float GetValue(const std::string& key, int32_t kind) const;
};

struct AugmentChoice
{
    std::string Key;
    uint8_t Premium = 0;
    uint8_t Taken = 0;
};

class AugmentOffer
{
public:
    static constexpr const char* kPremiumSuffix = ".premium";
    static constexpr const char* kPlainSuffix = ".plain";
    std::vector<AugmentChoice> Choices;
    int32_t Value = 0;
    int32_t Level = 0;

    // Three choices; a key already offered is drawn again, at most 1000 times.
    static std::shared_ptr<AugmentOffer> Create(int32_t value, int32_t level);
    bool Contains(const std::string& key) const;
    int32_t CountTaken() const;
    std::string GetChoiceKey(int32_t index) const;
    double GetChoiceAmount(int32_t index) const;
    void ClearTaken();
};
} // namespace Game

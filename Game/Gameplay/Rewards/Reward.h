#pragma once
// What the player receives: currency amounts held as shares, item stacks,
// runestones, counted item lines, values for the active character, extra
// rewards to queue, a timer to start, and the type and texts the screens show.
// The record only collects; granting it changes the player.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Items/ItemStackJson.h"

namespace Game
{
class Player;
class Character;
struct ContentDefinition;

// A counted item line: the item or card key, its count, and the kind-1 amount
// the grant paid for it instead (0 until then).
struct ItemAmount
{
    double value = 0;
    std::string id;
    int32_t count = 0;

    ItemAmount() = default;
    ItemAmount(std::string id, int32_t count) : id(std::move(id)), count(count) {}
    static void Describe(JsonFields<ItemAmount>& f) { f("value", &ItemAmount::value)("id", &ItemAmount::id)("count", &ItemAmount::count); }
};
using ItemAmountRef = std::shared_ptr<ItemAmount>;

// Mode-run modifiers offered with a reward; the grant applies the chosen ones.
struct RewardModifierEntry
{
    std::string key;
    std::string table;
    bool chosen = false;
    static void Describe(JsonFields<RewardModifierEntry>& f)
    {
        f("key", &RewardModifierEntry::key)("table", &RewardModifierEntry::table)("chosen", &RewardModifierEntry::chosen);
    }
};
struct RewardModifierChoice
{
    std::vector<RewardModifierEntry> entries;
    int32_t level = 0;
    int32_t choiceIndex = 0;
    // No entry of this offer may be bought (only the free pick).
    bool noPaidPicks = false;
    bool HasChosenEntry() const;
    static void Describe(JsonFields<RewardModifierChoice>& f)
    {
        f("entries", &RewardModifierChoice::entries)("level", &RewardModifierChoice::level)("choiceIndex", &RewardModifierChoice::choiceIndex)(
            "noPaidPicks", &RewardModifierChoice::noPaidPicks);
    }
};
using RewardModifierChoiceRef = std::shared_ptr<RewardModifierChoice>;

class Reward
{
public:
    // Reward types the game core names.
    static constexpr int32_t kPendingType = 2;
    static constexpr int32_t kExtraRewardType = 16;
    // The origin of rewards earned in a survival run; 2 is any mode run, 1 featured.
    static constexpr int32_t kFeaturedOrigin = 1, kRunOrigin = 2, kSurvivalOrigin = 6;

    int32_t type = 0;
    std::vector<double> kind1Shares;
    std::vector<double> kind2Shares;
    std::vector<double> kind4Shares;
    int32_t timerKind = 0;
    int32_t presentedKind = 0;
    std::vector<ItemStackRef> itemStacks;
    std::vector<std::string> runestoneIds;
    std::vector<double> kind5Shares;
    std::optional<std::vector<int32_t>> convertedRunestoneIndices;
    NullableText sourceId;
    int32_t characterValue0 = 0;
    int32_t characterValue1 = 0;
    std::vector<double> kind6Shares;
    std::vector<std::string> itemIds;
    NullableText displayText;
    int32_t kind3Grants = 0;
    int32_t characterValue3 = 0;
    std::vector<ItemAmountRef> itemLines;
    int32_t extraRewards = 0;
    int32_t origin = 0;
    // A mode run's identifier (text) for origin 2, else what the producer put there; null: none.
    JsonValue originRef;
    int32_t displayTypeOverride = 0;
    RewardModifierChoiceRef modifierChoice;
    int32_t presentedValue = 0;
    int32_t characterValue4 = 0;

    Reward() = default;
    // Every field but presentedValue; the lists are new, their elements shared.
    Reward(const Reward& other) { CopyFrom(other); }
    Reward(Reward&&) = default;
    Reward& operator=(Reward&&) = default;
    Reward& operator=(const Reward&) = delete;

    void CopyFrom(const Reward& other);
    // Empties the contents; keeps type, origin, originRef, displayTypeOverride and presentedValue.
    void Clear();

    bool get_HasType() const { return type != 0; }
    int32_t get_DisplayType() const { return displayTypeOverride != 0 ? displayTypeOverride : type; }
    bool get_IsFeatured() const { return origin == kFeaturedOrigin; }
    bool IsEmpty() const;
    bool WasConverted(int32_t index) const;
    double GetKind1Total() const { return Sum(kind1Shares); }
    double GetKind2Total() const { return Sum(kind2Shares); }
    double GetKind4Total() const { return Sum(kind4Shares); }
    double GetKind5Total() const { return Sum(kind5Shares); }
    double GetKind6Total() const { return Sum(kind6Shares); }
    int32_t GetItemLineCount(const std::string& id) const;
    int32_t GetTotalItemLineCount() const;
    // Diagnostics: every field but characterValue4.
    std::string ToString() const;

    // One share of the kind's list; a kind without a list (3 included) logs an error.
    void AddAmount(CurrencyKind kind, double amount);
    // The share list of a kind, none for kinds without one.
    std::vector<double>* SharesOf(CurrencyKind kind);
    // Adds what the content definition of the id gives (by its type). Currency
    // amounts add their shares to those already there. No player, or an id
    // without definition: the null-reference error, after the id was recorded.
    void AddItem(Player* player, const std::string& itemId, bool useFormula = false);
    // What the definition gives, by its type (AddItem after the lookup).
    void ApplyDefinition(Player& player, const ContentDefinition& definition, bool useFormula);
    // Finds the catalogue item of every stack again (after loading).
    void ResolveItemStacks();

    static double Sum(const std::vector<double>& shares);
    static void Describe(JsonFields<Reward>& f);
};
using RewardRef = std::shared_ptr<Reward>;

// What filling a reward from a definition reads of other subsystems. Each has
// the game's own rule by default; tests replace them. A hook set to none is the
// null-reference error where a rule needs it.
struct RewardSources
{
    // The kind-1 amount of the balance formula for a definition (the formula flag
    // of AddItem): the balance's amount for the active character's progression
    // and the player's coins, at least its minimum for the definition's base amount.
    static std::function<double(Player&, const std::string& itemId)>& FormulaAmount();
    // A new item stack of the definition for the player (CreateRewardItem).
    static std::function<ItemStackRef(Player&, const std::string& itemId)>& CreateItemStack();
    // Appends the item line that the item-line table gives for the key (ItemLineRules::AddFromTable).
    static std::function<void(Reward&, const std::string& key, Player&)>& AddItemLine();
    // Fills a reward of the type from its reward table; the floor operations' loot tables unless replaced.
    static std::function<void(int32_t rewardType, Player&, Reward&)>& Populate();
    // Back to those defaults.
    static void Reset();
};
} // namespace Game

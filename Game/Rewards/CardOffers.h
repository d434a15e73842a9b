#pragma once
// The card table and the offers drawn from it. A card shows one effect: a
// percentage that grows with the offer's level, regular or special (its own
// value, price and look). An offer is a reward's modifier choice: each entry a
// card (its key the card's id, its table "1" for a special card, "0" for a
// regular one, chosen once taken), so the grant applies the taken cards as the
// run's modifiers and a stored offer keeps the format it always had.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
class ModeRunRecord;

struct CardDefinition
{
    std::string id;
    std::string effect;
    std::string icon;
    std::string name;
    double value = 0;
    double specialValue = 0;
    double growth = 0;
    static void Describe(JsonFields<CardDefinition>& f)
    {
        f("id", &CardDefinition::id)("effect", &CardDefinition::effect)("icon", &CardDefinition::icon)("name", &CardDefinition::name)(
            "value", &CardDefinition::value)("specialValue", &CardDefinition::specialValue)("growth", &CardDefinition::growth);
    }
};

struct CardTable
{
    double regularPrice = 0;
    double specialPrice = 0;
    double specialChance = 0;
    bool paidPicks = false;
    // Cards dealt face up, turned and shuffled before the free pick, each further card bought
    // under its own price; off: dealt face down, the rest taken at once by the take-all button.
    bool shuffle = true;
    // A run's take-all bonuses: the switch (off as the game ships), at most this many, the cooldown between two.
    bool bonusOffers = false;
    int32_t bonusCap = 0;
    int32_t bonusCooldownMinutes = 0;
    std::vector<CardDefinition> cards;
    static void Describe(JsonFields<CardTable>& f)
    {
        f("regularPrice", &CardTable::regularPrice)("specialPrice", &CardTable::specialPrice)("specialChance", &CardTable::specialChance)(
            "paidPicks", &CardTable::paidPicks)("shuffle", &CardTable::shuffle)("bonusOffers", &CardTable::bonusOffers)("bonusCap", &CardTable::bonusCap)(
            "bonusCooldownMinutes", &CardTable::bonusCooldownMinutes)("cards", &CardTable::cards);
    }

    // The table read from its text: a card the rules refuse (or a repeated id) is
    // logged and left out; refused prices or chance leave the table without prices
    // (every paid pick closed) and a chance of 0.
    static CardTable FromText(const std::string& text);
    // The build's table, read once; empty when the build has none (logged).
    static const CardTable& Current();
    // Replaces the build's table (tests); none reads it again.
    static void SetCurrent(std::shared_ptr<CardTable> table);
    // The table's cards become run augments found by id (CardAugments): a taken card
    // adds its effect's perk at its value to the run's bonuses, and the run keeps it.
    static void InstallAugments();

    const CardDefinition* Find(const std::string& id) const;
    // v x (1 + level x growth), v the special or the regular value; 0 for an unknown id.
    double ValueOf(const std::string& id, bool special, int32_t level) const;
    // Three different cards of the table, each special when a draw in [0, 1] is at
    // most the special chance (never when it is 0); none with fewer than three cards.
    RewardModifierChoiceRef DrawOffer(int32_t level) const;
};

// The card record operations on an offer.
struct CardOffer
{
    static constexpr const char* kRegularLabel = "_regular";
    static constexpr const char* kSpecialLabel = "_special";
    static bool IsSpecial(const RewardModifierEntry& card) { return !card.table.empty() && card.table != "0"; }
    static void ResetTaken(RewardModifierChoice& offer);
    static int32_t GetTakenCount(const RewardModifierChoice& offer);
    // The special price for a special card, else the regular price; 0 out of range.
    static double GetPrice(const RewardModifierChoice& offer, int32_t index, const CardTable& table);
    static std::string GetCardLabel(const RewardModifierChoice& offer, int32_t index);
    // A reward shown as cards: type 27 with at least one card.
    static bool IsCardOffer(const Reward& reward) { return reward.type == kRewardType && reward.modifierChoice && !reward.modifierChoice->entries.empty(); }
    static constexpr int32_t kRewardType = 27;
    // The active run may offer the take-all's bonus now (the table's switch, cap and cooldown).
    static bool CanOfferBonus(const ModeRunRecord& run, const CardTable& table, int64_t now);
    // Why it may not: "the switch is off", "the run's cap of N reached" or "within the run's
    // cooldown of N minutes"; empty when it may.
    static std::string BonusRefusal(const ModeRunRecord& run, const CardTable& table, int64_t now);
};
} // namespace Game

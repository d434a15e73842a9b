/*
 * Checks the text of the card table, holds one table for the whole program and draws offers of
 * three different cards from it. The table comes through FromText the first time Current is asked,
 * and the augment lookup builds its map by card id from that same table. Both are kept until
 * SetCurrent drops them together, so pointers and references into either should not be held across
 * that call. The offer functions keep no state: they work on the offer, run and table passed in.
 */
#include "Game/Rewards/CardOffers.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "Game/Base/GameLog.h"
#include "Game/Base/Enum.h"
#include "Game/Base/GameRandom.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/BossHunt/CardAugments.h"
#include "Game/Generic/ResourceUtil.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Rewards/CardOfferRules.h"
#include "ScriptApi/Resources.h"

namespace Game
{
namespace
{
std::shared_ptr<CardTable>& CardTableSlot()
{
    // The slot is allocated once and never deleted, so code that runs while statics are being
    // destroyed can still read the table.
    static auto* table = new std::shared_ptr<CardTable>();
    return *table;
}

// The cards as run augments, made from the table on first use.
std::unordered_map<std::string, AugmentDefinition>*& CardAugmentCache()
{
    // Null means not built yet, which differs from a built map that is empty because the table has
    // no cards.
    static std::unordered_map<std::string, AugmentDefinition>* cache = nullptr;
    return cache;
}

} // namespace

CardTable CardTable::FromText(const std::string& text)
{
    CardTable read;
    try
    {
        read = JsonRead<CardTable>(text);
    }
    catch (const std::exception& e)
    {
        LogError(std::string("Cards: ") + CardOfferRules::kTablePath + " is not a card table (" + e.what() + "); no card is offered");
        return CardTable();
    }
    std::string why;
    // A check writes its reason only when it refuses, and the && stops at the first refusal, so
    // the log names the price that failed. One bad price closes both: 50 and 0.5 leave 0 and 0.
    const bool pricesRead = CardOfferRules::CheckPrice(read.regularPrice, why) && CardOfferRules::CheckPrice(read.specialPrice, why);
    if (!pricesRead)
    {
        LogError("Cards: a card price " + why + "; no card can be bought");
        read.paidPicks = false;
        read.regularPrice = read.specialPrice = 0;
    }
    if (!CardOfferRules::CheckBonusCap(read.bonusCap, why) || !CardOfferRules::CheckBonusCooldown(read.bonusCooldownMinutes, why))
    {
        LogError("Cards: a run's bonus " + why + "; no run offers the bonus");
        read.bonusCap = 0;
        read.bonusCooldownMinutes = 0;
    }
    if (!CardOfferRules::CheckChance(read.specialChance, why))
    {
        LogError("Cards: specialChance " + why + "; no card is special");
        read.specialChance = 0;
    }
    // The copy carries over the table-wide settings as corrected above; the cards are then added
    // back one by one, in their order in the text.
    CardTable result = read;
    result.cards.clear();
    std::set<std::string> ids;
    for (size_t i = 0; i < read.cards.size(); ++i)
    {
        const CardDefinition& card = read.cards[i];
        const std::string at = "Cards: card " + std::to_string(i) + " (" + card.id + ") ";
        // The id is claimed inside this condition, before the values are checked. If a first card
        // "a" has value 0 and a second "a" has value 5, both are left out.
        if (card.id.empty() || !ids.insert(card.id).second)
            LogError(at + "has no id or one used before; left out");
        else if (!CardOfferRules::CheckValue(card.value, why) || !CardOfferRules::CheckValue(card.specialValue, why))
            LogError(at + "value " + why + "; left out");
        else if (!CardOfferRules::CheckGrowth(card.growth, why))
            LogError(at + "growth " + why + "; left out");
        else
            result.cards.push_back(card);
    }
    return result;
}

bool CardOffer::CanOfferBonus(const ModeRunRecord& run, const CardTable& table, int64_t now)
{
    // The cooldown is handed over in seconds: 90 minutes become 5400. The cast comes first so the
    // product is computed in 64 bits.
    return run.CanOfferBonus(table.bonusOffers, table.bonusCap, static_cast<int64_t>(table.bonusCooldownMinutes) * 60, now);
}

std::string CardOffer::BonusRefusal(const ModeRunRecord& run, const CardTable& table, int64_t now)
{
    // Asking the same rule first keeps the text empty exactly when the bonus may be offered. When
    // several reasons hold, the switch is named before the cap, and what is left is put down to
    // the cooldown.
    if (CanOfferBonus(run, table, now))
        return std::string();
    if (!table.bonusOffers)
        return "the switch is off";
    if (run.bonusOffers >= table.bonusCap)
        return "the run's cap of " + std::to_string(table.bonusCap) + " reached";
    return "within the run's cooldown of " + std::to_string(table.bonusCooldownMinutes) + " minutes";
}

const CardTable& CardTable::Current()
{
    std::shared_ptr<CardTable>& slot = CardTableSlot();
    if (!slot)
    {
        const OrvanEngine::Ref<OrvanEngine::TextAsset> asset = ResourceUtil::LoadRaw<OrvanEngine::TextAsset>(CardOfferRules::kTablePath);
        if (asset)
            slot = std::make_shared<CardTable>(FromText(OrvanEngine::ToUTF8(asset->get_text())));
        else
        {
            LogError(std::string("Cards: ") + CardOfferRules::kTablePath + " is not a resource of this build; no card is offered");
            // An empty table is stored on failure too, so the load is not tried again and the
            // error is logged once.
            slot = std::make_shared<CardTable>();
        }
    }
    return *slot;
}

void CardTable::SetCurrent(std::shared_ptr<CardTable> table)
{
    // The map was built from the old table, so it goes with it and the next lookup rebuilds it. A
    // null table makes Current load the resource again.
    CardTableSlot() = std::move(table);
    delete CardAugmentCache();
    CardAugmentCache() = nullptr;
}

void CardTable::InstallAugments()
{
    CardAugments::Source() = [](const std::string& key) -> const AugmentDefinition* {
        std::unordered_map<std::string, AugmentDefinition>*& cache = CardAugmentCache();
        // A build without the table has no cards to find (and says so where it deals them).
        if (!cache && !CardTableSlot() && !ResourceUtil::Exists(CardOfferRules::kTablePath))
            return nullptr;
        if (!cache)
        {
            cache = new std::unordered_map<std::string, AugmentDefinition>();
            for (const CardDefinition& card : Current().cards)
            {
                PerkType perk = PerkType::None;
                // A card with an unknown effect still gets its entry below, so a lookup by its id
                // finds a definition and not null.
                if (!TryParseEnumName(card.effect, perk) || perk == PerkType::None)
                    LogError("Cards: the effect '" + card.effect + "' of the card " + card.id + " is no perk; taking it adds nothing");
                AugmentDefinition d;
                d.ModifierKind = static_cast<int32_t>(perk);
                d.BaseValue0 = static_cast<float>(card.value);
                d.BaseValue1 = static_cast<float>(card.specialValue);
                d.Growth = static_cast<float>(card.growth);
                cache->emplace(card.id, d);
            }
        }
        // The pointer handed out stays valid until SetCurrent deletes the map.
        const auto found = cache->find(key);
        return found == cache->end() ? nullptr : &found->second;
    };
}

const CardDefinition* CardTable::Find(const std::string& id) const
{
    for (const CardDefinition& card : cards)
        if (card.id == id)
            return &card;
    return nullptr;
}

double CardTable::ValueOf(const std::string& id, bool special, int32_t level) const
{
    const CardDefinition* card = Find(id);
    if (!card)
        return 0;
    const double v = special ? card->specialValue : card->value;
    // Value 10, growth 0.5 and level 3 give 10 x (1 + 1.5) = 25; a level below 0 counts as 0 and
    // gives 10.
    return v * (1.0 + static_cast<double>(std::max(level, 0)) * card->growth);
}

RewardModifierChoiceRef CardTable::DrawOffer(int32_t level) const
{
    const int32_t count = static_cast<int32_t>(cards.size());
    if (count < CardOfferRules::kCardsPerOffer)
    {
        LogError("Cards: the card table holds " + std::to_string(count) + " cards, fewer than an offer deals");
        return nullptr;
    }
    auto offer = std::make_shared<RewardModifierChoice>();
    offer->level = std::max(level, 0);
    // The draws without the ones taken: three distinct cards in as many draws.
    std::vector<int32_t> left(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        left[static_cast<size_t>(i)] = i;
    for (int32_t n = 0; n < CardOfferRules::kCardsPerOffer; ++n)
    {
        // The pick is a place in left, not a card number. With five cards, a pick of 1 takes card
        // 1 and leaves 0, 2, 3, 4, so a second pick of 1 takes card 2.
        const int32_t pick = GameRandom::RangeInt(0, static_cast<int32_t>(left.size()));
        const CardDefinition& card = cards[static_cast<size_t>(left[static_cast<size_t>(pick)])];
        left.erase(left.begin() + pick);
        // The draw can be 0, which would pass the comparison at a chance of 0, hence the test
        // before it. That test also skips the draw, so such a table uses fewer random numbers.
        const bool special = specialChance > 0 && GameRandom::Value() <= specialChance;
        RewardModifierEntry entry;
        entry.key = card.id;
        entry.table = special ? "1" : "0";
        offer->entries.push_back(std::move(entry));
    }
    return offer;
}

void CardOffer::ResetTaken(RewardModifierChoice& offer)
{
    for (RewardModifierEntry& card : offer.entries)
        card.chosen = false;
}

int32_t CardOffer::GetTakenCount(const RewardModifierChoice& offer)
{
    return static_cast<int32_t>(std::count_if(offer.entries.begin(), offer.entries.end(), [](const RewardModifierEntry& c) { return c.chosen; }));
}

double CardOffer::GetPrice(const RewardModifierChoice& offer, int32_t index, const CardTable& table)
{
    // A table whose prices were refused also gives 0 for a valid index, so 0 alone does not mean
    // out of range.
    if (index < 0 || index >= static_cast<int32_t>(offer.entries.size()))
        return 0;
    return IsSpecial(offer.entries[static_cast<size_t>(index)]) ? table.specialPrice : table.regularPrice;
}

std::string CardOffer::GetCardLabel(const RewardModifierChoice& offer, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(offer.entries.size()))
        return std::string();
    const RewardModifierEntry& card = offer.entries[static_cast<size_t>(index)];
    // A special card with the id "speed" gives "speed_special".
    return card.key + (IsSpecial(card) ? kSpecialLabel : kRegularLabel);
}
} // namespace Game

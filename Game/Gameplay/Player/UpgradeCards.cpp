/*
 * Manages upgrade cards: what their points can buy, which one is selected, and a clock-based
 * timer. Card costs come from the balance table under the card's key and the level to be reached.
 * RefreshAll ties the cards to their prototypes and brings the selected index into range, so it
 * belongs after the cards or the prototype registry change. The card settings sit in a separate
 * process-wide table, and the timer keeps only a start and a duration, working out the rest from
 * the app clock on each call.
 */
#include "Game/Gameplay/Player/UpgradeCards.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
namespace
{
OrderedDict<std::string, UpgradeCardSettings::Entry>& CardSettingsTable()
{
    static auto* table = new OrderedDict<std::string, UpgradeCardSettings::Entry>();
    return *table;
}
} // namespace

// ---- A card --------------------------------------------------------------------------

int32_t UpgradeCard::GetCost(int32_t n) const { return Core::ServiceRegistry::get_Balance().GetTableValue(key, n); }

// A missing prototype is logged and leaves the pointer null, but the card stays in the list.
// Points left on a card at the top level are dropped. The result tells whether the card is at that
// level.
bool UpgradeCard::Resolve()
{
    const CharacterPrototypeRef* found = Deref(ServiceRegistry::get_CharacterPrototypes()).Items().TryGet(key);
    prototype = found ? *found : nullptr;
    if (!prototype)
        LogError("An upgrade card names a character prototype that does not exist: " + key);
    const bool maxed = IsMaxed(false);
    if (maxed && points > 0)
        points = 0;
    return maxed;
}

bool UpgradeCard::IsMaxed(bool countAffordable) const
{
    if (level >= kMaxLevel)
        return true;
    // Counts the levels the points could already pay for, so a card can be maxed here before it is
    // upgraded.
    return countAffordable && level + AffordableLevels() >= kMaxLevel;
}

// Spends a copy of the points level by level, leaving the card unchanged. At level 3 with 250
// points and costs of 100, 120 and 150 for the next levels, the budget falls to 150, then 30, and
// the result is 2 if the top level allows it.
int32_t UpgradeCard::AffordableLevels() const
{
    int32_t n = 0;
    int64_t budget = points;
    while (level + n < kMaxLevel)
    {
        const int32_t cost = GetCost(level + n + 1);
        if (budget < cost)
            break;
        ++n;
        budget -= cost;
    }
    return n;
}

// The maxed test comes first so that no cost is looked up beyond the top level.
bool UpgradeCard::CanUpgrade() const { return !IsMaxed(false) && points >= GetCost(level + 1); }

float UpgradeCard::GetProgress() const
{
    if (IsMaxed(false))
        return 1.0f;
    return std::clamp(static_cast<float>(points) / static_cast<float>(GetCost(level + 1)), 0.0f, 1.0f);
}

// ---- The list --------------------------------------------------------------------------

UpgradeCard* SelectionList::Find(const std::string& key) const
{
    for (const UpgradeCardRef& card : cards)
        if (Deref(card.get()).key == key)
            return card.get();
    return nullptr;
}

UpgradeCard* SelectionList::FindFor(const CharacterPrototype* prototype) const { return prototype ? Find(prototype->Id) : nullptr; }

int32_t SelectionList::IndexOf(const UpgradeCard* card) const
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].get() == card)
            return static_cast<int32_t>(i);
    return -1;
}

UpgradeCard* SelectionList::get_Current() const
{
    // Any negative index means no selection; the others go through At.
    if (selectedIndex < 0)
        return nullptr;
    return At(cards, selectedIndex).get();
}

bool SelectionList::IsSelectedKey(const std::string& key) const
{
    const UpgradeCard* current = get_Current();
    return current && current->key == key;
}

bool SelectionList::IsSelected(const CharacterPrototype* prototype) const { return prototype && IsSelectedKey(prototype->Id); }

int32_t SelectionList::CountUpgradable() const
{
    int32_t n = 0;
    for (const UpgradeCardRef& card : cards)
        n += Deref(card.get()).CanUpgrade() ? 1 : 0;
    return n;
}

int32_t SelectionList::TotalAffordableLevels() const
{
    int32_t n = 0;
    for (const UpgradeCardRef& card : cards)
        n += Deref(card.get()).AffordableLevels();
    return n;
}

UpgradeCard* SelectionList::FirstUpgradable() const
{
    for (const UpgradeCardRef& card : cards)
        if (Deref(card.get()).CanUpgrade())
            return card.get();
    return nullptr;
}

bool SelectionList::HasNewCard() const
{
    const BalanceConfig& balance = Core::ServiceRegistry::get_Balance();
    // Deref checks the card first, which is why the later tests can use the pointer directly.
    for (const UpgradeCardRef& card : cards)
        if (!Deref(card.get()).seen && card->level > 0 && balance.IsFlaggedEntryName(card->key))
            return true;
    return false;
}

int32_t SelectionList::RefreshAll()
{
    for (const UpgradeCardRef& card : cards)
        Deref(card.get()).Resolve();
    // With no cards the range shrinks to -1, which clears the selection. An index of 5 among three
    // cards becomes 2, so the selection moves to the last card.
    selectedIndex = std::clamp(selectedIndex, -1, Count() - 1);
    return selectedIndex;
}

const UpgradeCardSettings::Entry* UpgradeCardSettings::Find(const std::string& key) { return CardSettingsTable().TryGet(key); }
void UpgradeCardSettings::Set(const std::string& key, Entry entry) { CardSettingsTable().Set(key, entry); }
void UpgradeCardSettings::Clear() { CardSettingsTable().Clear(); }

// ---- The timer ---------------------------------------------------------------------------

float RealTimeTimer::GetElapsed() const { return static_cast<float>(Deref(GameplaySeams::AppServices().get()).GetUnixTime() - start); }

// Never negative once time is up, but a clock set back before the start gives more than the full
// duration.
float RealTimeTimer::GetRemaining() const { return std::clamp(duration - GetElapsed(), 0.0f, std::numeric_limits<float>::max()); }

float RealTimeTimer::GetProgress() const
{
    // A zero duration: +inf (or NaN at no elapsed time), clamped like any quotient.
    const float progress = GetElapsed() / duration;
    // NaN is passed on as it is, so callers can receive a value outside 0 to 1.
    if (std::isnan(progress))
        return progress;
    return std::clamp(progress, 0.0f, 1.0f);
}
} // namespace Game

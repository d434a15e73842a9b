#pragma once
// The player's upgrade cards: each names a companion prototype, has a level
// from 0 to 5 and collects points toward its next levels. The record keeps them
// with the selected one; the selected card's prototype is one of the player's
// modifier sources. And the small timer that measures server-clock seconds.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Base/Text.h"
#include "Game/Gameplay/Characters/CharacterPrototypeRegistry.h"

namespace Game
{
class Player;

class UpgradeCard
{
public:
    static constexpr int32_t kMaxLevel = 5;

    CharacterPrototypeRef prototype;   // resolved from the key
    std::shared_ptr<void> companionLink;
    std::string key;
    int32_t level = 0;
    int32_t points = 0;
    bool seen = false;

    static void Describe(JsonFields<UpgradeCard>& f)
    {
        f("key", &UpgradeCard::key)("level", &UpgradeCard::level)("points", &UpgradeCard::points)("seen", &UpgradeCard::seen);
    }

    // The balance's cost of reaching level n (the card's table).
    int32_t GetCost(int32_t n) const;
    // Resolves the prototype (an error logged for an unknown key); a maxed card
    // loses its leftover points. Whether the card is maxed.
    bool Resolve();
    bool IsMaxed(bool countAffordable) const;
    // The levels the points pay for, one after another; nothing is spent.
    int32_t AffordableLevels() const;
    bool CanUpgrade() const;
    float GetProgress() const;
};
using UpgradeCardRef = std::shared_ptr<UpgradeCard>;

class SelectionList
{
public:
    std::vector<UpgradeCardRef> cards;
    int32_t selectedIndex = -1;

    static void Describe(JsonFields<SelectionList>& f) { f("cards", &SelectionList::cards)("selectedIndex", &SelectionList::selectedIndex); }

    const std::vector<UpgradeCardRef>& get_Cards() const { return cards; }
    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }
    int32_t Count() const { return static_cast<int32_t>(cards.size()); }

    UpgradeCard* Find(const std::string& key) const;
    UpgradeCard* FindFor(const CharacterPrototype* prototype) const;
    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    int32_t IndexOf(const UpgradeCard* card) const;
    UpgradeCard* get_Current() const;
    bool HasSelection() const { return selectedIndex >= 0; }
    bool IsSelectedKey(const std::string& key) const;
    bool IsSelected(const CharacterPrototype* prototype) const;
    int32_t CountUpgradable() const;
    int32_t TotalAffordableLevels() const;
    UpgradeCard* FirstUpgradable() const;
    // A seen-less card above level 0 that the balance's card list flags.
    bool HasNewCard() const;
    // Held, or the balance's card entry opens at the owner's capped level.
    bool IsUnlocked(const std::string& key) const;
    // Resolves every card and clamps the selection into the list.
    int32_t RefreshAll();
    // The mark a screen shows for a card key: the text when the player's card
    // with that key is maxed counting what it can afford, else none.
    static NullableText GetCompleteMark(const Player* player, const std::string& key);
    static constexpr const char* kCompleteMark = "MAX";

private:
    Player* m_Owner = nullptr;
};

// The balance's card entries by key: the capped level that opens a card.
struct UpgradeCardSettings
{
    struct Entry
    {
        int32_t unlockLevel = 0;
    };
    static const Entry* Find(const std::string& key);
    static void Set(const std::string& key, Entry entry);
    static void Clear();
};

class RealTimeTimer
{
public:
    float duration = 0;
    int64_t start = 0;

    static void Describe(JsonFields<RealTimeTimer>& f) { f("duration", &RealTimeTimer::duration)("start", &RealTimeTimer::start); }

    RealTimeTimer() = default;
    RealTimeTimer(int64_t startTime, float seconds) : duration(seconds), start(startTime) {}
    void set_Start(int64_t value) { start = value; }
    // Against the server-adjusted clock.
    float GetElapsed() const;
    float GetRemaining() const;
    float GetProgress() const;
};
} // namespace Game

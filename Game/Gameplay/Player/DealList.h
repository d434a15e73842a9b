#pragma once
// The shop's rotating deals kept in the player record: a fixed number of
// entries, each a shop definition and an amount, regenerated after a refresh
// interval or when they become invalid.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Base/Json.h"
#include "Game/Config/ContentDefinitions.h"

namespace Game
{
class Player;

class DealEntry
{
public:
    std::string id;
    bool used = false;   // sold out
    int32_t amount = 0;  // the id a kind-6 deal hands out in place of its definition's
    int32_t bought = 0;  // units bought in this slot

    static void Describe(JsonFields<DealEntry>& f)
    {
        f("id", &DealEntry::id)("used", &DealEntry::used)("amount", &DealEntry::amount)("bought", &DealEntry::bought);
    }

    DealEntry() = default;
    DealEntry(std::string dealId, int32_t dealAmount) : id(std::move(dealId)), amount(dealAmount) { Resolve(); }
    DealEntry(std::string dealId, bool isUsed, int32_t dealAmount) : id(std::move(dealId)), used(isUsed), amount(dealAmount) { Resolve(); }

    const ContentDefinition* Resolve();
    const ContentDefinition* GetDefinition() const { return m_Definition; }
    void SetDefinition(const ContentDefinition* definition) { m_Definition = definition; }

private:
    const ContentDefinition* m_Definition = nullptr;   // not saved
};
using DealEntryRef = std::shared_ptr<DealEntry>;

// The balance values of the deal list.
struct DealSettings
{
    int32_t dealCount = 3;
    int64_t refreshInterval = 86400;
    bool allowKind13 = false;
    int32_t regenerationCount = 0;
    static DealSettings& Current();
};

// How often, and when (Unix seconds), the player opened the offers screen.
struct ShopVisitRecord
{
    int32_t openings = 0;
    std::vector<int64_t> times;
    static void Describe(JsonFields<ShopVisitRecord>& f) { f("openings", &ShopVisitRecord::openings)("times", &ShopVisitRecord::times); }
};

class PlayerDeals
{
public:
    std::vector<DealEntryRef> entries;
    int64_t lastRefresh = 0;
    int32_t refreshCounter = 0;
    bool seen = false;

    static void Describe(JsonFields<PlayerDeals>& f)
    {
        f("entries", &PlayerDeals::entries)("lastRefresh", &PlayerDeals::lastRefresh)("refreshCounter", &PlayerDeals::refreshCounter)("seen", &PlayerDeals::seen);
    }

    // The time and counter of the other list, with no entries.
    static PlayerDeals CopyTimesOf(const PlayerDeals& other);

    Player* get_Owner() const { return m_Owner; }
    void set_Owner(Player* owner) { m_Owner = owner; }

    // 1-based; -1 when absent.
    int32_t IndexOf(const DealEntry* entry) const;
    int32_t CountUsed() const;
    DealEntry* First() const { return entries.empty() ? nullptr : entries.front().get(); }
    int64_t GetSecondsToRefresh() const;
    // Drops deals without a definition, of kind 13 unless allowed and of kind 6
    // without an amount; a list of the wrong length is regenerated.
    void Prune();
    void ResolveAll();

    // The deal refresh operation (player, flag); the game's operations set it.
    static std::function<void(Player*, bool)>& RefreshOperation();
    static constexpr const char* kMissingDealError = "A deal of the player's list is missing";

private:
    Player* m_Owner = nullptr;
};
} // namespace Game

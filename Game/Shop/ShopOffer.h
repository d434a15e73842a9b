#pragma once
// One shown offer of a content definition, alone or in one of the player's offer
// slots: what it costs (by slot position, the price table or the definition),
// how often it may still be bought, its texts and icons, and the purchase: a
// shortfall opens the top-up with the missing amount and changes nothing, a
// purchase that builds no reward pays nothing, and every reward is granted and
// saved before the ceremony window opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Config/ConfigEnums.h"
#include "Game/Config/ContentDefinitions.h"
#include "Game/Config/SpriteRef.h"
#include "Game/Gameplay/Player/DealList.h"
#include "ScriptApi/Object.h"

namespace Game
{
class Player;
class Reward;
struct OfferBalance;

class ShopOffer : public OrvanEngine::ScriptObject
{
public:
    using BackCallback = std::function<void()>;
    using CompletedCallback = std::function<void(const ContentDefinition*, int32_t result)>;
    // Result codes handed to the completion callback.
    static constexpr int32_t kCompleted = 1, kFailed = 3;
    static constexpr CurrencyKind kSlotCurrency = static_cast<CurrencyKind>(2);
    static constexpr double kUnlistedSlotPrice = 100;
    static constexpr const char* kUnlistedPriceError = "Offers: a slot offer without a price entry: ";
    static constexpr const char* kFreeKey = "shop.offer.free";
    static constexpr const char* kSoldOutKey = "shop.offer.soldout";
    static constexpr const char* kSheet = "Shop";
    static constexpr const char* kFreeIcon = "badge";
    static constexpr int32_t kTopUpWindow = 10, kTopUpContent = 31, kCeremonyWindow = 26, kStoreWindow = 28, kStoreContent = 27;

    int32_t Placement = 0;
    const ContentDefinition* Entry = nullptr;
    DealEntryRef SlotState;
    BackCallback OnBack;
    CompletedCallback OnCompleted;
    std::optional<CurrencyKind> Currency;
    double Price = 0;
    std::string PriceCaption;
    std::optional<std::string> CountText;

    ShopOffer() = default;
    ShopOffer(const ContentDefinition* entry, DealEntryRef slot, int32_t placement, BackCallback onBack, CompletedCallback onCompleted);

    void RefreshPrice();
    const ContentDefinition* GetEntry() const;
    int32_t GetRemainingPurchases() const;
    int32_t GetPurchaseLimit() const;
    // 1-based position of the slot in the player's offer slots; 0 when it is in none.
    int32_t GetSlotPosition() const;
    double GetUnitValue() const;
    // The value of one unit by the entry's kind; the balance's missing-key error for a table without the entry.
    static double UnitValueOf(Player& player, const ContentDefinition& entry);
    std::string GetDescription() const;
    std::optional<SpriteRef> GetIcon() const;
    bool IsFree() const;
    std::string GetPriceText(int32_t count) const;
    std::optional<SpriteRef> GetPriceIcon() const;
    bool CanBuy() const;
    bool IsSoldOut() const;
    void AddPurchases(int32_t n);
    // The purchase of count units (see the header's comment).
    void Buy(int32_t count);

    // The rewards count units of the entry build for the player; none (and false) for a kind no reward is built for.
    static bool BuildRewards(Player& player, const ContentDefinition& entry, int32_t count, double total, std::optional<CurrencyKind> currency,
                             std::vector<std::shared_ptr<Reward>>& rewards);
    // Grants each reward (it leaves the pending list), saves once, then opens window 26 on them.
    static void GrantAndCelebrate(Player& player, const std::vector<std::shared_ptr<Reward>>& rewards, int32_t preset);
    // The player's slot-2/3 limit for a key: the price entry's maximum with fixed limits, else min(counter + base, maximum); -1 without an entry.
    static int32_t PerKeyLimit(const Player& player, const OfferBalance& balance, const std::string& key);
    // The balance's deal pool holds the key.
    static bool IsSlotOfferKey(const std::string& key);
    // Whether a free first slot may be claimed beyond the switch and the claim count; tests script it.
    static std::function<bool()>& FreeOfferGate();
    // The player the offers act for: the game model's.
    static Player* CurrentPlayer();

private:
    void Finish(const std::vector<std::shared_ptr<Reward>>& rewards, bool accepted, int32_t units);
    Player* m_PlayerOverride = nullptr;

public:
    // Tests: an offer of a player outside the game model.
    void set_Player(Player* player) { m_PlayerOverride = player; }
    Player* get_Player() const;
};
} // namespace Game

#pragma once
// Buying units of a boss hunt entry: the price in gems, then per unit a pending
// reward of type 27 holding a modifier choice. The content catalogue the entry
// belongs to is the online services'; the game reaches it through one seam.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Game/Base/Json.h"
#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
struct RewardModifierChoice;

class IModePurchaseCatalog
{
public:
    virtual ~IModePurchaseCatalog() = default;
    // The current count of the key's catalogue entry; none when the catalogue has no entry.
    virtual std::optional<int32_t> FindCount(const std::string& key) = 0;
    // The entry's purchased count (kept in the player's run record of the key) grows by the count.
    virtual void AddPurchased(Player& player, const std::string& key, int32_t count) = 0;
    // The balance's tracking switch.
    virtual bool IsTracking() = 0;
    // A tracking record (kind 1 for one unit, 2 for more) with the count and the
    // current count; the player's named score and the mode total grow by the count.
    virtual void Track(Player& player, const std::string& key, int32_t count, int32_t current) = 0;
    // The modifier choice a bought unit holds, built for that many entries.
    virtual std::shared_ptr<RewardModifierChoice> BuildModifierChoice(Player& player, int32_t entries) = 0;
    // The profile value a bought unit's reward carries as its origin reference.
    virtual JsonValue OriginRef(Player& player) = 0;
    // The purchase tracking's report (gems, count, price).
    virtual void ReportPurchase(Player& player, int32_t count, double price) = 0;

    // The built-in form until the online services publish theirs.
    static std::shared_ptr<IModePurchaseCatalog>& Current();
};

// Knows no catalogue entry; what it is asked to track or report it logs.
class BuiltInModePurchaseCatalog final : public IModePurchaseCatalog
{
public:
    std::optional<int32_t> FindCount(const std::string&) override { return std::nullopt; }
    void AddPurchased(Player&, const std::string&, int32_t) override {}
    bool IsTracking() override { return false; }
    void Track(Player& player, const std::string& key, int32_t count, int32_t current) override;
    std::shared_ptr<RewardModifierChoice> BuildModifierChoice(Player& player, int32_t entries) override;
    JsonValue OriginRef(Player&) override { return JsonValue(); }
    void ReportPurchase(Player& player, int32_t count, double price) override;
};

struct ModePurchase
{
    static constexpr int32_t kRewardType = 27;
    static constexpr int32_t kRewardOrigin = 5;
    static constexpr int32_t kMaxUnits = 100;
};

void PurchaseModeEntryNow(std::shared_ptr<Player> player, std::string key, int32_t count, double price);
using PurchaseModeEntryOp = ImmediateOperation<&PurchaseModeEntryNow, std::shared_ptr<Player>, std::string, int32_t, double>;
} // namespace Game

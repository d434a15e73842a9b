#pragma once
// Consuming a bundle offer: its costs taken in the currencies it names, its
// rewards handed to the reward presenter, which grants and shows them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gameplay/Operations/OperationPattern.h"

namespace Game
{
class Player;
class PlayerSlot;
class Reward;

struct BundleOffer
{
    static constexpr int32_t kBundleType = 2;
    std::string id;
    int32_t type = 0;
};

// One cost of an offer: a currency by its member name and a count.
struct OfferCostLine
{
    std::string currency;
    int32_t count = 0;
};

// What the offer service tells about an offer.
class IOfferContents
{
public:
    virtual ~IOfferContents() = default;
    virtual std::vector<OfferCostLine> GetCostLines(const BundleOffer& offer) = 0;
    virtual std::vector<std::shared_ptr<Reward>> GetRewards(const BundleOffer& offer) = 0;
};

struct OfferOps
{
    // The offer service; none: the null-reference error of a consumption.
    static std::shared_ptr<IOfferContents>& Contents();
    // The reward presenter (player, rewards, show); unset: each reward is granted at once.
    static std::function<void(Player&, const std::vector<std::shared_ptr<Reward>>&, bool show)>& ShowRewards();
    // Only offers of the bundle type; cost lines naming kinds 2, 4 and 1 are
    // taken, any other line is skipped.
    static void Consume(Player* player, const BundleOffer* offer);
    // An offer entry shown: its seen flag set and event 121, once; a key the
    // configuration lacks is warned about first.
    static void MarkSeen(PlayerSlot* entry);
    // Logs the record's offer answers: whether the interval offer is due, whether
    // an offer can be taken and how many offers the screens list; then what the
    // open slot previews.
    static void Report(Player* player);
    // The player's offer map: an id already there is not added again, one not there is not
    // refreshed (each warned about, nothing changed); a removal of an absent id warns unless quiet.
    // A refresh raises event 117 (player, id), as a delivered event the player holds.
    static bool AddEvent(Player* player, const std::string& id, int64_t now);
    static bool RefreshEvent(Player* player, const std::string& id);
    static bool RemoveEvent(Player* player, const std::string& id, bool quiet);
};

void ConsumeOfferNow(std::shared_ptr<Player> player, std::shared_ptr<BundleOffer> offer);
using ConsumeOfferOp = ImmediateOperation<&ConsumeOfferNow, std::shared_ptr<Player>, std::shared_ptr<BundleOffer>>;
void MarkOfferSeenNow(std::shared_ptr<PlayerSlot> entry);
using MarkOfferSeenOperation = ImmediateOperation<&MarkOfferSeenNow, std::shared_ptr<PlayerSlot>>;
void ReportOffersNow(std::shared_ptr<Player> player);
// Console form ("offers"): the model's player.
class ReportOffersOperation final : public ImmediateOperation<&ReportOffersNow, std::shared_ptr<Player>>
{
public:
    using ImmediateOperation::ImmediateOperation;
    explicit ReportOffersOperation(const std::vector<std::string>& words);
};
} // namespace Game

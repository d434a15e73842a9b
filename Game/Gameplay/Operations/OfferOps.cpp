/*
 * Charges and grants bundle offers, marks offer slots as seen, and keeps the player's map of offer
 * events. Consume depends on two process-wide hooks, the offer service and the reward presenter,
 * which other code installs through the references returned here. The event methods report by
 * their return value whether the map held what they needed, and log a refusal unless told
 * otherwise or given no player to add to.
 */
#include "Game/Gameplay/Operations/OfferOps.h"

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Operations/RewardOps.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/ProgressRules.h"
#include "Game/Gameplay/Rewards/Reward.h"

namespace Game
{
std::shared_ptr<IOfferContents>& OfferOps::Contents()
{
    // Never deleted, so the hook can still be reached while other statics are destroyed. Callers
    // get a reference to the pointer itself, and assigning to it installs the service.
    static auto* contents = new std::shared_ptr<IOfferContents>();
    return *contents;
}

std::function<void(Player&, const std::vector<std::shared_ptr<Reward>>&, bool)>& OfferOps::ShowRewards()
{
    static auto* show = new std::function<void(Player&, const std::vector<std::shared_ptr<Reward>>&, bool)>();
    return *show;
}

void OfferOps::Consume(Player* player, const BundleOffer* offer)
{
    const BundleOffer& o = Deref(offer);
    // An offer of another type is logged and left before any cost is taken or reward given.
    if (o.type != BundleOffer::kBundleType)
    {
        LogError("Only bundle offers are consumed: " + o.id);
        return;
    }
    // Costs and rewards are both fetched, and the player checked, before the first charge. An
    // error from the service therefore can't leave the player charged without rewards.
    IOfferContents& contents = Deref(Contents().get());
    const std::vector<OfferCostLine> costs = contents.GetCostLines(o);
    const std::vector<std::shared_ptr<Reward>> rewards = contents.GetRewards(o);
    Player& p = Deref(player);
    // A line is matched by currency name, and its count is added as a negative amount: 30 becomes
    // -30.0. The count is turned into a double before the sign changes, so even the lowest int32
    // value can't overflow.
    for (const OfferCostLine& line : costs)
        for (int32_t kind : {2, 4, 1})
            if (line.currency == EnumText(static_cast<CurrencyKind>(kind)))
                CurrencyOps::Add(&p, static_cast<CurrencyKind>(kind), 0, std::string(), CurrencyContext{}, -static_cast<double>(line.count));
    // The presenter takes over the granting, so just one of the two branches may run; with both,
    // the rewards would be given twice.
    if (const auto& show = ShowRewards())
        show(p, rewards, true);
    else
        for (const std::shared_ptr<Reward>& reward : rewards)
            RewardOps::Grant(&p, reward.get(), false, std::string(), nullptr);
}

void OfferOps::MarkSeen(PlayerSlot* entry)
{
    PlayerSlot& slot = Deref(entry);
    // An unknown key only draws a warning; the slot is still marked below.
    if (!slot.GetDefinition())
        LogWarning("The offer table has no offer " + slot.key);
    if (slot.seen)
        return;
    // Set before the event is raised, so a handler that marks the same slot again returns early
    // instead of raising the event once more.
    slot.seen = true;
    Deref(ServiceRegistry::get_Events()).RaiseOfferFlagged(entry);
}

void OfferOps::Report(Player* player)
{
    const Player& p = Deref(player);
    const auto answer = [](bool yes) { return yes ? std::string("yes") : std::string("no"); };
    Log("Offers: an interval offer is due: " + answer(PlayerRules::IsIntervalOfferDue(p)) + "; an offer can be taken: " +
        answer(PlayerRules::CanTakeOffer(p)) + "; the screens list " + std::to_string(PlayerRules::GetConfiguredOfferCount()) + " offers");
    // What the offer screen shows of the open slot.
    const PlayerSlot* open = p.slots.FindFirstUsable();
    if (!open)
    {
        Log("Offers: no slot is open");
        return;
    }
    // The label and the reward can each be absent, so both are tested before they are read.
    const SlotRewardPreview preview = open->GetRewardPreview();
    Log("Offers: the open slot " + open->key + " shows " + (preview.labelKey ? "\"" + *preview.labelKey + "\"" : std::string("no label")) + " and " +
        (preview.reward ? preview.reward->ToString() : std::string("no reward")));
}

void ConsumeOfferNow(std::shared_ptr<Player> player, std::shared_ptr<BundleOffer> offer) { OfferOps::Consume(player.get(), offer.get()); }
void MarkOfferSeenNow(std::shared_ptr<PlayerSlot> entry) { OfferOps::MarkSeen(entry.get()); }
void ReportOffersNow(std::shared_ptr<Player> player) { OfferOps::Report(player.get()); }
ReportOffersOperation::ReportOffersOperation(const std::vector<std::string>&) : ImmediateOperation(OperationModelPlayer()) {}
bool OfferOps::AddEvent(Player* player, const std::string& id, int64_t now)
{
    if (!player)
        return false;
    // An entry already there keeps its join time and update count; a second join doesn't reset
    // them.
    if (player->offerEvents.ContainsKey(id))
    {
        LogWarning("Offers: the player already takes part in " + id + "; nothing is added");
        return false;
    }
    player->offerEvents.Set(id, OfferEventState{id, now, 0});
    Log("Offers: the player joins the offer " + id);
    return true;
}

bool OfferOps::RefreshEvent(Player* player, const std::string& id)
{
    // A null player is treated like an unknown id. The pointer leads into the map, so it must not
    // be used after the event below, whose handlers may change that map.
    OfferEventState* state = player ? player->offerEvents.TryGet(id) : nullptr;
    if (!state)
    {
        LogWarning("Offers: the player takes no part in " + id + "; nothing is refreshed");
        return false;
    }
    // Stops at the int32 maximum, as one more step would overflow; the event is raised all the
    // same.
    if (state->updates < INT32_MAX)
        ++state->updates;
    // Told as a delivered event the player already holds; the id is copied, as a handler may change the map.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->RaisePromotionEventContinued(player, std::string(id));
    return true;
}

bool OfferOps::RemoveEvent(Player* player, const std::string& id, bool quiet)
{
    // The removal happens inside this condition, and its result tells whether the id was there.
    // The quiet flag silences only the warning; the return value stays false.
    if (!player || !player->offerEvents.Remove(id))
    {
        if (!quiet)
            LogWarning("Offers: the player takes no part in " + id + "; nothing is removed");
        return false;
    }
    Log("Offers: the offer " + id + " ended for the player");
    return true;
}
} // namespace Game

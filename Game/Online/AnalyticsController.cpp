/*
 * Turns game, menu and social events into analytics events and hands them to Sink or, without one,
 * to the tracker. OnEnable hooks the handlers up and OnDisable takes them off; Update hooks up the
 * menu side later if its hub was missing, and counts the frames and seconds of fights. Some
 * handlers send an event at once, others only add to the shared stats, which TrackRunSummary sends
 * and then clears after a won floor or a rebirth. AddCommonParams puts the player's floor,
 * currencies and mode on an event, so the callers that use it need a player.
 */
#include "Game/Online/AnalyticsController.h"

#include <algorithm>
#include <utility>
#include <charconv>
#include <climits>
#include <cmath>

#include "Game/AppServices/Analytics/AnalyticsDispatcher.h"
#include "Game/AppServices/AppServicesRegistry.h"
#include "Game/AppServices/BackendSettings.h"
#include "Game/AppServices/Content/CompetitionCatalog.h"
#include "Game/AppServices/Content/Competitions.h"
#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/Characters/Character.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorPhase.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Items/Inventory.h"
#include "Game/Gameplay/Items/ItemStack.h"
#include "Game/Gameplay/Player/ModeState.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/AppServices/Social/SocialManager.h"
#include "Game/Bootstrap/UiServiceRegistry.h"
#include "Game/Events/Goals.h"
#include "Game/Events/UiEvents.h"
#include "Game/Gameplay/Player/PlayerSlots.h"
#include "Game/Gameplay/Player/Runestones.h"
#include "Game/Gameplay/Rewards/Reward.h"
#include "Game/Online/AnalyticsTracker.h"
#include "Game/Rewards/RewardPopup.h"
#include "Game/Shop/ShopOffer.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Time.h"

namespace Game::Online
{
namespace
{
// Culture-free: the reports are read by the server.
std::string AnalyticsAmountText(double value)
{
    // to_chars writes the shortest text that reads back as the same double, which is at most 24
    // characters, so the buffer suffices. It adds no terminating zero, hence the string is built
    // from the two pointers.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}
} // namespace

// Resets what one run summary covers. The first-upgrade counts, the loss streak with its level,
// the lifetime boss losses and onceFlag are left out on purpose of the reset: they have to outlast
// a summary, or their one-time events would be sent again.
void PlayStats::ClearCounted()
{
    itemKind1Total = itemKind2Total = itemKind3Total = 0;
    gainKind4FromSourceC = gainKind2FromSourceC = gainKind1FromSourceC = gainFromSourceA = 0;
    sourceCCount = 0;
    nonBossLossCount = bossLossCount = winCount = 0;
    extraCount = 0;
    periodCount = 0;
    frameCount = 0;
    playSeconds = 0;
}

// Null while there is no game model or the model has no player. Handlers whose event brings no
// player use this one.
Player* AnalyticsController::ModelPlayer()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// Sink, when set, takes the event instead of the tracker, never in addition. With neither, the
// event is dropped without a message.
void AnalyticsController::Send(const AnalyticsEvent& event)
{
    if (Sink)
    {
        Sink(event);
        return;
    }
    if (const OrvanEngine::Ref<AnalyticsTracker>& tracker = OnlineRegistry::Tracker())
        tracker->Track(event);
}

// Reads the state at the moment of the call, so a handler that runs after a purchase reports
// whatever balance the player holds by then. Deref checks the player before anything is read from
// it.
void AnalyticsController::AddCommonParams(Player* player, AnalyticsEvent& event)
{
    Player& p = Deref(player);
    // The index counts from 0 and the report from 1, so index 0 goes out as floor 1. TrackFloorEnd
    // sets this key a second time after calling here.
    event.Set(kFloorKey, JsonValue(p.GetFloorIndex(false) + 1));
    event.Set("gems", JsonValue(p.GetCurrency(CurrencyKind::Gems)));
    event.Set("keys", JsonValue(p.GetCurrency(CurrencyKind::Keys)));
    event.Set("online", JsonValue(OrvanEngine::Application::get_internetReachability() != OrvanEngine::NetworkReachability::NotReachable));
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    // Without a model or a current floor the mode is reported as "main".
    event.Set("mode", JsonValue(std::string(floor && floor->modeRun ? "run" : "main")));
}

// For events that need little beyond the common parameters. The action may be empty; it runs after
// the common parameters are set and before sending, and is finished when this method returns.
void AnalyticsController::TrackSimple(Player* player, const std::string& name, const std::function<void(AnalyticsEvent&)>& action)
{
    AnalyticsEvent event(name);
    AddCommonParams(player, event);
    if (action)
        action(event);
    Send(event);
}

// Reports a spend of gems only, with amount as a positive price. Another currency or a zero amount
// is logged and dropped here, which does not stop the caller from sending its own second event.
void AnalyticsController::TrackSpend(Player* player, const std::string& id, const std::string& category, CurrencyKind kind, int32_t count, int32_t extra, double amount)
{
    if (kind != CurrencyKind::Gems || amount == 0)
    {
        LogWarning("Analytics: a spend of " + id + " (" + category + ") is not reported");
        return;
    }
    AnalyticsEvent event(kSpend);
    event.Set(kIdKey, JsonValue(id));
    event.Set("what", JsonValue(category));
    event.Set(kCategoryKey, JsonValue(std::string("gems")));
    event.Set("amount", JsonValue(amount));
    event.Set("count", JsonValue(count));
    event.Set("extra", JsonValue(extra));
    AddCommonParams(player, event);
    Send(event);
}

// The event always carries three amounts: coins from kind1, gems from kind2 and keys from kind4.
// OnCurrencyChanged fills one and passes 0 for the others.
void AnalyticsController::TrackCurrencyGain(Player* player, double kind1, double kind2, double kind4)
{
    AnalyticsEvent event(kCurrencyGain);
    event.Set("coins", JsonValue(kind1));
    event.Set("gain_gems", JsonValue(kind2));
    event.Set("gain_keys", JsonValue(kind4));
    AddCommonParams(player, event);
    Send(event);
}

// Writes the upgrade totals gathered since the last run summary. Reading them clears nothing, so
// an unlock report in between does not take them away from the summary.
void AnalyticsController::AddItemCounts(AnalyticsEvent& event) const
{
    const int32_t totals[3] = {stats.itemKind1Total, stats.itemKind2Total, stats.itemKind3Total};
    for (size_t k = 0; k < 3; ++k)
        event.Set(kItemCountKeys[k], JsonValue(totals[k]));
}

// Adds an upgrade to two counters of its item kind: a total that the summary clears, and a
// first-time count that stays. Example: 5 of type 2 raise itemKind2Total to 5 and send the
// first-time event for that kind; 3 more raise it to 8 and send nothing.
void AnalyticsController::OnItemUpgraded(Character* character, ItemStack* stack, int32_t amount, bool skip)
{
    if (skip)
        return;
    const ItemType type = Deref(Deref(stack).get_Item().get()).Type;
    // The two tables and kFirstKindNames share one index, so their order has to stay the same.
    int32_t* totals[3] = {&stats.itemKind1Total, &stats.itemKind2Total, &stats.itemKind3Total};
    int32_t* firsts[3] = {&stats.firstKind1Count, &stats.firstKind2Count, &stats.firstKind3Count};
    const int32_t kind = static_cast<int32_t>(type);
    // Kinds other than 1 to 3 have no counter; without this check the index below would leave the
    // tables.
    if (kind < 1 || kind > 3)
        return;
    const size_t k = static_cast<size_t>(kind - 1);
    *totals[k] = CheckedAdd(*totals[k], amount);
    // The first-time count is still without the current amount here, so zero means that none of
    // this kind was counted before. It is raised only after the event is out.
    if (*firsts[k] == 0)
    {
        Player* owner = Deref(character).Owner;
        // A character without an owner is reported for the model's player instead.
        TrackSimple(owner ? owner : ModelPlayer(), kFirstKindNames[k]);
    }
    *firsts[k] = CheckedAdd(*firsts[k], amount);
}

// Sends the figures gathered since the last summary and starts a new stretch. OnFloorResult calls
// it for a won floor and OnReborn for a rebirth, so a lost floor stays in the figures until one of
// those comes.
void AnalyticsController::TrackRunSummary(Player* player)
{
    AnalyticsEvent event(kRunSummary);
    event.Set("gain_keys", JsonValue(stats.gainKind4FromSourceC));
    event.Set("gain_gems", JsonValue(stats.gainKind2FromSourceC));
    event.Set("floor_coins", JsonValue(stats.gainKind1FromSourceC));
    event.Set("reward_gain", JsonValue(stats.gainFromSourceA));
    event.Set("floor_gains", JsonValue(static_cast<int64_t>(stats.sourceCCount)));
    event.Set("losses", JsonValue(stats.nonBossLossCount));
    event.Set("boss_losses", JsonValue(stats.bossLossCount));
    event.Set("wins", JsonValue(stats.winCount));
    event.Set("advanced", JsonValue(static_cast<int64_t>(stats.extraCount)));
    event.Set("periods", JsonValue(stats.periodCount));
    AddItemCounts(event);
    // Whole seconds only, and nothing from a handful of frames.
    const double seconds = std::floor(static_cast<double>(stats.playSeconds));
    // Example: 300 frames in 10.4 seconds give 300 / 10 = 30. The limit of 5 seconds also keeps
    // the divisor from being 0; below it, or with 4 frames or fewer, the rate is sent as 0.
    const double rate = stats.frameCount > 4 && stats.playSeconds >= 5 ? static_cast<double>(stats.frameCount) / seconds : 0.0;
    event.Set(kFrameRateKey, JsonValue(rate));
    AddCommonParams(player, event);
    Send(event);
    // Last, since the event above is filled from these counters.
    stats.ClearCounted();
}

// OnReborn passes the floor reached as floorNumber and the floor the new run starts on as value.
// The common parameters have to be added before the floor is set, because they write the current
// floor under the same key.
void AnalyticsController::TrackFloorEnd(Player* player, int32_t floorNumber, int32_t value)
{
    AnalyticsEvent event(kFloorEnd);
    event.Set("value", JsonValue(value));
    AddCommonParams(player, event);
    // The floor reached, not the one the new run starts on.
    event.Set(kFloorKey, JsonValue(floorNumber));
    Send(event);
}

// Reports how a level identified by its key ended. An empty key is logged and dropped, so
// OnFloorResult may pass the key of a floor that has none.
void AnalyticsController::TrackLevelResult(Player* player, const std::string& key, bool hasContent, bool form, bool won, int32_t resultCode)
{
    if (key.empty())
    {
        LogWarning("Analytics: a level result without a key is not reported");
        return;
    }
    AnalyticsEvent event(kLevelResult);
    // form outranks hasContent: with both set the text is "boss", with hasContent alone "content",
    // with neither "plain".
    event.Set("form", JsonValue(std::string(form ? "boss" : hasContent ? "content" : "plain")));
    event.Set(kIdKey, JsonValue(key));
    event.Set("won", JsonValue(won));
    event.Set("code", JsonValue(resultCode));
    event.Set(kCode2Key, JsonValue(resultCode == 2));
    AddCommonParams(player, event);
    Send(event);
}

// Needs a player for the common parameters; TrackStartupTiming is the way in while there may be
// none yet.
void AnalyticsController::TrackTiming(Player* player, const std::string& label, int64_t milliseconds)
{
    AnalyticsEvent event(kTiming);
    event.Set("label", JsonValue(label));
    event.Set("ms", JsonValue(milliseconds));
    AddCommonParams(player, event);
    Send(event);
}

// Sends one event with the dispatcher's properties and the environment name. It carries no common
// parameters and so works without a player; with nothing collected no event goes out.
void AnalyticsController::TrackProperties()
{
    // The map is a member used again on every call, so entries from the last call must go first.
    propertyScratch.clear();
    if (const std::shared_ptr<App::AnalyticsDispatcher>& analytics = App::Registry::Analytics())
        analytics->AddProperties(propertyScratch);
    // Written after the dispatcher's properties, so the current environment wins over a property
    // of the same name.
    if (const std::shared_ptr<App::EnvironmentSelector>& environment = App::Registry::Environment(); environment && environment->Current)
        propertyScratch["environment"] = environment->Current->Name;
    if (propertyScratch.empty())
        return;
    AnalyticsEvent event(kProperties);
    for (const auto& [key, value] : propertyScratch)
        event.Set(key, JsonValue(value));
    Send(event);
}

// Reports a timing even before a player exists. With one it goes through TrackTiming; without one
// the same event is sent with label and time only, as AddCommonParams could not be called.
void AnalyticsController::TrackStartupTiming(const std::string& label, int64_t milliseconds)
{
    if (Player* player = ModelPlayer())
    {
        TrackTiming(player, label, milliseconds);
        return;
    }
    AnalyticsEvent event(kTiming);
    event.Set("label", JsonValue(label));
    event.Set("ms", JsonValue(milliseconds));
    Send(event);
}

// The result code is reduced to a flag for the value 2; the reason text tells a boss loss from
// another defeat.
void AnalyticsController::TrackLevelEnd(Player* player, const std::string& reason, int32_t resultCode)
{
    AnalyticsEvent event(kLevelEnd);
    event.Set("reason", JsonValue(reason));
    event.Set(kCode2Key, JsonValue(resultCode == 2));
    AddCommonParams(player, event);
    Send(event);
}

// OnFloorResult decides when this is due; no check is made here, so every call sends an event.
void AnalyticsController::TrackLossMilestone(Player* player)
{
    AnalyticsEvent event(kLossMilestone);
    AddCommonParams(player, event);
    Send(event);
}

// Outcomes 0 and 2 are handled as wins and 1 as a loss; other values are ignored. A win reports
// the level when a boss was fought, then sends the run summary. A loss only adds to the counters
// and reports the level end, plus the level result and the two loss events when it was a boss.
void AnalyticsController::OnFloorResult(Battlefield* field)
{
    Battlefield& f = Deref(field);
    Player* player = ModelPlayer();
    if (!player)
        return;
    const FloorState* floor = f.floorState;
    const bool bossFight = f.activeMark;
    // Empty without a floor; TrackLevelResult then drops its event while the counters below still
    // move.
    const std::string key = floor ? floor->bossKey : std::string();
    // A floor without its definition (a test's, a torn-down one) has no content to name.
    const bool hasContent = floor && floor->definition && floor->get_HasContent();
    if (f.outcome == 0 || f.outcome == 2)
    {
        if (bossFight)
        {
            TrackLevelResult(player, key, hasContent, false, true, f.outcome);
            if (hasContent)
                TrackSimple(player, "content_boss_won");
        }
        // Counted before the summary, so that the summary includes the win that triggers it.
        ++stats.winCount;
        TrackRunSummary(player);
        return;
    }
    if (f.outcome != 1)
        return;
    if (!bossFight)
    {
        ++stats.nonBossLossCount;
        // This loss passes the code 0 rather than the outcome, and leaves the loss streak and the
        // lifetime count alone, as both count boss losses only.
        TrackLevelEnd(player, "defeated", 0);
        return;
    }
    TrackLevelResult(player, key, hasContent, false, false, f.outcome);
    const uint32_t level = floor ? static_cast<uint32_t>(floor->floorNumber) : 0;
    // The streak goes on only when the same level is lost again; a loss on another level starts it
    // at 1. A win in between does not reset it here.
    if (stats.lossStreak > 0 && level == stats.lastLossLevel)
    {
        // Compares the value before the increase. On one level the first loss sets 1, the second
        // makes it 2, the third finds 2, sends the event and makes it 3; the fourth finds 3 and
        // sends nothing.
        if (stats.lossStreak++ == 2)
            TrackSimple(player, kLossStreak, nullptr);
    }
    else
    {
        stats.lastLossLevel = level;
        stats.lossStreak = 1;
    }
    ++stats.bossLossCount;
    // The old value is compared here too, so the milestone goes out with the fifth boss loss: the
    // counter reads 4 before it and 5 after. ClearCounted leaves this counter alone.
    if (stats.lifetimeBossLossCount++ == 4)
        TrackLossMilestone(player);
    TrackLevelEnd(player, "boss", f.outcome);
}

// The source text decides what a change means. Source A and C gains are summed for the run
// summary, a source B gain is sent at once, and a source D loss is reported as a spend. Other
// sources, and amounts with the opposite sign, are passed over.
void AnalyticsController::OnCurrencyChanged(Player* player, CurrencyKind kind, double amount, bool, const std::string& source, CurrencyContext, double)
{
    // A NaN or infinite amount must not reach the sums: once added, it would spoil them until the
    // next summary clears them.
    if (source.empty() || !std::isfinite(amount))
        return;
    // One sum for every currency, unlike source C below, which keeps coins, gems and keys apart.
    if (source == kSourceA && amount > 0)
        stats.gainFromSourceA += amount;
    else if (source == kSourceB && amount > 0)
    {
        if (kind == CurrencyKind::Coins)
            TrackCurrencyGain(player, amount, 0, 0);
        else if (kind == CurrencyKind::Gems)
            TrackCurrencyGain(player, 0, amount, 0);
        else if (kind == CurrencyKind::Keys)
            TrackCurrencyGain(player, 0, 0, amount);
    }
    else if (source == kSourceC && amount > 0)
    {
        if (kind == CurrencyKind::Coins)
            stats.gainKind1FromSourceC += amount;
        else if (kind == CurrencyKind::Gems)
            stats.gainKind2FromSourceC += amount;
        else if (kind == CurrencyKind::Keys)
            stats.gainKind4FromSourceC += amount;
    }
    else if (source == kSourceD && amount < 0)
    {
        // The change is negative and TrackSpend takes a positive price: -25 gems go out as an
        // amount of 25. For another currency TrackSpend only logs, but the "spent" event still
        // follows.
        TrackSpend(player, std::string(), "item", kind, 1, 0, -amount);
        TrackSimple(player, "spent");
    }
}

// Closes the run in two events. The summary clears the counted stats, so what happens after the
// rebirth belongs to the next summary; the floor end then tells the floor reached and the one to
// start on.
void AnalyticsController::OnReborn(Player* player, int32_t reached, int32_t startsOn)
{
    TrackRunSummary(player);
    TrackFloorEnd(player, reached, startsOn);
}

// Only remembers where the boost began; OnBoostEnded sends the report. Without a floor the level
// is 0, which still counts as remembered.
void AnalyticsController::OnBoostStarted()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    rememberedLevelId = floor ? floor->floorNumber : 0;
}

void AnalyticsController::OnBoostEnded()
{
    // -1 means that no start is waiting for its report, so an end without a start, or a second
    // end, sends nothing.
    if (rememberedLevelId == -1)
        return;
    Player* player = ModelPlayer();
    if (!player)
        return;
    AnalyticsEvent event(kBoostReport);
    event.Set("level", JsonValue(rememberedLevelId));
    AddCommonParams(player, event);
    Send(event);
    // Cleared only after sending. When no player was found above, the level stays remembered for a
    // later end.
    rememberedLevelId = -1;
}

// Only the active hero's revival is reported; a null character, another character or a missing
// player is passed over quietly.
void AnalyticsController::OnRevived(Character* character)
{
    if (character && character->get_IsActiveHero())
        if (Player* player = ModelPlayer())
            TrackSimple(player, kRevived);
}

// Reports list kind 0 once for as long as onceFlag is kept in the stats; other kinds are ignored.
void AnalyticsController::OnUnlocksAvailable(UnlockListKind list)
{
    if (static_cast<int32_t>(list) != 0 || stats.onceFlag)
        return;
    Player* player = ModelPlayer();
    if (!player)
        return;
    // Set only when a player is there to report for, so an event that comes too early does not use
    // up the single report.
    stats.onceFlag = true;
    TrackSimple(player, kFriendClimbed);
    Log("Analytics: a friend's climb is reported");
}

void AnalyticsController::OnFloorsAdvanced(Player*, int32_t, int32_t second, int32_t)
{
    // The check for a positive number also guards the cast: a negative one would become a huge
    // unsigned value and ruin the total.
    if (second > 0)
        stats.extraCount += static_cast<uint32_t>(second);
}

// Does two jobs per frame: it tries again to hook up the menu side until that has worked, and it
// measures play during the fight phase. Frames in other phases, or without a floor, count for
// neither frames nor seconds.
void AnalyticsController::Update()
{
    // The menu side's hub may come after this controller's enable.
    if (!m_MenusSubscribed)
        SubscribeMenus();
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    ++stats.frameCount;
    // FrameSeconds, when set, replaces the engine's clock. The unscaled time is taken, so a
    // changed time scale does not distort the frame rate in the summary.
    const float dt = FrameSeconds ? FrameSeconds() : OrvanEngine::Time::get_unscaledDeltaTime();
    // An unusable frame time is left out of the seconds, as one NaN would stay in the sum; the
    // frame itself has already been counted.
    if (std::isfinite(dt) && dt > 0)
        stats.playSeconds += dt;
}

// Despite "gain", OnAugmentBought passes a price here. Only a finite amount of keys other than 0
// is sent; anything else is logged as an error and the event built so far is dropped.
void AnalyticsController::TrackKind4Gain(Player* player, const std::string& text, CurrencyKind kind, double amount)
{
    AnalyticsEvent event(kKind4Gain);
    event.Set(kIdKey, JsonValue(text));
    if (kind != CurrencyKind::Keys || amount == 0 || !std::isfinite(amount))
    {
        LogError("Analytics: a gain of " + text + " is not of keys or is empty; not reported");
        return;
    }
    event.Set("amount", JsonValue(amount));
    AddCommonParams(player, event);
    Send(event);
}

// Reduces a reward to one form and one detail, and returns true only if the event was sent, which
// OnRewardHandedOver uses for its log line. Kinds other than the grant and message kinds are
// logged and refused.
bool AnalyticsController::TrackReward(Player* player, const Reward* reward, const std::string& kind, const std::string& label)
{
    const Reward& r = Deref(reward);
    std::string form;
    std::string detail;
    if (kind == kGrantKind)
    {
        // Items outrank everything else in the reward, and only the first item id is reported as
        // the detail.
        if (!r.itemIds.empty())
        {
            form = "item";
            detail = r.itemIds.front();
        }
        else
        {
            // The order of this table is the priority, as the loop stops at the first part held: a
            // reward with coins and keys is reported as "coins". The detail stays empty for these
            // forms.
            const std::pair<bool, const char*> parts[] = {
                {!r.kind1Shares.empty(), "coins"},       {!r.kind2Shares.empty(), "gems"},          {!r.kind4Shares.empty(), "keys"},
                {r.characterValue0 != 0, "hero_value"},  {r.characterValue1 != 0, "hero_bonus"},    {r.kind3Grants != 0, "grants"},
                {r.characterValue3 != 0, "hero_extra"},
            };
            for (const auto& [held, name] : parts)
                if (held)
                {
                    form = name;
                    break;
                }
            if (form.empty())
            {
                LogError("Analytics: a reward of kind " + kind + " holds nothing to report");
                return false;
            }
        }
    }
    else if (kind == kMessageKind)
    {
        form = "message";
        // A message without a display text is still reported, with an empty detail.
        detail = r.displayText.value_or(std::string());
    }
    else
    {
        LogError("Analytics: a reward of kind " + kind + " is not reported");
        return false;
    }
    AnalyticsEvent event(kReward);
    event.Set(kCategoryKey, JsonValue(label));
    event.Set("kind", JsonValue(std::string(kind == kGrantKind ? "granted" : "message")));
    event.Set(kDetailKey, JsonValue(detail));
    event.Set("form", JsonValue(form));
    AddCommonParams(player, event);
    Send(event);
    return true;
}

// The choice goes out under the category key and the detail under its own; neither is checked, so
// empty texts are sent as they are.
void AnalyticsController::TrackRating(Player* player, const std::string& choice, const std::string& detail)
{
    AnalyticsEvent event(kRating);
    event.Set(kCategoryKey, JsonValue(choice));
    event.Set(kDetailKey, JsonValue(detail));
    AddCommonParams(player, event);
    Send(event);
}

// The shared shape of the two goal events: an id, an amount and the common parameters under the
// given event name.
void AnalyticsController::TrackKeyed(Player* player, const char* name, const std::string& id, double amount)
{
    AnalyticsEvent event(name);
    event.Set(kIdKey, JsonValue(id));
    event.Set("amount", JsonValue(amount));
    AddCommonParams(player, event);
    Send(event);
}

// Sends two events: the spend with item and price, and a plain one for the purchase itself. At a
// price of 0 the spend is dropped with a warning, but the second still goes out.
void AnalyticsController::OnItemLevelBought(Player* player, ItemStack* stack, double price)
{
    TrackSpend(player, Deref(stack).ItemId, "item_level", CurrencyKind::Gems, 1, 0, price);
    TrackSimple(player, kItemLevelBought);
}

void AnalyticsController::OnItemCaughtUp(ItemStack* stack, double price)
{
    // This event brings no player, so the model's player is taken; it is not checked for null
    // here, and the reports below need one.
    Player* player = ModelPlayer();
    TrackSpend(player, Deref(stack).ItemId, "item_catch_up", CurrencyKind::Gems, 1, 0, price);
    TrackSimple(player, kItemCaughtUp);
}

// Only a price in keys gets through; TrackKind4Gain logs and drops a purchase paid in another
// currency.
void AnalyticsController::OnAugmentBought(Player* player, const std::string& product, CurrencyKind kind, double price) { TrackKind4Gain(player, product, kind, price); }

// Lists the item lines of a reward as numbered pairs in one event. Rewards without item lines send
// nothing.
void AnalyticsController::OnRewardGranted(Player* player, Reward* reward)
{
    const Reward& r = Deref(reward);
    if (r.itemLines.empty())
        return;
    // The event name goes by the length of the list, empty entries included.
    AnalyticsEvent event(r.itemLines.size() > 1 ? kRewardItems : kRewardItem);
    int32_t i = 0;
    for (const ItemAmountRef& line : r.itemLines)
    {
        if (!line)
            continue;
        // Numbers start at 1 and grow only for lines that hold something, so they have no gaps:
        // lines A, null, B become item1 = A and item2 = B with their counts.
        const std::string n = std::to_string(++i);
        event.Set("item" + n, JsonValue(line->id));
        event.Set("count" + n, JsonValue(line->count));
    }
    AddCommonParams(player, event);
    Send(event);
}

void AnalyticsController::OnRunestoneAcquired(Player* player, Runestone* runestone, bool skip)
{
    if (skip)
        return;
    AnalyticsEvent event(kRunestone);
    // A runestone without an id is reported with an empty one rather than left out.
    event.Set(kIdKey, JsonValue(Deref(runestone).id.value_or(std::string())));
    event.Set("upgrades", JsonValue(Deref(player).upgradeCards.Count()));
    AddCommonParams(player, event);
    Send(event);
}

// The goal is checked before either of its fields is read (arguments have no order).
void AnalyticsController::OnGoalAssigned(Player* player, Goal* goal)
{
    const Goal& g = Deref(goal);
    TrackKeyed(player, kGoalAssigned, g.ObjectiveKey, g.RewardAmount);
}
void AnalyticsController::OnGoalCompleted(Player* player, Goal* goal, bool)
{
    const Goal& g = Deref(goal);
    TrackKeyed(player, kGoalCompleted, g.ObjectiveKey, g.RewardAmount);
}

// The slot's key becomes the id. The event brings no player, so the model's player has to exist by
// the time an offer starts. OnOfferCounted follows the same pattern under another event name.
void AnalyticsController::OnOfferStarted(PlayerSlot* slot)
{
    AnalyticsEvent event(kOfferStarted);
    event.Set(kIdKey, JsonValue(Deref(slot).key));
    event.Set(kCategoryKey, JsonValue(std::string("started")));
    AddCommonParams(ModelPlayer(), event);
    Send(event);
}

void AnalyticsController::OnOfferCounted(PlayerSlot* slot)
{
    AnalyticsEvent event(kOfferCounted);
    event.Set(kIdKey, JsonValue(Deref(slot).key));
    event.Set(kCategoryKey, JsonValue(std::string("counted")));
    AddCommonParams(ModelPlayer(), event);
    Send(event);
}

// Showing and confirming a claim differ only in the label, so the two can be compared for the same
// reward. The result of TrackReward is not needed here.
void AnalyticsController::OnRewardClaimShown(Reward* reward) { TrackReward(ModelPlayer(), reward, kGrantKind, "claim_shown"); }
void AnalyticsController::OnRewardClaimConfirmed(Reward* reward) { TrackReward(ModelPlayer(), reward, kGrantKind, "claim_confirmed"); }

// Of the finished operations only a successful one whose data is a reward request with an offered
// reward counts; other data gives a null cast and is ignored.
void AnalyticsController::OnOperationCompleted(OperationResult* result)
{
    if (!result || !result->Success)
        return;
    const OrvanEngine::Ref<RewardOperationRequest> request = result->Data.As<RewardOperationRequest>();
    if (!request || !request->OfferedReward)
        return;
    Player* player = ModelPlayer();
    TrackReward(player, request->OfferedReward.get(), kGrantKind, "video");
    // Sent whether or not TrackReward found something to report, so finished videos are counted
    // even for an empty reward.
    TrackSimple(player, kVideoReward);
}

void AnalyticsController::OnCurrencyPurchaseMade(Player* player, OrvanEngine::ScriptObject* offer, OrvanEngine::ScriptObject*, CurrencyKind kind, int32_t count, double amount)
{
    // Something other than a shop offer, or an offer without an entry, leads to an empty id; the
    // purchase is reported all the same.
    const auto* shop = dynamic_cast<const ShopOffer*>(offer);
    const ContentDefinition* entry = shop ? shop->GetEntry() : nullptr;
    TrackSpend(player, entry ? entry->Id : std::string(), "offer", kind, count, 0, amount);
    TrackSimple(player, kPurchaseMade);
}

// The shared shape of the mode and content events. entry may be null when the catalog does not
// list the content: the name is then unlistedName and the count -1, while a listed entry without
// participants gives 0.
void AnalyticsController::TrackContent(Player* player, const std::string& id, const ModeContentEntry* entry, const std::string& category,
                                       int32_t value, const std::string& extra, const std::string& unlistedName)
{
    AnalyticsEvent event(kContent);
    event.Set(kIdKey, JsonValue(id));
    event.Set("name", JsonValue(entry ? entry->Definition.NameKey : unlistedName));
    // The size is capped before the cast: a larger one would otherwise turn into a wrong, possibly
    // negative count that could be mistaken for -1.
    event.Set("count", JsonValue(entry ? static_cast<int32_t>(std::min<size_t>(entry->Participants.size(), INT32_MAX)) : -1));
    event.Set(kCategoryKey, JsonValue(category));
    event.Set("value", JsonValue(value));
    event.Set("extra", JsonValue(extra));
    AddCommonParams(player, event);
    Send(event);
}

// Sends the unlock with the current item totals but without the common parameters. The player is
// only checked, not read.
void AnalyticsController::TrackUnlock(Player* player, const std::string& text)
{
    Deref(player);
    // This one text also goes to the dispatcher as a milestone, in addition to the event below and
    // not in its place.
    if (text == kMatchUnlock)
        if (const std::shared_ptr<App::AnalyticsDispatcher>& analytics = App::Registry::Analytics())
            analytics->TrackMilestone(App::MilestoneKind::MatchPlayed, std::nullopt);
    AnalyticsEvent event(kUnlock);
    event.Set("text", JsonValue(text));
    AddItemCounts(event);
    Send(event);
    Log("Analytics: the unlock " + text + " is reported");
}

void AnalyticsController::TrackSocial(Player* player, const std::string& category, const std::string& what, const std::string& detail)
{
    AnalyticsEvent event(kSocial);
    event.Set("what", JsonValue(what));
    event.Set(kCategoryKey, JsonValue(category));
    event.Set(kDetailKey, JsonValue(detail));
    AddCommonParams(player, event);
    Send(event);
}

// Gives the id and catalog entry of the player's active mode run. False means no run, and both
// outputs are left as they were. True promises only the id: entry is null while the catalog is not
// ready or does not list the run, and TrackContent accepts that.
bool AnalyticsController::ActiveRunEntry(Player& player, std::string& id, const ModeContentEntry*& entry)
{
    const ModeRunRecord* run = player.modeState.get_ActiveRun();
    if (!run)
        return false;
    id = run->id;
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    // Before its first floor the catalog holds nothing, and a look-up would log its not-ready error.
    entry = catalog && catalog->Initialised ? catalog->Find(id) : nullptr;
    return true;
}

// Counts items whose source is the text kSourceC; the number goes out with the run summary. A
// source that is null or no string fails the cast and is ignored.
void AnalyticsController::OnItemAdded(Character* character, ItemStack*, OrvanEngine::ScriptObject* source)
{
    const auto* text = dynamic_cast<const OrvanEngine::String*>(source);
    if (!text || text->ToUTF8() != kSourceC)
        return;
    // The character is looked at only after the source has matched, and one without an owner is
    // not counted.
    if (Deref(character).Owner)
        ++stats.sourceCCount;
}

// Goes to the dispatcher as a milestone with the new level as text, level 7 as "7", and not
// through Send. Without a dispatcher the player is not touched.
void AnalyticsController::OnPlayerLevelledUp(Player* player, bool)
{
    const std::shared_ptr<App::AnalyticsDispatcher>& analytics = App::Registry::Analytics();
    if (analytics)
        analytics->TrackMilestone(App::MilestoneKind::FirstSession, std::to_string(Deref(player).level));
}

// Reported only during an active run. The id and entry come from that run, while the figures in
// the extra text come from the record passed in.
void AnalyticsController::OnModeEntryBought(Player* player, ModeRunRecord* record, int32_t count, double price)
{
    std::string id;
    const ModeContentEntry* entry = nullptr;
    if (!ActiveRunEntry(Deref(player), id, entry))
        return;
    const ModeRunRecord& r = Deref(record);
    // Example: floorIndex 4, 2 purchased units and a price of 15 give "floor 5 units 2 price 15";
    // the index counts from 0, the text from 1.
    TrackContent(player, id, entry, kEntryBought, count,
                 "floor " + std::to_string(r.floorIndex + 1) + " units " + std::to_string(r.purchasedUnits) + " price " + AnalyticsAmountText(price));
}

// The table flag becomes the end of the extra text, so key "K" is sent as "K upgraded" or "K
// base", with the level as the value.
void AnalyticsController::OnModeModifierAdded(Player* player, const std::string& key, bool table, int32_t level)
{
    std::string id;
    const ModeContentEntry* entry = nullptr;
    if (!ActiveRunEntry(Deref(player), id, entry))
        return;
    TrackContent(player, id, entry, kModifierAdded, level, key + (table ? " upgraded" : " base"));
}

// The entry comes with the event, so no active run is needed. The value is -1 because there is no
// number to report.
void AnalyticsController::OnModeContentUpdated(Player* player, ModeContentEntry* entry)
{
    const ModeContentEntry& e = Deref(entry);
    TrackContent(player, e.get_Id(), &e, kContentUpdated, -1, std::string());
}

// Reports the choice before any run exists, so the entry is looked up by the chosen key and not
// through ActiveRunEntry. An unlisted mode is still reported, with kUnlistedName as its name.
void AnalyticsController::OnModeSelected(Player* player, const std::string& key)
{
    const std::shared_ptr<App::CompetitionCatalog>& catalog = App::CompetitionCatalog::Current();
    // Before its first exchange the catalog holds nothing, and a look-up would log its not-ready error.
    const ModeContentEntry* entry = catalog && catalog->Initialised ? catalog->Find(key) : nullptr;
    TrackContent(player, key, entry, kModeSelected, -1, std::string(), kUnlistedName);
    Log("Analytics: the mode " + key + " chosen is reported, " + (entry ? "listed as " + entry->Definition.NameKey : std::string("unlisted")));
}

// Bound to the TutorialStepReported event. Without an active run it sends nothing, so loads
// outside a mode run are not reported.
void AnalyticsController::OnAreaLoadReported(Player* player, OrvanEngine::ScriptObject* from, OrvanEngine::ScriptObject* to, const std::string& step,
                                             int64_t milliseconds)
{
    std::string id;
    const ModeContentEntry* entry = nullptr;
    if (!ActiveRunEntry(Deref(player), id, entry))
        return;
    // The two ends arrive as plain script objects; one that is null or no string becomes an empty
    // text instead of an error.
    const auto text = [](OrvanEngine::ScriptObject* object) {
        const auto* area = dynamic_cast<const OrvanEngine::String*>(object);
        return area ? area->ToUTF8() : std::string();
    };
    // Fits the 64-bit time into the 32-bit value: -5 becomes 0 and 3000000000 becomes 2147483647
    // instead of wrapping.
    const int32_t value = static_cast<int32_t>(std::clamp<int64_t>(milliseconds, 0, INT32_MAX));
    TrackContent(player, id, entry, kAreaLoad, value, text(from) + " to " + text(to) + " " + step);
}

// A login can finish before a player exists; its result is then not reported.
void AnalyticsController::OnSocialLogin(bool success)
{
    Player* player = ModelPlayer();
    if (player)
        TrackSocial(player, "login", "social_network", success ? "connected" : "refused");
}

void AnalyticsController::OnOperationStarted(OrvanEngine::ScriptObject* context, OrvanEngine::ScriptObject*)
{
    Player* player = ModelPlayer();
    if (!player)
        return;
    const auto* text = dynamic_cast<const OrvanEngine::String*>(context);
    const std::string value = text ? text->ToUTF8() : std::string();
    // The lambda may hold value by reference because TrackSimple calls it before returning.
    TrackSimple(player, kOperationStarted, [&value](AnalyticsEvent& event) {
        event.Set(kCategoryKey, JsonValue(value));
    });
}

// The detail is set only when there is a text, so its absence on an event means that none was
// given.
void AnalyticsController::OnMenuValueReported(const std::string& value, const std::string& text)
{
    Player* player = ModelPlayer();
    if (!player)
        return;
    AnalyticsEvent event(kValueReport);
    AddCommonParams(player, event);
    event.Set(kCategoryKey, JsonValue(value));
    if (!text.empty())
        event.Set(kDetailKey, JsonValue(text));
    Send(event);
}

// Null arguments are passed over here, unlike in OnModeContentUpdated, where Deref checks the
// entry.
void AnalyticsController::OnContentOffered(Player* player, ModeContentEntry* entry)
{
    if (!player || !entry)
        return;
    TrackContent(player, entry->get_Id(), entry, kContentOffered, -1, std::string());
    Log("Analytics: the offered content " + entry->get_Id() + " is reported");
}

void AnalyticsController::OnRewardHandedOver(const std::string& kind, Reward* reward)
{
    Player* player = ModelPlayer();
    if (!player || !reward)
        return;
    // The kind comes from the menu and may be one that TrackReward refuses, so the success line is
    // logged only after a true result.
    if (TrackReward(player, reward, kind, kHandedOverLabel))
        Log("Analytics: a reward handed over (" + kind + ") is reported");
}

// Called from OnEnable and then from Update, since the menu hub may appear later. The flag keeps
// repeated calls from adding the handlers twice, which would report every menu event double.
void AnalyticsController::SubscribeMenus()
{
    IUiEvents* menus = Ui::ServiceRegistry::get_Events();
    if (!menus || m_MenusSubscribed)
        return;
    const OrvanEngine::Ref<AnalyticsController> self(this);
    menus->add_CurrencyPurchaseMade(UiEvent016Handler::Bind<&AnalyticsController::OnCurrencyPurchaseMade>(self));
    menus->add_OperationCompleted(UiEvent015Handler::Bind<&AnalyticsController::OnOperationCompleted>(self));
    menus->add_RewardClaimShown(UiEvent009Handler::Bind<&AnalyticsController::OnRewardClaimShown>(self));
    menus->add_RewardClaimConfirmed(UiEvent010Handler::Bind<&AnalyticsController::OnRewardClaimConfirmed>(self));
    menus->add_RewardPopupOperationStarted(UiEvent014Handler::Bind<&AnalyticsController::OnOperationStarted>(self));
    menus->add_StringPairEvent(UiEvent011Handler::Bind<&AnalyticsController::OnMenuValueReported>(self));
    menus->add_ContentOffered(UiEvent029Handler::Bind<&AnalyticsController::OnContentOffered>(self));
    menus->add_RewardHandedOver(UiEvent030Handler::Bind<&AnalyticsController::OnRewardHandedOver>(self));
    m_MenusSubscribed = true;
}

// Has to name the same pairs of event and method as SubscribeMenus; a handler added there and
// forgotten here would go on receiving events after the controller is disabled.
void AnalyticsController::UnsubscribeMenus()
{
    IUiEvents* menus = Ui::ServiceRegistry::get_Events();
    if (!menus || !m_MenusSubscribed)
        return;
    m_MenusSubscribed = false;
    const OrvanEngine::Ref<AnalyticsController> self(this);
    menus->remove_CurrencyPurchaseMade(UiEvent016Handler::Bind<&AnalyticsController::OnCurrencyPurchaseMade>(self));
    menus->remove_OperationCompleted(UiEvent015Handler::Bind<&AnalyticsController::OnOperationCompleted>(self));
    menus->remove_RewardClaimShown(UiEvent009Handler::Bind<&AnalyticsController::OnRewardClaimShown>(self));
    menus->remove_RewardClaimConfirmed(UiEvent010Handler::Bind<&AnalyticsController::OnRewardClaimConfirmed>(self));
    menus->remove_RewardPopupOperationStarted(UiEvent014Handler::Bind<&AnalyticsController::OnOperationStarted>(self));
    menus->remove_StringPairEvent(UiEvent011Handler::Bind<&AnalyticsController::OnMenuValueReported>(self));
    menus->remove_ContentOffered(UiEvent029Handler::Bind<&AnalyticsController::OnContentOffered>(self));
    menus->remove_RewardHandedOver(UiEvent030Handler::Bind<&AnalyticsController::OnRewardHandedOver>(self));
}

// Hooks up three groups, each with its own flag: menus, the social login and the game events. The
// game hub has to be there by now, as Update tries again only for the menu side.
void AnalyticsController::OnEnable()
{
    SubscribeMenus();
    // exchange sets the flag and returns its old value, so the handler is added only on the first
    // of several calls.
    if (!std::exchange(m_SocialSubscribed, true))
        SocialManager::LoginResult() += Event<bool>::Handler::Bind<&AnalyticsController::OnSocialLogin>(OrvanEngine::Ref<AnalyticsController>(this));
    IGameEvents* events = Game::ServiceRegistry::get_Events();
    if (!events || m_Subscribed)
        return;
    const OrvanEngine::Ref<AnalyticsController> self(this);
    events->add_ProgressReborn(GameEvent060Handler::Bind<&AnalyticsController::OnReborn>(self));
    events->add_CurrencyChanged(GameEvent037Handler::Bind<&AnalyticsController::OnCurrencyChanged>(self));
    events->add_FloorsAdvanced(GameEvent064Handler::Bind<&AnalyticsController::OnFloorsAdvanced>(self));
    events->add_FloorFinished(GameEvent006Handler::Bind<&AnalyticsController::OnFloorResult>(self));
    events->add_BoostStarted(GameEvent091Handler::Bind<&AnalyticsController::OnBoostStarted>(self));
    events->add_BoostEnded(GameEvent092Handler::Bind<&AnalyticsController::OnBoostEnded>(self));
    events->add_CharacterRevived(GameEvent014Handler::Bind<&AnalyticsController::OnRevived>(self));
    events->add_UnlocksAvailable(GameEvent103Handler::Bind<&AnalyticsController::OnUnlocksAvailable>(self));
    events->add_ItemUpgraded(GameEvent040Handler::Bind<&AnalyticsController::OnItemUpgraded>(self));
    events->add_ItemLevelBought(GameEvent045Handler::Bind<&AnalyticsController::OnItemLevelBought>(self));
    events->add_ItemCaughtUp(GameEvent044Handler::Bind<&AnalyticsController::OnItemCaughtUp>(self));
    events->add_AugmentBought(GameEvent096Handler::Bind<&AnalyticsController::OnAugmentBought>(self));
    events->add_RewardGranted(GameEvent047Handler::Bind<&AnalyticsController::OnRewardGranted>(self));
    events->add_RunestoneAcquired(GameEvent080Handler::Bind<&AnalyticsController::OnRunestoneAcquired>(self));
    events->add_GoalAssigned(GameEvent110Handler::Bind<&AnalyticsController::OnGoalAssigned>(self));
    events->add_GoalCompleted(GameEvent112Handler::Bind<&AnalyticsController::OnGoalCompleted>(self));
    events->add_OfferStarted(GameEvent120Handler::Bind<&AnalyticsController::OnOfferStarted>(self));
    events->add_OfferCounted(GameEvent122Handler::Bind<&AnalyticsController::OnOfferCounted>(self));
    events->add_ItemAdded(GameEvent038Handler::Bind<&AnalyticsController::OnItemAdded>(self));
    events->add_PlayerLevelledUp(GameEvent061Handler::Bind<&AnalyticsController::OnPlayerLevelledUp>(self));
    events->add_ModeEntryBought(GameEvent127Handler::Bind<&AnalyticsController::OnModeEntryBought>(self));
    events->add_ModeModifierAdded(GameEvent128Handler::Bind<&AnalyticsController::OnModeModifierAdded>(self));
    events->add_ModeContentUpdated(GameEvent129Handler::Bind<&AnalyticsController::OnModeContentUpdated>(self));
    events->add_ModeSelected(GameEvent130Handler::Bind<&AnalyticsController::OnModeSelected>(self));
    events->add_TutorialStepReported(GameEvent124Handler::Bind<&AnalyticsController::OnAreaLoadReported>(self));
    m_Subscribed = true;
}

// Undoes OnEnable group by group. The menu and login handlers go before the check of the game hub,
// so they are removed even if that hub is gone.
void AnalyticsController::OnDisable()
{
    UnsubscribeMenus();
    if (std::exchange(m_SocialSubscribed, false))
        SocialManager::LoginResult() -= Event<bool>::Handler::Bind<&AnalyticsController::OnSocialLogin>(OrvanEngine::Ref<AnalyticsController>(this));
    IGameEvents* events = Game::ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    m_Subscribed = false;
    const OrvanEngine::Ref<AnalyticsController> self(this);
    // Handlers are built anew for removal and have to match the added ones in event type, method
    // and object; an event added to the list in OnEnable needs its line here too.
    events->remove_ProgressReborn(GameEvent060Handler::Bind<&AnalyticsController::OnReborn>(self));
    events->remove_CurrencyChanged(GameEvent037Handler::Bind<&AnalyticsController::OnCurrencyChanged>(self));
    events->remove_FloorsAdvanced(GameEvent064Handler::Bind<&AnalyticsController::OnFloorsAdvanced>(self));
    events->remove_FloorFinished(GameEvent006Handler::Bind<&AnalyticsController::OnFloorResult>(self));
    events->remove_BoostStarted(GameEvent091Handler::Bind<&AnalyticsController::OnBoostStarted>(self));
    events->remove_BoostEnded(GameEvent092Handler::Bind<&AnalyticsController::OnBoostEnded>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&AnalyticsController::OnRevived>(self));
    events->remove_UnlocksAvailable(GameEvent103Handler::Bind<&AnalyticsController::OnUnlocksAvailable>(self));
    events->remove_ItemUpgraded(GameEvent040Handler::Bind<&AnalyticsController::OnItemUpgraded>(self));
    events->remove_ItemLevelBought(GameEvent045Handler::Bind<&AnalyticsController::OnItemLevelBought>(self));
    events->remove_ItemCaughtUp(GameEvent044Handler::Bind<&AnalyticsController::OnItemCaughtUp>(self));
    events->remove_AugmentBought(GameEvent096Handler::Bind<&AnalyticsController::OnAugmentBought>(self));
    events->remove_RewardGranted(GameEvent047Handler::Bind<&AnalyticsController::OnRewardGranted>(self));
    events->remove_RunestoneAcquired(GameEvent080Handler::Bind<&AnalyticsController::OnRunestoneAcquired>(self));
    events->remove_GoalAssigned(GameEvent110Handler::Bind<&AnalyticsController::OnGoalAssigned>(self));
    events->remove_GoalCompleted(GameEvent112Handler::Bind<&AnalyticsController::OnGoalCompleted>(self));
    events->remove_OfferStarted(GameEvent120Handler::Bind<&AnalyticsController::OnOfferStarted>(self));
    events->remove_OfferCounted(GameEvent122Handler::Bind<&AnalyticsController::OnOfferCounted>(self));
    events->remove_ItemAdded(GameEvent038Handler::Bind<&AnalyticsController::OnItemAdded>(self));
    events->remove_PlayerLevelledUp(GameEvent061Handler::Bind<&AnalyticsController::OnPlayerLevelledUp>(self));
    events->remove_ModeEntryBought(GameEvent127Handler::Bind<&AnalyticsController::OnModeEntryBought>(self));
    events->remove_ModeModifierAdded(GameEvent128Handler::Bind<&AnalyticsController::OnModeModifierAdded>(self));
    events->remove_ModeContentUpdated(GameEvent129Handler::Bind<&AnalyticsController::OnModeContentUpdated>(self));
    events->remove_ModeSelected(GameEvent130Handler::Bind<&AnalyticsController::OnModeSelected>(self));
    events->remove_TutorialStepReported(GameEvent124Handler::Bind<&AnalyticsController::OnAreaLoadReported>(self));
}
} // namespace Game::Online

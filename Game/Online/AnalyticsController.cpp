#include "Game/Online/AnalyticsController.h"

#include <cmath>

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
#include "Game/Gameplay/Player/Player.h"
#include "Game/Online/AnalyticsTracker.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Time.h"

namespace Game::Online
{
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

Player* AnalyticsController::ModelPlayer()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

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

void AnalyticsController::AddCommonParams(Player* player, AnalyticsEvent& event)
{
    Player& p = Deref(player);
    event.Set(kFloorKey, JsonValue(p.GetFloorIndex(false) + 1));
    event.Set("gems", JsonValue(p.GetCurrency(CurrencyKind::Gems)));
    event.Set("keys", JsonValue(p.GetCurrency(CurrencyKind::Keys)));
    event.Set("online", JsonValue(OrvanEngine::Application::get_internetReachability() != OrvanEngine::NetworkReachability::NotReachable));
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    event.Set("mode", JsonValue(std::string(floor && floor->modeRun ? "run" : "main")));
}

void AnalyticsController::TrackSimple(Player* player, const std::string& name, const std::function<void(AnalyticsEvent&)>& action)
{
    AnalyticsEvent event(name);
    AddCommonParams(player, event);
    if (action)
        action(event);
    Send(event);
}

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

void AnalyticsController::TrackCurrencyGain(Player* player, double kind1, double kind2, double kind4)
{
    AnalyticsEvent event(kCurrencyGain);
    event.Set("coins", JsonValue(kind1));
    event.Set("gain_gems", JsonValue(kind2));
    event.Set("gain_keys", JsonValue(kind4));
    AddCommonParams(player, event);
    Send(event);
}

void AnalyticsController::AddItemCounts(AnalyticsEvent& event) const
{
    const int32_t totals[3] = {stats.itemKind1Total, stats.itemKind2Total, stats.itemKind3Total};
    for (size_t k = 0; k < 3; ++k)
        event.Set(kItemCountKeys[k], JsonValue(totals[k]));
}

void AnalyticsController::OnItemUpgraded(Character* character, ItemStack* stack, int32_t amount, bool skip)
{
    if (skip)
        return;
    const ItemType type = Deref(Deref(stack).get_Item().get()).Type;
    int32_t* totals[3] = {&stats.itemKind1Total, &stats.itemKind2Total, &stats.itemKind3Total};
    int32_t* firsts[3] = {&stats.firstKind1Count, &stats.firstKind2Count, &stats.firstKind3Count};
    const int32_t kind = static_cast<int32_t>(type);
    if (kind < 1 || kind > 3)
        return;
    const size_t k = static_cast<size_t>(kind - 1);
    *totals[k] = CheckedAdd(*totals[k], amount);
    if (*firsts[k] == 0)
    {
        Player* owner = Deref(character).Owner;
        TrackSimple(owner ? owner : ModelPlayer(), kFirstKindNames[k]);
    }
    *firsts[k] = CheckedAdd(*firsts[k], amount);
}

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
    const double rate = stats.frameCount > 4 && stats.playSeconds >= 5 ? static_cast<double>(stats.frameCount) / seconds : 0.0;
    event.Set(kFrameRateKey, JsonValue(rate));
    AddCommonParams(player, event);
    Send(event);
    stats.ClearCounted();
}

void AnalyticsController::TrackFloorEnd(Player* player, int32_t floorNumber, int32_t value)
{
    AnalyticsEvent event(kFloorEnd);
    event.Set("value", JsonValue(value));
    AddCommonParams(player, event);
    // The floor reached, not the one the new run starts on.
    event.Set(kFloorKey, JsonValue(floorNumber));
    Send(event);
}

void AnalyticsController::TrackLevelResult(Player* player, const std::string& key, bool hasContent, bool form, bool won, int32_t resultCode)
{
    if (key.empty())
    {
        LogWarning("Analytics: a level result without a key is not reported");
        return;
    }
    AnalyticsEvent event(kLevelResult);
    event.Set("form", JsonValue(std::string(form ? "boss" : hasContent ? "content" : "plain")));
    event.Set(kIdKey, JsonValue(key));
    event.Set("won", JsonValue(won));
    event.Set("code", JsonValue(resultCode));
    event.Set(kCode2Key, JsonValue(resultCode == 2));
    AddCommonParams(player, event);
    Send(event);
}

void AnalyticsController::TrackTiming(Player* player, const std::string& label, int64_t milliseconds)
{
    AnalyticsEvent event(kTiming);
    event.Set("label", JsonValue(label));
    event.Set("ms", JsonValue(milliseconds));
    AddCommonParams(player, event);
    Send(event);
}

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

void AnalyticsController::TrackLevelEnd(Player* player, const std::string& reason, int32_t resultCode)
{
    AnalyticsEvent event(kLevelEnd);
    event.Set("reason", JsonValue(reason));
    event.Set(kCode2Key, JsonValue(resultCode == 2));
    AddCommonParams(player, event);
    Send(event);
}

void AnalyticsController::TrackLossMilestone(Player* player)
{
    AnalyticsEvent event(kLossMilestone);
    AddCommonParams(player, event);
    Send(event);
}

void AnalyticsController::OnFloorResult(Battlefield* field)
{
    Battlefield& f = Deref(field);
    Player* player = ModelPlayer();
    if (!player)
        return;
    const FloorState* floor = f.floorState;
    const bool bossFight = f.activeMark;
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
        ++stats.winCount;
        TrackRunSummary(player);
        return;
    }
    if (f.outcome != 1)
        return;
    if (!bossFight)
    {
        ++stats.nonBossLossCount;
        TrackLevelEnd(player, "defeated", 0);
        return;
    }
    TrackLevelResult(player, key, hasContent, false, false, f.outcome);
    const uint32_t level = floor ? static_cast<uint32_t>(floor->floorNumber) : 0;
    if (stats.lossStreak > 0 && level == stats.lastLossLevel)
    {
        if (stats.lossStreak++ == 2)
            TrackSimple(player, kLossStreak, nullptr);
    }
    else
    {
        stats.lastLossLevel = level;
        stats.lossStreak = 1;
    }
    ++stats.bossLossCount;
    if (stats.lifetimeBossLossCount++ == 4)
        TrackLossMilestone(player);
    TrackLevelEnd(player, "boss", f.outcome);
}

void AnalyticsController::OnCurrencyChanged(Player* player, CurrencyKind kind, double amount, bool, const std::string& source, CurrencyContext, double)
{
    if (source.empty() || !std::isfinite(amount))
        return;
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
        TrackSpend(player, std::string(), "item", kind, 1, 0, -amount);
        TrackSimple(player, "spent");
    }
}

void AnalyticsController::OnReborn(Player* player, int32_t reached, int32_t startsOn)
{
    TrackRunSummary(player);
    TrackFloorEnd(player, reached, startsOn);
}

void AnalyticsController::OnBoostStarted()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    rememberedLevelId = floor ? floor->floorNumber : 0;
}

void AnalyticsController::OnBoostEnded()
{
    if (rememberedLevelId == -1)
        return;
    Player* player = ModelPlayer();
    if (!player)
        return;
    AnalyticsEvent event(kBoostReport);
    event.Set("level", JsonValue(rememberedLevelId));
    AddCommonParams(player, event);
    Send(event);
    rememberedLevelId = -1;
}

void AnalyticsController::OnRevived(Character* character)
{
    if (character && character->get_IsActiveHero())
        if (Player* player = ModelPlayer())
            TrackSimple(player, kRevived);
}

void AnalyticsController::OnFloorsAdvanced(Player*, int32_t, int32_t second, int32_t)
{
    if (second > 0)
        stats.extraCount += static_cast<uint32_t>(second);
}

void AnalyticsController::Update()
{
    IGameModel* model = Game::ServiceRegistry::get_Game();
    const FloorState* floor = model ? model->get_CurrentFloor() : nullptr;
    if (!floor || floor->phase != static_cast<int32_t>(FloorPhase::Fight))
        return;
    ++stats.frameCount;
    const float dt = FrameSeconds ? FrameSeconds() : OrvanEngine::Time::get_unscaledDeltaTime();
    if (std::isfinite(dt) && dt > 0)
        stats.playSeconds += dt;
}

void AnalyticsController::OnEnable()
{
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
    events->add_ItemUpgraded(GameEvent040Handler::Bind<&AnalyticsController::OnItemUpgraded>(self));
    m_Subscribed = true;
}

void AnalyticsController::OnDisable()
{
    IGameEvents* events = Game::ServiceRegistry::get_Events();
    if (!events || !m_Subscribed)
        return;
    m_Subscribed = false;
    const OrvanEngine::Ref<AnalyticsController> self(this);
    events->remove_ProgressReborn(GameEvent060Handler::Bind<&AnalyticsController::OnReborn>(self));
    events->remove_CurrencyChanged(GameEvent037Handler::Bind<&AnalyticsController::OnCurrencyChanged>(self));
    events->remove_FloorsAdvanced(GameEvent064Handler::Bind<&AnalyticsController::OnFloorsAdvanced>(self));
    events->remove_FloorFinished(GameEvent006Handler::Bind<&AnalyticsController::OnFloorResult>(self));
    events->remove_BoostStarted(GameEvent091Handler::Bind<&AnalyticsController::OnBoostStarted>(self));
    events->remove_BoostEnded(GameEvent092Handler::Bind<&AnalyticsController::OnBoostEnded>(self));
    events->remove_CharacterRevived(GameEvent014Handler::Bind<&AnalyticsController::OnRevived>(self));
    events->remove_ItemUpgraded(GameEvent040Handler::Bind<&AnalyticsController::OnItemUpgraded>(self));
}
} // namespace Game::Online

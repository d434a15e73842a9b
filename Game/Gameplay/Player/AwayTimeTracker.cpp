/*
 * Turns time away into seconds on the player's budgets, then hands a filled budget to the offline
 * collection. The counter notes the time on pause and credits the difference on return; its login
 * methods do the same from marks kept in the player record. The tracker passes engine and
 * game-ready events to the counter, and collects after crediting so that the new seconds are
 * included.
 */
#include "Game/Gameplay/Player/AwayTimeTracker.h"

#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Config/BalanceConfig.h"
#include "Game/CoreServices/CoreServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
constexpr int64_t kAwayLargest = std::numeric_limits<int64_t>::max();

// Adding can only overflow when both numbers have the same sign, so the sign of b tells which end
// of the range to stay at.
int64_t AwaySaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? kAwayLargest : std::numeric_limits<int64_t>::min();
    return sum;
}
} // namespace

int64_t& AwayTimeCounter::MinimumGap()
{
    static int64_t s_Gap = 300;
    return s_Gap;
}

bool AwayTimeCounter::IsBlocked()
{
    // Not running: no app bootstrap yet, or its start-up still going.
    const Core::IAppBootstrap* bootstrap = Core::ServiceRegistry::get_AppBootstrap();
    return !bootstrap || bootstrap->IsStartingUp();
}

int64_t AwayTimeCounter::GetNow() { return Deref(GameplaySeams::AppServices().get()).GetUnixTime(); }

Player* AwayTimeCounter::GetPlayer()
{
    IGameModel* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

int64_t AwayTimeCounter::GetMinimumGap() { return MinimumGap(); }

// The first value is for crediting, the second keeps the sign. At time 1000, a t of 400 gives 600
// and 600, while a t of 1300 gives 0 and -300, so a mark in the future earns nothing.
std::pair<int64_t, int64_t> AwayTimeCounter::GetElapsedSince(int64_t t)
{
    int64_t raw = 0;
    if (__builtin_sub_overflow(GetNow(), t, &raw))
        raw = t < 0 ? kAwayLargest : std::numeric_limits<int64_t>::min();
    return {raw < 0 ? 0 : raw, raw};
}

bool AwayTimeCounter::IsCreditAllowed()
{
    Player* player = GetPlayer();
    if (!player || pauseTime <= 0)
        return false;
    // The gap must be longer than the minimum: with 300, an absence of 300 seconds earns nothing
    // and one of 301 is credited in full.
    if (!(GetMinimumGap() < GetElapsedSince(pauseTime).first))
        return false;
    if (PlayerRules::GetCappedLevel(*player) < kEligibleCappedLevel)
        return false;
    return !suppressed;
}

void AwayTimeCounter::Credit(Player& player, int64_t seconds, bool toRecord, bool toRun)
{
    if (toRecord)
        player.progressBudget = AwaySaturatingAdd(player.progressBudget, seconds);
    if (toRun)
        player.modeState.AddRunBudget(seconds);
}

// Suppression lasts for one return: it is cleared on coming back whether or not time was credited.
// While blocked, neither the noted time nor the suppression changes.
void AwayTimeCounter::OnFocusChanged(bool away)
{
    if (IsBlocked())
        return;
    if (away)
    {
        pauseTime = GetNow();
        return;
    }
    if (IsCreditAllowed())
        Credit(Deref(GetPlayer()), GetElapsedSince(pauseTime).first, true, true);
    suppressed = false;
}

// Fills both the record's and the run's budget. When the gap is too short or the level too low,
// the mark stays where it is.
void AwayTimeCounter::CreditLoginGapA()
{
    Player& player = Deref(GetPlayer());
    if (player.awayMarkA <= 0 || PlayerRules::GetCappedLevel(player) < kEligibleCappedLevel)
        return;
    if (GetElapsedSince(player.awayMarkA).first <= GetMinimumGap())
        return;
    Credit(player, GetElapsedSince(player.awayMarkA).first, true, true);
    // A gap is credited once: the next start counts from here.
    player.awayMarkA = GetNow();
}

void AwayTimeCounter::CreditLoginGapB(bool toRun)
{
    Player& player = Deref(GetPlayer());
    if (player.awayMarkB <= 0 || PlayerRules::GetCappedLevel(player) < kEligibleCappedLevel)
        return;
    if (GetElapsedSince(player.awayMarkB).first <= GetMinimumGap())
        return;
    // Taken once, so the credited seconds and the logged ones agree.
    const int64_t seconds = GetElapsedSince(player.awayMarkB).first;
    // Exactly one budget gets the time: the run's with toRun, otherwise the record's.
    Credit(player, seconds, !toRun, toRun);
    player.awayMarkB = GetNow();
    Log("Away time: " + std::to_string(seconds) + " s since the last mode change credited to " + (toRun ? "the mode run" : "the main game"));
}

void AwayTimeTracker::CreditLoginGap()
{
    counter->CreditLoginGapA();
    CollectOffline();
}

void AwayTimeTracker::OnApplicationPause(bool paused)
{
    counter->OnFocusChanged(paused);
    // The counter does not report whether it was blocked, so this asks again before collecting.
    if (!paused && !counter->IsBlocked())
        CollectOffline();
}

// Does not lower the budget itself; that is left to the collecting function. While none is set,
// the budget stays and can be collected later.
void AwayTimeTracker::CollectOffline()
{
    Player* player = counter->GetPlayer();
    if (!player)
        return;
    const bool inMode = player->modeState.get_IsRunActive();
    const int64_t budget = inMode ? player->modeState.runIdleSeconds : player->progressBudget;
    if (budget <= 0)
        return;
    const std::function<void(Player&, bool)>& collect = OfflineCollection();
    if (!collect)
        return;
    Log("Away time: " + std::to_string(budget) + " s of offline progress collected" + (inMode ? " for the mode run" : ""));
    collect(*player, inMode);
}

std::function<void(Player&, bool)>& AwayTimeTracker::OfflineCollection()
{
    // Never deleted, so the reference stays valid until the program ends.
    static auto* collect = new std::function<void(Player&, bool)>();
    return *collect;
}

void AwayTimeTracker::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    events.add_GameReady(GameEvent000Handler::Bind<&AwayTimeTracker::CreditLoginGap>(OrvanEngine::Ref<AwayTimeTracker>(this)));
}

void AwayTimeTracker::OnDisable()
{
    // Removal binds the same method and object as OnEnable did. The events service may already be
    // gone here, which is accepted, whereas enabling requires it.
    if (IGameEvents* events = ServiceRegistry::get_Events())
        events->remove_GameReady(GameEvent000Handler::Bind<&AwayTimeTracker::CreditLoginGap>(OrvanEngine::Ref<AwayTimeTracker>(this)));
}
} // namespace Game

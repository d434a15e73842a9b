/*
 * Decides when the player's deals are regenerated, pruned or put on a fresh timer, in response to
 * game events. The component holds no state of its own: its static handlers look up the current
 * player on every call and work on that player's deal list. OnEnable connects the handlers and
 * OnDisable takes the same ones off again.
 */
#include "Game/Gameplay/Player/DealRefresher.h"

#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/Events/GameEvents.h"
#include "Game/Events/GameplaySeams.h"
#include "Game/Gameplay/Floors/Battlefield.h"
#include "Game/Gameplay/Floors/FloorState.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Player/DealList.h"
#include "Game/Gameplay/Player/Player.h"
#include "Game/Gameplay/Player/ProgressRules.h"

namespace Game
{
namespace
{
// Null while there is no game model, which RefreshIfDue and PruneList accept and the Deref callers
// do not.
Player* DealRefresherPlayer()
{
    auto* model = ServiceRegistry::get_Game();
    return model ? model->get_Player() : nullptr;
}

// No operation generates deals yet: until one is published the list stays as it is.
void RegenerateDeals(Player& player)
{
    if (const auto& refresh = PlayerDeals::RefreshOperation())
        refresh(&player, false);
}
} // namespace

void DealRefresher::RefreshIfDue()
{
    Player* player = DealRefresherPlayer();
    if (!player)
        return;
    // An empty list skips the timer check, so it is regenerated even in the middle of an interval.
    if (!player->deals.entries.empty() && player->deals.GetSecondsToRefresh() > 0)
        return;
    RegenerateDeals(*player);
}

void DealRefresher::PruneList()
{
    Player* player = DealRefresherPlayer();
    if (!player)
        return;
    // Pruning may regenerate, which nothing can do yet.
    if (!PlayerDeals::RefreshOperation())
        return;
    player->deals.Prune();
}

void DealRefresher::OnFloorCountChanged(int32_t count)
{
    Player& player = Deref(DealRefresherPlayer());
    // Widened to 64 bits so that adding 1 cannot overflow. With a regeneration count of 3 this
    // matches count 2, which OnFloorFinished passes for floor number 3.
    if (static_cast<int64_t>(count) + 1 == DealSettings::Current().regenerationCount && !PlayerRules::HasLevelProgress(player))
        RegenerateDeals(player);
}

void DealRefresher::RestartRefreshTimer()
{
    Player& player = Deref(DealRefresherPlayer());
    // Counting from now makes the next refresh wait a full interval again.
    player.deals.lastRefresh = Deref(GameplaySeams::AppServices().get()).GetUnixTime();
}

void DealRefresher::OnFloorFinished(Battlefield* battlefield)
{
    // The floors finished so far: the finished floor's index.
    const FloorState& floor = Deref(Deref(battlefield).floorState);
    OnFloorCountChanged(floor.floorNumber - 1);
}

void DealRefresher::OnEnable()
{
    IGameEvents& events = Deref(ServiceRegistry::get_Events());
    events.add_GameReady(GameEvent000Handler::From<&DealRefresher::OnGameReady>());
    events.add_FloorFinished(GameEvent006Handler::From<&DealRefresher::OnFloorFinished>());
    events.add_ClockRewound(GameEvent102Handler::From<&DealRefresher::OnClockRewound>());
    PruneList();
}

void DealRefresher::OnDisable()
{
    // Unlike OnEnable, this tolerates a missing event source. A handler added there needs its
    // removal here.
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
        return;
    events->remove_GameReady(GameEvent000Handler::From<&DealRefresher::OnGameReady>());
    events->remove_FloorFinished(GameEvent006Handler::From<&DealRefresher::OnFloorFinished>());
    events->remove_ClockRewound(GameEvent102Handler::From<&DealRefresher::OnClockRewound>());
}
} // namespace Game

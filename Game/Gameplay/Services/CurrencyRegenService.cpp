/*
 * Refreshes currencies that regenerate by the clock. Update looks for countdowns that have run out
 * and starts a Refresh coroutine, which runs the regeneration operation and then moves the
 * countdown's start to the time stored on the player. The routines map links the two: a filled
 * slot keeps Update from starting a second refresh of that kind, and Refresh empties it at its
 * end.
 */
#include "Game/Gameplay/Services/CurrencyRegenService.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Game/Base/Enum.h"
#include "Game/Base/Errors.h"
#include "Game/Bootstrap/GameServiceRegistry.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Events/GameEvents.h"
#include "Game/Gameplay/GameModel.h"
#include "Game/Gameplay/Operations/RegenerationOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
const OrderedDict<int32_t, int32_t>& CurrencyRegenService::Intervals()
{
    static const OrderedDict<int32_t, int32_t> intervals = [] {
        OrderedDict<int32_t, int32_t> d;
        d.Set(0, static_cast<int32_t>(RegenerationOps::IntervalOf(static_cast<CurrencyKind>(0))));
        return d;
    }();
    return intervals;
}

void CurrencyRegenService::Initialize()
{
    routines[0] = OrvanEngine::Ref<OrvanEngine::Coroutine>();
    timers.Set(0, RealTimeTimer(0, static_cast<float>(Intervals().Get(0))));
}

float CurrencyRegenService::GetRemaining(CurrencyKind kind) const
{
    const RealTimeTimer* timer = timers.TryGet(static_cast<int32_t>(kind));
    if (!timer)
        return 0.0f;
    // The clock the regeneration operation counts by.
    const double elapsed = static_cast<double>(App::ServiceRegistry::Clock().GetUnixTime()) - static_cast<double>(timer->start);
    // Worked out in double because a float near today's Unix time moves in steps of 128 seconds.
    // With a duration of 300 and a start 120 seconds ago the result is 180; 400 seconds after the
    // start it is held at 0.
    return static_cast<float>(std::max(static_cast<double>(timer->duration) - elapsed, 0.0));
}

void CurrencyRegenService::Update()
{
    // Nothing to refresh before a record is installed (the game being ready refreshes kind 0 then).
    IGameModel* model = ServiceRegistry::get_Game();
    if (!model || !model->get_Player())
        return;
    for (const auto& [kind, timer] : timers)
    {
        (void)timer;
        if (GetRemaining(static_cast<CurrencyKind>(kind)) > 0.0f)
            continue;
        OrvanEngine::Ref<OrvanEngine::Coroutine>& running = routines[kind];
        if (!running)
            running = StartRefresh(kind);
    }
}

// Unlike Update, this starts whatever the countdown or the slot says, and the slot then holds the
// new routine.
void CurrencyRegenService::RestartKindZero() { routines[0] = StartRefresh(0); }

OrvanEngine::Ref<OrvanEngine::Coroutine> CurrencyRegenService::StartRefresh(int32_t kind)
{
    return StartCoroutine(Refresh(OrvanEngine::Ref<CurrencyRegenService>(this), kind));
}

OrvanEngine::Enumerator CurrencyRegenService::Refresh(OrvanEngine::Ref<CurrencyRegenService> self, int32_t kind)
{
    const CurrencyKind currency = static_cast<CurrencyKind>(kind);
    auto* model = dynamic_cast<GameModel*>(ServiceRegistry::get_Game());
    // Held across the yield, so the stored time is read from the same player the operation worked
    // on, even if the model has another one by then.
    std::shared_ptr<Player> player = Deref(model).player;
    Deref(player.get());
    co_yield Deref(ServiceRegistry::get_Coroutines()).RunDelayed(std::make_shared<RegenerateCurrencyOp>(player, currency), 0.0f);
    // The routine runs on the service: it is still there, but its tables may have changed meanwhile.
    CurrencyRegenService& service = Deref(self.Get());
    const int64_t stored = player->regenerationTimes.Get(EnumText(currency));
    if (RealTimeTimer* timer = service.timers.TryGet(kind))
        timer->set_Start(stored);
    service.routines[kind] = OrvanEngine::Ref<OrvanEngine::Coroutine>();
}

void CurrencyRegenService::Subscribe(bool add)
{
    IGameEvents* events = ServiceRegistry::get_Events();
    if (!events)
    {
        // A missing hub is an error only when subscribing; when unsubscribing there is nothing to
        // remove.
        if (add)
            ThrowNullReference("The currency regeneration needs the gameplay event hub.");
        return;
    }
    // Both branches use this one binding, since a removal has to name the same method on the same
    // object as the add did.
    const auto ready = GameEvent000Handler::Bind<&CurrencyRegenService::RestartKindZero>(OrvanEngine::Ref<CurrencyRegenService>(this));
    if (add)
        events->add_GameReady(ready);
    else
        events->remove_GameReady(ready);
}

void CurrencyRegenService::OnEnable() { Subscribe(true); }
void CurrencyRegenService::OnDisable() { Subscribe(false); }
} // namespace Game

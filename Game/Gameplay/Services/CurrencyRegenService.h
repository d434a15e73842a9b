#pragma once
// Counts down each currency kind that regenerates by the clock; when a kind's
// countdown has run out it runs the regeneration operation once, then restarts
// the countdown from the time the operation stored, so the countdown shows
// what is left of the interval the operation began.
#include <cstdint>
#include <map>

#include "Game/Base/OrderedDict.h"
#include "Game/Config/ConfigEnums.h"
#include "Game/Gameplay/Player/UpgradeCards.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/MonoBehaviour.h"

namespace Game
{
class CurrencyRegenService : public OrvanEngine::MonoBehaviour
{
public:
    // Seconds per unit of each regenerating kind.
    static const OrderedDict<int32_t, int32_t>& Intervals();

    // Kind -> countdown (duration, start in Unix seconds of the server clock).
    OrderedDict<int32_t, RealTimeTimer> timers;
    // Kind -> the refresh running for it (none between refreshes).
    std::map<int32_t, OrvanEngine::Ref<OrvanEngine::Coroutine>> routines;

    // Kind 0's countdown, started at time 0: already run out.
    void Initialize();
    // 0 for a kind without a countdown.
    float GetRemaining(CurrencyKind kind) const;
    // Each kind whose countdown has run out and that has no refresh running starts
    // one; nothing before the game model has a player.
    void Update();
    // The game being ready (a record installed) refreshes kind 0 at once.
    void OnEnable();
    void OnDisable();
    void RestartKindZero();

    void Awake() { Initialize(); }

private:
    OrvanEngine::Ref<OrvanEngine::Coroutine> StartRefresh(int32_t kind);
    static OrvanEngine::Enumerator Refresh(OrvanEngine::Ref<CurrencyRegenService> self, int32_t kind);
    void Subscribe(bool add);
};
} // namespace Game

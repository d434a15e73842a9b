/*
 * Turns the time since a currency's stored timestamp into whole units, adds them to the player and
 * moves the timestamp on. Timestamps are Unix seconds kept per currency kind under its text name.
 */
#include "Game/Gameplay/Operations/RegenerationOps.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/CoreServices/AppServices.h"
#include "Game/Gameplay/Operations/CurrencyOps.h"
#include "Game/Gameplay/Player/Player.h"

namespace Game
{
int64_t RegenerationOps::IntervalOf(CurrencyKind kind) { return static_cast<int32_t>(kind) == 0 ? 900 : 0; }

int64_t RegenerationOps::Regenerate(Player* player, CurrencyKind kind)
{
    Player& p = Deref(player);
    const int64_t now = App::ServiceRegistry::Clock().GetUnixTime();
    const std::string key = EnumText(kind);
    if (!p.regenerationTimes.ContainsKey(key))
        p.regenerationTimes.Set(key, 0);
    int64_t last = p.regenerationTimes.Get(key);
    // A first call has no start time, so it counts from now and adds nothing.
    if (last <= 0)
        last = now;
    // A stored time in the future (a clock moved back) counts as no time passed.
    const int64_t elapsed = now > last ? now - last : 0;
    const int64_t interval = IntervalOf(kind);
    const int64_t units = interval > 0 ? elapsed / interval : 0;
    if (units > 0)
        CurrencyOps::Add(player, kind, 0, std::string(), CurrencyContext{}, static_cast<double>(units));
    // With 1000 stored, an interval of 900 and now at 2900, two units are added and 2800 is
    // stored, leaving 100 seconds towards the next.
    p.regenerationTimes.Set(key, last + interval * units);
    return units;
}

void RegenerateNow(std::shared_ptr<Player> player, CurrencyKind kind) { RegenerationOps::Regenerate(player.get(), kind); }
} // namespace Game

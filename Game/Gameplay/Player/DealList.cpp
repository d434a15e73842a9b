/*
 * Works out when a player's deals are due and weeds out entries that can no longer be offered.
 * Each entry caches a pointer to its definition, filled by Resolve from the id, and Prune judges
 * entries by that cache, so resolving has to come first. Generating new deals is left to the
 * function held by RefreshOperation, which must be set before Prune meets a list of the wrong
 * length.
 */
#include "Game/Gameplay/Player/DealList.h"

#include <algorithm>
#include <limits>

#include "Game/Base/Errors.h"
#include "Game/Base/GameLog.h"
#include "Game/Events/GameplaySeams.h"

namespace Game
{
const ContentDefinition* DealEntry::Resolve()
{
    m_Definition = RewardBuilder::FindDefinition(id);
    return m_Definition;
}

DealSettings& DealSettings::Current()
{
    static DealSettings s_Settings;
    return s_Settings;
}

PlayerDeals PlayerDeals::CopyTimesOf(const PlayerDeals& other)
{
    PlayerDeals copy;
    copy.lastRefresh = other.lastRefresh;
    copy.refreshCounter = other.refreshCounter;
    return copy;
}

int32_t PlayerDeals::IndexOf(const DealEntry* entry) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].get() == entry)
            return static_cast<int32_t>(i) + 1;
    return -1;
}

int32_t PlayerDeals::CountUsed() const
{
    int32_t n = 0;
    for (const DealEntryRef& entry : entries)
        n += Deref(entry.get()).used ? 1 : 0;
    return n;
}

int64_t PlayerDeals::GetSecondsToRefresh() const
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t now = Deref(GameplaySeams::AppServices().get()).GetUnixTime();
    // Saturating: a refresh time far in the future or past must not wrap.
    int64_t elapsed = 0;
    // On overflow the sign is lost, so the two times are compared directly: a refresh time ahead
    // of the clock counts as nothing elapsed.
    if (__builtin_sub_overflow(now, lastRefresh, &elapsed))
        elapsed = now < lastRefresh ? 0 : kMax;
    elapsed = std::clamp<int64_t>(elapsed, 0, kMax);
    int64_t left = 0;
    if (__builtin_sub_overflow(DealSettings::Current().refreshInterval, elapsed, &left))
        left = 0;
    // With an interval of 86400, 3600 elapsed seconds leave 82800, while 90000 give -3600, which
    // becomes 0 (due).
    return std::clamp<int64_t>(left, 0, kMax);
}

void PlayerDeals::Prune()
{
    const DealSettings& settings = DealSettings::Current();
    // Runs backwards so that erasing an entry does not shift the ones still to be visited.
    for (size_t i = entries.size(); i-- > 0;)
    {
        const DealEntry& entry = Deref(entries[i].get());
        const ContentDefinition* definition = entry.GetDefinition();
        const bool drop = !definition || (definition->Type == 13 && !settings.allowKind13) || (definition->Type == 6 && entry.amount == 0);
        if (drop)
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (static_cast<int32_t>(entries.size()) != settings.dealCount)
        Deref(RefreshOperation() ? &RefreshOperation() : nullptr)(m_Owner, false);
}

void PlayerDeals::ResolveAll()
{
    for (const DealEntryRef& entry : entries)
    {
        // A null entry is logged and stays in the list.
        if (!entry)
        {
            LogError(kMissingDealError);
            continue;
        }
        entry->Resolve();
    }
}

std::function<void(Player*, bool)>& PlayerDeals::RefreshOperation()
{
    static std::function<void(Player*, bool)> s_Operation;
    return s_Operation;
}
} // namespace Game

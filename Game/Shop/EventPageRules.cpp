/*
 * Pure calculations behind the event page: each function takes plain values or const data, returns
 * a result and touches no shared state, so calls can come in any order. Progress is worked out by
 * Tiers and ModeLevel, time and allowances by SecondsLeft and ClaimsLeft, and list order by
 * Ranking, HistoryOrder and ExchangeOrder, the last using StableKeyHash in its score. The
 * remaining functions turn flags into a tab, a status key or a yes or no.
 */
#include "Game/Shop/EventPageRules.h"

#include <algorithm>
#include <set>

#include "Game/Gameplay/BossHunt/BossHuntRules.h"
#include "Game/Gameplay/Floors/FloorPhase.h"

namespace Game::EventPageRules
{
// The thresholds come by value because they are sorted here, which leaves the caller's list alone.
// The bar runs from 0, not from the previous tier: with 100, 300, 600 and 300 points, next is 3,
// threshold 600 and progress 0.5.
TierProgress Tiers(std::vector<int32_t> thresholds, int32_t points)
{
    std::sort(thresholds.begin(), thresholds.end());
    TierProgress out;
    out.count = static_cast<int32_t>(thresholds.size());
    if (thresholds.empty())
        return out;
    // upper_bound finds the first threshold strictly above the points, so points equal to a
    // threshold count as having reached it.
    const auto next = std::upper_bound(thresholds.begin(), thresholds.end(), points);
    if (next == thresholds.end())
    {
        out.threshold = thresholds.back();
        out.progress = 1;
        return out;
    }
    out.next = static_cast<int32_t>(next - thresholds.begin()) + 1;
    out.threshold = *next;
    out.progress = std::clamp(static_cast<float>(static_cast<double>(points) / static_cast<double>(*next)), 0.0f, 1.0f);
    return out;
}

bool ListsSomething(int32_t tab) { return tab >= kRewardsTab && tab <= kHistoryTab; }

ModeLevelLook ModeLevel(int32_t level, int32_t points, const std::vector<std::pair<int32_t, int32_t>>& rows, bool pointsHidden)
{
    ModeLevelLook out;
    out.shown = std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first == level; });
    if (!out.shown)
        return out;
    out.points = std::max(points, 0);
    out.pointsShown = out.points >= 1 && !pointsHidden;
    // The rows need no order: one pass keeps the lowest threshold above the points. With 40 points
    // and 25, 90, 60 it skips 25, takes 90, then 60. A threshold found this way is above 0, so the
    // division below is never by zero.
    for (const auto& row : rows)
        if (row.second > out.points && (out.threshold < 0 || row.second < out.threshold))
            out.threshold = row.second;
    out.fill = out.threshold < 0 ? 1.0f : std::clamp(static_cast<float>(static_cast<double>(out.points) / static_cast<double>(out.threshold)), 0.0f, 1.0f);
    return out;
}

int64_t SecondsLeft(int64_t startsAt, int32_t runMinutes, int64_t now)
{
    if (startsAt <= 0)
        return -1;
    // Widened to 64 bits before the multiplication, so long runs don't overflow. A start of 1000,
    // 2 minutes and now 1090 give 30; an ended run gives 0, distinct from the -1 above.
    return std::max<int64_t>(startsAt + static_cast<int64_t>(runMinutes) * 60 - now, 0);
}

std::vector<RankingLine> Ranking(const std::vector<EventRival>& rivals, const std::string& playerName, int32_t playerPoints)
{
    std::vector<RankingLine> lines;
    lines.reserve(rivals.size() + 1);
    for (const EventRival& r : rivals)
        lines.push_back({r.name, true, r.score, false, r.avatar, r.seenAgo});
    // The player goes in last and the sort is stable, which is what puts rivals with an equal
    // score ahead.
    lines.push_back({playerName, false, playerPoints, true, std::string(kPlayerAvatar), 0});
    std::stable_sort(lines.begin(), lines.end(), [](const RankingLine& a, const RankingLine& b) { return a.score > b.score; });
    return lines;
}

bool StartAllowed(bool floorInPlay, int32_t phase, bool menusBusy, bool tutorialRunning)
{
    return floorInPlay && phase == static_cast<int32_t>(FloorPhase::Fight) && !menusBusy && !tutorialRunning;
}

bool ShowsLocked(bool localClock, bool modeOpen) { return !localClock && !modeOpen; }

int32_t ClaimsLeft(int32_t claims, int32_t used)
{
    // Raised to 0 first because clamp needs its upper bound no lower than its lower one. Of 3
    // claims, 5 used leave 0 and -2 used leave 3.
    const int64_t allowed = std::max<int64_t>(claims, 0);
    return static_cast<int32_t>(allowed - std::clamp<int64_t>(used, 0, allowed));
}

std::vector<size_t> HistoryOrder(size_t records, size_t rows)
{
    std::vector<size_t> order;
    // With no records the body never runs, so records - 1 cannot wrap. 30 records and 25 rows give
    // 29 down to 5.
    for (size_t i = 0; i < std::min(records, rows); ++i)
        order.push_back(records - 1 - i);
    return order;
}

int32_t StableKeyHash(std::string_view key)
{
    // Unsigned arithmetic wraps in a defined way, and the byte cast keeps the result independent
    // of whether char is signed. "ab" gives 97 * 31 + 98 = 3105.
    uint32_t h = 0;
    for (const char c : key)
        h = h * 31u + static_cast<uint8_t>(c);
    return static_cast<int32_t>(h);
}

std::vector<ExchangeLine> ExchangeOrder(const RunAugmentSet& rewards)
{
    std::vector<ExchangeLine> lines;
    std::set<std::string> seen;
    for (const AugmentTable* table : {&rewards.OwnFirstKind, &rewards.OwnSecondKind, &rewards.SharedFirstKind, &rewards.SharedSecondKind})
        for (const auto& [key, entry] : *table)
            if (entry && seen.insert(key).second)
            {
                ExchangeLine line{key, rewards.GetFirstKindCount(key), rewards.GetSecondKindCount(key), 0};
                // For the key "ab" with first 1 and second 2 this is 620 + 100 + 105 = 825.
                line.score = 310 * static_cast<int64_t>(line.second) + 100 * static_cast<int64_t>(line.first) + StableKeyHash(key) % 1000;
                lines.push_back(std::move(line));
            }
    std::stable_sort(lines.begin(), lines.end(), [](const ExchangeLine& a, const ExchangeLine& b) { return a.score > b.score; });
    return lines;
}

const char* WaitStatusKey(bool localClock, bool catalogueLoaded, bool synchronised)
{
    if (localClock || (catalogueLoaded && synchronised))
        return nullptr;
    return synchronised ? kLoadingKey : kConnectingKey;
}

const char* WaitStatusName(std::string_view statusKey)
{
    return statusKey == kConnectingKey ? "connecting" : "the catalogue loading";
}

int32_t OpeningEventTab(int32_t asked, bool overridden, bool runActive, bool firstShowing)
{
    if (runActive)
    {
        if (firstShowing && !overridden)
            return kRewardsTab;
        return asked == kRewardsTab || asked == kRankingTab || asked == kExchangeTab ? asked : kRankingTab;
    }
    return asked == kPastTabA || asked == kPastTabB || asked == kHistoryTab ? asked : kPastTabA;
}
} // namespace Game::EventPageRules

#pragma once
// What the shop's event page shows of an event, worked out apart from its widgets:
// the tier reached next and the bar, the run's time left, the ranking with the
// player among the rivals, and the history rows' order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Shop/EventCatalog.h"

namespace Game::EventPageRules
{
inline constexpr size_t kHistoryRows = 25;
// The event tabs: rewards, ranking and history (only the first two while a run is active).
inline constexpr int32_t kRewardsTab = 0, kRankingTab = 1, kHistoryTab = 3;
// The player's own ranking line shows the default avatar of the social sheet.
inline constexpr const char* kPlayerAvatar = "avatar.default";

struct TierProgress
{
    int32_t count = 0;
    // 1-based position of the first tier above the points; 0 when every tier is reached.
    int32_t next = 0;
    // The next tier's threshold, else the last one's (0 without tiers).
    int32_t threshold = 0;
    // points / threshold in 0..1; 1 once every tier is reached.
    float progress = 0;
};
TierProgress Tiers(std::vector<int32_t> thresholds, int32_t points);

// The run's end minus now, at least 0; -1 without a start.
int64_t SecondsLeft(int64_t startsAt, int32_t runMinutes, int64_t now);

struct RankingLine
{
    std::string name;
    // The rivals' names are text keys; the player's is the player's own.
    bool nameIsKey = false;
    int32_t score = 0;
    bool own = false;
    std::string avatar;
    // Seconds since the line's owner was last seen; -1 for never (the player: 0).
    int64_t seenAgo = -1;
};
// The rivals and the player by score, highest first; on a tie the rival stays ahead.
std::vector<RankingLine> Ranking(const std::vector<EventRival>& rivals, const std::string& playerName, int32_t playerPoints);

// Which record each history row shows: newest first, at most `rows` of them.
std::vector<size_t> HistoryOrder(size_t records, size_t rows = kHistoryRows);

// The event tab the page opens on: the asked one when it is shown, else the first shown.
int32_t OpeningEventTab(int32_t asked, bool runActive);
} // namespace Game::EventPageRules

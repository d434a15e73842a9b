#pragma once
// What the shop's event page shows of an event, worked out apart from its widgets:
// the tier reached next and the bar, the run's time left, the ranking with the
// player among the rivals, the exchange's order of the run's rewards and the
// history rows' order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Game/Shop/EventCatalog.h"

namespace Game
{
class RunAugmentSet;
}

namespace Game::EventPageRules
{
inline constexpr size_t kHistoryRows = 25;
// The event tabs: rewards, ranking and exchange while a run is active; without one the two past-run
// tabs (4 and 5, which list nothing of their own) and the history, in that order.
inline constexpr int32_t kRewardsTab = 0, kRankingTab = 1, kExchangeTab = 2, kHistoryTab = 3, kPastTabA = 4, kPastTabB = 5;
inline constexpr int32_t kEventTabs = 6;
inline constexpr int32_t kRunTabs[] = {kRewardsTab, kRankingTab, kExchangeTab};
inline constexpr int32_t kPastTabs[] = {kPastTabA, kPastTabB, kHistoryTab};
// Whether a tab fills a list of its own (4 and 5 leave every list hidden).
bool ListsSomething(int32_t tab);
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

// The mode's level in the event page's header: shown while the balance has a tier row for the mode
// state's level. The points show from 1 on unless the mode state hides them; the bar runs from 0 to the lowest threshold above the
// points (none above them: -1 and a full bar).
struct ModeLevelLook
{
    bool shown = false;
    bool pointsShown = false;
    int32_t points = 0;
    int32_t threshold = -1;
    float fill = 0;
};
// Each row is a tier and its threshold; points below 0 (a tampered save) count as 0.
ModeLevelLook ModeLevel(int32_t level, int32_t points, const std::vector<std::pair<int32_t, int32_t>>& rows, bool pointsHidden = false);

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

// One of the run's rewards as the exchange lists it: its key, the counts of its two
// kinds (own and shared summed) and its place in the order.
struct ExchangeLine
{
    std::string key;
    int32_t first = 0, second = 0;
    // 310 x second + 100 x first + the key's hash remainder (sign kept): 64 bits, so no
    // count a save holds overflows it.
    int64_t score = 0;
};
// A hash of the key that is the same on every run and build (31 x h + byte, 32 bits).
int32_t StableKeyHash(std::string_view key);
// The run's reward keys (each once, first seen in the own then the shared tables), by score, highest first.
std::vector<ExchangeLine> ExchangeOrder(const RunAugmentSet& rewards);

// Whether the event page's start and continue buttons take taps: a floor in play in its fight, the
// menus idle and no tutorial running.
bool StartAllowed(bool floorInPlay, int32_t phase, bool menusBusy, bool tutorialRunning);

// The exchange claims a run has left: the allowed ones less those made (a saved count below 0 or above the
// allowance counts as none or all made), never below 0.
int32_t ClaimsLeft(int32_t claims, int32_t used);

// Which record each history row shows: newest first, at most `rows` of them.
std::vector<size_t> HistoryOrder(size_t records, size_t rows = kHistoryRows);

// What the page waits for before it fills: nothing while the game keeps the device's clock; else the
// served catalogue loaded and the server synchronised. The status text's key while it waits (the
// connecting text until the server answers, then the loading one); none: fill now.
inline constexpr const char* kConnectingKey = "shop.event.status.connecting";
inline constexpr const char* kLoadingKey = "shop.event.status.loading";
const char* WaitStatusKey(bool localClock, bool catalogueLoaded, bool synchronised);
// With the server's clock in use, a player the mode is not open to yet sees the locked page instead of the wait.
bool ShowsLocked(bool localClock, bool modeOpen);
// What the wait's log line says it waits for. Keys are matched by their text: the same literal
// need not have one address in every compile unit (sanitized builds keep each apart).
const char* WaitStatusName(std::string_view statusKey);

// The event tab the page opens on: the asked one (the opening's override, else the last selected)
// when it is one of the shown tabs. During a run the run's first showing without an override opens
// its rewards, and a tab that is no run tab becomes the ranking; without a run a tab that is no
// past-run tab becomes the first of them, 4.
int32_t OpeningEventTab(int32_t asked, bool overridden, bool runActive, bool firstShowing);
} // namespace Game::EventPageRules
